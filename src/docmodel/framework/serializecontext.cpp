#include "docmodel/framework/serializecontext.h"

namespace com { namespace vorlen { namespace serialize {

void SerializeContext::clear() { m_objectToId.clear(); }

void SerializeContext::clearById() { m_idToObject.clear(); }

void SerializeContext::clearAndDelete()
{
    const auto keys = m_objectToId.keys();
    for (DocumentElement *e : keys)
        delete e;
}

void SerializeContext::clearAndDeleteById()
{
    const auto values = m_idToObject.values();
    for (DocumentElement *e : values)
        delete e;
}

bool SerializeContext::contains(DocumentElement *e) const { return m_objectToId.contains(e); }

int SerializeContext::idOf(DocumentElement *e)
{
    if (!e)
        return 0;
    auto it = m_objectToId.constFind(e);
    if (it != m_objectToId.constEnd())
        return it.value();
    ++m_counter;
    int id = m_counter;
    e->setObjectId(id);
    m_objectToId.insert(e, id);
    m_idToObject.insert(id, e);
    return id;
}

DocumentElement *SerializeContext::objectOf(int id) const { return m_idToObject.value(id, nullptr); }

void SerializeContext::registerObject(int id, DocumentElement *e)
{
    if (id > m_counter)
        m_counter = id;
    e->setObjectId(id);
    m_idToObject.insert(id, e);
    m_objectToId.insert(e, id);
}

void SerializeContext::removeObj(DocumentElement *e)
{
    int id = m_objectToId.value(e, 0);
    m_idToObject.remove(id);
    m_objectToId.remove(e);
}

QVector<int> *SerializeContext::ids() const
{
    auto *result = new QVector<int>();
    result->reserve(m_idToObject.size());
    for (auto it = m_idToObject.constBegin(); it != m_idToObject.constEnd(); ++it)
        result->append(it.key());
    return result;
}

bool SerializeContext::accepts(DocumentElement *e) const { return !m_filter || m_filter(e); }

void SerializeContext::setFilter(std::function<bool(DocumentElement *)> filter) { m_filter = std::move(filter); }

void SerializeContext::addDeferred(std::function<void()> resolver) { m_deferred.append(std::move(resolver)); }

void SerializeContext::runDeferred()
{
    const auto copy = m_deferred;
    for (const auto &resolver : copy)
        resolver();
    m_deferred.clear();
}

}}} // namespace com::vorlen::serialize

