// Undo records: one change, the changes of one command, and the open transaction.
#pragma once

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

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

class Operation : public QObject {
public:
    Operation() = default;
    Operation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
              const QJsonValue &oldJson, int oldIndex, const QJsonValue &newJson, int newIndex)
        : type(type), key(key), parentOid(parentOid), oldOid(oldOid), oid(oid), oldJson(oldJson),
          oldIndex(oldIndex), newJson(newJson), newIndex(newIndex)
    {
    }
    ~Operation() override = default;

    OperationType type = OpCreate;
    QString key;
    int parentOid = 0;
    int oldOid = 0;
    int oid = 0;
    QJsonValue oldJson;
    int oldIndex = 0;
    QJsonValue newJson;
    int newIndex = 0;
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
        pending.oldJson = QJsonValue();
        pending.newJson = QJsonValue();
        pending.oldIndex = -1;
        pending.newIndex = -1;
    }

    OperationSet *operationSet;
    Operation pending;
};

}}} // namespace com::vorlen::doc
