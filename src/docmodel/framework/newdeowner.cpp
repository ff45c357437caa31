#include "docmodel/framework/newdeowner.h"

#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeutil.h"

#include <QPointer>

namespace com { namespace vorlen { namespace doc {

NewDeOwner::~NewDeOwner()
{
    qDeleteAll(propertyList);
    propertyList.clear();
    qDeleteAll(boxList);
    boxList.clear();
    qDeleteAll(m_detachedBoxes);
    m_detachedBoxes.clear();
}

NewDeBox *NewDeOwner::boxOf(const QString &key) const
{
    for (NewDeBox *box : boxList) {
        if (box->key == key)
            return box;
    }
    return nullptr;
}

void NewDeOwner::setUtil(NewDeUtil *util)
{
    NewDocumentElement::setUtil(util);
    const auto properties = propertyList;
    for (NewDeProp *p : properties)
        p->setUtil(util);
    const auto boxes = boxList;
    for (NewDeBox *b : boxes) {
        if (b->content)
            b->content->setUtil(util);
    }
}

void NewDeOwner::replaceOwned(NewDeBox *box, NewDeOwner *element)
{
    if (!element || box->content == element)
        return;
    NewDocumentElement *old = box->content;
    if (old && old->kind() == KindOwner) {
        // The box deletes the old element outright: its ids must not outlive it.
        if (NewDeUtil *u = old->util()) {
            u->context->removeObj(old);
            for (NewDeProp *p : static_cast<NewDeOwner *>(old)->propertyList)
                u->context->removeObj(p);
        }
    }
    box->setContent(element);
    element->NewDocumentElement::setName(box->key);
    if (util() && !element->util())
        element->setUtil(util());
}

void NewDeOwner::addReferrer(NewDocumentElement *referrer) { referrerList.append(referrer); }

void NewDeOwner::removeReferrer(NewDocumentElement *referrer) { referrerList.removeOne(referrer); }

int NewDeOwner::indexInOwner() const
{
    NewDocumentElement *o = owner();
    if (!o || o->kind() != KindOwnerList)
        return -1;
    return static_cast<NewDeOwnerListBase *>(o)->indexOf(const_cast<NewDeOwner *>(this));
}

void NewDeOwner::releaseReferences() { release(false); }
void NewDeOwner::modifyReleaseReferences() { release(true); }
void NewDeOwner::detachFromHolders() { detach(false); }
void NewDeOwner::modifyDetachFromHolders() { detach(true); }

void NewDeOwner::release(bool recorded)
{
    const auto copy = referrerList;
    for (NewDocumentElement *r : copy) {
        // An earlier step may have deleted a later referrer (a holder removed through a
        // dependent reference takes all its containers with it): only live entries count.
        if (!referrerList.contains(r))
            continue;
        switch (r->kind()) {
        case KindDependRef:
            if (NewDocumentElement *holder = r->owner()) {
                if (recorded)
                    holder->modifyRemoveOnce();
                else
                    holder->removeOnce();
            }
            break;
        case KindDependRefList:
            static_cast<NewDeDependRefListBase *>(r)->remove(this);
            break;
        case KindReferenceList: {
            auto *list = static_cast<NewDeReferenceListBase *>(r);
            if (recorded)
                list->modifyRemove(this);
            // Without a util the recorded form stops short; the list must still let go.
            if (referrerList.contains(r))
                list->remove(this);
            break;
        }
        case KindReference: {
            auto *ref = static_cast<NewDeReferenceBase *>(r);
            if (recorded)
                ref->modify(nullptr);
            if (ref->get() == this)
                ref->set(nullptr);
            break;
        }
        default:
            break;
        }
    }
}

void NewDeOwner::detach(bool recorded, int at)
{
    const auto copy = referrerList;
    for (NewDocumentElement *r : copy) {
        if (!referrerList.contains(r))
            continue;
        if (r->kind() == KindOwner) {
            auto *holder = static_cast<NewDeOwner *>(r);
            const auto boxes = holder->boxList;
            for (NewDeBox *b : boxes) {
                if (b->content != this)
                    continue;
                holder->boxList.removeOne(b);
                // While the holder's own removal walks its boxes, the box must stay valid.
                if (owner() && owner()->isMarked())
                    holder->m_detachedBoxes.append(b);
                else
                    delete b;
                break;
            }
            referrerList.removeOne(r);
            // A part of its holder: removing it removes the holder, unless that is under way.
            if (recorded)
                holder->modifyRemoveOnce();
            else
                holder->removeOnce();
        } else if (r->kind() == KindOwnerList) {
            auto *list = static_cast<NewDeOwnerListBase *>(r);
            if (at >= 0 && owner() == list)
                list->takeOne(this, at);
            else
                list->takeOne(this);
            // A kept element that undo puts back is held by the list again: without this, each
            // removal and its undo would leave one more entry, and every later removal would
            // search the whole list once for each.
            referrerList.removeOne(r);
        }
    }
}

void NewDeOwner::removeBoxContents(bool recorded)
{
    const auto boxes = boxList;
    RemovalRange range;
    for (NewDeBox *b : boxes) {
        if (b->content)
            range.take(b->content->markForRemoval());
    }
    for (NewDeBox *b : boxes) {
        NewDocumentElement *content = b->content;
        if (!content)
            continue;
        bool removed = false;
        if (range.high != 0)
            removed = recorded ? content->modifyRemoveIfMarkedIn(range.low, range.high)
                               : content->removeIfMarkedIn(range.low, range.high);
        if (removed) {
            b->content = nullptr;
        } else if (content->kind() == KindOwner) {
            // An owned element whose removal another pass owns outlives this element: it must
            // not keep this element as holder or referrer.
            static_cast<NewDeOwner *>(content)->removeReferrer(this);
            if (content->owner() == this)
                content->setOwner(nullptr);
        }
    }
}

void NewDeOwner::releasePartReferences()
{
    const auto boxes = boxList;
    for (NewDeBox *b : boxes) {
        NewDocumentElement *content = b->content;
        if (!content)
            continue;
        if (content->kind() == KindOwner) {
            QPointer<NewDeOwner> part = static_cast<NewDeOwner *>(content);
            part->modifyReleaseReferences();
            if (part)
                part->releasePartReferences();
        } else if (content->kind() == KindOwnerList) {
            auto *list = static_cast<NewDeOwnerListBase *>(content);
            const QList<NewDeOwner *> items = *list->items;
            for (NewDeOwner *item : items) {
                // A release may take a later part with it (one that depends on an earlier one).
                if (!list->contains(item))
                    continue;
                QPointer<NewDeOwner> part = item;
                part->modifyReleaseReferences();
                if (part)
                    part->releasePartReferences();
            }
        }
    }
}

void NewDeOwner::remove() { removeWith(false); }
void NewDeOwner::modifyRemove() { removeWith(true); }

void NewDeOwner::removeWith(bool recorded)
{
    NewDeUtil *u = util();
    if (u)
        u->notifyDeleted(this);
    setAlive(false);
    if (recorded)
        modifyReleaseReferences();
    else
        releaseReferences();

    Operation *keeping = nullptr;
    if (recorded && u && (!owner() || !owner()->isMarked())) {
        // Only the top of a removal is recorded; its parts are in its JSON. What others hold to
        // the parts is released first, so that undo rebuilds the parts before it points at them
        // again.
        releasePartReferences();
        u->flushPendingIfRegistered();
        Transaction *t = u->currentTransaction();
        int id = u->context->idOf(this);
        if (u->keepsRemovedElements()) {
            // the element itself stands for its JSON: held by the record until undo
            keeping = u->recordKeptRemoval(this, id);
        } else {
            const QJsonValue json = u->elementToJson(this, u->context);
            t->pending.setOldJson(json);
            t->pending.oldIndex = indexInOwner();
            t->pending.setNewJson(json);
            t->pending.newIndex = -1;
            u->recordOperation(OpDelete, t->pending.key, t->pending.parentOid, t->pending.oldOid, id, json,
                               t->pending.oldIndex, json, -1);
        }
    }

    if (keeping)
        // where the record found it: the owner list is not searched again
        detach(true, keeping->oldIndex);
    else if (recorded)
        modifyDetachFromHolders();
    else
        detachFromHolders();

    if (keeping) {
        u->holdRemoved(keeping, this, true);
        return;
    }

    if (u) {
        u->context->removeObj(this);
        for (NewDeProp *p : propertyList)
            u->context->removeObj(p);
    }
    removeBoxContents(recorded);
    delete this;
}

bool NewDeOwner::removeKeeping(Operation *record)
{
    NewDeUtil *u = util();
    if (isMarked() || !u)
        return false;
    setMarked();
    u->notifyDeleted(this);
    setAlive(false);
    releaseReferences();
    // a redo finds the element where its removal found it
    detach(false, record->oldIndex);
    u->holdRemoved(record, this, false);
    return true;
}

void disposeElement(NewDocumentElement *e)
{
    if (!e)
        return;
    switch (e->kind()) {
    case KindOwner:
    case KindPlaceholder: {
        auto *o = static_cast<NewDeOwner *>(e);
        for (NewDeBox *b : o->boxList) {
            NewDocumentElement *content = b->content;
            b->content = nullptr;
            if (content && content->kind() == KindOwner)
                static_cast<NewDeOwner *>(content)->removeReferrer(o);
            disposeElement(content);
        }
        delete o;
        break;
    }
    case KindOwnerList: {
        auto *list = static_cast<NewDeListBase *>(e);
        const auto items = *list->items;
        list->items->clear();
        for (NewDeOwner *item : items) {
            item->removeReferrer(list);
            disposeElement(item);
        }
        delete list;
        break;
    }
    case KindDependRef:
    case KindReference:
    case KindDependRefList:
    case KindReferenceList:
        // A weak container's own removal is already quiet: it lets go of what it points at,
        // frees the placeholders it held and deletes itself.
        e->remove();
        break;
    default:
        delete e;
        break;
    }
}

void NewDeBox::setContent(NewDocumentElement *e)
{
    if (!e)
        return;
    if (content && content != e)
        disposeElement(content);
    content = e;
    e->storeOwner(owner);
    if (e->kind() == KindOwner)
        static_cast<NewDeOwner *>(e)->addReferrer(owner);
    e->setPersistent(persistent);
}

}}} // namespace com::vorlen::doc
