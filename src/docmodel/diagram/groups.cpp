/*
 * Builds groups and markup containers and defines their accessors. Both constructors work in two
 * phases: they first create the named properties and boxes, then call init() to give them starting
 * values, and the accessors work only after both. A group refers to its members without owning
 * them, and a container likewise only refers to its node.
 */
#include "docmodel/diagram/elementaccessors.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::KindReference;
using ::com::vorlen::doc::KindReferenceList;

Group::Group()
{
    m_gX = new NewDeInt(QStringLiteral("gX"), this);
    m_gY = new NewDeInt(QStringLiteral("gY"), this);
    m_memberListBox = new NewDeBox(this, QStringLiteral("memberList"), KindReferenceList,
                                   QStringLiteral("GraphicElement"));
    // Qualified because a constructor runs this class's version in any case; a subclass's init()
    // is not reached from here.
    Group::init();
}

void Group::init()
{
    setAlive(true);
    initProperty(m_gX, 0);
    initProperty(m_gY, 0);
    installBox<NewDeReferenceList<GraphicElement *>>(m_memberListBox);
}

PW_DOC_PROPERTY_DEF(Group, int, gX, GX, m_gX)
PW_DOC_PROPERTY_DEF(Group, int, gY, GY, m_gY)
PW_DOC_REFERENCE_LIST_DEF(Group, GraphicElement, memberList, MemberList, m_memberListBox)

Container::Container()
{
    m_id = new NewDeString(QStringLiteral("id"), this);
    m_nodeBox = new NewDeBox(this, QStringLiteral("node"), KindReference, QStringLiteral("GeNode"));
    m_bound = new NewDeRect(QStringLiteral("bound"), this);
    Container::init();
}

void Container::init()
{
    setAlive(true);
    initProperty(m_id, QString());
    installBox<NewDeReference<GeNode *>>(m_nodeBox);
    // A new Rect for each container, so no two start out sharing one.
    initProperty(m_bound, new Rect());
}

PW_DOC_PROPERTY_DEF(Container, QString, id, Id, m_id)
PW_DOC_REFERENCE_DEF(Container, GeNode, node, Node, m_nodeBox)
PW_DOC_PROPERTY_DEF(Container, Rect *, bound, Bound, m_bound)

}}}} // namespace com::vorlen::pinwell::doc
