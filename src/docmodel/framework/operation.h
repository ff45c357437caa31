// Undo records: one change, the changes of one command, and the open transaction.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "docmodel/framework/recordedstate.h"

namespace com { namespace vorlen { namespace doc {

// The code every change listener receives.
enum OperationType {
    OpNone = 1,
    OpCreate = 2,
    OpUpdate = 3,
    OpDelete = 4,
    OpSetReference = 5,
    OpMove = 6,
    OpAdd = 7,
    OpRemove = 8
};

class KeptElement;
class NewDeUtil;

// {"oid": id, "type": type} as a reference to an element is written; "oid" alone for a null type.
QJsonObject referenceJsonOf(int id, const QString &type);

// Not a QObject: a Delete of thousands of notes records tens of thousands of these.
class Operation {
public:
    Operation();
    Operation(const Operation &) = delete;
    Operation &operator=(const Operation &) = delete;
    Operation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
              const QJsonValue &oldJson, int oldIndex, const QJsonValue &newJson, int newIndex);
    ~Operation();

    OperationType type = OpCreate;
    QString key;
    int parentOid = 0;
    int oldOid = 0;
    int oid = 0;
    int oldIndex = 0;
    int newIndex = 0;

    // The element or item before and after the change. An update recorded as states writes them
    // when asked for (the very JSON the element gave when it was recorded).
    QJsonValue oldJson() const;
    QJsonValue newJson() const;
    // Plain JSON; drops what the recorded states held.
    void setOldJson(const QJsonValue &json);
    void setNewJson(const QJsonValue &json);

    // An update recorded as states: the element before, and after (in full, or as the change
    // from before). Null otherwise.
    const RecordedStatePtr &oldState() const { return m_oldState; }
    bool hasStates() const { return m_oldState != nullptr; }
    void setOldState(RecordedStatePtr state);
    void setNewState(RecordedStatePtr state);
    // The state after as the change from the state before (which must be set).
    void setChange(std::shared_ptr<const RecordedChange> change);
    // The state after, in full; none without states.
    RecordedStatePtr newState() const;
    // The id the state after holds; 0 without one.
    int newStateOid() const;
    // Both states are there and their members are found by key: their JSON's "oid" is the
    // states' own id.
    bool statesReadByKey() const;
    // Takes over the states of a pending update, the state after kept as its change.
    void takeStatesOf(Operation &pending);
    // Both sides as references to elements, each {"oid": its id (oldOid, oid), "type": the class},
    // written when asked for: a Delete of thousands records one change for each entry of the
    // reference lists it empties. A null class writes the id alone (nothing registered under it).
    void setReferences(const QString &oldType, const QString &newType);
    bool hasReferences() const { return m_references; }
    // The classes of the sides set as references.
    const QString &oldReferenceType() const { return m_oldType; }
    const QString &newReferenceType() const { return m_newType; }
    // Empties both sides.
    void clearJson();

    // A removal recorded by a util that keeps what it removes (NewDeUtil::keepsRemovedElements):
    // no JSON is written; the element is held in `kept` while it is removed, and its JSON is
    // written from it when asked for. The class and the holder's id are those of the JSON.
    bool keepsElement = false;
    QString keptClass;
    int keptHolder = 0;
    NewDeUtil *keptBy = nullptr;
    std::unique_ptr<KeptElement> kept;

private:
    // the JSON of both sides as set, the references written out (before one side changes alone)
    void writeOutReferences();

    QJsonValue m_oldJson;
    QJsonValue m_newJson;
    bool m_references = false;
    QString m_oldType;
    QString m_newType;
    RecordedStatePtr m_oldState;
    RecordedStatePtr m_newState;
    std::shared_ptr<const RecordedChange> m_change;
};

// The operations of one committed transaction, in recording order; owns them.
class OperationSet : public QObject {
public:
    OperationSet() = default;
    ~OperationSet() override
    {
        qDeleteAll(operations);
        operations.clear();
    }

    QList<Operation *> operations;
};

// The open undo unit: the set being filled and one pending update held inline.
class Transaction : public QObject {
public:
    Transaction() : operationSet(new OperationSet())
    {
        pending.type = OpNone;
        pending.parentOid = 0;
        pending.oldOid = 0;
        pending.oid = 0;
        pending.oldIndex = -1;
        pending.newIndex = -1;
    }
    ~Transaction() override { delete operationSet; }

    // Empties the pending slot the way recording an operation does.
    void resetPending()
    {
        pending.type = OpNone;
        pending.key.clear();
        pending.parentOid = -1;
        pending.oldOid = -1;
        pending.oid = -1;
        pending.clearJson();
        pending.oldIndex = -1;
        pending.newIndex = -1;
    }

    OperationSet *operationSet;
    Operation pending;
};

}}} // namespace com::vorlen::doc
