/*
 * Builds link placements and their annotations and defines the accessors. A placement holds
 * dependent references to its link and both end nodes, and owns its list of annotations, each of
 * which refers to a placed node in turn. Constructors create the named members and init() then
 * fills them, so init() must come last.
 */
#include "docmodel/diagram/elementaccessors.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::KindDependRef;
using ::com::vorlen::doc::KindOwnerList;

LinkRef::LinkRef()
{
    // The kind given here has to agree with the wrapper init() installs: KindDependRef with
    // NewDeDependRef, KindOwnerList with NewDeOwnerList. The accessors cast the content without
    // checking.
    m_linkBox = new NewDeBox(this, QStringLiteral("link"), KindDependRef, QStringLiteral("Link"));
    m_fromNoteRefBox = new NewDeBox(this, QStringLiteral("fromNoteRef"), KindDependRef, QStringLiteral("GeNode"));
    m_toNoteRefBox = new NewDeBox(this, QStringLiteral("toNoteRef"), KindDependRef, QStringLiteral("GeNode"));
    m_annotationListBox = new NewDeBox(this, QStringLiteral("annotationList"), KindOwnerList,
                                       QStringLiteral("Annotation"));
    m_offset = new NewDeInt(QStringLiteral("offset"), this);
    // selected, pixmap and painted pass an explicit false as third argument, while offset leaves
    // that argument out.
    m_selected = new NewDeBoolean(QStringLiteral("selected"), this, false);
    m_pixmap = new NewDeULong(QStringLiteral("pixmap"), this, false);
    m_painted = new NewDeBoolean(QStringLiteral("painted"), this, false);
    LinkRef::init();
}

void LinkRef::init()
{
    setAlive(true);
    installBox<NewDeDependRef<Link *>>(m_linkBox);
    installBox<NewDeDependRef<GeNode *>>(m_fromNoteRefBox);
    installBox<NewDeDependRef<GeNode *>>(m_toNoteRefBox);
    installBox<NewDeOwnerList<Annotation *>>(m_annotationListBox);
    initProperty(m_offset, 0);
    initProperty(m_selected, false);
    // The cast gives the value the property's own 64-bit type; a bare 0 would be an int.
    initProperty(m_pixmap, quint64(0));
    initProperty(m_painted, false);
}

PW_DOC_PROPERTY_DEF(LinkRef, bool, selected, Selected, m_selected)
PW_DOC_PROPERTY_DEF(LinkRef, quint64, pixmap, Pixmap, m_pixmap)
PW_DOC_PROPERTY_DEF(LinkRef, bool, painted, Painted, m_painted)
PW_DOC_DEPEND_REF_DEF(LinkRef, Link, link, Link, m_linkBox)
PW_DOC_DEPEND_REF_DEF(LinkRef, GeNode, fromNoteRef, FromNoteRef, m_fromNoteRefBox)
PW_DOC_DEPEND_REF_DEF(LinkRef, GeNode, toNoteRef, ToNoteRef, m_toNoteRefBox)
PW_DOC_OWNER_LIST_DEF(LinkRef, Annotation, annotationList, AnnotationList, m_annotationListBox)
PW_DOC_PROPERTY_DEF(LinkRef, int, offset, Offset, m_offset)

Annotation::Annotation()
{
    m_annotationNoteRefBox = new NewDeBox(this, QStringLiteral("annotationNoteRef"), KindDependRef,
                                          QStringLiteral("GeNode"));
    m_annotationRatio = new NewDeDouble(QStringLiteral("annotationRatio"), this);
    Annotation::init();
}

void Annotation::init()
{
    setAlive(true);
    installBox<NewDeDependRef<GeNode *>>(m_annotationNoteRefBox);
    // Halfway along the line: with a length of 200, the annotation sits 100 from either end, so
    // this start value is the same whichever end is measured from.
    initProperty(m_annotationRatio, 0.5);
}

PW_DOC_DEPEND_REF_DEF(Annotation, GeNode, annotationNoteRef, AnnotationNoteRef, m_annotationNoteRefBox)
PW_DOC_PROPERTY_DEF(Annotation, double, annotationRatio, AnnotationRatio, m_annotationRatio)

}}}} // namespace com::vorlen::pinwell::doc
