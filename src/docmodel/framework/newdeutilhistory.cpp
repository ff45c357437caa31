// Undo history, replay, the plain box edits that replay uses, and merging a separately read
// element set into a tree.
#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/newdeutil.h"

#include <algorithm>
#include <memory>

namespace com { namespace vorlen { namespace doc {

using serialize::SerializeContext;

namespace {

NewDocumentElement *elementOf(SerializeContext *c, int id) { return as<NewDocumentElement>(c, id); }

NewDeOwner *registeredOwner(SerializeContext *c, int id) { return as<NewDeOwner>(c, id); }

// The id a member of a recorded JSON object holds; 0 when it is missing or not a number.
int idIn(const QJsonValue &json, const QString &name)
{
    const QJsonValue v = member(json, name);
    return v.isDouble() ? v.toInt() : 0;
}

int oidIn(const QJsonValue &json) { return idIn(json, QStringLiteral("oid")); }

// The id an operation is replayed with is read from its JSON (the old one for a deletion), not
// from its oid field.
int replayedOid(const Operation *o)
{
    if (o->keepsElement)
        return o->oid;
    // the id its JSON would hold
    if (o->hasReferences())
        return o->type == OpDelete ? o->oldOid : o->oid;
    if (o->type == OpUpdate && o->statesReadByKey())
        return o->newStateOid();
    return oidIn(o->type == OpDelete ? o->oldJson() : o->newJson());
}

NewDocumentElement *boxContent(NewDeOwner *owner, const QString &key)
{
    if (!owner)
        return nullptr;
    // Keys are unique within an element: the first box with the key is the one.
    for (NewDeBox *b : qAsConst(owner->boxList)) {
        if (b->key == key)
            return b->content;
    }
    return nullptr;
}

NewDeOwner *asOwner(NewDocumentElement *e)
{
    return e && e->kind() == KindOwner ? static_cast<NewDeOwner *>(e) : nullptr;
}

// Runs `edit` on a box's list as the owner list or weak list it is; other contents are left
// alone. The two list classes have the same plain operations but no common base declaring them.
template <class Edit>
void editList(NewDocumentElement *content, Edit edit)
{
    switch (content->kind()) {
    case KindOwnerList:
        edit(static_cast<NewDeOwnerListBase *>(content));
        break;
    case KindDependRefList:
    case KindReferenceList:
        edit(static_cast<NewDeWeakListBase *>(content));
        break;
    default:
        break;
    }
}

// Whether a replayed item may go into the list: of its class, and into an owner list only while
// nothing owns it (an item has one owner).
template <class List>
bool mayTake(const List *list, NewDeOwner *item)
{
    return list->accepts(item) && (list->kind() != KindOwnerList || !item->owner());
}

// The owner list of the root that takes elements of e's class, or null.
NewDeOwnerListBase *rootListFor(NewDeOwner *root, NewDocumentElement *e, QString *key)
{
    if (!root || !e)
        return nullptr;
    const QString type = e->typeName();
    for (NewDeBox *b : qAsConst(root->boxList)) {
        if (b->elementTypeName != type || !b->content)
            continue;
        if (b->content->kind() != KindOwnerList)
            return nullptr;
        if (key)
            *key = b->key;
        return static_cast<NewDeOwnerListBase *>(b->content);
    }
    return nullptr;
}

// Whether e is the root or held, through owner lists, by an element that is.
bool inTree(NewDeOwner *root, NewDocumentElement *e)
{
    while (e && e != root) {
        NewDocumentElement *list = e->owner();
        if (!list || list->kind() != KindOwnerList)
            return false;
        e = list->owner();
    }
    return e == root;
}

} // namespace

// --- history -----------------------------------------------------------------------------

void NewDeUtil::clearHistory()
{
    qDeleteAll(redoList);
    redoList.clear();
    qDeleteAll(undoList);
    undoList.clear();
}

void NewDeUtil::commit()
{
    qDeleteAll(redoList);
    redoList.clear();
    if (!transaction)
        return;
    flushPendingIfRegistered();
    undoList.append(transaction->operationSet);
    transaction->operationSet = nullptr;
    delete transaction;
    transaction = nullptr;
}

void NewDeUtil::rollback()
{
    if (!transaction)
        return;
    // a copy: what the replay records must not change what it replays
    Operation p;
    p.type = transaction->pending.type;
    p.key = transaction->pending.key;
    p.parentOid = transaction->pending.parentOid;
    p.oldOid = transaction->pending.oldOid;
    p.oid = transaction->pending.oid;
    p.oldIndex = transaction->pending.oldIndex;
    p.newIndex = transaction->pending.newIndex;
    if (transaction->pending.hasStates()) {
        p.setOldState(transaction->pending.oldState());
        p.setNewState(transaction->pending.newState());
    } else {
        p.setOldJson(transaction->pending.oldJson());
        p.setNewJson(transaction->pending.newJson());
    }
    if (p.type != OpNone)
        replayUpdate(p, p.oid, true, p.newIndex, p.oldIndex);
    discardTransaction();
}

int NewDeUtil::transactionMark()
{
    if (!transaction)
        return 0;
    flushPendingIfRegistered();
    return transaction->operationSet->operations.size();
}

const Operation *NewDeUtil::pendingUpdateOf(NewDocumentElement *e)
{
    if (!e || !transaction || transaction->pending.type != OpUpdate)
        return nullptr;
    return transaction->pending.oid == context->idOf(e) ? &transaction->pending : nullptr;
}

void NewDeUtil::revertTransactionTo(int mark)
{
    if (!transaction)
        return;
    flushPendingIfRegistered();
    transaction->resetPending();
    QList<Operation *> &operations = transaction->operationSet->operations;
    while (operations.size() > std::max(mark, 0)) {
        const std::unique_ptr<Operation> last(operations.takeLast());
        undoOperation(last.get());
    }
    if (operations.isEmpty())
        discardTransaction();
}

void NewDeUtil::undo()
{
    if (undoList.isEmpty())
        return;
    OperationSet *set = undoList.takeLast();
    const QList<Operation *> operations = set->operations;
    for (int i = operations.size() - 1; i >= 0; --i)
        undoOperation(operations.at(i));
    redoList.append(set);
    discardTransaction();
}

void NewDeUtil::redo()
{
    if (redoList.isEmpty())
        return;
    OperationSet *set = redoList.takeLast();
    const QList<Operation *> operations = set->operations;
    for (Operation *o : operations)
        redoOperation(o);
    undoList.append(set);
    discardTransaction();
}

void NewDeUtil::redoOperation(Operation *o)
{
    if (!o || o->type < OpCreate || o->type > OpRemove)
        return;
    if (o->keepsElement && o->type == OpDelete) {
        replayKeptRemoval(o, false);
        return;
    }
    int id = replayedOid(o);
    if (o->type == OpUpdate && o->hasStates()) {
        replayUpdate(*o, id, false, o->oldIndex, o->newIndex);
        return;
    }
    if (o->hasReferences()) {
        traceAndApplyReferences(o->type, o->key, o->parentOid, o->oldOid, id, o->oldOid, o->oldReferenceType(),
                                o->oldIndex, o->oid, o->newReferenceType(), o->newIndex);
        return;
    }
    traceAndApply(o->type, o->key, o->parentOid, o->oldOid, id, o->oldJson(), o->oldIndex, o->newJson(), o->newIndex);
}

void NewDeUtil::replayUpdate(const Operation &o, int oid, bool toOld, int indexA, int indexB)
{
    const RecordedStatePtr target = toOld ? o.oldState() : o.newState();
    if (target && replaysRecordedStates() && target->distinctKeysThroughout()) {
        // traceAndApply with the state for its JSON b
        replaying = true;
        applyRecordedState(oid, *target);
        notifyUpdated(elementOf(context, oid));
        replaying = false;
        return;
    }
    const QJsonValue before = o.oldJson();
    const QJsonValue after = o.newJson();
    traceAndApply(OpUpdate, o.key, o.parentOid, o.oldOid, oid, toOld ? after : before, indexA, toOld ? before : after,
                  indexB);
}

void NewDeUtil::undoOperation(Operation *o)
{
    if (!o)
        return;
    if (o->keepsElement && o->type == OpDelete) {
        replayKeptRemoval(o, true);
        return;
    }
    OperationType inverse;
    switch (o->type) {
    case OpCreate:
        inverse = OpDelete;
        break;
    case OpDelete:
        inverse = OpCreate;
        break;
    case OpAdd:
        inverse = OpRemove;
        break;
    case OpRemove:
        inverse = OpAdd;
        break;
    case OpUpdate:
    case OpSetReference:
    case OpMove:
        inverse = o->type;
        break;
    default:
        return;
    }
    int id = replayedOid(o);
    if (o->type == OpUpdate && o->hasStates()) {
        replayUpdate(*o, id, true, o->newIndex, o->oldIndex);
        return;
    }
    if (o->hasReferences()) {
        traceAndApplyReferences(inverse, o->key, o->parentOid, o->oldOid, id, o->oid, o->newReferenceType(),
                                o->newIndex, o->oldOid, o->oldReferenceType(), o->oldIndex);
        return;
    }
    traceAndApply(inverse, o->key, o->parentOid, o->oldOid, id, o->newJson(), o->newIndex, o->oldJson(), o->oldIndex);
}

void NewDeUtil::traceAndApply(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                              const QJsonValue &jsonA, int indexA, const QJsonValue &jsonB, int indexB)
{
    replaying = true;
    applyOperation(type, key, parentOid, oldOid, oid, jsonA, indexA, jsonB, indexB);
    notifyUpdated(elementOf(context, oid));
    replaying = false;
}

void NewDeUtil::applyReferences(OperationType type, const QString &key, int parentOid, int oldOid, int oid, int idA,
                                const QString &classA, int indexA, int idB, const QString &classB, int indexB)
{
    applyOperation(type, key, parentOid, oldOid, oid, referenceJsonOf(idA, classA), indexA, referenceJsonOf(idB, classB),
                   indexB);
}

void NewDeUtil::traceAndApplyReferences(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                                        int idA, const QString &classA, int indexA, int idB, const QString &classB,
                                        int indexB)
{
    replaying = true;
    applyReferences(type, key, parentOid, oldOid, oid, idA, classA, indexA, idB, classB, indexB);
    notifyUpdated(elementOf(context, oid));
    replaying = false;
}

void NewDeUtil::replaySetReference(const QString &key, int parentOid, const QJsonValue &jsonB)
{
    replaySetReferenceTo(key, parentOid, oidIn(jsonB));
}

void NewDeUtil::replaySetReferenceTo(const QString &key, int parentOid, int target)
{
    // A target that is not registered (a damaged history) leaves the reference alone.
    if (target != 0 && !elementOf(context, target))
        return;
    setBoxReference(registeredOwner(context, parentOid), key, elementOf(context, target));
}

QString NewDeUtil::replayedClassName(OperationType type, const QJsonValue &jsonA, const QJsonValue &jsonB)
{
    const bool fromA = type == OpDelete || type == OpRemove;
    return member(fromA ? jsonA : jsonB, QStringLiteral("type")).toString();
}

void NewDeUtil::replayProperties(NewDeOwner *e, const QJsonValue &jsonB, const QStringList &kept)
{
    if (!e)
        return;
    for (NewDeProp *p : e->propertyList) {
        if (p->isPersistent() && !kept.contains(p->name()))
            jsonToProperty(p, member(jsonB, p->name()).toObject(), context);
    }
}

void NewDeUtil::replayListItem(OperationType type, const QString &key, int parentOid, int oid,
                               const QJsonValue &jsonB, int indexB,
                               const std::function<NewDeOwner *(const QJsonValue &)> &read,
                               const std::function<NewDeOwnerListBase *(NewDocumentElement *holder)> &listOf)
{
    switch (type) {
    case OpCreate: {
        NewDocumentElement *holder = elementOf(context, idIn(jsonB, QStringLiteral("pid")));
        NewDeOwner *e = read(jsonB);
        if (!e)
            return;
        context->removeObj(e);
        context->registerObject(oid, e);
        if (e->owner())
            return;
        NewDeOwnerListBase *list = holder ? listOf(holder) : nullptr;
        if (!list) {
            e->removeOnce();
            return;
        }
        // at its place (held within the list), as appending it and moving it there would
        list->insert(e, indexB);
        return;
    }
    case OpDelete:
        if (NewDocumentElement *e = elementOf(context, oid))
            e->removeOnce();
        return;
    case OpMove:
        insertIntoBox(registeredOwner(context, parentOid), key, elementOf(context, oid), indexB);
        return;
    case OpAdd:
        // an item put back by undoing its removal returns to its place
        addToBox(registeredOwner(context, parentOid), key, elementOf(context, oid), indexB);
        return;
    case OpRemove:
        removeFromBox(registeredOwner(context, parentOid), key, elementOf(context, oid));
        return;
    default:
        return;
    }
}

// --- box edits ---------------------------------------------------------------------------
// A record names its elements by id only; an edit that the box cannot take (an element of
// another class, an item owned elsewhere, an item that is not there) changes nothing.

void NewDeUtil::addToBox(NewDeOwner *owner, const QString &key, NewDocumentElement *e, int index)
{
    NewDocumentElement *content = boxContent(owner, key);
    NewDeOwner *item = asOwner(e);
    if (!content || !item)
        return;
    editList(content, [item, index](auto *list) {
        if (!mayTake(list, item))
            return;
        if (index < 0)
            list->append(item);
        else
            list->insert(item, std::clamp(index, 0, list->count()));
    });
}

void NewDeUtil::removeFromBox(NewDeOwner *owner, const QString &key, NewDocumentElement *e)
{
    NewDocumentElement *content = boxContent(owner, key);
    NewDeOwner *item = asOwner(e);
    if (!content || !item)
        return;
    editList(content, [item](auto *list) {
        if (list->contains(item))
            list->remove(item);
    });
}

void NewDeUtil::insertIntoBox(NewDeOwner *owner, const QString &key, NewDocumentElement *e, int index)
{
    NewDocumentElement *content = boxContent(owner, key);
    if (!content)
        return;
    NewDeOwner *item = asOwner(e);
    if (content->kind() == KindReference) {
        auto *ref = static_cast<NewDeSingleRefBase *>(content);
        if (!item || ref->accepts(item))
            ref->setTarget(item);
        return;
    }
    if (!item)
        return;
    editList(content, [item, index](auto *list) {
        if (list->contains(item))
            list->move(item, index);
        else if (mayTake(list, item))
            list->insert(item, std::clamp(index, 0, list->count()));
    });
}

void NewDeUtil::setBoxReference(NewDeOwner *owner, const QString &key, NewDocumentElement *e)
{
    NewDocumentElement *content = boxContent(owner, key);
    if (!content)
        return;
    if (content->kind() != KindReference && content->kind() != KindDependRef)
        return;
    auto *ref = static_cast<NewDeSingleRefBase *>(content);
    NewDeOwner *target = asOwner(e);
    if (target ? !ref->accepts(target) : content->kind() == KindDependRef)
        return; // a dependent reference is never emptied: its holder depends on the target
    ref->setTarget(target);
}

// --- merging -----------------------------------------------------------------------------

void NewDeUtil::mergeContext(NewDeOwner *root, SerializeContext *source)
{
    if (!root || !source)
        return;
    resolveAll(source);
    // The merge records at once, which would drop a pending update: write it down first.
    flushPendingUpdate();
    QList<NewDocumentElement *> visited;
    QVector<int> *ids = source->ids();
    for (int id : *ids)
        mergeElement(&visited, root, elementOf(source, id), source);
    delete ids;
    visited.clear();
    ids = source->ids();
    for (int id : *ids)
        mergeReferences(&visited, root, elementOf(source, id), source);
    delete ids;
}

void NewDeUtil::mergeElement(QList<NewDocumentElement *> *visited, NewDeOwner *root, NewDocumentElement *e,
                             SerializeContext *source)
{
    QString key;
    NewDeOwnerListBase *list = rootListFor(root, e, &key);
    NewDocumentElement *parent = root;
    // An element the root keeps no list for (an annotation) stays in the owner list holding it,
    // once that list's holder is in the tree: its creation is recorded there like any other, so
    // that a redo makes it again.
    if (!list && e->owner() && e->owner()->kind() == KindOwnerList && inTree(root, e->owner()->owner())) {
        list = static_cast<NewDeOwnerListBase *>(e->owner());
        key = list->name();
        parent = list->owner();
    }
    if (!list || e->kind() != KindOwner)
        return;
    auto *owner = static_cast<NewDeOwner *>(e);

    // First what e depends on.
    const auto boxes = owner->boxList;
    for (NewDeBox *b : boxes) {
        if (!b->content)
            continue;
        if (b->content->kind() == KindDependRef) {
            if (NewDeOwner *t = static_cast<NewDeSingleRefBase *>(b->content)->target())
                mergeElement(visited, root, t, source);
        } else if (b->content->kind() == KindDependRefList) {
            const auto items = *static_cast<NewDeListBase *>(b->content)->items;
            for (NewDeOwner *t : items)
                mergeElement(visited, root, t, source);
        }
    }

    if (visited->contains(e))
        return;
    visited->append(e);

    // An element still held by another owner list leaves it, so that it has one owner.
    NewDocumentElement *previous = owner->owner();
    if (previous != list) {
        if (previous && previous->kind() == KindOwnerList) {
            static_cast<NewDeOwnerListBase *>(previous)->takeOne(owner);
            owner->removeReferrer(previous);
        }
        list->append(owner);
    }
    int id = context->idOf(e);
    const QJsonValue json = elementToJsonShallow(e, context);
    recordOperation(OpCreate, key, context->idOf(parent), 0, id, json, -1, json, list->indexOf(owner));

    // Then what e owns.
    for (NewDeBox *b : boxes) {
        if (!b->content || b->content->kind() != KindOwnerList)
            continue;
        const auto items = *static_cast<NewDeListBase *>(b->content)->items;
        for (NewDeOwner *item : items)
            mergeElement(visited, root, item, source);
    }
}

void NewDeUtil::mergeReferences(QList<NewDocumentElement *> *visited, NewDeOwner *root, NewDocumentElement *e,
                                SerializeContext *source)
{
    if (e->kind() != KindOwner || !inTree(root, e))
        return;
    if (visited->contains(e))
        return;
    visited->append(e);
    auto *owner = static_cast<NewDeOwner *>(e);
    const auto boxes = owner->boxList;
    for (NewDeBox *b : boxes) {
        if (!b->content)
            continue;
        if (b->content->kind() == KindReference) {
            NewDeOwner *t = static_cast<NewDeSingleRefBase *>(b->content)->target();
            if (!t)
                continue;
            mergeReferences(visited, root, t, source);
            int tid = context->idOf(t);
            const QJsonObject json = referenceJson(tid);
            recordOperation(OpSetReference, b->key, context->idOf(e), 0, tid, json, -1, json, -1);
        } else if (b->content->kind() == KindReferenceList) {
            auto *list = static_cast<NewDeListBase *>(b->content);
            const auto items = *list->items;
            for (NewDeOwner *t : items) {
                mergeReferences(visited, root, t, source);
                int tid = context->idOf(t);
                const QJsonObject json = referenceJson(tid);
                recordOperation(OpAdd, b->key, context->idOf(e), 0, tid, json, -1, json, list->indexOf(t));
            }
        }
    }
}

}}} // namespace com::vorlen::doc
