// What the diagram says: note texts, shape pictures and formulas, and the links between them.
// The canvas shows them through placements (NoteRef, ShapeRef, LinkRef).
#pragma once

#include "docmodel/diagram/singledocelement.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

// Declares the PdeNode overrides of a content class.
#define PW_PDENODE_OVERRIDES                                                                       \
    PW_DOC_REFERENCE_LIST(Link, inDeList, InDeList, override)                                      \
    PW_DOC_REFERENCE_LIST(Link, outDeList, OutDeList, override)                                    \
    PW_DOC_REFERENCE_LIST(PdeNode, upperNodeList, UpperNodeList, override)                         \
    PW_DOC_REFERENCE_LIST(PdeNode, lowerNodeList, LowerNodeList, override)                         \
    PW_DOC_PROPERTY(QString, extra, Extra, override)                                               \
    PW_DOC_PROPERTY(QString, hyperlink, Hyperlink, override)                                       \
    PW_DOC_PROPERTY(int, layer, Layer, override)

class Shape : public PdeNode {
public:
    Shape();
    QString typeName() const override { return QStringLiteral("Shape"); }
    int typeCode() const override { return TypeShape; }

    PW_PDENODE_OVERRIDES

    // A PNG picture as Base64 text; empty for none.
    PW_DOC_PROPERTY(QString, image, Image, PW_DOC_NEW)
    PW_DOC_PROPERTY(QString, svg, Svg, PW_DOC_NEW)
    PW_DOC_PROPERTY(QString, formula, Formula, PW_DOC_NEW)
    PW_DOC_PROPERTY(QString, notation, Notation, PW_DOC_NEW)
    PW_DOC_REFERENCE_LIST(ShapeRef, shapeRefList, ShapeRefList, PW_DOC_NEW)

protected:
    void init() override;
    NewDeString *m_image;
    NewDeString *m_svg;
    NewDeString *m_formula;
    NewDeString *m_notation;
    NewDeBox *m_shapeRefListBox;
    Parts m_content;
};

class Note : public PdeNode {
public:
    Note();
    QString typeName() const override { return QStringLiteral("Note"); }
    int typeCode() const override { return TypeNote; }

    PW_PDENODE_OVERRIDES

    PW_DOC_PROPERTY(QString, text, Text, PW_DOC_NEW)
    PW_DOC_REFERENCE_LIST(NoteRef, noteRefList, NoteRefList, PW_DOC_NEW)

protected:
    void init() override;
    NewDeString *m_text;
    NewDeBox *m_noteRefListBox;
    Parts m_content;
};

// A relation between two contents; "layer" is a position in the root's layer list.
class Link : public SingleDocDocumentElement {
public:
    Link();
    QString typeName() const override { return QStringLiteral("Link"); }
    int typeCode() const override { return TypeLink; }

    PW_DOC_DEPEND_REF(PdeNode, fromNote, FromNote, PW_DOC_NEW)
    PW_DOC_DEPEND_REF(PdeNode, toNote, ToNote, PW_DOC_NEW)
    PW_DOC_PROPERTY(bool, direction, Direction, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, layer, Layer, PW_DOC_NEW)
    PW_DOC_REFERENCE_LIST(LinkRef, linkRefList, LinkRefList, PW_DOC_NEW)

protected:
    void init() override;
    NewDeBox *m_fromNoteBox;
    NewDeBox *m_toNoteBox;
    NewDeBoolean *m_direction;
    NewDeInt *m_layer;
    NewDeBox *m_linkRefListBox;
};

#undef PW_PDENODE_OVERRIDES

}}}} // namespace com::vorlen::pinwell::doc
