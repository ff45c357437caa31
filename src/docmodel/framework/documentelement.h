// Base of every object of an element tree: identity, holder, util and the removal protocol.
#pragma once

#include <QString>

#include <cstddef>
#include <typeinfo>

namespace com { namespace vorlen { namespace doc {
class NewDeUtil;
class NewDeOwner;
}}}

namespace com { namespace vorlen { namespace serialize {

// Holds the object id that a SerializeContext hands out or reads from a file. Not a QObject:
// a document holds some thirty typed properties and containers for every element, and a QObject
// costs each of them more than its whole value. Owner elements are QObjects (NewDeOwner).
class DocumentElement {
public:
    DocumentElement() = default;
    virtual ~DocumentElement() = default;
    DocumentElement(const DocumentElement &) = delete;
    DocumentElement &operator=(const DocumentElement &) = delete;

    int objectId() const { return m_objectId; }
    void setObjectId(int id) { m_objectId = id; }

private:
    int m_objectId = 0;
};

}}} // namespace com::vorlen::serialize

namespace com { namespace vorlen { namespace doc {

// Kind codes; the readers and writers switch on them.
enum ElementKind {
    KindProperty = 1,
    KindPlaceholder = 2,
    KindOwner = 4,
    KindOwnerList = 5,
    KindDependRef = 6,
    KindDependRefList = 7,
    KindReference = 8,
    KindReferenceList = 9
};

inline bool isContainerKind(int kind) { return kind >= KindOwnerList && kind <= KindReferenceList; }

// Elements are parentless heap objects: the removal protocol and the owner's destructor decide
// their lifetime, never Qt's parent tree.
class NewDocumentElement : public serialize::DocumentElement {
public:
    NewDocumentElement() = default;
    ~NewDocumentElement() override = default;

    virtual void setUtil(NewDeUtil *util);
    // An owner-list item's owner is the list, so the holder is any element.
    virtual void setOwner(NewDocumentElement *owner) { m_owner = owner; }
    virtual int kind() const { return KindProperty; }
    virtual QString typeName() const { return QString(); }

    // Removal protocol: see the two-pass removal in NewDeOwner and the owner list.
    virtual qint64 markForRemoval();
    virtual bool removeIfMarkedIn(qint64 low, qint64 high);
    virtual void removeOnce();
    virtual bool modifyRemoveIfMarkedIn(qint64 low, qint64 high);
    virtual void modifyRemoveOnce();
    virtual void remove() {}
    virtual void modifyRemove() {}

    virtual bool isAlive() const { return m_alive; }
    virtual void setAlive(bool alive) { m_alive = alive; }
    virtual int oid() const { return objectId(); }
    virtual void setOid(int id) { setObjectId(id); }

    NewDeUtil *util() const { return m_util; }
    NewDocumentElement *owner() const { return m_owner; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool isPersistent() const { return m_persistent; }
    void setPersistent(bool persistent) { m_persistent = persistent; }
    qint64 removalNumber() const { return m_removalNumber; }
    bool isMarked() const { return m_marked; }

    // The process-wide removal counter; only markForRemoval moves it.
    static qint64 removalCounter();

protected:
    // Raw store used where the holder is set without the virtual hook (box contents).
    void storeOwner(NewDocumentElement *owner) { m_owner = owner; }
    void setMarked() { m_marked = true; }
    // Unmarked again, as a new element: a removed element that undo puts back.
    void clearMarks()
    {
        m_marked = false;
        m_removalNumber = 0;
    }

    friend class NewDeBox;

private:
    bool m_persistent = true;
    NewDeUtil *m_util = nullptr;
    NewDocumentElement *m_owner = nullptr;
    QString m_name;
    qint64 m_removalNumber = 0;
    bool m_marked = false;
    bool m_alive = false;
};

// Smallest and largest non-zero numbers of one marking pass.
struct RemovalRange {
    qint64 low = 0;
    qint64 high = 0;
    void take(qint64 number)
    {
        if (number == 0)
            return;
        if (low == 0 || number < low)
            low = number;
        if (number > high)
            high = number;
    }
};

// dynamic_cast<T *>(e), remembered by e's class: whether and where an object holds a T follows
// from its class (and from where e points within it) alone. Steps on thousands of elements tell
// each to every listener and replay each record, and each cast walked the class tree anew
// (comparing class names on the way).
template <class T, class From>
T *elementCast(From *e)
{
    if (!e)
        return nullptr;
    struct Known {
        const std::type_info *type = nullptr;
        std::ptrdiff_t from = 0;
        std::ptrdiff_t offset = 0;
        bool holds = false;
    };
    constexpr int room = 8;
    thread_local Known known[room];
    thread_local int next = 0;
    const std::type_info *type = &typeid(*e);
    char *whole = const_cast<char *>(static_cast<const char *>(dynamic_cast<const void *>(e)));
    const std::ptrdiff_t from = reinterpret_cast<const char *>(e) - whole;
    for (const Known &k : known) {
        if (k.type == type && k.from == from)
            return k.holds ? reinterpret_cast<T *>(whole + k.offset) : nullptr;
    }
    T *cast = dynamic_cast<T *>(e);
    known[next] = {type, from, cast ? reinterpret_cast<const char *>(cast) - whole : 0, cast != nullptr};
    next = (next + 1) % room;
    return cast;
}

}}} // namespace com::vorlen::doc
