#include "docmodel/framework/serializecontext.h"

#include <QScopedPointer>

#include <algorithm>

namespace com { namespace vorlen { namespace serialize {

void SerializeContext::clear()
{
    m_objectToId.clear();
    m_beforeFirstNewId = nullptr;
    // the ids by object go while those by id stay: an element's own id no longer says it
    m_idsByElementSure = m_dense.isEmpty() && m_sparse.isEmpty();
}

void SerializeContext::clearById()
{
    m_dense.clear();
    m_sparse.clear();
    if (m_objectToId.isEmpty())
        m_idsByElementSure = true;
}

SerializeContext::Held SerializeContext::takeAll()
{
    Held held;
    held.byObject.swap(m_objectToId);
    held.dense.swap(m_dense);
    held.sparse.swap(m_sparse);
    m_idsByElementSure = true;
    m_beforeFirstNewId = nullptr;
    // the vector of ids follows the count of what is held again: the next tree's ids, counted on
    // from the last one's, would otherwise take a vector as long as all those ids at once
    m_denseLimit = 1 << 16;
    return held;
}

void SerializeContext::clearAndDelete()
{
    m_beforeFirstNewId = nullptr;
    QVector<DocumentElement *> keys;
    keys.reserve(m_objectToId.size());
    m_objectToId.forEach([&keys](DocumentElement *e, int) { keys.append(e); });
    std::sort(keys.begin(), keys.end());
    for (DocumentElement *e : qAsConst(keys))
        delete e;
}

void SerializeContext::clearAndDeleteById()
{
    m_beforeFirstNewId = nullptr;
    QScopedPointer<QVector<int>> sorted(ids());
    QVector<DocumentElement *> values;
    values.reserve(sorted->size());
    for (int id : qAsConst(*sorted))
        values.append(objectOf(id));
    for (DocumentElement *e : qAsConst(values))
        delete e;
}

bool SerializeContext::contains(DocumentElement *e) const { return m_objectToId.contains(e); }

void SerializeContext::reserve(int more)
{
    if (more <= 0)
        return;
    const qint64 count = qint64(m_objectToId.size()) + more;
    if (count >= MaxReadableId)
        return;
    m_objectToId.reserve(int(count));
    // New ids follow the counter; the vector holds them when they are about as many as the objects.
    const qint64 top = qint64(m_counter) + more + 1;
    if (top <= 4 * count + 16)
        m_dense.reserve(int(top));
    // the bound the count will have raised by then
    followCount(int(count));
}

void SerializeContext::followCount(int count)
{
    // The bound follows the count, so that a few far ids cannot make the vector large.
    bool raised = false;
    while (count > m_denseLimit / 4 && m_denseLimit < SerializeContext::MaxReadableId / 2) {
        m_denseLimit *= 2;
        raised = true;
    }
    if (!raised)
        return;
    int top = -1;
    for (auto it = m_sparse.cbegin(); it != m_sparse.cend(); ++it) {
        if (isDense(it.key()))
            top = std::max(top, it.key());
    }
    if (top < 0)
        return;
    if (top >= m_dense.size())
        m_dense.resize(top + 1);
    for (auto it = m_sparse.begin(); it != m_sparse.end();) {
        if (isDense(it.key())) {
            m_dense[it.key()] = it.value();
            it = m_sparse.erase(it);
        } else {
            ++it;
        }
    }
}

void SerializeContext::setObject(int id, DocumentElement *e)
{
    if (isDense(id)) {
        // within the room already made, without moving what is held
        if (id >= m_dense.size())
            m_dense.resize(id < m_dense.capacity() ? m_dense.capacity() : std::max(id + 1, m_dense.size() * 2));
        m_dense[id] = e;
    } else {
        m_sparse.insert(id, e);
    }
    followCount(m_objectToId.size());
}

int SerializeContext::idOf(DocumentElement *e)
{
    if (!e)
        return 0;
    // The id an element was given last is its id here when this context holds it under that id:
    // no element has two ids here. One lookup by id instead of one by address.
    const int given = e->objectId();
    if (given != 0 && m_idsByElementSure && objectOf(given) == e)
        return given;
    if (const int *held = m_objectToId.find(e))
        return *held;
    if (m_beforeFirstNewId) {
        const std::function<void()> before = std::move(m_beforeFirstNewId);
        m_beforeFirstNewId = nullptr;
        before();
        // e may be one of those it gave an id
        if (const int *held = m_objectToId.find(e))
            return *held;
    }
    ++m_counter;
    int id = m_counter;
    e->setObjectId(id);
    bool made = false;
    m_objectToId.slot(e, &made) = id;
    setObject(id, e);
    return id;
}

DocumentElement *SerializeContext::objectOf(int id) const
{
    if (isDense(id))
        return id < m_dense.size() ? m_dense.at(id) : nullptr;
    return m_sparse.value(id, nullptr);
}

void SerializeContext::registerObject(int id, DocumentElement *e)
{
    if (id > m_counter)
        m_counter = id;
    e->setObjectId(id);
    bool made = false;
    int &held = m_objectToId.slot(e, &made);
    // an element under two ids: the one it was given last no longer says which it has here
    if (!made && held != id)
        m_idsByElementSure = false;
    held = id;
    setObject(id, e);
}

void SerializeContext::removeObj(DocumentElement *e) { takeObj(e); }

int SerializeContext::takeObj(DocumentElement *e)
{
    const int *held = m_objectToId.find(e);
    if (!held)
        return 0;
    const int id = *held;
    if (isDense(id)) {
        if (id < m_dense.size())
            m_dense[id] = nullptr;
    } else {
        m_sparse.remove(id);
    }
    m_objectToId.erase(e);
    return id;
}

bool SerializeContext::registerIfAbsent(int id, DocumentElement *e)
{
    // one lookup: the slot is made when e is not held
    bool made = false;
    int &slot = m_objectToId.slot(e, &made);
    if (!made)
        return false;
    slot = id;
    if (id > m_counter)
        m_counter = id;
    e->setObjectId(id);
    setObject(id, e);
    return true;
}

QVector<int> *SerializeContext::ids() const
{
    auto *result = new QVector<int>();
    result->reserve(m_objectToId.size() + m_sparse.size());
    for (int id = 0; id < m_dense.size(); ++id) {
        if (m_dense.at(id))
            result->append(id);
    }
    if (!m_sparse.isEmpty()) {
        for (auto it = m_sparse.constBegin(); it != m_sparse.constEnd(); ++it)
            result->append(it.key());
        std::sort(result->begin(), result->end());
    }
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

