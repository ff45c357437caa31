// The five containers through which owner elements hold and refer to other elements. Each sits
// in a box of its owner, registers itself as a referrer of what it holds, and has plain
// operations (building, reading, replaying) and recorded "modify" twins (user changes).
//
// Storage is kept as NewDeOwner pointers in non-template bases, so that a container read from
// a file, placeholders and all, is one and the same class whatever it holds; the templates add
// the typed accessors of the model classes.
#pragma once

#include <type_traits>

#include <QList>
#include <QVector>

#include "docmodel/framework/newdeowner.h"

namespace com { namespace vorlen { namespace doc {

class NewDeContainer : public NewDocumentElement {
public:
    NewDeContainer(const QString &key, NewDocumentElement *owner);
    // A new empty container of the same class, named and owned as given (the readers use it
    // to rebuild a box's content).
    virtual NewDeContainer *createEmpty(const QString &key, NewDocumentElement *owner) const = 0;
    // Whether an element may be held (the typed templates test the class).
    virtual bool accepts(NewDeOwner *e) const { return e != nullptr; }

protected:
    NewDeUtil *recordingUtil() const;
    int ownerId() const;
};

// --- single references -------------------------------------------------------------------

class NewDeSingleRefBase : public NewDeContainer {
public:
    using NewDeContainer::NewDeContainer;
    virtual NewDeOwner *target() const { return m_target; }
    // Plain: registers with the new target, unregisters from the old one.
    virtual void setTarget(NewDeOwner *target);
    // Removal of the reference itself (both forms alike): lets go of its target and deletes
    // itself.
    void remove() override;
    void modifyRemove() override { remove(); }

private:
    NewDeOwner *m_target = nullptr;
};

// Kind 6: removing the target removes the element owning this reference.
class NewDeDependRefBase : public NewDeSingleRefBase {
public:
    using NewDeSingleRefBase::NewDeSingleRefBase;
    int kind() const override { return KindDependRef; }
    virtual NewDeOwner *get() const { return target(); }
    virtual void set(NewDeOwner *target) { setTarget(target); }
};

// Kind 8: removing the target empties the reference.
class NewDeReferenceBase : public NewDeSingleRefBase {
public:
    using NewDeSingleRefBase::NewDeSingleRefBase;
    int kind() const override { return KindReference; }
    virtual NewDeOwner *get() const { return target(); }
    virtual void set(NewDeOwner *target) { setTarget(target); }
    // Recorded: one set-reference operation; the owner is reported updated.
    virtual void modify(NewDeOwner *target);
};

// --- lists -------------------------------------------------------------------------------

class NewDeListBase : public NewDeContainer {
public:
    NewDeListBase(const QString &key, NewDocumentElement *owner);
    ~NewDeListBase() override;

    int count() const { return items->size(); }
    // The first place of e, -1 when absent.
    int indexOf(NewDeOwner *e) const;
    // The same among count pointers (which are only compared).
    static int firstPlaceOf(NewDeOwner *const *items, int count, const NewDeOwner *e);
    bool contains(NewDeOwner *e) const { return indexOf(e) >= 0; }

    // The items in order; the framework reads the list directly. A QList: taking the first item
    // out or putting one in front costs no more than at the end, as removing thousands of
    // elements in their order and putting them back does.
    QList<NewDeOwner *> *items;

protected:
    // Takes the first occurrence out; false when absent.
    bool takeFirst(NewDeOwner *e);
    // takeFirst where the caller knows where e is (its index just found, or recorded): the list
    // is not searched when e is there.
    bool takeFirst(NewDeOwner *e, int at);
    // Moves the first occurrence of e to index, bounded to 0..count; -1 when absent.
    int moveItem(NewDeOwner *e, int index);
    void recordMove(NewDeOwner *e, int index);
};

// Kind 5: owns its items; each item's owner is the list.
class NewDeOwnerListBase : public NewDeListBase {
public:
    using NewDeListBase::NewDeListBase;
    int kind() const override { return KindOwnerList; }

    virtual void insert(NewDeOwner *e, int index);
    virtual void append(NewDeOwner *e) { insert(e, count()); }
    // Removes every item without recording; each leaves the list through its own removal.
    virtual void removeAll();
    // Creations are recorded by the util's factories, not here.
    virtual void modifyAppend(NewDeOwner *e) { append(e); }
    virtual void takeOne(NewDeOwner *e) { takeFirst(e); }
    void takeOne(NewDeOwner *e, int at) { takeFirst(e, at); }
    // Takes e out and releases every reference to it with recording; e is not deleted.
    virtual void remove(NewDeOwner *e);
    virtual void modifyRemove(NewDeOwner *e) { remove(e); }
    virtual void move(NewDeOwner *e, int index) { moveItem(e, index); }
    virtual void modifyMove(NewDeOwner *e, int index);

    // Removal of the list itself: its items in two passes.
    void remove() override { removeWith(false); }
    void modifyRemove() override { removeWith(true); }

private:
    void removeWith(bool recorded);
};

// Kinds 7 and 9: weak lists.
class NewDeWeakListBase : public NewDeListBase {
public:
    using NewDeListBase::NewDeListBase;
    virtual void insert(NewDeOwner *e, int index);
    virtual void append(NewDeOwner *e) { insert(e, count()); }
    // Takes the first occurrence out and unregisters (also when e was absent).
    virtual void remove(NewDeOwner *e);
    virtual void move(NewDeOwner *e, int index) { moveItem(e, index); }

    void remove() override;
    void modifyRemove() override { remove(); }
};

class NewDeDependRefListBase : public NewDeWeakListBase {
public:
    using NewDeWeakListBase::NewDeWeakListBase;
    using NewDeWeakListBase::remove;
    int kind() const override { return KindDependRefList; }
    virtual void modifyAppend(NewDeOwner *e) { append(e); }
    virtual void modifyRemove(NewDeOwner *e) { remove(e); }
    void modifyRemove() override { remove(); }
    virtual void modifyMove(NewDeOwner *e, int index);
};

class NewDeReferenceListBase : public NewDeWeakListBase {
public:
    using NewDeWeakListBase::NewDeWeakListBase;
    using NewDeWeakListBase::remove;
    int kind() const override { return KindReferenceList; }
    virtual void modifyAppend(NewDeOwner *e);
    virtual void modifyRemove(NewDeOwner *e);
    void modifyRemove() override { remove(); }
    virtual void modifyMove(NewDeOwner *e, int index);
    virtual void clear();
    virtual void modifyClear();

private:
    // The recorded append (add) or removal of e, which the caller has checked is absent or
    // present; plain on a list that is not saved, nothing on a saved one without a util.
    void modifyItem(NewDeOwner *e, bool add);
};

// --- typed templates over a model class pointer T ----------------------------------------

template <class T>
class NewDeReference : public NewDeReferenceBase {
public:
    NewDeReference(const QString &key, NewDocumentElement *owner) : NewDeReferenceBase(key, owner) {}
    T get() const { return static_cast<T>(target()); }
    NewDeContainer *createEmpty(const QString &key, NewDocumentElement *owner) const override
    {
        return new NewDeReference<T>(key, owner);
    }
    bool accepts(NewDeOwner *e) const override { return elementCast<std::remove_pointer_t<T>>(e) != nullptr; }
};

template <class T>
class NewDeDependRef : public NewDeDependRefBase {
public:
    NewDeDependRef(const QString &key, NewDocumentElement *owner) : NewDeDependRefBase(key, owner) {}
    T get() const { return static_cast<T>(target()); }
    NewDeContainer *createEmpty(const QString &key, NewDocumentElement *owner) const override
    {
        return new NewDeDependRef<T>(key, owner);
    }
    bool accepts(NewDeOwner *e) const override { return elementCast<std::remove_pointer_t<T>>(e) != nullptr; }
};

template <class T, class Base>
class NewDeTypedList : public Base {
public:
    NewDeTypedList(const QString &key, NewDocumentElement *owner) : Base(key, owner) {}
    T at(int i) const { return static_cast<T>(Base::items->at(i)); }
    QVector<T> list() const
    {
        QVector<T> result;
        result.reserve(Base::items->size());
        for (NewDeOwner *e : qAsConst(*Base::items))
            result.append(static_cast<T>(e));
        return result;
    }
    bool accepts(NewDeOwner *e) const override { return elementCast<std::remove_pointer_t<T>>(e) != nullptr; }
};

template <class T>
class NewDeOwnerList : public NewDeTypedList<T, NewDeOwnerListBase> {
public:
    NewDeOwnerList(const QString &key, NewDocumentElement *owner) : NewDeTypedList<T, NewDeOwnerListBase>(key, owner) {}
    NewDeContainer *createEmpty(const QString &key, NewDocumentElement *owner) const override
    {
        return new NewDeOwnerList<T>(key, owner);
    }
};

template <class T>
class NewDeDependRefList : public NewDeTypedList<T, NewDeDependRefListBase> {
public:
    NewDeDependRefList(const QString &key, NewDocumentElement *owner)
        : NewDeTypedList<T, NewDeDependRefListBase>(key, owner)
    {
    }
    NewDeContainer *createEmpty(const QString &key, NewDocumentElement *owner) const override
    {
        return new NewDeDependRefList<T>(key, owner);
    }
};

template <class T>
class NewDeReferenceList : public NewDeTypedList<T, NewDeReferenceListBase> {
public:
    NewDeReferenceList(const QString &key, NewDocumentElement *owner)
        : NewDeTypedList<T, NewDeReferenceListBase>(key, owner)
    {
    }
    NewDeContainer *createEmpty(const QString &key, NewDocumentElement *owner) const override
    {
        return new NewDeReferenceList<T>(key, owner);
    }
};

// Builds the generic container of a kind (5 to 9), or null for any other kind.
NewDeContainer *createGenericContainer(int kind, const QString &key, NewDocumentElement *owner);

}}} // namespace com::vorlen::doc
