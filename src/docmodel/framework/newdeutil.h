// The service object of one element tree: JSON writers and readers, change notifications and
// the open transaction that recorded operations write into.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVector>
#include <functional>
#include <memory>

#include "docmodel/framework/operation.h"
#include "docmodel/framework/serializecontext.h"

namespace com { namespace vorlen { namespace doc {

class NewDocumentElement;
class NewDeOwner;
class NewDeProp;
class NewDeBox;
class NewDeOwnerListBase;
class JsonText;
class JsonView;

using ChangeListener = std::function<void(NewDocumentElement *, OperationType)>;

// A member of a JSON object; undefined when the value is not an object or lacks the member.
inline QJsonValue member(const QJsonValue &json, const QString &name) { return json.toObject().value(name); }

// The object registered under id in c when it is a T, otherwise null.
template <class T>
T *as(serialize::SerializeContext *c, int id)
{
    return elementCast<T>(c->objectOf(id));
}

// The texts of one enumeration in value order, filed under the enumeration's name: the file form
// of enumeration properties. A util's table lists the enumerations its classes use.
struct EnumTexts {
    QString name;
    QStringList texts;
};
using EnumTable = QVector<EnumTexts>;

class NewDeUtil : public QObject {
public:
    NewDeUtil();
    ~NewDeUtil() override;

    // JSON form of elements, properties and containers.
    virtual QJsonObject propertyToJson(NewDeProp *property, serialize::SerializeContext *context);
    virtual void jsonToProperty(NewDeProp *property, const QJsonValue &value,
                                serialize::SerializeContext *context);
    virtual QString enumToString(const QString &enumName, NewDeProp *property) = 0;
    virtual void stringToEnum(NewDeProp *property, const QString &enumName, const QString &text) = 0;
    virtual QJsonValue elementToJson(NewDocumentElement *e, serialize::SerializeContext *context);
    virtual QJsonValue elementToJsonShallow(NewDocumentElement *e, serialize::SerializeContext *context);
    virtual NewDocumentElement *jsonToElement(const QJsonValue &value, serialize::SerializeContext *context,
                                              int kind);
    virtual NewDocumentElement *jsonToOwnedElement(const QJsonValue &value, serialize::SerializeContext *context);
    virtual int propertyKind(const QString &className, const QString &propertyName);
    // A new, initialised element of that class; an unknown name gives the util's root class.
    virtual NewDocumentElement *createByTypeName(const QString &typeName) = 0;
    virtual QJsonValue elementToJsonFiltered(NewDocumentElement *e, serialize::SerializeContext *context);
    virtual NewDocumentElement *jsonToElement2(const QJsonValue &value, serialize::SerializeContext *context,
                                               int kind);
    virtual NewDocumentElement *jsonToOwnedElement2(const QJsonValue &value, serialize::SerializeContext *context);
    virtual void resolvePlaceholders(NewDocumentElement *e, serialize::SerializeContext *context);
    virtual void resolveAll(serialize::SerializeContext *context);
    // Removes, quietly, the elements noted as incomplete (a dependent reference without target)
    // with what depends on them, and lets the context forget every element that went.
    void dropIncomplete(serialize::SerializeContext *context);

    // Files. The base reads a JSON file and writes one holding only the version pair; the
    // concrete utils read and write their trees.
    virtual bool load(const QString &path);
    virtual bool save(const QString &path);
    virtual void scanContext(serialize::SerializeContext *context);

    // Change listener calls; nothing without a listener or an element.
    virtual void notifyUpdated(NewDocumentElement *e);
    virtual void notifyCreated(NewDocumentElement *e);
    virtual void notifyDeleted(NewDocumentElement *e);
    virtual void notifyAdded(NewDocumentElement *e);
    virtual void notifyRemoved(NewDocumentElement *e);
    virtual void notifyMoved(NewDocumentElement *e);

    // Transactions and history.
    virtual Transaction *currentTransaction();
    virtual void clearHistory();
    virtual void beginTransaction();
    // Closes the open transaction onto the undo list; always empties the redo list.
    virtual void commit();
    virtual void discardTransaction();
    // Puts back what the pending update changed and drops the open transaction.
    virtual void rollback();
    // Where the open transaction stands (its pending update recorded first), for
    // revertTransactionTo.
    int transactionMark();
    // Undoes, newest first, what the open transaction recorded after `mark` and forgets it, so
    // that the tree is as it was at the mark; an emptied transaction is dropped, and neither
    // history list changes.
    void revertTransactionTo(int mark);
    // The open transaction's pending update while it is one of `e`: its old JSON is `e` as it was
    // before the run of changes now being reported, its new JSON `e` as it is. Null otherwise.
    const Operation *pendingUpdateOf(NewDocumentElement *e);
    virtual void redo();
    virtual void undo();
    virtual void redoOperation(Operation *operation);
    virtual void undoOperation(Operation *operation);
    // Performs one operation on the tree without recording.
    virtual void applyOperation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                                const QJsonValue &jsonA, int indexA, const QJsonValue &jsonB, int indexB) = 0;
    // applyOperation with `replaying` set, then the element is reported updated.
    virtual void traceAndApply(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                               const QJsonValue &jsonA, int indexA, const QJsonValue &jsonB, int indexB);
    // applyOperation for sides that are references (Operation::setReferences), each given by its
    // id and class: as applyOperation with their JSON (referenceJsonOf), which this writes out. A
    // util may read them without writing them.
    virtual void applyReferences(OperationType type, const QString &key, int parentOid, int oldOid, int oid, int idA,
                                 const QString &classA, int indexA, int idB, const QString &classB, int indexB);
    // traceAndApply for sides that are references.
    void traceAndApplyReferences(OperationType type, const QString &key, int parentOid, int oldOid, int oid, int idA,
                                 const QString &classA, int indexA, int idB, const QString &classB, int indexB);
    // The state of an element as its deep JSON shows it (elementToJson, whose ids it hands out in
    // the same order), kept as values; null for anything but an owner element.
    RecordedStatePtr captureState(NewDocumentElement *e, serialize::SerializeContext *context);
    // What a store into p alone changed of its owner's state `before`: p's value taken again,
    // kept as the change (RecordedChange::between of `before` and the state after); null when
    // the state after must be taken whole.
    std::shared_ptr<const RecordedChange> captureChangedValue(const RecordedStatePtr &before, NewDeProp *p,
                                                              serialize::SerializeContext *context);
    // Whether replaying an update recorded as states puts them back straight (applyRecordedState)
    // instead of through applyOperation with their JSON.
    virtual bool replaysRecordedStates() const { return false; }
    // Sets the element with that id to the state, as applyOperation does for an update whose JSON
    // b is the state's JSON; called like applyOperation, inside traceAndApplyState.
    virtual void applyRecordedState(int oid, const RecordedState &state);
    // Whether a recorded removal keeps the removed element, held by its record and put back as
    // it was on undo (KeptElement), instead of writing it down as JSON and building it anew.
    virtual bool keepsRemovedElements() const { return false; }
    // The owner list of `holder` that takes back a removed element of that class; null when
    // none does (the element then stays out).
    virtual NewDeOwnerListBase *listTaking(NewDocumentElement *holder, const QString &className);
    // The record of a removal that keeps the element (its id given): the ids handed out as
    // writing its JSON would hand them out, and its index in its owner; holdRemoved then gives
    // the record the element, once it is out of its owner list.
    Operation *recordKeptRemoval(NewDeOwner *e, int id);
    void holdRemoved(Operation *record, NewDeOwner *e, bool recorded);
    // The unsaved properties of e set as a new element of its class has them: as an element read
    // from its JSON has them.
    void resetUnsaved(NewDeOwner *e);
    virtual QString operationLetter(int type);
    virtual void recordOperation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                                 const QJsonValue &oldJson, int oldIndex, const QJsonValue &newJson,
                                 int newIndex);
    // Merging a separately read element set into the root's lists, recorded.
    virtual void mergeReferences(QList<NewDocumentElement *> *visited, NewDeOwner *root, NewDocumentElement *e,
                                 serialize::SerializeContext *source);
    virtual void mergeContext(NewDeOwner *root, serialize::SerializeContext *source);
    virtual void mergeElement(QList<NewDocumentElement *> *visited, NewDeOwner *root, NewDocumentElement *e,
                              serialize::SerializeContext *source);

    // Plain edits of the box with that key; they record nothing (the tools of applyOperation).
    // addToBox puts the item at the end, or at `index` (held within the list) when it is not
    // negative.
    virtual void addToBox(NewDeOwner *owner, const QString &key, NewDocumentElement *e, int index = -1);
    virtual void removeFromBox(NewDeOwner *owner, const QString &key, NewDocumentElement *e);
    virtual void insertIntoBox(NewDeOwner *owner, const QString &key, NewDocumentElement *e, int index);
    virtual void setBoxReference(NewDeOwner *owner, const QString &key, NewDocumentElement *e);

    // {"oid": id, "type": bare class name}; "oid" alone when nothing is registered under id.
    virtual QJsonObject referenceJson(int id);
    // The class referenceJson(id) writes; null when nothing is registered under id.
    QString referenceType(int id);
    // recordOperation of a change whose sides are referenceJson(oldOid) and referenceJson(oid)
    // with those classes (referenceType), kept as the ids and classes and written when asked for.
    void recordReferences(OperationType type, const QString &key, int parentOid, int oldOid, const QString &oldType,
                          int oid, const QString &newType, int oldIndex, int newIndex);

    // Records the pending update of the open transaction when there is one (container
    // operations, property changes of another element).
    void flushPendingUpdate();
    // Records the pending update only while its element is still registered (removal,
    // factories, commit).
    void flushPendingIfRegistered();

    // Frees what a read left in a context (for example after a failed load): every registered
    // element without a holder is removed plainly with everything it holds, then the context is
    // emptied. The elements must not be part of a live tree.
    void discardElements(serialize::SerializeContext *context);

    int majorVersion = 1;
    int minorVersion = 0;
    serialize::SerializeContext *context;
    QList<OperationSet *> undoList;
    QList<OperationSet *> redoList;
    Transaction *transaction = nullptr;
    ChangeListener listener;
    // Told of every notification, as the listener is, also while there is no listener: caches
    // kept beside the tree (the canvas's) follow it through them. A watcher must not change the
    // tree.
    int addWatcher(ChangeListener watcher);
    void removeWatcher(int id);
    // Tells only the watchers of a recorded change that the listener is not told of: a recorded
    // move in a list (the list's holder changed) and a factory's creation.
    void tellWatchers(NewDocumentElement *e, OperationType type);
    bool replaying = false;

    // How loadRootFile parses a file: in place without a tree of its values, or through
    // QJsonDocument's tree of the whole file (kept as the reference the tests compare with).
    enum class FileParser { Streaming, QtTree };
    FileParser fileParser = FileParser::Streaming;

    // Outcome of reading a file written by an element util.
    enum class FileRead { Ok, Unreadable, NotJson, WrongVersion };
    // Restores an empty file from its ".bak" copy, reads and parses it, and checks that the
    // top-level object carries this util's version pair; `read`, when given, receives the bytes.
    FileRead readVersionedFile(const QString &path, QJsonObject *object, QByteArray *read = nullptr);
    // The same without a tree of the file's values: `text` maps the file and indexes it, and
    // `top` views its top-level value. A text that only Qt's lenient parser takes (a bare
    // fraction ".5", an unknown escape, a control character in a string) is read by Qt's parser
    // into `object` instead, with `lenient` set.
    FileRead readVersionedFile(const QString &path, JsonText *text, JsonView *top, QJsonObject *object,
                               bool *lenient);
    // Parses bytes with QJsonDocument and checks the version pair of their top-level object.
    FileRead parseVersioned(const QByteArray &bytes, QJsonObject *object);
    // Adds the version pair, replaces the ".bak" copy by the previous file and writes the object
    // atomically (indented, keys in ascending order): on failure the previous file stays whole.
    bool writeVersionedFile(const QString &path, QJsonObject object);
    // Reads a root element from a file's top-level object into `fresh` and resolves it. Returns
    // it when it read without a fault and `accept` takes it; otherwise frees everything read
    // (without telling the listener) and returns null. The util's own tree is not touched.
    NewDocumentElement *readTree(const QJsonObject &top, serialize::SerializeContext *fresh,
                                 const std::function<bool(NewDocumentElement *)> &accept);
    NewDocumentElement *readTree(const JsonView &top, serialize::SerializeContext *fresh,
                                 const std::function<bool(NewDocumentElement *)> &accept);
    // The load of a util that keeps one root: reads the file's tree into a fresh context (a
    // wrong version is announced). Only when that worked is the root that `currentRoot` gives
    // retired (retireRoot) and the fresh context taken over; the new root is returned for the
    // util to keep. Null when the util's tree and context stay as they were.
    NewDocumentElement *loadRootFile(const QString &path, const std::function<bool(NewDocumentElement *)> &accept,
                                     const std::function<NewDocumentElement *()> &currentRoot);
    // Takes away the root that a load or a new tree replaces: removed with recording, so that the
    // removal lands in the open transaction. A util whose history must not outlive its tree
    // overrides it.
    virtual void retireRoot(NewDocumentElement *root);
    // A retirement for a util whose history goes with its tree: the open transaction, the
    // history and the root go at once, without recording and without telling of every element
    // (the listener and the watchers hear of the root alone), and the ids the util held are
    // forgotten (new ones go on counting). Whatever went is freed off the window's thread when
    // nothing of Qt's reaches its objects there (see freeableElsewhere); the watchers of its
    // elements (QPointer) see them gone at once.
    void retireWholeRoot(NewDocumentElement *root);
    // loadRootFile for a root class that tells whether a read tree is complete (isWellFormed).
    template <class Root>
    Root *loadRootFile(const QString &path, Root *(*currentRoot)())
    {
        auto accept = [](NewDocumentElement *e) {
            auto *root = dynamic_cast<Root *>(e);
            return root && root->isWellFormed();
        };
        return static_cast<Root *>(loadRootFile(path, accept, [currentRoot] { return currentRoot(); }));
    }
    // Writes a root's JSON as the file; false when it is not an object or the write failed.
    bool saveRootFile(const QString &path, const QJsonValue &rootJson);
    // The same straight from the element, without a tree of JSON values: the same bytes.
    bool saveRootFile(const QString &path, NewDocumentElement *root);
    // The bytes saveRootFile writes for a root; false when it does not write to an object.
    bool rootFileText(NewDocumentElement *root, QByteArray *bytes);
    // The version pair as the last members of a root's text ("majorVersion", "minorVersion").
    QVector<QPair<QString, int>> versionMembers() const;
    // The bytes of QJsonDocument(elementToJson(e) with `topMembers` added).toJson(Indented),
    // written from the elements; ids are handed out in the order elementToJson hands them out.
    // False (and `out` undefined) for what only the tree writer can write (a key given twice).
    bool elementToIndentedText(NewDocumentElement *e, serialize::SerializeContext *context, QByteArray *out,
                               const QVector<QPair<QString, int>> &topMembers = {});
    // A file as a util last read or wrote it: where it lies, its size and modification time as
    // found then, and a hash of the bytes read or written.
    struct FileStamp {
        QString path; // empty: none
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        // When the size and time were taken, on the same clock.
        qint64 takenNs = 0;
        QByteArray hash;
    };
    // The stamp of the file this util last read or wrote.
    const FileStamp &fileStamp() const { return m_fileStamp; }
    // Whether `path` is the file this util last read or wrote and another program has written
    // other bytes into it since. False for another path (a save as, a new document) and for a
    // file that is gone or cannot be read; a file touched but holding the same bytes is only
    // stamped again.
    bool fileChangedElsewhere(const QString &path);
    // The same for a stamp, safe on any thread; `stamp` is brought up to date when the file is
    // found unchanged.
    static bool fileChangedSince(FileStamp *stamp, const QString &path);
    // Writes bytes as the file, and the previous file as its ".bak" copy: the new file and then
    // the copy are written under temporary names beside it, and only then renamed into place, the
    // copy first. Both keep the previous file's mode bits, and its owner and group where this
    // user may set them. A save that cannot write both (a full disk, a file this user may not
    // write, no right to the copy) fails and changes nothing: the file and its old copy stay as
    // they were. A name that leaves no room for ".bak" in the folder has no copy. Temporary files
    // that stopped saves left beside the file go first. `written`, when given, receives the stamp
    // of the new file.
    static bool writeFileBytes(const QString &path, const QByteArray &bytes, FileStamp *written = nullptr);
    // Called by writeFileBytes after each of its changes on the disk, on the thread that writes;
    // lets a test look at the files as a write stopped there would leave them. Empty otherwise.
    static std::function<void()> writeStepDone;
    // Called by writeFileBytes while it writes a file under a temporary name, after each piece,
    // with that name, on the thread that writes; lets a test look at the file as a write stopped
    // there would leave it. Empty otherwise.
    static std::function<void(const QByteArray &)> temporaryWritten;

protected:
    // enumToString and stringToEnum over a table. The text of the enumeration property's value
    // in the enumeration named `enumName`: empty for another name, a value without text or a
    // property that holds no enumeration.
    static QString enumText(const EnumTable &table, const QString &enumName, NewDeProp *property);
    // Sets the property plainly to the value whose text is exactly `text`; nothing when the name
    // or the text is unknown.
    static void setEnumFromText(const EnumTable &table, NewDeProp *property, const QString &enumName,
                                const QString &text);

    // The record of a factory: flushes a pending update whose element is still registered,
    // then records the creation of e in `parent` with its JSON (written by `json`) as both old
    // and new JSON and its index in the parent's list (-1 when it is not held by a list). The
    // fields are filled in order: the parent's id, e's id, then the JSON.
    void recordCreation(NewDeOwner *parent, NewDocumentElement *e, const std::function<QJsonValue()> &json,
                        int index);

    // Tools of applyOperation for trees whose elements sit in owner lists of the root.
    // S: sets the reference `key` of the holder to the element named by b["oid"] (none when no
    // element has that id).
    void replaySetReference(const QString &key, int parentOid, const QJsonValue &jsonB);
    // The same for the element with id `target`.
    void replaySetReferenceTo(const QString &key, int parentOid, int target);
    // U: sets the saved properties of e from its JSON b with the plain setters, each read as the
    // tree reader reads it; one that b lacks gets its type's empty value (the empty text, 0,
    // false, a colour of zeros), an enumeration keeps its value. Properties named in `kept`,
    // and those that are not saved, keep their values.
    void replayProperties(NewDeOwner *e, const QJsonValue &jsonB, const QStringList &kept = {});
    // The same from a state: each property read as from the state's JSON.
    void replayStateProperties(NewDeOwner *e, const RecordedState &state);
    // One property's value as its JSON holds it, the i-th saved property of the shape; a text
    // goes into `texts`.
    RecordedValue captureValue(NewDeProp *p, const RecordedShape *shape, int i, QVector<QString> *texts,
                               serialize::SerializeContext *context);
    // The class an operation is about: a["type"] for D and R, b["type"] for the others.
    static QString replayedClassName(OperationType type, const QJsonValue &jsonA, const QJsonValue &jsonB);
    // C, D, M, A and R of an element held in an owner list of its holder; other types do
    // nothing. For C, `read` builds the element from JSON b and `listOf` gives the list of the
    // holder named by b["pid"] that takes it (null when the holder is missing or of another
    // class: the element is then removed again).
    void replayListItem(OperationType type, const QString &key, int parentOid, int oid, const QJsonValue &jsonB,
                        int indexB, const std::function<NewDeOwner *(const QJsonValue &)> &read,
                        const std::function<NewDeOwnerListBase *(NewDocumentElement *holder)> &listOf);

    QJsonValue writeDeep(NewDocumentElement *e, serialize::SerializeContext *context, bool shallow);
    // The readers, over a QJsonValue or over a JsonView of a file's text: one set of steps for both.
    template <class Value>
    NewDocumentElement *readElement(const Value &value, serialize::SerializeContext *context, int kind,
                                    bool second, NewDocumentElement *like);
    template <class Object>
    NewDocumentElement *readOwner(const Object &object, serialize::SerializeContext *context, bool second);
    template <class Object>
    NewDocumentElement *readOwnedInto(NewDocumentElement *e, const Object &object,
                                      serialize::SerializeContext *context, bool second);
    template <class Value>
    void readProperty(NewDeProp *property, const Value &value);

    QVector<QPair<int, ChangeListener>> watchers;
    int lastWatcherId = 0;

public:
    // Counts what may change a tree: every recorded operation and every notification. A text written in slices is good only while it stays the same.
    quint64 changeSerial = 0;
    // Writes bytes as the file (writeFileBytes) on a thread of its own; `done` hears on this
    // thread how it went. One write at a time: a new one, and any save, waits for it first. A
    // file another program changed since this util read or wrote it (fileChangedElsewhere) is
    // left alone, unless `keepChangedFile` is false (the user chose to write over it). A write
    // under way when the application quits is finished first, without telling `done`.
    enum class WriteOutcome { Written, Failed, ChangedElsewhere };
    void writeFileInBackground(const QString &path, const QByteArray &bytes, std::function<void(WriteOutcome)> done,
                               bool keepChangedFile = true);
    // Whether a write is under way (or written and not yet told).
    bool backgroundWriteUnderWay() const { return m_background != nullptr; }
    // Waits for the write under way, if any, and tells its `done` now.
    void finishBackgroundWrite();

    // A member of an element's text (the tools of the direct writer).
    struct TextMember {
        QString key;
        enum What { Id, Holder, Type, Property, Box, Number } what;
        const void *item;
        int number;
    };

private:
    friend class IndentedTextSlices;
    // Appends a made record to the open transaction, as a recorded change.
    void appendRecord(Operation *o);
    struct BackgroundWrite;
    BackgroundWrite *m_background = nullptr;
    bool m_joinsAtQuit = false;
    FileStamp m_fileStamp;
    // writeFileBytes, and the stamp of what was written kept on success.
    bool writeAndStamp(const QString &path, const QByteArray &bytes);
    void deliverBackgroundWrite();
    void endBackgroundWriteQuietly();
    bool ownerMembers(NewDeOwner *owner, const QVector<QPair<QString, int>> &extra,
                      QVarLengthArray<TextMember, 48> &members);
    bool writeMemberValue(NewDeOwner *owner, const TextMember &m, serialize::SerializeContext *context,
                          QByteArray &out, int level);
    void assignIds(NewDocumentElement *e, serialize::SerializeContext *context);
    // About how many objects assignIds would give an id that has none yet (at least that many).
    int countNewIds(NewDocumentElement *e, serialize::SerializeContext *context);
    bool writeValueText(NewDocumentElement *e, serialize::SerializeContext *context, QByteArray &out, int level);
    bool writeOwnerText(NewDeOwner *owner, serialize::SerializeContext *context, QByteArray &out, int level,
                        const QVector<QPair<QString, int>> &extra);
    void writePropertyText(NewDeProp *p, serialize::SerializeContext *context, QByteArray &out, int level);
    void writeReferenceText(NewDocumentElement *target, serialize::SerializeContext *context, QByteArray &out,
                            int level);
    template <class Value>
    NewDocumentElement *readTreeOf(const Value &top, serialize::SerializeContext *fresh,
                                   const std::function<bool(NewDocumentElement *)> &accept);
    void notify(NewDocumentElement *e, OperationType type);
    // The replay of one update: to the state before (undo) or after (redo) the change, the
    // element named by `oid`. Through applyRecordedState when the util takes states and the
    // state's members are found by key, else through traceAndApply with the JSON.
    void replayUpdate(const Operation &o, int oid, bool toOld, int indexA, int indexB);
    // Records the open transaction's pending update as an update operation, with its list
    // indexes or with none.
    void recordPending(bool withIndexes);
    // The undo (put back) or the redo (removed again, held) of a removal that keeps its element.
    void replayKeptRemoval(Operation *o, bool putBack);
    // A new element of each class, for resetUnsaved.
    QHash<QString, NewDeOwner *> m_newElements;
    // Elements whose boxes are being read; an item naming one of them would make a cycle.
    QList<NewDocumentElement *> m_reading;
};

// The indented text of a root (NewDeUtil::elementToIndentedText) written a slice at a time, so
// that a large document is written out between the events of the window: the objects without an
// id counted (room is made for them at once), the ids, then the members, the root's owner lists
// an element at a time. The tree must not change between the slices (watch the util's
// changeSerial).
class IndentedTextSlices {
public:
    IndentedTextSlices(NewDeUtil *util, NewDocumentElement *root, serialize::SerializeContext *context,
                       const QVector<QPair<QString, int>> &topMembers);
    ~IndentedTextSlices();
    enum Progress { More, Done, Failed };
    // Writes on for about `budgetMs`. Failed when the root went or only the tree writer can
    // write it (a key given twice).
    Progress step(int budgetMs);
    QByteArray takeText();
    // Room for a text of about that many bytes (the size of the file it replaces, say), made at
    // once so that the growing text is not moved while it is written.
    void reserveText(qint64 bytes);

private:
    struct State;
    std::unique_ptr<State> d;
};

// The reference object of the JSON form: {"oid", "type": "ref-" + class name}.
QJsonObject referenceObject(NewDocumentElement *target, serialize::SerializeContext *context);

// What a typed reader hands back: the element when it is of the class. A placeholder (the value
// was a reference object) belongs to nobody once it is not handed back, so it is freed.
template <class Class>
Class *readAs(NewDocumentElement *read)
{
    if (read && read->kind() == KindPlaceholder) {
        delete read;
        return nullptr;
    }
    return dynamic_cast<Class *>(read);
}

}}} // namespace com::vorlen::doc

// The four typed JSON conversions a concrete util gives each of its classes (for Config:
// configToJson, jsonToConfig, configToJsonFiltered, jsonToConfigFiltered): the util's own
// context for the first two, the caller's for the filtered pair.
#define PW_DE_JSON_WRAPPERS(Util, Class, lower)                                               \
    QJsonValue Util::lower##ToJson(Class *e) { return elementToJson(e, context); }            \
    Class *Util::jsonTo##Class(const QJsonValue &value)                                       \
    {                                                                                         \
        return ::com::vorlen::doc::readAs<Class>(jsonToOwnedElement(value, context));         \
    }                                                                                         \
    QJsonValue Util::lower##ToJsonFiltered(::com::vorlen::serialize::SerializeContext *c,     \
                                           Class *e)                                          \
    {                                                                                         \
        return elementToJsonFiltered(e, c);                                                   \
    }                                                                                         \
    Class *Util::jsonTo##Class##Filtered(::com::vorlen::serialize::SerializeContext *c,       \
                                         const QJsonValue &value)                             \
    {                                                                                         \
        return ::com::vorlen::doc::readAs<Class>(jsonToOwnedElement2(value, c));              \
    }
