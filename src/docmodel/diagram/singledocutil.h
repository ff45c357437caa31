// The document utility: the current document, the element factories that record creations, the
// element JSON of every class, and the texts of the diagram's enumerations.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "docmodel/diagram/diagram.h"
#include "docmodel/framework/newdeutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::ChangeListener;
using ::com::vorlen::doc::NewDeUtil;
using ::com::vorlen::doc::OperationType;
using ::com::vorlen::serialize::SerializeContext;

// Writer and reader with the util's own context, and their filtered twins with a given one.
#define PW_DOC_JSON_WRAPPERS(Class, lower)                                                         \
    virtual QJsonValue lower##ToJson(Class *e);                                                    \
    virtual Class *jsonTo##Class(const QJsonValue &value);                                         \
    virtual QJsonValue lower##ToJsonFiltered(SerializeContext *context, Class *e);                 \
    virtual Class *jsonTo##Class##Filtered(SerializeContext *context, const QJsonValue &value);

class SingleDocUtil : public NewDeUtil {
public:
    SingleDocUtil();
    ~SingleDocUtil() override;

    static SingleDocUtil *instance();
    // The current root, attached to instance() when it has no util yet.
    static SingleDoc *currentDocument();

    // The text of the property's value in the named enumeration; empty for an unknown name or a
    // value without text.
    QString enumToString(const QString &typeName, NewDeProp *property) override;
    // Sets the property plainly to the value whose text is exactly `text`; an unknown name or
    // text leaves it as it is.
    void stringToEnum(NewDeProp *property, const QString &typeName, const QString &text) override;
    // The container kind of a class's member, keyed by the list's stem ("note" for "noteList");
    // 1 for anything not listed.
    int propertyKind(const QString &className, const QString &key) override;
    // A new element of the named class, not attached and not placed; a SingleDoc for any name
    // that is no element class.
    NewDocumentElement *createByTypeName(const QString &typeName) override;
    // Replaces the current document by the file's; on any failure the current document, its ids
    // and its history stay as they were.
    bool load(const QString &path) override;
    // Writes the current document; on failure the previous file stays whole.
    bool save(const QString &path) override;
    // Replays one recorded operation on the current document with the plain operations: nothing
    // is recorded. Operations naming ids that are not registered are skipped.
    void applyOperation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                        const QJsonValue &jsonA, int indexA, const QJsonValue &jsonB, int indexB) override;
    // applyOperation of references read as their ids and classes (the undo of a Delete replays
    // one for each entry of the reference lists it emptied).
    void applyReferences(OperationType type, const QString &key, int parentOid, int oldOid, int oid, int idA,
                         const QString &classA, int indexA, int idB, const QString &classB, int indexB) override;
    // The replaced root goes without a record, and the open transaction and the history go with
    // it: nothing recorded on the old tree may be replayed on the new one.
    void retireRoot(NewDocumentElement *root) override;

    // Factories: a new element attached to this util, its references set plainly, appended to
    // the parent (null: the current root) and its creation recorded in the open transaction.
    // Nothing is committed and the listener is not told.
    virtual SingleDocProps *createSingleDocProps(SingleDoc *parent = nullptr);
    virtual Schema *createSchema(SingleDoc *parent = nullptr);
    virtual Note *createNote(SingleDoc *parent = nullptr);
    virtual Shape *createShape(SingleDoc *parent = nullptr);
    virtual Link *createLink(SingleDoc *parent, PdeNode *from, PdeNode *to);
    virtual Layer *createLayer(SingleDoc *parent = nullptr);
    virtual NoteRef *createNoteRef(SingleDoc *parent, Note *note);
    virtual ShapeRef *createShapeRef(SingleDoc *parent, Shape *shape);
    virtual LinkRef *createLinkRef(SingleDoc *parent, Link *link, GeNode *from, GeNode *to);
    virtual Group *createGroup(SingleDoc *parent = nullptr);
    // The new entry goes last: the placement is painted on top.
    virtual ZOrderRef *createZOrderRef(SingleDoc *parent, GraphicElement *ge);
    virtual Topic *createTopic(SingleDoc *parent, GraphicElement *ge);
    virtual TopicFolder *createTopicFolder(SingleDoc *parent = nullptr);
    // These three need their parent: without one nothing is made and null is returned.
    virtual Container *createContainer(NoteRef *parent);
    virtual Annotation *createAnnotation(LinkRef *parent, GeNode *noteRef);
    virtual TopicRef *createTopicRef(TopicFolder *parent, AbstractTopic *topic);

    // As the plain steps, with "the document changed" told once for the step (not once for each
    // element it replays).
    void undo() override;
    void redo() override;

    // Removes the current root (retireRoot) and puts a new empty one in its place, which is
    // attached on the next currentDocument().
    virtual SingleDoc *newDocument();

    PW_DOC_JSON_WRAPPERS(SingleDoc, singleDoc)
    PW_DOC_JSON_WRAPPERS(SingleDocProps, singleDocProps)
    PW_DOC_JSON_WRAPPERS(Schema, schema)
    PW_DOC_JSON_WRAPPERS(Note, note)
    PW_DOC_JSON_WRAPPERS(Shape, shape)
    PW_DOC_JSON_WRAPPERS(Link, link)
    PW_DOC_JSON_WRAPPERS(Layer, layer)
    PW_DOC_JSON_WRAPPERS(NoteRef, noteRef)
    PW_DOC_JSON_WRAPPERS(Container, container)
    PW_DOC_JSON_WRAPPERS(ShapeRef, shapeRef)
    PW_DOC_JSON_WRAPPERS(LinkRef, linkRef)
    PW_DOC_JSON_WRAPPERS(Annotation, annotation)
    PW_DOC_JSON_WRAPPERS(Group, group)
    PW_DOC_JSON_WRAPPERS(ZOrderRef, zOrderRef)
    PW_DOC_JSON_WRAPPERS(Topic, topic)
    PW_DOC_JSON_WRAPPERS(TopicFolder, topicFolder)
    PW_DOC_JSON_WRAPPERS(TopicRef, topicRef)

    // Replaces the change listener.
    virtual void setListener(ChangeListener listener);
    // Before the listener hears of it, a recorded change of a shape placement, of a shape (all
    // its placements) or of the document style (every shape placement of that document) marks
    // the cached pictures of those placements out of date (painted false); the painter lets the
    // stale picture go when it renders the next one.
    void notifyUpdated(NewDocumentElement *e) override;
    // Updates recorded as states are put back straight from them; off, through the JSON the
    // states write, which gives the same tree (the tests compare the two).
    bool replaysRecordedStates() const override { return readsStatesDirectly; }
    bool readsStatesDirectly = true;
    // A recorded removal keeps the element (held by its record) for undo to put back; off, it is
    // written down as JSON and built again from it, which gives the same tree (the tests compare
    // the two).
    bool keepsRemovedElements() const override { return keepsRemoved; }
    bool keepsRemoved = true;
    ::com::vorlen::doc::NewDeOwnerListBase *listTaking(NewDocumentElement *holder, const QString &className) override;
    void applyRecordedState(int oid, const ::com::vorlen::doc::RecordedState &state) override;

private:
    static SingleDoc *&rootSlot();
    // Whether the name is one of the element classes below the root.
    static bool isElementClass(const QString &typeName);
    // Replay steps.
    NewDeOwner *rebuild(const QJsonValue &json);
    void restorePropertyIds(NewDeOwner *e, const QJsonObject &json);
    void updateFromJson(NewDeOwner *e, const QJsonObject &json);
    void updateOwnedItems(::com::vorlen::doc::NewDeOwnerListBase *list, const QJsonArray &items);
    // updateFromJson with the state's JSON, read from the state itself.
    void updateFromState(NewDeOwner *e, const ::com::vorlen::doc::RecordedState &state);
    void updateOwnedStates(::com::vorlen::doc::NewDeOwnerListBase *list,
                           const QVector<::com::vorlen::doc::RecordedStatePtr> &items);
    // Whether every member that replaying reads from e's state is what its JSON would give there,
    // so that the state can be read in place of the JSON.
    bool stateFits(NewDeOwner *e, const ::com::vorlen::doc::RecordedState &state) const;
    // The end of updating an owner list: the items not wanted go, the others take their order.
    void keepOwnedItems(::com::vorlen::doc::NewDeOwnerListBase *list, const QVector<NewDeOwner *> &wanted);
    // The factories' parent: the given root, or the current one as it is (not attached here).
    static SingleDoc *rootOr(SingleDoc *parent);
    // The factory steps after the element is built and its references are set: the creation of
    // e in `parent` recorded with e's JSON (`write`) and its position in `list` (-1 for none).
    template <class E>
    E *recordCreated(NewDeOwner *parent, E *e, ::com::vorlen::doc::NewDeListBase *list,
                     QJsonValue (SingleDocUtil::*write)(E *));
};

#undef PW_DOC_JSON_WRAPPERS

}}}} // namespace com::vorlen::pinwell::doc
