/*
 * Builds the outline's elements: each constructor creates its property and box objects, then runs
 * its own init to give them their starting contents. Since init works through those member
 * pointers, it can run only once they are all assigned. A topic or a folder's entry merely refers
 * to its target, while a folder owns its entries.
 */
#include "docmodel/diagram/elementaccessors.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::KindDependRef;
using ::com::vorlen::doc::KindOwnerList;

Topic::Topic()
{
    m_topicName = new NewDeString(QStringLiteral("topicName"), this);
    m_deltaX = new NewDeInt(QStringLiteral("deltaX"), this);
    m_deltaY = new NewDeInt(QStringLiteral("deltaY"), this);
    m_zoom = new NewDeInt(QStringLiteral("zoom"), this);
    m_geRefBox = new NewDeBox(this, QStringLiteral("geRef"), KindDependRef, QStringLiteral("GraphicElement"));
    // Qualified, as a virtual call made during construction would not reach a subclass's override
    // anyway.
    Topic::init();
}

void Topic::init()
{
    setAlive(true);
    initProperty(m_topicName, QString());
    initProperty(m_deltaX, 0);
    initProperty(m_deltaY, 0);
    initProperty(m_zoom, 100);
    // Until here the box knows only its kind and the target's type name; this puts the typed
    // reference in.
    installBox<NewDeDependRef<GraphicElement *>>(m_geRefBox);
}

PW_DOC_PROPERTY_DEF(Topic, QString, topicName, TopicName, m_topicName)
PW_DOC_PROPERTY_DEF(Topic, int, deltaX, DeltaX, m_deltaX)
PW_DOC_PROPERTY_DEF(Topic, int, deltaY, DeltaY, m_deltaY)
PW_DOC_PROPERTY_DEF(Topic, int, zoom, Zoom, m_zoom)
PW_DOC_DEPEND_REF_DEF(Topic, GraphicElement, geRef, GeRef, m_geRefBox)

TopicFolder::TopicFolder()
{
    m_topicName = new NewDeString(QStringLiteral("topicName"), this);
    m_expanded = new NewDeBoolean(QStringLiteral("expanded"), this, false);
    m_subTopicListBox = new NewDeBox(this, QStringLiteral("subTopicList"), KindOwnerList, QStringLiteral("TopicRef"));
    TopicFolder::init();
}

void TopicFolder::init()
{
    setAlive(true);
    initProperty(m_topicName, QString());
    initProperty(m_expanded, false);
    installBox<NewDeOwnerList<TopicRef *>>(m_subTopicListBox);
}

PW_DOC_PROPERTY_DEF(TopicFolder, QString, topicName, TopicName, m_topicName)
PW_DOC_PROPERTY_DEF(TopicFolder, bool, expanded, Expanded, m_expanded)
PW_DOC_OWNER_LIST_DEF(TopicFolder, TopicRef, subTopicList, SubTopicList, m_subTopicListBox)

TopicRef::TopicRef()
{
    // Typed to the shared base, so an entry can point at a Topic or at another TopicFolder, which
    // is how folders nest.
    m_topicBox = new NewDeBox(this, QStringLiteral("topic"), KindDependRef, QStringLiteral("AbstractTopic"));
    TopicRef::init();
}

void TopicRef::init()
{
    setAlive(true);
    installBox<NewDeDependRef<AbstractTopic *>>(m_topicBox);
}

PW_DOC_DEPEND_REF_DEF(TopicRef, AbstractTopic, topic, Topic, m_topicBox)

}}}} // namespace com::vorlen::pinwell::doc
