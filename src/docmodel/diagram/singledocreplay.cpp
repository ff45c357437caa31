// Undo and redo on the diagram: one recorded operation replayed with the plain operations. The
// element's class comes from the record's JSON; what a class holds comes from its own
// declarations, so every class replays alike.
#include "docmodel/diagram/singledocutil.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::elementCast;
using ::com::vorlen::doc::KindDependRef;
using ::com::vorlen::doc::KindDependRefList;
using ::com::vorlen::doc::KindOwner;
using ::com::vorlen::doc::KindOwnerList;
using ::com::vorlen::doc::KindPlaceholder;
using ::com::vorlen::doc::KindReference;
using ::com::vorlen::doc::KindReferenceList;
using ::com::vorlen::doc::NewDeContainer;
using ::com::vorlen::doc::NewDeListBase;
using ::com::vorlen::doc::NewDeOwnerListBase;
using ::com::vorlen::doc::NewDeSingleRefBase;
using ::com::vorlen::doc::NewDeWeakListBase;
using ::com::vorlen::doc::OpAdd;
using ::com::vorlen::doc::OpCreate;
using ::com::vorlen::doc::OpDelete;
using ::com::vorlen::doc::OpMove;
using ::com::vorlen::doc::OpRemove;
using ::com::vorlen::doc::OpSetReference;
using ::com::vorlen::doc::OpUpdate;
using ::com::vorlen::doc::RecordedBox;
using ::com::vorlen::doc::RecordedRef;
using ::com::vorlen::doc::RecordedShape;
using ::com::vorlen::doc::RecordedState;
using ::com::vorlen::doc::RecordedStatePtr;
using ::com::vorlen::doc::recordedStateToJson;

namespace {

// An id as a record carries it; 0 for anything else.
int idIn(const QJsonValue &json, const QString &member = QStringLiteral("oid"))
{
    const QJsonValue v = json.toObject().value(member);
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    return d >= 1.0 && d <= double(SerializeContext::MaxReadableId) ? int(d) : 0;
}

NewDeOwner *ownerElement(NewDocumentElement *e)
{
    return e && e->kind() == KindOwner ? static_cast<NewDeOwner *>(e) : nullptr;
}

// The elements of a tree below e that its owner lists hold, e first.
void collectOwned(NewDeOwner *e, QList<NewDeOwner *> *out)
{
    out->append(e);
    for (NewDeBox *b : e->boxList) {
        if (b->content && b->content->kind() == KindOwnerList) {
            for (NewDeOwner *item : *static_cast<NewDeListBase *>(b->content)->items)
                collectOwned(item, out);
        }
    }
}

// Selection, paint and open marks are not recorded: a replayed state has them off.
void clearUnrecordedFlags(NewDeOwner *e)
{
    for (NewDeProp *p : e->propertyList) {
        auto *flag = elementCast<NewDeBoolean>(p);
        if (flag && !p->isPersistent())
            flag->set(false);
    }
}

} // namespace

// An element rebuilt from its recorded JSON (a class reader: a registered id gives that
// element), with its references resolved among the registered elements and its properties under
// their recorded ids, so that it writes the same JSON again. What misses the target of a
// dependent reference is dropped (a placement without its note): null when that is the element.
NewDeOwner *SingleDocUtil::rebuild(const QJsonValue &json)
{
    NewDocumentElement *read = jsonToOwnedElement(json, context);
    if (!read)
        return nullptr;
    if (read->kind() == KindPlaceholder) {
        delete read;
        return nullptr;
    }
    auto *e = static_cast<NewDeOwner *>(read);
    if (e->owner())
        return e;
    QList<NewDeOwner *> tree;
    collectOwned(e, &tree);
    for (NewDeOwner *part : qAsConst(tree))
        resolvePlaceholders(part, context);
    restorePropertyIds(e, json.toObject());
    QPointer<NewDeOwner> rebuilt = e;
    dropIncomplete(context);
    return rebuilt;
}

void SingleDocUtil::restorePropertyIds(NewDeOwner *e, const QJsonObject &json)
{
    for (NewDeProp *p : e->propertyList) {
        const int id = idIn(json.value(p->name()));
        if (p->isPersistent() && id != 0 && !context->objectOf(id) && !context->contains(p))
            context->registerObject(id, p);
    }
    for (NewDeBox *b : e->boxList) {
        if (!b->content || b->content->kind() != KindOwnerList)
            continue;
        QHash<int, QJsonObject> byId;
        for (const QJsonValue &item : json.value(b->key).toArray())
            byId.insert(idIn(item), item.toObject());
        for (NewDeOwner *item : *static_cast<NewDeListBase *>(b->content)->items)
            restorePropertyIds(item, byId.value(item->oid()));
    }
}

// The registered element that a reference object of a record names, when the container takes
// it; null otherwise.
static NewDeOwner *registeredFor(SerializeContext *context, NewDeContainer *container, const QJsonValue &ref)
{
    NewDeOwner *e = ownerElement(elementCast<NewDocumentElement>(context->objectOf(idIn(ref))));
    return e && container->accepts(e) ? e : nullptr;
}

void SingleDocUtil::updateFromJson(NewDeOwner *e, const QJsonObject &json)
{
    replayProperties(e, json);
    clearUnrecordedFlags(e);
    for (NewDeBox *b : e->boxList) {
        if (!b->persistent || !b->content)
            continue;
        const QJsonValue m = json.value(b->key);
        auto *container = static_cast<NewDeContainer *>(b->content);
        switch (b->content->kind()) {
        case KindReference:
        case KindDependRef: {
            auto *ref = static_cast<NewDeSingleRefBase *>(container);
            if (NewDeOwner *t = registeredFor(context, container, m))
                ref->setTarget(t);
            else if (b->content->kind() == KindReference && idIn(m) == 0)
                ref->setTarget(nullptr);
            // A dependent reference is never emptied, and an unknown target changes nothing.
            break;
        }
        case KindReferenceList:
        case KindDependRefList: {
            auto *list = static_cast<NewDeWeakListBase *>(container);
            const QList<NewDeOwner *> old = *list->items;
            for (NewDeOwner *item : old)
                list->remove(item);
            for (const QJsonValue &item : m.toArray()) {
                NewDeOwner *t = registeredFor(context, container, item);
                if (t && !list->contains(t))
                    list->append(t);
            }
            break;
        }
        case KindOwnerList:
            updateOwnedItems(static_cast<NewDeOwnerListBase *>(container), m.toArray());
            break;
        default:
            // An owned element is replayed as an element of its own.
            break;
        }
    }
}

// Items the record lists again stay (what points into them keeps pointing) and are updated;
// the others go; listed items that are missing are rebuilt. The list ends in the record's order.
void SingleDocUtil::updateOwnedItems(NewDeOwnerListBase *list, const QJsonArray &items)
{
    QVector<NewDeOwner *> wanted;
    for (const QJsonValue &item : items) {
        const QJsonObject o = item.toObject();
        NewDeOwner *e = ownerElement(elementCast<NewDocumentElement>(context->objectOf(idIn(o))));
        if (e) {
            if (e->owner() != list || !list->accepts(e) || wanted.contains(e))
                continue;
            updateFromJson(e, o);
        } else {
            e = rebuild(o);
            if (!e || e->owner() || !list->accepts(e))
                continue;
            list->append(e);
        }
        wanted.append(e);
    }
    keepOwnedItems(list, wanted);
}

void SingleDocUtil::keepOwnedItems(NewDeOwnerListBase *list, const QVector<NewDeOwner *> &wanted)
{
    const QList<NewDeOwner *> old = *list->items;
    for (NewDeOwner *e : old) {
        if (!wanted.contains(e) && list->contains(e))
            e->removeOnce();
    }
    for (int i = 0; i < wanted.size(); ++i)
        list->move(wanted.at(i), i);
}

// --- updates recorded as states ------------------------------------------------------------
// The same steps as updateFromJson and updateOwnedItems, each member read from the state where
// they read it from the state's JSON.

namespace {

// An id as idIn reads it from the state's JSON.
int readableId(int id) { return id >= 1 && id <= SerializeContext::MaxReadableId ? id : 0; }

bool isHeaderKey(const QString &key)
{
    return key == QLatin1String("oid") || key == QLatin1String("pid") || key == QLatin1String("type");
}

} // namespace

bool SingleDocUtil::stateFits(NewDeOwner *e, const RecordedState &state) const
{
    const RecordedShape *shape = state.shape;
    if (!shape || !shape->distinctKeys)
        return false;
    for (NewDeProp *p : e->propertyList) {
        if (!p->isPersistent())
            continue;
        const QString name = p->name();
        if (shape->propertyIndex(name) < 0 && (shape->boxIndex(name) >= 0 || isHeaderKey(name)))
            return false;
    }
    for (NewDeBox *b : e->boxList) {
        if (!b->persistent || !b->content)
            continue;
        const int j = shape->boxIndex(b->key);
        if (j < 0) {
            if (shape->propertyIndex(b->key) >= 0 || isHeaderKey(b->key))
                return false;
            continue;
        }
        const RecordedBox &box = state.boxes.at(j);
        if (box.kind == RecordedBox::Null)
            continue;
        switch (b->content->kind()) {
        case KindReference:
        case KindDependRef:
            if (box.kind != RecordedBox::Reference)
                return false;
            break;
        case KindReferenceList:
        case KindDependRefList:
            if (box.kind != RecordedBox::References)
                return false;
            break;
        case KindOwnerList:
            if (box.kind != RecordedBox::OwnedList)
                return false;
            for (const RecordedStatePtr &item : box.owned) {
                if (!item || !item->shape || !item->shape->distinctKeys)
                    return false;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

void SingleDocUtil::applyRecordedState(int oid, const RecordedState &state)
{
    // as applyOperation replays an update
    const QString className = state.shape ? state.shape->type : QString();
    if (!isElementClass(className))
        return;
    NewDeOwner *e = ownerElement(elementCast<NewDocumentElement>(context->objectOf(oid)));
    if (e && e->typeName() == className)
        updateFromState(e, state);
}

void SingleDocUtil::updateFromState(NewDeOwner *e, const RecordedState &state)
{
    if (!stateFits(e, state)) {
        updateFromJson(e, recordedStateToJson(state).toObject());
        return;
    }
    replayStateProperties(e, state);
    clearUnrecordedFlags(e);
    for (NewDeBox *b : e->boxList) {
        if (!b->persistent || !b->content)
            continue;
        const int j = state.shape->boxIndex(b->key);
        // a member the state lacks reads as undefined, one holding no content as null
        const RecordedBox *box = j >= 0 ? &state.boxes.at(j) : nullptr;
        auto *container = static_cast<NewDeContainer *>(b->content);
        switch (b->content->kind()) {
        case KindReference:
        case KindDependRef: {
            auto *ref = static_cast<NewDeSingleRefBase *>(container);
            const int id = box && box->kind == RecordedBox::Reference ? readableId(box->target.id) : 0;
            NewDeOwner *t = ownerElement(elementCast<NewDocumentElement>(context->objectOf(id)));
            if (t && container->accepts(t))
                ref->setTarget(t);
            else if (b->content->kind() == KindReference && id == 0)
                ref->setTarget(nullptr);
            break;
        }
        case KindReferenceList:
        case KindDependRefList: {
            auto *list = static_cast<NewDeWeakListBase *>(container);
            const QList<NewDeOwner *> old = *list->items;
            for (NewDeOwner *item : old)
                list->remove(item);
            if (!box || box->kind != RecordedBox::References)
                break;
            for (const RecordedRef &item : box->refs) {
                NewDeOwner *t = ownerElement(elementCast<NewDocumentElement>(context->objectOf(readableId(item.id))));
                if (t && container->accepts(t) && !list->contains(t))
                    list->append(t);
            }
            break;
        }
        case KindOwnerList:
            updateOwnedStates(static_cast<NewDeOwnerListBase *>(container),
                              box && box->kind == RecordedBox::OwnedList ? box->owned : QVector<RecordedStatePtr>());
            break;
        default:
            break;
        }
    }
}

void SingleDocUtil::updateOwnedStates(NewDeOwnerListBase *list, const QVector<RecordedStatePtr> &items)
{
    QVector<NewDeOwner *> wanted;
    for (const RecordedStatePtr &item : items) {
        NewDeOwner *e = ownerElement(elementCast<NewDocumentElement>(context->objectOf(readableId(item->oid))));
        if (e) {
            if (e->owner() != list || !list->accepts(e) || wanted.contains(e))
                continue;
            updateFromState(e, *item);
        } else {
            e = rebuild(recordedStateToJson(*item));
            if (!e || e->owner() || !list->accepts(e))
                continue;
            list->append(e);
        }
        wanted.append(e);
    }
    keepOwnedItems(list, wanted);
}

// The owner list of `holder` that takes elements of the class, or null.
static NewDeOwnerListBase *ownedListOf(NewDocumentElement *holder, const QString &className)
{
    NewDeOwner *owner = ownerElement(holder);
    if (!owner)
        return nullptr;
    for (NewDeBox *b : owner->boxList) {
        if (b->content && b->content->kind() == KindOwnerList && b->elementTypeName == className)
            return static_cast<NewDeOwnerListBase *>(b->content);
    }
    return nullptr;
}

NewDeOwnerListBase *SingleDocUtil::listTaking(NewDocumentElement *holder, const QString &className)
{
    // as applyOperation puts back a removed element of the classes below the root
    if (!isElementClass(className) || className == QLatin1String("SingleDocProps"))
        return nullptr;
    return ownedListOf(holder, className);
}

void SingleDocUtil::applyOperation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                                   const QJsonValue &jsonA, int indexA, const QJsonValue &jsonB, int indexB)
{
    if (type == OpSetReference) {
        replaySetReference(key, parentOid, jsonB);
        return;
    }
    // The sixteen classes below the root; the root itself is never replayed, its style element
    // only updated.
    const QString className = replayedClassName(type, jsonA, jsonB);
    if (!isElementClass(className))
        return;
    NewDeOwner *e = ownerElement(elementCast<NewDocumentElement>(context->objectOf(oid)));
    if (type == OpUpdate) {
        if (e && e->typeName() == className)
            updateFromJson(e, jsonB.toObject());
        return;
    }
    if (className == QLatin1String("SingleDocProps"))
        return;
    if (type == OpDelete && (!e || e->typeName() != className))
        return;
    replayListItem(
        type, key, parentOid, oid, jsonB, indexB,
        [this, className](const QJsonValue &json) -> NewDeOwner * {
            const int holder = idIn(json, QStringLiteral("pid"));
            if (!ownedListOf(elementCast<NewDocumentElement>(context->objectOf(holder)), className))
                return nullptr;
            return rebuild(json);
        },
        [className](NewDocumentElement *holder) { return ownedListOf(holder, className); });
}

void SingleDocUtil::applyReferences(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                                    int idA, const QString &classA, int indexA, int idB, const QString &classB,
                                    int indexB)
{
    // As applyOperation reads their JSON: the target of a reference is b's id; an edit of a list
    // of references names its item's class in a for a removal, in b otherwise.
    if (type == OpSetReference) {
        replaySetReferenceTo(key, parentOid, idB);
        return;
    }
    if (type != OpAdd && type != OpRemove && type != OpMove) {
        NewDeUtil::applyReferences(type, key, parentOid, oldOid, oid, idA, classA, indexA, idB, classB, indexB);
        return;
    }
    const QString &className = type == OpRemove ? classA : classB;
    if (!isElementClass(className) || className == QLatin1String("SingleDocProps"))
        return;
    // these edits neither read an element nor look for the list of a class
    replayListItem(
        type, key, parentOid, oid, QJsonValue(), indexB, [](const QJsonValue &) -> NewDeOwner * { return nullptr; },
        [](NewDocumentElement *) -> NewDeOwnerListBase * { return nullptr; });
}

}}}} // namespace com::vorlen::pinwell::doc
