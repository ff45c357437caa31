/*
 * Records the changes of an element tree, reports them and replays removals that keep their
 * element. Property changes gather in the pending update of the open transaction; the flush
 * methods turn it into an operation, and appending a record resets it, so callers flush before
 * they record something else. Notifications go to the watchers and then to the listener, and
 * changeSerial counts them along with the records. A kept removal is recorded while the element is
 * still in its list, then given the element, and later replayed in either direction by id. The
 * rest converts enumeration values to and from their texts and empties contexts.
 */
#include "docmodel/framework/newdeutil.h"

#include "docmodel/framework/keptelement.h"
#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"

#include <QPointer>

namespace com { namespace vorlen { namespace doc {

NewDeUtil::NewDeUtil() : context(new serialize::SerializeContext()) {}

NewDeUtil::~NewDeUtil()
{
    // a write under way ends before the util goes; nobody is told any more
    endBackgroundWriteQuietly();
    // The records go before the context, since the record of a kept removal may still own an
    // element that was made under this util.
    delete transaction;
    qDeleteAll(undoList);
    qDeleteAll(redoList);
    for (NewDeOwner *e : qAsConst(m_newElements))
        freeDetached(e);
    delete context;
}

// Decides by the class name alone; a name not listed here counts as an ordinary property.
int NewDeUtil::propertyKind(const QString &className, const QString &propertyName)
{
    if (className == QLatin1String("DO"))
        return KindOwner;
    if (className == QLatin1String("DOS"))
        return KindOwnerList;
    if (className == QLatin1String("DDR"))
        return KindDependRef;
    if (className == QLatin1String("DR") || className == QLatin1String("DRS"))
        return KindDependRefList;
    return KindProperty;
}

namespace {

// Returns a pointer into the table, good only while the table is unchanged; with a name given
// twice the first entry counts.
const QStringList *textsOf(const EnumTable &table, const QString &enumName)
{
    for (const EnumTexts &e : table) {
        if (e.name == enumName)
            return &e.texts;
    }
    return nullptr;
}

} // namespace

QString NewDeUtil::enumText(const EnumTable &table, const QString &enumName, NewDeProp *property)
{
    auto *e = elementCast<NewDeEnumBase>(property);
    const QStringList *texts = textsOf(table, enumName);
    if (!e || !texts)
        return QString();
    const int value = e->get();
    // The value is the index into the texts: with two texts, 1 gives the second, while -1 and 2
    // give an empty string.
    return value >= 0 && value < texts->size() ? texts->at(value) : QString();
}

void NewDeUtil::setEnumFromText(const EnumTable &table, NewDeProp *property, const QString &enumName,
                                const QString &text)
{
    auto *e = dynamic_cast<NewDeEnumBase *>(property);
    const QStringList *texts = textsOf(table, enumName);
    if (!e || !texts)
        return;
    // The match is exact and case-sensitive. With the texts "Left" and "Right", "Right" sets 1,
    // while "right" gives -1 and the property keeps its value.
    const int value = texts->indexOf(text);
    if (value >= 0)
        e->set(value);
}

void NewDeUtil::notify(NewDocumentElement *e, OperationType type)
{
    // Counted before the null test, so that a change without an element also marks a text being
    // written in slices as out of date.
    ++changeSerial;
    if (!e)
        return;
    // Watchers come before the listener, so caches that follow the tree are up to date when the
    // listener reads them.
    for (const QPair<int, ChangeListener> &w : watchers)
        w.second(e, type);
    if (listener)
        listener(e, type);
}

// Leaves changeSerial alone, because the record that goes with this call has already counted the
// change.
void NewDeUtil::tellWatchers(NewDocumentElement *e, OperationType type)
{
    if (!e)
        return;
    for (const QPair<int, ChangeListener> &w : watchers)
        w.second(e, type);
}

int NewDeUtil::addWatcher(ChangeListener watcher)
{
    // Ids start at 1 and go on counting after a removal, so an old id does not hit a later
    // watcher.
    watchers.append({++lastWatcherId, std::move(watcher)});
    return lastWatcherId;
}

void NewDeUtil::removeWatcher(int id)
{
    for (int i = 0; i < watchers.size(); ++i) {
        if (watchers[i].first == id) {
            watchers.removeAt(i);
            return;
        }
    }
}

void NewDeUtil::notifyUpdated(NewDocumentElement *e) { notify(e, OpUpdate); }
void NewDeUtil::notifyCreated(NewDocumentElement *e) { notify(e, OpCreate); }
void NewDeUtil::notifyDeleted(NewDocumentElement *e) { notify(e, OpDelete); }
void NewDeUtil::notifyAdded(NewDocumentElement *e) { notify(e, OpAdd); }
void NewDeUtil::notifyRemoved(NewDocumentElement *e) { notify(e, OpRemove); }
void NewDeUtil::notifyMoved(NewDocumentElement *e) { notify(e, OpMove); }

// Opens a transaction when there is none, so merely asking for it changes the util's state.
Transaction *NewDeUtil::currentTransaction()
{
    if (!transaction)
        beginTransaction();
    return transaction;
}

// An open transaction is dropped with its records, not moved to the undo list; the tree keeps its
// changes.
void NewDeUtil::beginTransaction()
{
    delete transaction;
    transaction = new Transaction();
}

void NewDeUtil::discardTransaction()
{
    delete transaction;
    transaction = nullptr;
}

QString NewDeUtil::operationLetter(int type)
{
    switch (type) {
    case OpCreate:
        return QStringLiteral("C");
    case OpUpdate:
        return QStringLiteral("U");
    case OpDelete:
        return QStringLiteral("D");
    case OpSetReference:
        return QStringLiteral("S");
    case OpMove:
        return QStringLiteral("M");
    case OpAdd:
        return QStringLiteral("A");
    case OpRemove:
        return QStringLiteral("R");
    default:
        return QStringLiteral("N");
    }
}

void NewDeUtil::recordOperation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                                const QJsonValue &oldJson, int oldIndex, const QJsonValue &newJson, int newIndex)
{
    appendRecord(new Operation(type, key, parentOid, oldOid, oid, oldJson, oldIndex, newJson, newIndex));
}

// The operation set takes the record over. The reset drops whatever the pending update still
// holds, so an update that is to survive must be flushed before.
void NewDeUtil::appendRecord(Operation *o)
{
    ++changeSerial;
    Transaction *t = currentTransaction();
    t->operationSet->operations.append(o);
    t->resetPending();
}

QString NewDeUtil::referenceType(int id)
{
    auto *e = as<NewDocumentElement>(context, id);
    return e ? e->typeName() : QString();
}

void NewDeUtil::recordReferences(OperationType type, const QString &key, int parentOid, int oldOid,
                                 const QString &oldType, int oid, const QString &newType, int oldIndex, int newIndex)
{
    auto *o = new Operation(type, key, parentOid, oldOid, oid, QJsonValue(), oldIndex, QJsonValue(), newIndex);
    o->setReferences(oldType, newType);
    appendRecord(o);
}

// Goes by the type and records no list indexes, unlike flushPendingIfRegistered, which goes by the
// element's id and keeps them.
void NewDeUtil::flushPendingUpdate()
{
    if (currentTransaction()->pending.type != OpNone)
        recordPending(false);
}

// A pending update whose element has left the context is not recorded here; it stays until the
// next record resets it.
void NewDeUtil::flushPendingIfRegistered()
{
    if (context->objectOf(currentTransaction()->pending.oid))
        recordPending(true);
}

// Uses the transaction directly, so the caller must have opened it; both flush methods do so
// through currentTransaction.
void NewDeUtil::recordPending(bool withIndexes)
{
    Operation &p = transaction->pending;
    if (!p.hasStates()) {
        recordOperation(OpUpdate, p.key, p.parentOid, p.oldOid, p.oid, p.oldJson(), withIndexes ? p.oldIndex : -1,
                        p.newJson(), withIndexes ? p.newIndex : -1);
        return;
    }
    // recordOperation with the states in place of their JSON
    ++changeSerial;
    // This path does not pass through the virtual recordOperation, so an override of that method
    // does not see updates kept as states.
    auto *o = new Operation(OpUpdate, p.key, p.parentOid, p.oldOid, p.oid, QJsonValue(), withIndexes ? p.oldIndex : -1,
                            QJsonValue(), withIndexes ? p.newIndex : -1);
    // The states must move out before resetPending, because p is the transaction's own pending
    // update.
    o->takeStatesOf(p);
    transaction->operationSet->operations.append(o);
    transaction->resetPending();
}

// The base way writes the state out as JSON and applies it as side b of an ordinary update.
void NewDeUtil::applyRecordedState(int oid, const RecordedState &state)
{
    applyOperation(OpUpdate, QString(), 0, 0, oid, QJsonValue(), -1, recordedStateToJson(state), -1);
}

void NewDeUtil::recordCreation(NewDeOwner *parent, NewDocumentElement *e, const std::function<QJsonValue()> &json,
                               int index)
{
    flushPendingIfRegistered();
    Transaction *t = currentTransaction();
    const int parentOid = context->idOf(parent);
    const int id = context->idOf(e);
    const QJsonValue written = json();
    // If the flush above recorded something, key and oldOid come from the pending update as reset,
    // not from the recorded one.
    recordOperation(OpCreate, t->pending.key, parentOid, t->pending.oldOid, id, written, -1, written, index);
    tellWatchers(e, OpCreate);
}

void NewDeUtil::discardElements(serialize::SerializeContext *c)
{
    // Removing one root can take others with it; QPointer turns null for those, and the loop below
    // skips them. The roots are gathered first because removals may change the context being
    // walked.
    QList<QPointer<NewDeOwner>> roots;
    QVector<int> *ids = c->ids();
    for (int id : *ids) {
        auto *e = as<NewDocumentElement>(c, id);
        if (e && e->kind() == KindOwner && !e->owner())
            roots.append(static_cast<NewDeOwner *>(e));
    }
    delete ids;
    for (const QPointer<NewDeOwner> &e : roots) {
        if (e)
            e->removeOnce();
    }
    // Emptied only after the removals, which still work on registered elements.
    c->clear();
    c->clearById();
    c->unwrittenList.clear();
    c->inlineTargetIds.clear();
    c->incompleteIds.clear();
}

QJsonObject NewDeUtil::referenceJson(int id) { return referenceJsonOf(id, referenceType(id)); }

}}} // namespace com::vorlen::doc

namespace com { namespace vorlen { namespace doc {

// --- removals that keep their element -------------------------------------------------------

NewDeOwnerListBase *NewDeUtil::listTaking(NewDocumentElement *holder, const QString &className)
{
    auto *owner = holder && holder->kind() == KindOwner ? static_cast<NewDeOwner *>(holder) : nullptr;
    if (!owner)
        return nullptr;
    // The first box in boxList order whose list holds exactly this class name wins; the kind test
    // is what allows the static cast.
    for (NewDeBox *b : qAsConst(owner->boxList)) {
        if (b->content && b->content->kind() == KindOwnerList && b->elementTypeName == className)
            return static_cast<NewDeOwnerListBase *>(b->content);
    }
    return nullptr;
}

// Must run while e is still in its list, as both the holder and the index are read from there.
Operation *NewDeUtil::recordKeptRemoval(NewDeOwner *e, int id)
{
    assignIds(e, context);
    NewDocumentElement *holder = e->owner();
    // The owner of a listed element is the list itself, so the element that holds the list is one
    // step further up.
    if (holder && isContainerKind(holder->kind()))
        holder = holder->owner();
    Transaction *t = currentTransaction();
    const int index = e->indexInOwner();
    recordOperation(OpDelete, t->pending.key, t->pending.parentOid, t->pending.oldOid, id, QJsonValue(), index,
                    QJsonValue(), -1);
    // Relies on recordOperation having appended the record last. The operation set owns it; the
    // caller only borrows the pointer.
    Operation *o = transaction->operationSet->operations.last();
    o->keepsElement = true;
    o->keptClass = e->typeName();
    o->keptHolder = context->idOf(holder);
    o->keptBy = this;
    return o;
}

// From here on a filled `kept` means that the element is out of the tree and an empty one that it
// is in; replayKeptRemoval chooses by this.
void NewDeUtil::holdRemoved(Operation *record, NewDeOwner *e, bool recorded)
{
    record->kept = std::make_unique<KeptElement>(this, e, record->keptHolder, recorded);
}

namespace {

// A plain store of another property's value (of the same class).
void copyValue(NewDeProp *to, const NewDeProp *from)
{
    if (auto *b = elementCast<NewDeBoolean>(to)) {
        if (auto *f = elementCast<const NewDeBoolean>(from))
            b->set(f->get());
    } else if (auto *i = elementCast<NewDeInt>(to)) {
        if (auto *f = elementCast<const NewDeInt>(from))
            i->set(f->get());
    } else if (auto *l = elementCast<NewDeULong>(to)) {
        if (auto *f = elementCast<const NewDeULong>(from))
            l->set(f->get());
    } else if (auto *d = elementCast<NewDeDouble>(to)) {
        if (auto *f = elementCast<const NewDeDouble>(from))
            d->set(f->get());
    } else if (auto *t = elementCast<NewDeString>(to)) {
        if (auto *f = elementCast<const NewDeString>(from))
            t->set(f->get());
    } else if (auto *n = elementCast<NewDeEnumBase>(to)) {
        if (auto *f = elementCast<const NewDeEnumBase>(from))
            n->set(f->get());
    } else if (auto *r = elementCast<NewDeRect>(to)) {
        // Rect and colour are copied, since each property frees the value it holds.
        if (auto *f = elementCast<const NewDeRect>(from))
            r->set(f->get() ? f->get()->clone() : nullptr);
    } else if (auto *c = elementCast<NewDeColor>(to)) {
        if (auto *f = elementCast<const NewDeColor>(from))
            c->set(new QColor(f->get() ? *f->get() : QColor()));
    }
}

} // namespace

void NewDeUtil::resetUnsaved(NewDeOwner *e)
{
    const QString type = e->typeName();
    // One untouched element per class is made on first use and kept as the pattern until the util
    // goes.
    NewDeOwner *fresh = m_newElements.value(type);
    if (!fresh) {
        NewDocumentElement *made = createByTypeName(type);
        // createByTypeName answers an unknown name with the root class, so the type name is
        // compared too; on a mismatch e keeps its values.
        if (!made || made->kind() != KindOwner || made->typeName() != type) {
            freeDetached(made);
            return;
        }
        fresh = static_cast<NewDeOwner *>(made);
        m_newElements.insert(type, fresh);
    }
    // Properties are paired by position, which works because both elements are of one class; the
    // smaller size keeps the index within both lists.
    const int n = std::min(e->propertyList.size(), fresh->propertyList.size());
    for (int i = 0; i < n; ++i) {
        NewDeProp *p = e->propertyList.at(i);
        if (!p->isPersistent())
            copyValue(p, fresh->propertyList.at(i));
    }
}

void NewDeUtil::replayKeptRemoval(Operation *o, bool putBack)
{
    replaying = true;
    if (putBack) {
        // as reading the JSON back: nothing when the id stands for another element already
        if (o->kept && !context->objectOf(o->oid)) {
            auto *holder = as<NewDocumentElement>(context, o->keptHolder);
            NewDeOwnerListBase *list = listTaking(holder, o->keptClass);
            // The record lets go of the element only when the list took it back; otherwise it goes
            // on holding it.
            if (list && o->kept->putBack(list, o->oldIndex))
                o->kept.reset();
        }
    } else if (!o->kept) {
        auto *e = as<NewDeOwner>(context, o->oid);
        // The id may name another element by now, so kind and class are checked before anything is
        // removed. removeKeeping gets the record, which is to hold the element again.
        if (e && e->kind() == KindOwner && e->typeName() == o->keptClass)
            e->removeKeeping(o);
    }
    // Sent while `replaying` is still set, so that those told can tell a replay from a user's
    // change.
    notifyUpdated(as<NewDocumentElement>(context, o->oid));
    replaying = false;
}

}}} // namespace com::vorlen::doc
