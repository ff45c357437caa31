#include "docmodel/framework/newdecontainers.h"

#include <QSet>

#include <algorithm>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "docmodel/framework/newdeutil.h"

namespace com { namespace vorlen { namespace doc {

NewDeContainer::NewDeContainer(const QString &key, NewDocumentElement *owner)
{
    setName(key);
    setOwner(owner);
}

NewDeUtil *NewDeContainer::recordingUtil() const { return util(); }

int NewDeContainer::ownerId() const { return util() ? util()->context->idOf(owner()) : 0; }

// --- single references -------------------------------------------------------------------

void NewDeSingleRefBase::setTarget(NewDeOwner *target)
{
    if (target == m_target)
        return;
    if (m_target)
        m_target->removeReferrer(this);
    m_target = target;
    if (m_target)
        m_target->addReferrer(this);
}

// A placeholder belongs to the one container that holds it (reads that were never resolved).
static void dropPlaceholder(NewDeOwner *e)
{
    if (e && e->kind() == KindPlaceholder)
        delete e;
}

void NewDeSingleRefBase::remove()
{
    NewDeOwner *old = target();
    setTarget(nullptr);
    dropPlaceholder(old);
    delete this;
}

void NewDeReferenceBase::modify(NewDeOwner *target)
{
    NewDeUtil *u = util();
    if (!isPersistent() || !u) {
        set(target);
        return;
    }
    if (target == get())
        return;
    u->flushPendingUpdate();
    int parentOid = ownerId();
    int oldOid = u->context->idOf(get());
    const QString oldType = u->referenceType(oldOid);
    set(target);
    int oid = u->context->idOf(target);
    u->recordReferences(OpSetReference, name(), parentOid, oldOid, oldType, oid, u->referenceType(oid), -1, -1);
    u->notifyUpdated(owner());
}

// --- lists -------------------------------------------------------------------------------

NewDeListBase::NewDeListBase(const QString &key, NewDocumentElement *owner)
    : NewDeContainer(key, owner), items(new QList<NewDeOwner *>())
{
}

NewDeListBase::~NewDeListBase() { delete items; }

namespace {

// The first place of e among count pointers, -1 when absent. A Delete of everything looks up the
// place of each link's entry in a paint order of 20,000, where those entries lie in its middle.
// Sixteen pointers at a time are compared by their low halves, which tells where e cannot be;
// from the first block where a low half matches (rarely another pointer's), one by one.
int firstPlace(NewDeOwner *const *items, int count, const NewDeOwner *e)
{
    int i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i sought = _mm_set1_epi64x(static_cast<long long>(reinterpret_cast<quintptr>(e)));
    const auto halves = [&sought](NewDeOwner *const *at) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), sought);
    };
    const auto four = [&halves](NewDeOwner *const *at) {
        return _mm_or_si128(_mm_or_si128(halves(at), halves(at + 2)), _mm_or_si128(halves(at + 4), halves(at + 6)));
    };
    for (; i + 16 <= count; i += 16) {
        // the bytes of the low halves: lanes 0 and 2
        if (_mm_movemask_epi8(_mm_or_si128(four(items + i), four(items + i + 8))) & 0x0F0F)
            break;
    }
#endif
    for (; i < count; ++i) {
        if (items[i] == e)
            return i;
    }
    return -1;
}

} // namespace

int NewDeListBase::firstPlaceOf(NewDeOwner *const *items, int count, const NewDeOwner *e)
{
    return firstPlace(items, count, e);
}

int NewDeListBase::indexOf(NewDeOwner *e) const
{
    // the pointers lie side by side, where QList::indexOf goes one node at a time
    if (items->isEmpty())
        return -1;
    return firstPlace(&items->at(0), items->size(), e);
}

bool NewDeListBase::takeFirst(NewDeOwner *e)
{
    int i = indexOf(e);
    if (i < 0)
        return false;
    items->removeAt(i);
    return true;
}

bool NewDeListBase::takeFirst(NewDeOwner *e, int at)
{
    if (at < 0 || at >= items->size() || items->at(at) != e)
        return takeFirst(e);
    items->removeAt(at);
    return true;
}

int NewDeListBase::moveItem(NewDeOwner *e, int index)
{
    int old = indexOf(e);
    if (old < 0)
        return -1;
    items->removeAt(old);
    items->insert(std::clamp(index, 0, items->size()), e);
    return old;
}

void NewDeListBase::recordMove(NewDeOwner *e, int index)
{
    NewDeUtil *u = util();
    if (!u || !items->contains(e)) {
        moveItem(e, index);
        return;
    }
    u->flushPendingUpdate();
    int old = moveItem(e, index);
    // The record's fields in their order: the holder's id before the item's.
    int parentOid = ownerId();
    int id = u->context->idOf(e);
    const QString type = u->referenceType(id);
    u->recordReferences(OpMove, name(), parentOid, id, type, id, type, old, indexOf(e));
    u->tellWatchers(owner(), OpMove);
}

void NewDeOwnerListBase::insert(NewDeOwner *e, int index)
{
    if (!e)
        return;
    e->setOwner(this);
    e->addReferrer(this);
    items->insert(std::clamp(index, 0, items->size()), e);
}

void NewDeOwnerListBase::removeAll()
{
    const auto copy = *items;
    for (NewDeOwner *e : copy) {
        // An earlier removal may have taken a later item with it.
        if (items->contains(e))
            e->removeOnce();
    }
}

void NewDeOwnerListBase::remove(NewDeOwner *e)
{
    if (!e)
        return;
    takeFirst(e);
    e->modifyReleaseReferences();
}

void NewDeOwnerListBase::modifyMove(NewDeOwner *e, int index) { recordMove(e, index); }

void NewDeOwnerListBase::removeWith(bool recorded)
{
    // An item inserted twice is still one element, removed once.
    QList<NewDeOwner *> copy;
    QSet<NewDeOwner *> seen;
    seen.reserve(items->size());
    for (NewDeOwner *e : *items) {
        if (!seen.contains(e)) {
            seen.insert(e);
            copy.append(e);
        }
    }
    RemovalRange range;
    for (NewDeOwner *e : copy) {
        e->referrerList.removeAll(this);
        range.take(e->markForRemoval());
    }
    for (NewDeOwner *e : copy) {
        bool removed = false;
        if (range.high != 0)
            removed = recorded ? e->modifyRemoveIfMarkedIn(range.low, range.high)
                               : e->removeIfMarkedIn(range.low, range.high);
        // An item that another removal owns outlives this list: it must not keep pointing here.
        if (!removed && e->owner() == this)
            e->setOwner(nullptr);
    }
    delete this;
}

void NewDeWeakListBase::insert(NewDeOwner *e, int index)
{
    if (!e)
        return;
    e->addReferrer(this);
    items->insert(std::clamp(index, 0, items->size()), e);
}

void NewDeWeakListBase::remove(NewDeOwner *e)
{
    takeFirst(e);
    if (e)
        e->removeReferrer(this);
}

void NewDeWeakListBase::remove()
{
    const auto copy = *items;
    items->clear();
    for (NewDeOwner *e : copy) {
        e->removeReferrer(this);
        dropPlaceholder(e);
    }
    delete this;
}

void NewDeDependRefListBase::modifyMove(NewDeOwner *e, int index) { recordMove(e, index); }

void NewDeReferenceListBase::modifyAppend(NewDeOwner *e)
{
    if (!e || contains(e))
        return;
    modifyItem(e, true);
}

void NewDeReferenceListBase::modifyRemove(NewDeOwner *e)
{
    if (!e || !contains(e))
        return;
    modifyItem(e, false);
}

void NewDeReferenceListBase::modifyItem(NewDeOwner *e, bool add)
{
    if (!isPersistent()) {
        if (add)
            append(e);
        else
            remove(e);
        return;
    }
    NewDeUtil *u = util();
    if (!u)
        return;
    u->flushPendingUpdate();
    int parentOid = ownerId();
    int id = u->context->idOf(e);
    const QString type = u->referenceType(id);
    // A removal keeps the place the item had, so that undo puts it back there and not at the end.
    const int index = add ? -1 : indexOf(e);
    if (add) {
        append(e);
    } else {
        takeFirst(e, index);
        e->removeReferrer(this);
    }
    u->recordReferences(add ? OpAdd : OpRemove, name(), parentOid, id, type, id, type, index, -1);
    u->notifyUpdated(owner());
}

void NewDeReferenceListBase::modifyMove(NewDeOwner *e, int index)
{
    int old = indexOf(e);
    if (index == old)
        return;
    if (!isPersistent()) {
        move(e, index);
        return;
    }
    recordMove(e, index);
}

void NewDeReferenceListBase::clear()
{
    const auto copy = *items;
    for (NewDeOwner *e : copy)
        e->removeReferrer(this);
    items->clear();
}

void NewDeReferenceListBase::modifyClear()
{
    const auto copy = *items;
    for (NewDeOwner *e : copy)
        modifyRemove(e);
}

NewDeContainer *createGenericContainer(int kind, const QString &key, NewDocumentElement *owner)
{
    switch (kind) {
    case KindOwnerList:
        return new NewDeOwnerList<NewDeOwner *>(key, owner);
    case KindDependRef:
        return new NewDeDependRef<NewDeOwner *>(key, owner);
    case KindDependRefList:
        return new NewDeDependRefList<NewDeOwner *>(key, owner);
    case KindReference:
        return new NewDeReference<NewDeOwner *>(key, owner);
    case KindReferenceList:
        return new NewDeReferenceList<NewDeOwner *>(key, owner);
    default:
        return nullptr;
    }
}

}}} // namespace com::vorlen::doc
