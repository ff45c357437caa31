// The retirement of a whole root with its history (NewDeUtil::retireWholeRoot). Freeing a large
// document took the window's thread for hundreds of milliseconds: every element was removed one
// by one (told, released, taken out of the ids) and the history's records freed after it. Now
// the tree, the history and the ids leave the util at once, and the freeing itself runs on
// another thread.
//
// That thread may free an object only when nothing else can reach it any more. The tree and the
// history are reachable from nowhere once the util let go of them: the tree's references point
// within it, a kept element's were severed when it was taken, and the watchers (QPointer) of
// every element are told here, on the window's thread, that it is gone. An element is a QObject
// only for those watchers: one with a connection, a child, a parent, a posted event or a timer
// (none of which the program gives them) would have Qt reach it from this thread, and then the
// whole is freed here as before.
#include "docmodel/framework/keptelement.h"
#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/newdeutil.h"
#include "docmodel/framework/operation.h"
#include "shell/ui/offthread.h"

#include <QtCore/private/qobject_p.h>

namespace com { namespace vorlen { namespace doc {

namespace {

// The window first does what the new document asks of it (the allocator serves one thread at a
// time: the window would wait for the freeing).
constexpr int freeDelay = 200;

// Whatever watches the object (QPointer) reads it as deleted from now on, as ~QObject tells them;
// true when nothing else of Qt's refers to the object, so that another thread may delete it.
bool loosen(QObject *object)
{
    QObjectPrivate *d = QObjectPrivate::get(object);
    if (QtSharedPointer::ExternalRefCountData *count = d->sharedRefcount.loadRelaxed()) {
        count->strongref.storeRelaxed(0);
        if (!count->weakref.deref())
            delete count;
        d->sharedRefcount.storeRelaxed(nullptr);
    }
    const bool timers = d->extraData && !d->extraData->runningTimers.isEmpty();
    return !d->connections.loadRelaxed() && d->children.isEmpty() && !d->parent && d->postedEvents == 0 && !timers;
}

// loosen for every element a tree holds, at any depth (its references point elsewhere in it).
bool loosenTree(NewDocumentElement *e)
{
    if (!e)
        return true;
    bool loose = true;
    switch (e->kind()) {
    case KindOwner:
    case KindPlaceholder: {
        auto *owner = static_cast<NewDeOwner *>(e);
        loose = loosen(owner);
        for (NewDeBox *b : qAsConst(owner->boxList)) {
            // A reference box holds its container, of the box's kind: no QObject, and what it
            // points at is held elsewhere in the tree. Its content is not read (a cache miss for
            // each of an element's boxes, at 10,000 notes most of this walk).
            if (b->kind >= KindDependRef && b->kind <= KindReferenceList)
                continue;
            loose = loosenTree(b->content) && loose;
        }
        break;
    }
    case KindOwnerList: {
        const QList<NewDeOwner *> &items = *static_cast<NewDeListBase *>(e)->items;
        const int count = items.size();
        for (int i = 0; i < count; ++i) {
            // The items lie anywhere in the heap: the ones ahead are loaded while this one is
            // walked, first the item, then (once it is there) its private part and its list of
            // boxes, then the boxes.
            if (i + 8 < count)
                __builtin_prefetch(items.at(i + 8));
            if (i + 4 < count) {
                NewDeOwner *ahead = items.at(i + 4);
                __builtin_prefetch(QObjectPrivate::get(ahead));
                if (!ahead->boxList.isEmpty())
                    __builtin_prefetch(&ahead->boxList.first());
            }
            if (i + 2 < count) {
                for (NewDeBox *b : qAsConst(items.at(i + 2)->boxList))
                    __builtin_prefetch(b);
            }
            loose = loosenTree(items.at(i)) && loose;
        }
        break;
    }
    default:
        break;
    }
    return loose;
}

bool loosenHistory(const QList<OperationSet *> &history)
{
    bool loose = true;
    for (OperationSet *set : history) {
        loose = loosen(set) && loose;
        // a record is no QObject: only the element it keeps can be reached from elsewhere
        for (Operation *o : qAsConst(set->operations)) {
            if (o->kept)
                loose = loosenTree(o->kept->element()) && loose;
        }
    }
    return loose;
}

} // namespace

void NewDeUtil::retireWholeRoot(NewDocumentElement *root)
{
    discardTransaction();
    if (!root)
        return;
    // as the top of a removal: told first, then gone
    notifyDeleted(root);
    root->setAlive(false);
    QList<OperationSet *> history = undoList + redoList;
    undoList.clear();
    redoList.clear();
    serialize::SerializeContext::Held ids = context->takeAll();
    const bool treeLoose = loosenTree(root);
    const bool historyLoose = loosenHistory(history);
    auto free = [root, history = std::move(history), ids = std::move(ids)]() mutable {
        freeDetached(root);
        qDeleteAll(history);
        history.clear();
        ids = serialize::SerializeContext::Held();
    };
    if (treeLoose && historyLoose) {
        runOffWindowThread(std::move(free), freeDelay);
        return;
    }
    free();
}

}}} // namespace com::vorlen::doc
