// What an update records of its element, before and after the change: the values its deep JSON
// would show, kept as plain values instead of a JSON object. Its JSON is written only when
// someone asks for it; undo and redo of the document put the values back straight from it.
//
// A document update touches an element of some thirty members, most of which the change leaves
// alone: a step that moves ten thousand notes would otherwise keep twenty thousand JSON objects of
// a few kilobytes each. The state keeps every member as its JSON has it (ids included, in the
// order the writer hands them out), so writing it gives the very JSON the element gave then.
#pragma once

#include <QJsonValue>
#include <QPair>
#include <QString>
#include <QVector>
#include <memory>

namespace com { namespace vorlen { namespace doc {

struct RecordedState;
using RecordedStatePtr = std::shared_ptr<const RecordedState>;

// The keys of the saved members of one class, in the order its JSON writes them, shared by the
// states of every element with the same members.
struct RecordedShape {
    // How a property's value is kept, chosen from its type name as the writer chooses.
    enum ValueKind : quint8 { Flag, Whole, Long, Real, Text, Rect, Color, Named };

    QString type;
    QVector<QString> propertyKeys;
    QVector<QString> propertyTypes;
    QVector<ValueKind> propertyKinds;
    QVector<QString> boxKeys;
    // Every key appears once and none is "oid", "pid" or "type": a member is then found by its
    // key alone, as in the JSON object.
    bool distinctKeys = true;

    int propertyIndex(const QString &key) const { return distinctKeys ? propertyKeys.indexOf(key) : -1; }
    int boxIndex(const QString &key) const { return distinctKeys ? boxKeys.indexOf(key) : -1; }
};

// One saved property as its JSON object holds it.
struct RecordedValue {
    enum Kind : quint8 { None, Bool, Int, Long, Double, Text, Rect, Color };
    // None: the object has no "value" (a property whose class does not match its type name).
    Kind kind = None;
    // The property's own id.
    int id = 0;
    union {
        bool flag;
        int whole;
        qint64 wide;
        double real;
        // Text: index into the state's texts. Rect: left, top, width, height. Color: red,
        // green, blue, alpha.
        int four[4];
    };
    RecordedValue() : four{0, 0, 0, 0} {}
    bool operator==(const RecordedValue &other) const;
    bool operator!=(const RecordedValue &other) const { return !(*this == other); }
};

// {"oid": id, "type": "ref-" + type}
struct RecordedRef {
    int id = 0;
    QString type;
    bool operator==(const RecordedRef &other) const { return id == other.id && type == other.type; }
};

// One saved box's content as its JSON shows it.
struct RecordedBox {
    // Null: JSON null (no content, or a content the writer writes as null).
    enum Kind : quint8 { Null, Reference, References, Owned, OwnedList };
    Kind kind = Null;
    RecordedRef target;
    QVector<RecordedRef> refs;
    // Owned: the one element; OwnedList: the items in order (a null one is written as null).
    QVector<RecordedStatePtr> owned;
    bool operator==(const RecordedBox &other) const;
    bool operator!=(const RecordedBox &other) const { return !(*this == other); }
};

struct RecordedState {
    const RecordedShape *shape = nullptr;
    int oid = 0;
    int pid = 0;
    QVector<RecordedValue> values;
    QVector<QString> texts;
    QVector<RecordedBox> boxes;

    bool operator==(const RecordedState &other) const;
    // The text a value of kind Text holds.
    QString text(const RecordedValue &v) const { return v.whole >= 0 && v.whole < texts.size() ? texts.at(v.whole) : QString(); }
    // Whether every key of this state and of the states it owns is found by key alone.
    bool distinctKeysThroughout() const;
};

// An update's state after the change, kept as what differs from the state before.
struct RecordedChange {
    int oid = 0;
    int pid = 0;
    QVector<QPair<int, RecordedValue>> values;
    // The texts after; the same vector as before's when they did not change.
    QVector<QString> texts;
    QVector<QPair<int, RecordedBox>> boxes;

    // What differs from `before` in `after` (both of the same shape).
    static RecordedChange between(const RecordedState &before, const RecordedState &after);
    // `before` with the change made.
    RecordedState applyTo(const RecordedState &before) const;
};

// The JSON the element gave when its state was taken (NewDeUtil::elementToJson).
QJsonValue recordedStateToJson(const RecordedState &state);

}}} // namespace com::vorlen::doc
