#include "docmodel/framework/keptelement.h"

#include <QtCore/private/qobject_p.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPair>

#include <algorithm>

#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/newdeutil.h"

namespace com { namespace vorlen { namespace doc {

using serialize::SerializeContext;

namespace {

// What a QPointer reads of the element from now on is what it reads of a deleted one: a removed
// element is gone for whoever watched it, also when undo puts it back (the JSON path gave a new
// object then). A QPointer taken later watches it afresh. As ~QObject tells its watchers.
void forgetWatchers(QObject *object)
{
    QObjectPrivate *d = QObjectPrivate::get(object);
    QtSharedPointer::ExternalRefCountData *count = d->sharedRefcount.loadRelaxed();
    if (!count)
        return;
    count->strongref.storeRelaxed(0);
    if (!count->weakref.deref())
        delete count;
    d->sharedRefcount.storeRelaxed(nullptr);
}

bool isWeak(int kind) { return kind == KindReferenceList || kind == KindDependRefList; }

// What is registered under an id as an owner element, or null: every object of a context is an
// element, and its kind says whether it is an owner (cheaper than a cast across its bases).
NewDeOwner *registeredOwner(serialize::DocumentElement *object)
{
    auto *e = static_cast<NewDocumentElement *>(object);
    if (!e || (e->kind() != KindOwner && e->kind() != KindPlaceholder))
        return nullptr;
    return static_cast<NewDeOwner *>(e);
}
bool isSingle(int kind) { return kind == KindReference || kind == KindDependRef; }

} // namespace

void freeDetached(NewDocumentElement *e)
{
    if (!e)
        return;
    switch (e->kind()) {
    case KindOwner: {
        auto *owner = static_cast<NewDeOwner *>(e);
        for (NewDeBox *b : owner->boxList) {
            NewDocumentElement *content = b->content;
            b->content = nullptr;
            freeDetached(content);
        }
        delete owner;
        break;
    }
    case KindOwnerList: {
        auto *list = static_cast<NewDeListBase *>(e);
        const QList<NewDeOwner *> items = *list->items;
        list->items->clear();
        for (NewDeOwner *item : items)
            freeDetached(item);
        delete list;
        break;
    }
    default:
        // a reference or a list of references: what it points at is left alone
        if (isWeak(e->kind()))
            static_cast<NewDeListBase *>(e)->items->clear();
        delete e;
        break;
    }
}

KeptElement::KeptElement(NewDeUtil *util, NewDeOwner *element, int holderId, bool recorded)
    : m_util(util), m_element(element), m_holderId(holderId)
{
    take(element, recorded);
}

KeptElement::~KeptElement() { freeDetached(m_element); }

void KeptElement::take(NewDeOwner *e, bool recorded)
{
    SerializeContext *c = m_util->context;
    // grown by half at least: each part of the element comes through here
    const int needed = m_ids.size() + 1 + e->propertyList.size();
    if (m_ids.capacity() < needed)
        m_ids.reserve(std::max(needed, m_ids.capacity() + m_ids.capacity() / 2));
    // the misses of the lookups below overlap
    c->prefetch(e);
    for (NewDeProp *p : e->propertyList)
        c->prefetch(p);
    if (const int id = c->takeObj(e))
        m_ids.append({e, id});
    for (NewDeProp *p : e->propertyList) {
        const int id = c->takeObj(p);
        if (id && p->isPersistent())
            m_ids.append({p, id});
    }
    forgetWatchers(e);
    // as a removal takes the box contents: an owned part is told of its removal and lets go of
    // what others hold to it, then its own contents follow
    const auto part = [this, recorded](NewDeOwner *item) {
        if (!item || item->isMarked())
            return;
        m_util->notifyDeleted(item);
        item->setAlive(false);
        if (recorded)
            item->modifyReleaseReferences();
        else
            item->releaseReferences();
        item->markRemoved();
        take(item, recorded);
    };
    const auto boxes = e->boxList;
    if (m_held.capacity() < m_held.size() + boxes.size())
        m_held.reserve(std::max(m_held.size() + boxes.size(), m_held.capacity() + m_held.capacity() / 2));
    for (NewDeBox *b : boxes) {
        NewDocumentElement *content = b->content;
        if (!content)
            continue;
        if (content->kind() == KindOwner) {
            part(static_cast<NewDeOwner *>(content));
        } else if (content->kind() == KindOwnerList) {
            const QList<NewDeOwner *> items = *static_cast<NewDeListBase *>(content)->items;
            for (NewDeOwner *item : items)
                part(item);
        } else {
            sever(content);
        }
    }
}

void KeptElement::sever(NewDocumentElement *container)
{
    const int kind = container->kind();
    if (!isSingle(kind) && !isWeak(kind))
        return;
    SerializeContext *c = m_util->context;
    // the id a writer gave the target: the tree's, or the one the element's parts had here
    const auto idOf = [this, c](NewDeOwner *t) {
        if (c->contains(t))
            return c->idOf(t);
        for (const Registered &r : qAsConst(m_ids)) {
            if (r.object == t)
                return r.id;
        }
        return t->objectId();
    };
    const int first = m_targets.size();
    if (isSingle(kind)) {
        auto *ref = static_cast<NewDeSingleRefBase *>(container);
        if (NewDeOwner *t = ref->target()) {
            m_targets.append({t, idOf(t), t->typeName()});
            ref->setTarget(nullptr);
        }
    } else {
        auto *list = static_cast<NewDeWeakListBase *>(container);
        const QList<NewDeOwner *> items = *list->items;
        list->items->clear();
        for (NewDeOwner *t : items) {
            if (!t)
                continue;
            m_targets.append({t, idOf(t), t->typeName()});
            t->removeReferrer(list);
        }
    }
    m_held.append({container, kind, first, m_targets.size() - first});
}

bool KeptElement::isHeld(const serialize::DocumentElement *object) const
{
    return std::any_of(m_ids.cbegin(), m_ids.cend(), [object](const Registered &r) { return r.object == object; });
}

bool KeptElement::dependsOnMissing() const
{
    // a dependent reference that finds nothing by its id makes a read drop the element
    for (const Held &h : m_held) {
        if (h.kind != KindDependRef || h.count == 0)
            continue;
        const Target &t = m_targets.at(h.first);
        NewDeOwner *now = registeredOwner(m_util->context->objectOf(t.id));
        // a target inside the element comes back with it
        if (!now && !isHeld(t.object))
            return true;
        if (now && !static_cast<NewDeContainer *>(h.container)->accepts(now))
            return true;
    }
    return false;
}

void KeptElement::attach()
{
    SerializeContext *c = m_util->context;
    for (const Held &h : qAsConst(m_held)) {
        auto *container = static_cast<NewDeContainer *>(h.container);
        const bool single = isSingle(h.kind);
        for (int i = h.first; i < h.first + h.count; ++i) {
            NewDeOwner *now = registeredOwner(c->objectOf(m_targets.at(i).id));
            if (!now || !container->accepts(now))
                continue;
            if (single) {
                static_cast<NewDeSingleRefBase *>(container)->setTarget(now);
                break;
            }
            static_cast<NewDeWeakListBase *>(container)->append(now);
        }
    }
}

bool KeptElement::putBack(NewDeOwnerListBase *list, int index)
{
    if (!m_element || !list || dependsOnMissing())
        return false;
    SerializeContext *c = m_util->context;
    // the misses of the lookups below overlap
    for (const Registered &r : qAsConst(m_ids))
        c->prefetch(r.object);
    // as a read registers them: every element under its id, a saved property only where the id
    // is free
    for (const Registered &r : qAsConst(m_ids)) {
        auto *e = static_cast<NewDocumentElement *>(r.object);
        if (e->kind() == KindOwner)
            c->registerObject(r.id, r.object);
        else if (!c->objectOf(r.id))
            c->registerIfAbsent(r.id, r.object);
    }
    attach();
    m_held.clear();
    m_targets.clear();
    for (const Registered &r : qAsConst(m_ids)) {
        auto *e = static_cast<NewDocumentElement *>(r.object);
        if (e->kind() != KindOwner)
            continue;
        auto *owner = static_cast<NewDeOwner *>(e);
        owner->setAlive(true);
        owner->forgetRemoval();
        m_util->resetUnsaved(owner);
    }
    list->insert(m_element, index);
    m_element = nullptr;
    m_ids.clear();
    return true;
}

namespace {

// Sets the members of the element objects in `json` (found by their ids) that `members` gives.
QJsonValue withMembers(const QJsonValue &json, const QHash<int, QVector<QPair<QString, QJsonValue>>> &members)
{
    if (json.isArray()) {
        QJsonArray array = json.toArray();
        for (int i = 0; i < array.size(); ++i)
            array[i] = withMembers(array.at(i), members);
        return array;
    }
    if (!json.isObject())
        return json;
    QJsonObject object = json.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isObject() || it.value().isArray())
            it.value() = withMembers(it.value(), members);
    }
    const QJsonValue id = object.value(QLatin1String("oid"));
    if (id.isDouble() && !object.value(QLatin1String("type")).toString().startsWith(QLatin1String("ref-"))) {
        const auto found = members.constFind(id.toInt());
        if (found != members.constEnd()) {
            for (const auto &member : *found)
                object.insert(member.first, member.second);
        }
    }
    return object;
}

QJsonObject referenceOf(int id, const QString &type)
{
    QJsonObject json;
    json.insert(QStringLiteral("oid"), id);
    json.insert(QStringLiteral("type"), QStringLiteral("ref-") + type);
    return json;
}

} // namespace

QJsonValue KeptElement::json() const
{
    if (!m_element)
        return QJsonValue();
    // the ids the element, its parts and the holder had
    SerializeContext ids;
    for (const Registered &r : m_ids)
        ids.registerObject(r.id, r.object);
    NewDocumentElement *holder = m_element->owner();
    if (holder && isContainerKind(holder->kind()))
        holder = holder->owner();
    if (holder && m_holderId)
        ids.registerObject(m_holderId, holder);
    // what the references held is written from their ids and classes as the removal found them,
    // without touching the targets (they may be gone since)
    QHash<int, QVector<QPair<QString, QJsonValue>>> members;
    for (const Held &h : m_held) {
        NewDocumentElement *owner = h.container->owner();
        if (!owner || owner->kind() != KindOwner)
            continue;
        QString key;
        for (NewDeBox *b : static_cast<NewDeOwner *>(owner)->boxList) {
            if (b->content == h.container && b->persistent)
                key = b->key;
        }
        const auto at = std::find_if(m_ids.cbegin(), m_ids.cend(), [owner](const Registered &r) { return r.object == owner; });
        if (key.isEmpty() || at == m_ids.cend())
            continue;
        QJsonValue value;
        if (isSingle(h.container->kind())) {
            if (h.count > 0)
                value = referenceOf(m_targets.at(h.first).id, m_targets.at(h.first).type);
        } else {
            QJsonArray array;
            for (int i = h.first; i < h.first + h.count; ++i)
                array.append(referenceOf(m_targets.at(i).id, m_targets.at(i).type));
            value = array;
        }
        members[at->id].append({key, value});
    }
    return withMembers(m_util->elementToJson(m_element, &ids), members);
}

}}} // namespace com::vorlen::doc
