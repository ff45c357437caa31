/*
 * Carries a change of one property value into the owner's undo record. Each modify drops a value
 * equal to the held one, asks canRecord whether the change is to be recorded, and hands the store
 * to recordedStore, which takes the owner's state around it in the open transaction's pending
 * update. Successive changes of one element therefore merge into one update. assign takes the
 * value of another property of the same class through modify, copying what a property owns.
 */
#include "docmodel/framework/newdeprop.h"

#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/newdeutil.h"

namespace com { namespace vorlen { namespace doc {

NewDeProp::NewDeProp(const QString &key, NewDeOwner *owner, bool persistent)
{
    setName(key);
    setOwner(owner);
    setPersistent(persistent);
}

// The util is tested first: a property without one does not run plainStore either, so modify
// leaves the old value in place, while set still works.
bool NewDeProp::canRecord(const std::function<void()> &plainStore)
{
    if (!util())
        return false;
    if (!isPersistent()) {
        plainStore();
        return false;
    }
    return true;
}

// Needs a util, which canRecord has made sure of. Example: two changes in a row to the element
// with id 7 take the old side once, before the first; the second only renews the new side, so one
// undo goes back before both.
void NewDeProp::recordedStore(const std::function<void()> &store)
{
    NewDeUtil *u = util();
    NewDocumentElement *e = owner();
    Transaction *t = u->currentTransaction();
    int id = u->context->idOf(e);
    // The element before the first change and after the latest, as states: written as JSON only
    // when asked for.
    const auto snapshot = [u, e](bool old, Operation &pending) {
        if (RecordedStatePtr state = u->captureState(e, u->context)) {
            if (old)
                pending.setOldState(std::move(state));
            else
                pending.setNewState(std::move(state));
        } else if (old) {
            pending.setOldJson(u->elementToJson(e, u->context));
        } else {
            pending.setNewJson(u->elementToJson(e, u->context));
        }
    };
    if (t->pending.type == OpUpdate && t->pending.oid == id) {
        store();
        snapshot(false, t->pending);
    } else {
        // Another element's pending update has to be recorded before type and oid are overwritten,
        // or its change would be lost.
        u->flushPendingUpdate();
        t->pending.type = OpUpdate;
        t->pending.oid = id;
        // The old side must be taken before store() runs, as both sides are read from the live
        // element.
        snapshot(true, t->pending);
        store();
        // the store changed this value alone
        std::shared_ptr<const RecordedChange> change;
        // Only the first change of a run can be kept as a single value; later ones may touch other
        // properties, so the branch above takes the whole state.
        if (t->pending.hasStates())
            change = u->captureChangedValue(t->pending.oldState(), this, u->context);
        if (change)
            t->pending.setChange(std::move(change));
        else
            snapshot(false, t->pending);
    }
    // Told last, so that a listener finds both sides of the pending update filled.
    u->notifyUpdated(e);
}

// Scalar members share one shape.
#define PW_SCALAR_MODIFY(Class, Type)                                                              \
    void Class::modify(Type value)                                                                 \
    {                                                                                              \
        if (value == m_value)                                                                      \
            return;                                                                                \
        if (!canRecord([&] { set(value); }))                                                       \
            return;                                                                                \
        recordedStore([&] { set(value); });                                                        \
    }                                                                                              \
    void Class::assign(NewDeProp *other)                                                           \
    {                                                                                              \
        if (auto *o = dynamic_cast<Class *>(other))                                                \
            modify(o->get());                                                                      \
    }

NewDeString::NewDeString(const QString &key, NewDeOwner *owner, bool persistent) : NewDeProp(key, owner, persistent) {}
PW_SCALAR_MODIFY(NewDeString, const QString &)

NewDeBoolean::NewDeBoolean(const QString &key, NewDeOwner *owner, bool persistent) : NewDeProp(key, owner, persistent) {}
PW_SCALAR_MODIFY(NewDeBoolean, bool)

NewDeDouble::NewDeDouble(const QString &key, NewDeOwner *owner, bool persistent) : NewDeProp(key, owner, persistent) {}
PW_SCALAR_MODIFY(NewDeDouble, double)

NewDeULong::NewDeULong(const QString &key, NewDeOwner *owner, bool persistent) : NewDeProp(key, owner, persistent) {}
PW_SCALAR_MODIFY(NewDeULong, quint64)

NewDeInt::NewDeInt(const QString &key, NewDeOwner *owner, bool persistent) : NewDeProp(key, owner, persistent) {}
PW_SCALAR_MODIFY(NewDeInt, int)

NewDeEnumBase::NewDeEnumBase(const QString &key, const QString &enumName, NewDeOwner *owner, bool persistent,
                             int initialValue)
    : NewDeProp(key, owner, persistent), m_value(initialValue), m_enumName(enumName)
{
}
// The cast is to the common base, so assign takes over the int without comparing the two
// enumeration names.
PW_SCALAR_MODIFY(NewDeEnumBase, int)

#undef PW_SCALAR_MODIFY

// Rect and colour: the property owns what it holds and frees what it does not keep.

NewDeRect::NewDeRect(const QString &key, NewDeOwner *owner, bool persistent) : NewDeProp(key, owner, persistent) {}

NewDeRect::~NewDeRect() { delete m_value; }

void NewDeRect::set(graphic::Rect *value)
{
    // Without this test, setting the held pointer again would free it and then keep it.
    if (value == m_value)
        return;
    delete m_value;
    m_value = value;
}

void NewDeRect::modify(graphic::Rect *value)
{
    modifyOwned(m_value, value, [&] { set(value); });
}

void NewDeRect::assign(NewDeProp *other)
{
    auto *o = dynamic_cast<NewDeRect *>(other);
    if (!o)
        return;
    // Both properties free their Rect, so the target needs a copy of its own; a null source
    // empties the target.
    modify(o->get() ? o->get()->clone() : nullptr);
}

NewDeColor::NewDeColor(const QString &key, NewDeOwner *owner, bool persistent)
    : NewDeProp(key, owner, persistent), m_value(new QColor())
{
}

NewDeColor::~NewDeColor() { delete m_value; }

void NewDeColor::set(QColor *value)
{
    if (value == m_value)
        return;
    delete m_value;
    // Null becomes a default QColor, which keeps get() fit to dereference, as assign does.
    m_value = value ? value : new QColor();
}

void NewDeColor::modify(QColor *value)
{
    modifyOwned(m_value, value, [&] { set(value); });
}

// The copy is a new pointer, so an equal colour also counts as a change.
void NewDeColor::assign(NewDeProp *other)
{
    if (auto *o = dynamic_cast<NewDeColor *>(other))
        modify(new QColor(*o->get()));
}

}}} // namespace com::vorlen::doc
