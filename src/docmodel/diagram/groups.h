// Groups of placements that move together, and the boxes a markup note declares to hold a node.
#pragma once

#include "docmodel/diagram/singledocelement.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

class Group : public SingleDocDocumentElement {
public:
    Group();
    QString typeName() const override { return QStringLiteral("Group"); }
    int typeCode() const override { return TypeGroup; }

    PW_DOC_PROPERTY(int, gX, GX, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, gY, GY, PW_DOC_NEW)
    PW_DOC_REFERENCE_LIST(GraphicElement, memberList, MemberList, PW_DOC_NEW)

protected:
    void init() override;
    NewDeInt *m_gX;
    NewDeInt *m_gY;
    NewDeBox *m_memberListBox;
};

// A named box in the text of a markup note, owned by its note placement; it may show one node.
class Container : public SingleDocDocumentElement {
public:
    Container();
    QString typeName() const override { return QStringLiteral("Container"); }
    int typeCode() const override { return TypeContainer; }

    // The box's name in the note's markup.
    PW_DOC_PROPERTY(QString, id, Id, PW_DOC_NEW)
    PW_DOC_REFERENCE(GeNode, node, Node, PW_DOC_NEW)
    // Relative to the note's text area.
    PW_DOC_PROPERTY(Rect *, bound, Bound, PW_DOC_NEW)

protected:
    void init() override;
    NewDeString *m_id;
    NewDeBox *m_nodeBox;
    NewDeRect *m_bound;
};

}}}} // namespace com::vorlen::pinwell::doc
