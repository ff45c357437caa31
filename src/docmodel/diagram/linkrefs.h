// Link placements: a link drawn between two placed nodes, with the nodes shown on it as
// annotations.
#pragma once

#include "docmodel/diagram/singledocelement.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

class LinkRef : public GraphicElement {
public:
    LinkRef();
    QString typeName() const override { return QStringLiteral("LinkRef"); }
    int typeCode() const override { return TypeLinkRef; }

    PW_DOC_PROPERTY(bool, selected, Selected, override)
    PW_DOC_PROPERTY(quint64, pixmap, Pixmap, override)
    PW_DOC_PROPERTY(bool, painted, Painted, override)

    PW_DOC_DEPEND_REF(Link, link, Link, PW_DOC_NEW)
    PW_DOC_DEPEND_REF(GeNode, fromNoteRef, FromNoteRef, PW_DOC_NEW)
    PW_DOC_DEPEND_REF(GeNode, toNoteRef, ToNoteRef, PW_DOC_NEW)
    // Owned: removing the placement removes its annotations.
    PW_DOC_OWNER_LIST(Annotation, annotationList, AnnotationList, PW_DOC_NEW)
    // Sideways shift of the drawn line; the sign picks the side.
    PW_DOC_PROPERTY(int, offset, Offset, PW_DOC_NEW)

protected:
    void init() override;
    NewDeBox *m_linkBox;
    NewDeBox *m_fromNoteRefBox;
    NewDeBox *m_toNoteRefBox;
    NewDeBox *m_annotationListBox;
    NewDeInt *m_offset;
    NewDeBoolean *m_selected;
    NewDeULong *m_pixmap;
    NewDeBoolean *m_painted;
};

// A placed node shown on a link placement, at a fraction of the line measured from the to end.
class Annotation : public SingleDocDocumentElement {
public:
    Annotation();
    QString typeName() const override { return QStringLiteral("Annotation"); }
    int typeCode() const override { return TypeAnnotation; }

    PW_DOC_DEPEND_REF(GeNode, annotationNoteRef, AnnotationNoteRef, PW_DOC_NEW)
    PW_DOC_PROPERTY(double, annotationRatio, AnnotationRatio, PW_DOC_NEW)

protected:
    void init() override;
    NewDeBox *m_annotationNoteRefBox;
    NewDeDouble *m_annotationRatio;
};

}}}} // namespace com::vorlen::pinwell::doc
