/*
 * Holds the one current diagram document together with the util that serves it, and answers the
 * framework's lookups by name: enumeration texts, member kinds and new elements. Two static
 * pointers keep the util and the root; load and newDocument swap the root through its slot, and
 * currentDocument ties a root without a util to the shared one. The create functions share one
 * path: attach the element, set its references, place it in its parent, then record the creation.
 * After a load, a delayed job works through the new tree in slices and ends early when that tree
 * is no longer the current one. Updates pass through notifyUpdated, which marks shape placements
 * for repainting before the base class handles them.
 */
#include "docmodel/diagram/singledocutil.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/framework/readids.h"

#include "shell/modules/singletons.h"

#include <QHash>
#include <QPointer>

#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::EnumTable;
using ::com::vorlen::doc::KindDependRef;
using ::com::vorlen::doc::elementCast;
using ::com::vorlen::doc::KindOwner;
using ::com::vorlen::doc::KindOwnerList;
using ::com::vorlen::doc::KindProperty;
using ::com::vorlen::doc::KindReference;
using ::com::vorlen::doc::KindReferenceList;
using ::com::vorlen::doc::NewDeListBase;

namespace {

// The file texts of the diagram's enumerations, in value order.
const EnumTable &docEnumTable()
{
    // Position carries the meaning: a text put in the middle of a list shifts the value of every
    // text behind it, so the lists have to change together with the enumerations.
    static const EnumTable table{
        {"Alignment", {"AlignLeft", "AlignCenter", "AlignRight"}},
        {"NoteOutline", {"None", "Rect", "RoundRect", "Ellipse", "Hexagon", "Diamond"}},
        {"RenderMode", {"LaTeX", "AsciiMath"}},
        {"TextMode", {"PURE_TEXT", "OX_TEXT"}},
        {"MindArrangement", {"LeftAndRight", "TopAndBottom", "VertToHorz", "HorzToVert"}},
        {"MindLinkMode", {"Line", "Tangent"}},
        {"ShapeRefMLMode", {"LATEX", "SYMPY", "SYMPY_EX", "PYTHON"}},
    };
    return table;
}

// One rule of the kind lookup: it applies when the class name is equal and the key is one of the
// keys, both compared exactly and with case.
struct KindRow {
    const char *className;
    QStringList keys;
    int kind;
};

// Container kinds by class and key stem; the first row that matches decides.
const QVector<KindRow> &kindRows()
{
    // The same key can have different kinds under different classes: "note" is an owner list in
    // SingleDoc but a depend reference in NoteRef. A class may be spread over several rows, and a
    // member left out here is taken for a plain property without any warning.
    static const QVector<KindRow> rows{
        {"SingleDoc", {"props"}, KindOwner},
        {"SingleDoc",
         {"schema", "note", "shape", "link", "layer", "noteRef", "shapeRef", "linkRef", "group", "zOrderRef", "topic",
          "topicFolder"},
         KindOwnerList},
        {"SingleDoc", {"selectedRef"}, KindReferenceList},
        {"SingleDoc", {"editingNoteRef", "rootTopic", "AbstractTopic", "GraphicElement", "PdeNode", "GeNode"},
         KindReference},
        {"SingleDocProps", {"alignment", "outline", "mindLinkMode", "lowerArrangement"}, KindReference},
        {"Schema", {"alignment", "outline"}, KindReference},
        {"Note", {"noteRef", "inDe", "outDe", "upperNode", "lowerNode"}, KindReferenceList},
        {"Shape", {"shapeRef", "inDe", "outDe", "upperNode", "lowerNode"}, KindReferenceList},
        {"Link", {"fromNote", "toNote"}, KindDependRef},
        {"Link", {"linkRef"}, KindReferenceList},
        {"NoteRef", {"note"}, KindDependRef},
        {"NoteRef", {"alignment", "outline", "linkToAnnotation"}, KindReference},
        {"NoteRef", {"inGe", "outGe", "upperNode", "lowerNode"}, KindReferenceList},
        {"NoteRef", {"lowerArrangement", "mindLinkMode", "textMode", "container"}, KindReference},
        {"NoteRef", {"incContainer"}, KindOwnerList},
        {"Container", {"node"}, KindReference},
        {"ShapeRef", {"shape"}, KindDependRef},
        {"ShapeRef", {"renderMode", "shapeMLMode", "outline", "linkToAnnotation"}, KindReference},
        {"ShapeRef", {"inGe", "outGe", "upperNode", "lowerNode"}, KindReferenceList},
        {"ShapeRef", {"lowerArrangement", "mindLinkMode", "container"}, KindReference},
        {"LinkRef", {"link", "fromNoteRef", "toNoteRef"}, KindDependRef},
        {"LinkRef", {"annotation"}, KindOwnerList},
        {"Annotation", {"annotationNoteRef"}, KindDependRef},
        {"Group", {"member"}, KindReferenceList},
        {"ZOrderRef", {"geRef"}, KindDependRef},
        {"Topic", {"geRef"}, KindDependRef},
        {"TopicFolder", {"subTopic"}, KindOwnerList},
        {"TopicRef", {"topic"}, KindDependRef},
    };
    return rows;
}

using Maker = NewDocumentElement *(*)();

// Gives every class a maker of the same signature, so the table below can hold plain function
// pointers.
template <class E>
NewDocumentElement *make()
{
    return new E();
}

// The classes the factory by name builds; every other name gives a root.
const QHash<QString, Maker> &makers()
{
    // SingleDoc is left out on purpose of the lookup: isElementClass answers false for it, and
    // createByTypeName reaches it as the fallback. A new element class needs its row here, or its
    // name quietly yields a root.
    static const QHash<QString, Maker> table{
        {"SingleDocProps", &make<SingleDocProps>},
        {"Schema", &make<Schema>},
        {"Note", &make<Note>},
        {"Shape", &make<Shape>},
        {"Link", &make<Link>},
        {"Layer", &make<Layer>},
        {"NoteRef", &make<NoteRef>},
        {"Container", &make<Container>},
        {"ShapeRef", &make<ShapeRef>},
        {"LinkRef", &make<LinkRef>},
        {"Annotation", &make<Annotation>},
        {"Group", &make<Group>},
        {"ZOrderRef", &make<ZOrderRef>},
        {"Topic", &make<Topic>},
        {"TopicFolder", &make<TopicFolder>},
        {"TopicRef", &make<TopicRef>},
    };
    return table;
}

} // namespace

SingleDocUtil::SingleDocUtil() = default;
SingleDocUtil::~SingleDocUtil() = default;

namespace {
// Created at load; the root is attached to the util by the first currentDocument().
SingleDocUtil *utilSingleton = nullptr;
SingleDoc *rootSingleton = nullptr;
// The comma expression runs both calls during static initialisation, the util before the root; the
// bool only gives them a place to run and is never read.
[[maybe_unused]] const bool createdAtLoad = (loadTimeInstance(utilSingleton), loadTimeInstance(rootSingleton), true);
} // namespace

// Goes through loadTimeInstance again instead of returning the bare pointer, because a static
// initialiser in another source file may call this before the ones here have run.
SingleDocUtil *SingleDocUtil::instance() { return loadTimeInstance(utilSingleton); }

// Returns a reference to the pointer itself, so that load and newDocument replace the current root
// by plain assignment.
SingleDoc *&SingleDocUtil::rootSlot()
{
    loadTimeInstance(rootSingleton);
    return rootSingleton;
}

SingleDoc *SingleDocUtil::rootOr(SingleDoc *parent) { return parent ? parent : rootSlot(); }

SingleDoc *SingleDocUtil::currentDocument()
{
    SingleDoc *root = rootSlot();
    // Only a root without a util is attached; one that already has a util keeps it.
    if (!root->util())
        root->setUtil(instance());
    return root;
}

SingleDoc *SingleDocUtil::newDocument()
{
    // Attached first, as loading does: the listener hears of the removal through the root's util,
    // which a root that nobody has asked for yet does not have.
    retireRoot(currentDocument());
    // The old root has to be retired before this line, since the slot held the pointer to it and
    // currentDocument() would from here on give the new root.
    rootSlot() = new SingleDoc();
    return rootSlot();
}

// Tells of the shape placements first and retires the tree last, because the telling walks the
// very list that belongs to the tree being retired. A root that is null or no SingleDoc skips the
// telling and goes straight to the last step.
void SingleDocUtil::retireRoot(NewDocumentElement *root)
{
    // The listener drops the kept pictures of the shapes it hears of as removed.
    if (auto *doc = dynamic_cast<SingleDoc *>(root)) {
        for (ShapeRef *ref : doc->shapeRefList()->list()) {
            // Only placements with a non-zero pixmap are told, as the others have no kept picture
            // to drop; null entries are passed over.
            if (ref && ref->pixmap() != 0)
                notifyDeleted(ref);
        }
    }
    retireWholeRoot(root);
}

// --- file --------------------------------------------------------------------------------

namespace {

// What one id job carries from step to step. The pending callback holds it by shared pointer, so
// it lives exactly as long as another step is posted or running.
struct ReadIdsJob {
    // Turns null by itself when the root is destroyed, which a step that fires later can then
    // notice.
    QPointer<SingleDoc> root;
    serialize::SerializeContext *context;
    // The util's changeSerial when the slices were last started; a different number means the tree
    // has changed under them.
    quint64 serial;
    ::com::vorlen::doc::ReadIdSlices slices;
};

// Runs one slice and posts itself again while work is left. Returning without posting is what ends
// the job.
void stepReadIds(const std::shared_ptr<ReadIdsJob> &job)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    // Stops for good when the root is gone, when another document has become current, or when the
    // util has moved to another context: the ids would then be given to the wrong tree or in the
    // wrong context.
    if (!job->root || job->root != SingleDocUtil::currentDocument() || util->context != job->context)
        return;
    if (util->changeSerial != job->serial) {
        // After a change the slices cannot go on from where they were, so they begin again. With a
        // job serial of 41 and a util at 43, the work restarts and 43 is stored; if nothing
        // changes before the next step, that one simply continues.
        job->slices.restart();
        job->serial = util->changeSerial;
    }
    AutoSaveCtx *ctx = autoSaveCtx();
    // A false result means that work is left. The lambda copies the shared pointer, which keeps
    // the job alive over the gap between slices.
    if (!job->slices.step(ctx->sliceMs))
        ctx->postDelayed([job] { stepReadIds(job); }, ctx->sliceGapMs);
}

} // namespace

bool SingleDocUtil::load(const QString &path)
{
    SingleDoc *read = loadRootFile(path, &currentDocument);
    // The slot has not been touched yet, so a failed read leaves the current root in place.
    if (!read)
        return false;
    rootSlot() = read;
    // The ids a save would give the read tree, while the window waits for its events: else the
    // first step after opening a large document gives them all at once.
    auto job = std::make_shared<ReadIdsJob>(ReadIdsJob{read, context, changeSerial, ::com::vorlen::doc::ReadIdSlices(read, context)});
    // Even the first slice is posted with the gap rather than run here, so that load returns
    // without waiting for it.
    autoSaveCtx()->postDelayed([job] { stepReadIds(job); }, autoSaveCtx()->sliceGapMs);
    return true;
}

// Asks currentDocument() rather than the slot, so the root has its util before it is written.
bool SingleDocUtil::save(const QString &path) { return saveRootFile(path, currentDocument()); }

// --- enumerations, kinds, classes --------------------------------------------------------

QString SingleDocUtil::enumToString(const QString &typeName, NewDeProp *property)
{
    return enumText(docEnumTable(), typeName, property);
}

void SingleDocUtil::stringToEnum(NewDeProp *property, const QString &typeName, const QString &text)
{
    setEnumFromText(docEnumTable(), property, typeName, text);
}

int SingleDocUtil::propertyKind(const QString &className, const QString &key)
{
    // A linear search in table order: "Link" with "fromNote" ends at the KindDependRef row, while
    // "Link" with "label" matches none and falls through to KindProperty.
    for (const KindRow &row : kindRows()) {
        if (className == QLatin1String(row.className) && row.keys.contains(key))
            return row.kind;
    }
    return KindProperty;
}

bool SingleDocUtil::isElementClass(const QString &typeName) { return makers().contains(typeName); }

NewDocumentElement *SingleDocUtil::createByTypeName(const QString &typeName)
{
    // An unknown name is not reported: it gives a root just as "SingleDoc" does. A caller that has
    // to tell them apart needs isElementClass or its own check of the name.
    Maker m = makers().value(typeName, nullptr);
    return m ? m() : new SingleDoc();
}

// --- factories ---------------------------------------------------------------------------

template <class E>
E *SingleDocUtil::recordCreated(NewDeOwner *parent, E *e, NewDeListBase *list, QJsonValue (SingleDocUtil::*write)(E *))
{
    // Must run after the element is in its list, because the position is looked up there: appended
    // behind three others, it is recorded at index 3. The JSON writer is handed over as a
    // callable, not called here. As the writers are virtual, a subclass's override is the one that
    // runs.
    recordCreation(parent, e, [this, e, write] { return (this->*write)(e); }, list ? list->indexOf(e) : -1);
    return e;
}

namespace {

// Passes the element back so that creating and attaching fit in one expression, ahead of any
// reference or placement.
template <class E>
E *attached(E *e, SingleDocUtil *util)
{
    e->setUtil(util);
    return e;
}

} // namespace

// The props sit in a single member instead of a list, so no list is passed and the position is
// recorded as -1.
SingleDocProps *SingleDocUtil::createSingleDocProps(SingleDoc *parent)
{
    auto *e = attached(new SingleDocProps(), this);
    SingleDoc *root = rootOr(parent);
    root->setProps(e);
    return recordCreated(root, e, nullptr, &SingleDocUtil::singleDocPropsToJson);
}

// The plain form of the factories for the root's lists: attach, append, record. The list handed to
// recordCreated has to be the one appended to, or the recorded position would be wrong.
Schema *SingleDocUtil::createSchema(SingleDoc *parent)
{
    auto *e = attached(new Schema(), this);
    SingleDoc *root = rootOr(parent);
    root->appendToSchemaList(e);
    return recordCreated(root, e, root->schemaList(), &SingleDocUtil::schemaToJson);
}

Note *SingleDocUtil::createNote(SingleDoc *parent)
{
    auto *e = attached(new Note(), this);
    SingleDoc *root = rootOr(parent);
    root->appendToNoteList(e);
    return recordCreated(root, e, root->noteList(), &SingleDocUtil::noteToJson);
}

Shape *SingleDocUtil::createShape(SingleDoc *parent)
{
    auto *e = attached(new Shape(), this);
    SingleDoc *root = rootOr(parent);
    root->appendToShapeList(e);
    return recordCreated(root, e, root->shapeList(), &SingleDocUtil::shapeToJson);
}

Link *SingleDocUtil::createLink(SingleDoc *parent, PdeNode *from, PdeNode *to)
{
    auto *e = attached(new Link(), this);
    // Both ends are set before the creation is recorded, so they are in place whenever the link's
    // JSON is written for the record. Despite the setter names, an end may be any PdeNode.
    e->setFromNote(from);
    e->setToNote(to);
    SingleDoc *root = rootOr(parent);
    root->appendToLinkList(e);
    return recordCreated(root, e, root->linkList(), &SingleDocUtil::linkToJson);
}

Layer *SingleDocUtil::createLayer(SingleDoc *parent)
{
    auto *e = attached(new Layer(), this);
    SingleDoc *root = rootOr(parent);
    root->appendToLayerList(e);
    return recordCreated(root, e, root->layerList(), &SingleDocUtil::layerToJson);
}

NoteRef *SingleDocUtil::createNoteRef(SingleDoc *parent, Note *note)
{
    auto *e = attached(new NoteRef(), this);
    e->setNote(note);
    SingleDoc *root = rootOr(parent);
    root->appendToNoteRefList(e);
    return recordCreated(root, e, root->noteRefList(), &SingleDocUtil::noteRefToJson);
}

ShapeRef *SingleDocUtil::createShapeRef(SingleDoc *parent, Shape *shape)
{
    auto *e = attached(new ShapeRef(), this);
    e->setShape(shape);
    SingleDoc *root = rootOr(parent);
    root->appendToShapeRefList(e);
    return recordCreated(root, e, root->shapeRefList(), &SingleDocUtil::shapeRefToJson);
}

// Ties a placement of a link to the link itself and to two GeNode ends, where createLink takes
// PdeNode ends.
LinkRef *SingleDocUtil::createLinkRef(SingleDoc *parent, Link *link, GeNode *from, GeNode *to)
{
    auto *e = attached(new LinkRef(), this);
    e->setLink(link);
    e->setFromNoteRef(from);
    e->setToNoteRef(to);
    SingleDoc *root = rootOr(parent);
    root->appendToLinkRefList(e);
    return recordCreated(root, e, root->linkRefList(), &SingleDocUtil::linkRefToJson);
}

Group *SingleDocUtil::createGroup(SingleDoc *parent)
{
    auto *e = attached(new Group(), this);
    SingleDoc *root = rootOr(parent);
    root->appendToGroupList(e);
    return recordCreated(root, e, root->groupList(), &SingleDocUtil::groupToJson);
}

// The entry only refers to the graphic element; what the root owns through this list is the entry,
// and its place in the list is the order.
ZOrderRef *SingleDocUtil::createZOrderRef(SingleDoc *parent, GraphicElement *ge)
{
    auto *e = attached(new ZOrderRef(), this);
    e->setGeRef(ge);
    SingleDoc *root = rootOr(parent);
    root->appendToZOrderRefList(e);
    return recordCreated(root, e, root->zOrderRefList(), &SingleDocUtil::zOrderRefToJson);
}

Topic *SingleDocUtil::createTopic(SingleDoc *parent, GraphicElement *ge)
{
    auto *e = attached(new Topic(), this);
    e->setGeRef(ge);
    SingleDoc *root = rootOr(parent);
    root->appendToTopicList(e);
    return recordCreated(root, e, root->topicList(), &SingleDocUtil::topicToJson);
}

TopicFolder *SingleDocUtil::createTopicFolder(SingleDoc *parent)
{
    auto *e = attached(new TopicFolder(), this);
    SingleDoc *root = rootOr(parent);
    root->appendToTopicFolderList(e);
    return recordCreated(root, e, root->topicFolderList(), &SingleDocUtil::topicFolderToJson);
}

Container *SingleDocUtil::createContainer(NoteRef *parent)
{
    // Checked before anything is allocated, so a null parent leaves neither a stray element nor a
    // record. The current root cannot stand in here, because the list belongs to a NoteRef.
    if (!parent)
        return nullptr;
    auto *e = attached(new Container(), this);
    parent->appendToIncContainerList(e);
    return recordCreated(parent, e, parent->incContainerList(), &SingleDocUtil::containerToJson);
}

// The annotation is owned by the link placement but refers to a node elsewhere in the diagram;
// both ties exist before the creation is recorded.
Annotation *SingleDocUtil::createAnnotation(LinkRef *parent, GeNode *noteRef)
{
    if (!parent)
        return nullptr;
    auto *e = attached(new Annotation(), this);
    e->setAnnotationNoteRef(noteRef);
    parent->appendToAnnotationList(e);
    return recordCreated(parent, e, parent->annotationList(), &SingleDocUtil::annotationToJson);
}

// The folder owns the TopicRef, not the topic it names: the kind table has subTopic as an owner
// list and the ref's topic as a depend reference.
TopicRef *SingleDocUtil::createTopicRef(TopicFolder *parent, AbstractTopic *topic)
{
    if (!parent)
        return nullptr;
    auto *e = attached(new TopicRef(), this);
    e->setTopic(topic);
    parent->appendToSubTopicList(e);
    return recordCreated(parent, e, parent->subTopicList(), &SingleDocUtil::topicRefToJson);
}

// --- JSON wrappers -----------------------------------------------------------------------

PW_DE_JSON_WRAPPERS(SingleDocUtil, SingleDoc, singleDoc)
PW_DE_JSON_WRAPPERS(SingleDocUtil, SingleDocProps, singleDocProps)
PW_DE_JSON_WRAPPERS(SingleDocUtil, Schema, schema)
PW_DE_JSON_WRAPPERS(SingleDocUtil, Note, note)
PW_DE_JSON_WRAPPERS(SingleDocUtil, Shape, shape)
PW_DE_JSON_WRAPPERS(SingleDocUtil, Link, link)
PW_DE_JSON_WRAPPERS(SingleDocUtil, Layer, layer)
PW_DE_JSON_WRAPPERS(SingleDocUtil, NoteRef, noteRef)
PW_DE_JSON_WRAPPERS(SingleDocUtil, Container, container)
PW_DE_JSON_WRAPPERS(SingleDocUtil, ShapeRef, shapeRef)
PW_DE_JSON_WRAPPERS(SingleDocUtil, LinkRef, linkRef)
PW_DE_JSON_WRAPPERS(SingleDocUtil, Annotation, annotation)
PW_DE_JSON_WRAPPERS(SingleDocUtil, Group, group)
PW_DE_JSON_WRAPPERS(SingleDocUtil, ZOrderRef, zOrderRef)
PW_DE_JSON_WRAPPERS(SingleDocUtil, Topic, topic)
PW_DE_JSON_WRAPPERS(SingleDocUtil, TopicFolder, topicFolder)
PW_DE_JSON_WRAPPERS(SingleDocUtil, TopicRef, topicRef)

void SingleDocUtil::setListener(ChangeListener l) { listener = std::move(l); }

void SingleDocUtil::undo()
{
    // Has to be a named local: it lives until the function returns and so spans the whole step,
    // while an unnamed temporary would be gone before the step began.
    DocChangesHeld held(false);
    NewDeUtil::undo();
}

void SingleDocUtil::redo()
{
    // Held over the replay in the same way as in undo; the two should stay alike.
    DocChangesHeld held(false);
    NewDeUtil::redo();
}

void SingleDocUtil::notifyUpdated(NewDocumentElement *e)
{
    // Reference lists may hold null entries, so the check sits here once for all the cases below.
    const auto stale = [](ShapeRef *r) {
        if (r)
            r->setPainted(false);
    };
    // One cast and the class's code: a step on thousands of notes tells each, and three casts
    // that fail cost more than the rest of the telling.
    auto *element = e && e->kind() == KindOwner ? elementCast<SingleDocDocumentElement>(e) : nullptr;
    // Code 0 stands for null, for an element that is no KindOwner and for a failed cast; they all
    // end in the default branch. In the other cases the type code has settled the class, so a
    // static_cast is enough.
    switch (element ? element->typeCode() : 0) {
    case TypeShapeRef:
        stale(static_cast<ShapeRef *>(element));
        break;
    case TypeShape:
        // The shape has no picture of its own to mark; its placements do. A shape placed three
        // times gets three marks, and the base class is still told once, of the shape.
        for (ShapeRef *r : static_cast<Shape *>(element)->shapeRefList()->list())
            stale(r);
        break;
    case TypeSingleDocProps:
        // The props do not know the placements, so the way goes up to the owning document. Props
        // without an owner give a null cast and mark nothing.
        if (auto *doc = dynamic_cast<SingleDoc *>(e->owner())) {
            for (ShapeRef *r : doc->shapeRefList()->list())
                stale(r);
        }
        break;
    default:
        break;
    }
    // Comes last so that whoever is told from here already finds the placements marked, and it
    // runs for every call, whichever branch was taken.
    NewDeUtil::notifyUpdated(e);
}

}}}} // namespace com::vorlen::pinwell::doc
