/*
 * Compares recorded element states, reduces two of them to a difference, and produces the before
 * and after JSON of an operation. A side can be held as plain JSON, a recorded state, a reference
 * built from an id and a class, or a kept element; JSON for the last three is written only on
 * request. The setters first turn references into plain JSON, then drop whatever the new value
 * makes stale. When a pending update is taken over, its after state shrinks to a change, which is
 * later laid over the before state to rebuild it.
 */
#include "docmodel/framework/recordedstate.h"

#include <QJsonObject>

#include <cstring>

#include "docmodel/framework/operation.h"

#include "docmodel/framework/keptelement.h"
#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/newdeutil.h"

namespace com { namespace vorlen { namespace doc {

bool RecordedValue::operator==(const RecordedValue &other) const
{
    if (kind != other.kind || id != other.id)
        return false;
    switch (kind) {
    case Bool:
        return flag == other.flag;
    // For a text this compares the index into the state's own text list, so it means the same text
    // only when both lists agree. RecordedState's comparison therefore handles texts itself.
    case Int:
    case Text:
        return whole == other.whole;
    case Long:
        return wide == other.wide;
    case Double:
        // the same bits: a NaN stays itself and -0.0 differs from 0.0, as in the JSON
        return std::memcmp(&real, &other.real, sizeof real) == 0;
    case Rect:
    case Color:
        return std::memcmp(four, other.four, sizeof four) == 0;
    case None:
        return true;
    }
    return false;
}

bool RecordedBox::operator==(const RecordedBox &other) const
{
    if (kind != other.kind || !(target == other.target) || refs != other.refs || owned.size() != other.owned.size())
        return false;
    for (int i = 0; i < owned.size(); ++i) {
        const RecordedStatePtr &a = owned.at(i);
        const RecordedStatePtr &b = other.owned.at(i);
        // The same pointer, or null on both sides, is equal without a look inside; otherwise the
        // owned states are compared in depth.
        if (a != b && (!a || !b || !(*a == *b)))
            return false;
    }
    return true;
}

bool RecordedState::operator==(const RecordedState &other) const
{
    if (shape != other.shape || oid != other.oid || pid != other.pid || values.size() != other.values.size())
        return false;
    // Texts count by what they say, not by where they are kept.
    for (int i = 0; i < values.size(); ++i) {
        const RecordedValue &a = values.at(i);
        const RecordedValue &b = other.values.at(i);
        if (a.kind == RecordedValue::Text && b.kind == RecordedValue::Text) {
            if (a.id != b.id || text(a) != other.text(b))
                return false;
        } else if (a != b) {
            return false;
        }
    }
    return boxes == other.boxes;
}

// One state without a shape, or with repeated keys, anywhere in the owned tree makes the answer
// false. Null entries are passed over.
bool RecordedState::distinctKeysThroughout() const
{
    if (!shape || !shape->distinctKeys)
        return false;
    for (const RecordedBox &b : boxes) {
        for (const RecordedStatePtr &s : b.owned) {
            if (s && !s->distinctKeysThroughout())
                return false;
        }
    }
    return true;
}

RecordedChange RecordedChange::between(const RecordedState &before, const RecordedState &after)
{
    RecordedChange change;
    change.oid = after.oid;
    change.pid = after.pid;
    // The texts are taken whole: their indexes are those of the values after.
    change.texts = before.texts == after.texts ? before.texts : after.texts;
    for (int i = 0; i < after.values.size(); ++i) {
        // A text whose index stayed the same is not listed even if its words changed: with index 0
        // in both states and "a" become "b" in the list, the replaced text list alone carries the
        // change.
        if (i >= before.values.size() || before.values.at(i) != after.values.at(i))
            change.values.append({i, after.values.at(i)});
    }
    for (int i = 0; i < after.boxes.size(); ++i) {
        if (i >= before.boxes.size() || before.boxes.at(i) != after.boxes.at(i))
            change.boxes.append({i, after.boxes.at(i)});
    }
    return change;
}

// Writes by index into a copy of the state before, so that state must have at least as many values
// and boxes as the indexes reach. The shape stays that of the state before, and entries missing at
// the end of a shorter state after would not be removed; takeStatesOf checks shape and sizes for
// this reason.
RecordedState RecordedChange::applyTo(const RecordedState &before) const
{
    RecordedState after = before;
    after.oid = oid;
    after.pid = pid;
    after.texts = texts;
    for (const auto &v : values)
        after.values[v.first] = v.second;
    for (const auto &b : boxes)
        after.boxes[b.first] = b.second;
    return after;
}

// --- operations --------------------------------------------------------------------------

Operation::Operation() = default;

Operation::Operation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                     const QJsonValue &oldJson, int oldIndex, const QJsonValue &newJson, int newIndex)
    : type(type), key(key), parentOid(parentOid), oldOid(oldOid), oid(oid), oldIndex(oldIndex), newIndex(newIndex),
      m_oldJson(oldJson), m_newJson(newJson)
{
}

// Defined here, where KeptElement is complete, because the unique_ptr to it cannot be destroyed
// with only the header's forward declaration.
Operation::~Operation() = default;

namespace {

// The JSON of a removal that keeps its element: written from the element held, or from the
// element put back (as it still is).
QJsonValue keptJson(const Operation &o)
{
    if (o.kept)
        return o.kept->json();
    NewDeUtil *u = o.keptBy;
    auto *e = u ? as<NewDeOwner>(u->context, o.oid) : nullptr;
    // After the element is put back it is looked up by id, and the class must still match;
    // otherwise the result is a null value.
    return e && e->typeName() == o.keptClass ? u->elementToJson(e, u->context) : QJsonValue();
}

} // namespace

QJsonObject referenceJsonOf(int id, const QString &type)
{
    QJsonObject json;
    json.insert(QStringLiteral("oid"), id);
    // Tests for null, not empty: an empty but non-null type is still written.
    if (!type.isNull())
        json.insert(QStringLiteral("type"), type);
    return json;
}

QJsonValue Operation::oldJson() const
{
    if (keepsElement)
        return keptJson(*this);
    if (m_references)
        return referenceJsonOf(oldOid, m_oldType);
    return m_oldState ? recordedStateToJson(*m_oldState) : m_oldJson;
}

QJsonValue Operation::newJson() const
{
    if (keepsElement)
        return keptJson(*this);
    if (m_references)
        return referenceJsonOf(oid, m_newType);
    if (m_newState)
        return recordedStateToJson(*m_newState);
    if (m_oldState && m_change)
        return recordedStateToJson(m_change->applyTo(*m_oldState));
    return m_newJson;
}

void Operation::setOldJson(const QJsonValue &json)
{
    // Must come first: while the references flag is set the getters ignore the plain JSON, and the
    // other side would stay tied to the ids.
    writeOutReferences();
    m_oldJson = json;
    m_oldState.reset();
    // A change has meaning only against the state before it was taken from, so replacing that
    // state drops it too. Set the old side before calling setChange.
    m_change.reset();
}

void Operation::setNewJson(const QJsonValue &json)
{
    writeOutReferences();
    m_newJson = json;
    m_newState.reset();
    m_change.reset();
}

void Operation::setOldState(RecordedStatePtr state)
{
    writeOutReferences();
    m_oldJson = QJsonValue();
    m_oldState = std::move(state);
    m_change.reset();
}

void Operation::setNewState(RecordedStatePtr state)
{
    writeOutReferences();
    m_newJson = QJsonValue();
    m_newState = std::move(state);
    m_change.reset();
}

void Operation::setChange(std::shared_ptr<const RecordedChange> change)
{
    writeOutReferences();
    m_newJson = QJsonValue();
    m_newState.reset();
    m_change = std::move(change);
}

RecordedStatePtr Operation::newState() const
{
    if (m_newState)
        return m_newState;
    // Builds a new state on each call; the pointer is not cached.
    if (m_oldState && m_change)
        return std::make_shared<const RecordedState>(m_change->applyTo(*m_oldState));
    return nullptr;
}

int Operation::newStateOid() const
{
    if (m_newState)
        return m_newState->oid;
    return m_oldState && m_change ? m_change->oid : 0;
}

// With a change only the old shape needs checking, since applying the change keeps it. Owned
// states are not looked at here.
bool Operation::statesReadByKey() const
{
    return m_oldState && (m_newState || m_change) && m_oldState->shape && m_oldState->shape->distinctKeys
           && (!m_newState || (m_newState->shape && m_newState->shape->distinctKeys));
}

void Operation::setReferences(const QString &oldType, const QString &newType)
{
    m_oldJson = QJsonValue();
    m_newJson = QJsonValue();
    m_oldState.reset();
    m_newState.reset();
    m_change.reset();
    m_references = true;
    m_oldType = oldType;
    m_newType = newType;
}

void Operation::writeOutReferences()
{
    if (!m_references)
        return;
    // The ids are read now, so later changes to oldOid or oid no longer reach the JSON. Until this
    // point they do.
    m_oldJson = referenceJsonOf(oldOid, m_oldType);
    m_newJson = referenceJsonOf(oid, m_newType);
    m_references = false;
    m_oldType.clear();
    m_newType.clear();
}

void Operation::takeStatesOf(Operation &pending)
{
    // Done on the pending operation, so its references are written with its own ids rather than
    // those of this one.
    pending.writeOutReferences();
    m_references = false;
    m_oldJson = pending.m_oldJson;
    m_newJson = pending.m_newJson;
    m_oldState = std::move(pending.m_oldState);
    m_newState = std::move(pending.m_newState);
    m_change = std::move(pending.m_change);
    // What the step changed is kept, and the state after is written from it and the state before.
    if (m_oldState && m_newState && m_oldState->shape == m_newState->shape
        && m_oldState->values.size() == m_newState->values.size()
        && m_oldState->boxes.size() == m_newState->boxes.size()) {
        // If one value of twelve differs, the change holds a single index and value pair besides
        // the ids and texts. When shape or sizes differ, both full states stay.
        m_change = std::make_shared<const RecordedChange>(RecordedChange::between(*m_oldState, *m_newState));
        m_newState.reset();
    }
}

// Leaves the ids, indexes and any kept element alone; resetPending sets the ids and indexes
// itself.
void Operation::clearJson()
{
    m_references = false;
    m_oldType.clear();
    m_newType.clear();
    m_oldJson = QJsonValue();
    m_newJson = QJsonValue();
    m_oldState.reset();
    m_newState.reset();
    m_change.reset();
}

}}} // namespace com::vorlen::doc
