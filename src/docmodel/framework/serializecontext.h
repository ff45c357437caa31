// Object ids of one element tree: handed out while writing, registered while reading.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <functional>

#include "docmodel/framework/documentelement.h"
#include "docmodel/framework/elementidtable.h"

namespace com { namespace vorlen { namespace serialize {

class SerializeContext : public QObject {
public:
    SerializeContext() = default;
    ~SerializeContext() override = default;

    virtual void clear();
    virtual void clearAndDelete();
    virtual void clearById();
    virtual void clearAndDeleteById();
    virtual bool contains(DocumentElement *e) const;
    virtual int idOf(DocumentElement *e);
    virtual DocumentElement *objectOf(int id) const;
    virtual void registerObject(int id, DocumentElement *e);
    virtual void removeObj(DocumentElement *e);
    // removeObj that answers the id e was held under, 0 when it was not held: one lookup where
    // contains, idOf and removeObj took three.
    int takeObj(DocumentElement *e);
    // Starts loading what a lookup of e by address (takeObj, contains, a registration) reads
    // first; changes nothing.
    void prefetch(const DocumentElement *e) const { m_objectToId.prefetch(e); }
    // registerObject unless e is held already (under any id); false then, with nothing changed.
    bool registerIfAbsent(int id, DocumentElement *e);
    // A new vector, owned by the caller, of every id in ascending order.
    virtual QVector<int> *ids() const;
    virtual bool accepts(DocumentElement *e) const;
    virtual void setFilter(std::function<bool(DocumentElement *)> filter);
    virtual void addDeferred(std::function<void()> resolver);
    virtual void runDeferred();

    int counter() const { return m_counter; }
    // Run once, before the first id handed out to an element that has none (not before one that
    // is registered); dropped when the context lets go of its elements.
    void setBeforeFirstNewId(std::function<void()> before) { m_beforeFirstNewId = std::move(before); }

    // What the context holds, taken out whole so that it can be freed elsewhere: the context
    // then holds nothing, and the ids it hands out go on from where they were.
    struct Held {
        ElementIdTable byObject;
        QVector<DocumentElement *> dense;
        QHash<int, DocumentElement *> sparse;
    };
    Held takeAll();
    // Makes room for `more` objects to come, so that taking them in does not move what is held
    // (a large document's first save after its load gives every property an id).
    void reserve(int more);

    // Elements given an id only as the holder of a written element; the filtered writer's.
    QList<DocumentElement *> unwrittenList;
    // Ids of elements that the tree reader found written in full where a reference stood. Such an
    // element is part of the tree only when an owner takes it before the read is resolved.
    QVector<int> inlineTargetIds;
    // Ids of elements read with a dependent reference that found no target. Like an element whose
    // target is removed, each goes once the read is resolved, with what depends on it.
    QVector<int> incompleteIds;

    // Problems that make a read tree incomplete (unresolved owned or dependent targets, refused
    // items). A reader goes on; the caller decides whether the read failed.
    void addReadError(const QString &message) { m_readErrors.append(message); }
    const QStringList &readErrors() const { return m_readErrors; }
    bool hasReadErrors() const { return !m_readErrors.isEmpty(); }

    // Ids above this are refused by the readers, so that handing out new ids cannot overflow.
    static constexpr int MaxReadableId = 0x3fffffff;

private:
    int m_counter = 1;
    std::function<void()> m_beforeFirstNewId;
    // A large document registers tens of thousands of elements and looks each up often. Ids are
    // mostly dense from 1: those below a bound that grows with the count sit in a vector, the
    // rest (a file may name any id) in a hash.
    bool isDense(int id) const { return id >= 0 && id < m_denseLimit; }
    void setObject(int id, DocumentElement *e);
    // Raises the bound of the vector as far as `count` objects call for.
    void followCount(int count);
    ElementIdTable m_objectToId;
    QVector<DocumentElement *> m_dense;
    QHash<int, DocumentElement *> m_sparse;
    int m_denseLimit = 1 << 16;
    // No element has been registered under two ids, and the ids by object and by id agree:
    // idOf may trust the id an element was given last (DocumentElement::objectId).
    bool m_idsByElementSure = true;
    QList<std::function<void()>> m_deferred;
    std::function<bool(DocumentElement *)> m_filter;
    QStringList m_readErrors;
};

}}} // namespace com::vorlen::serialize
