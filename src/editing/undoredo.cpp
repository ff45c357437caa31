#include "editing/undoredo.h"

#include "shell/events/actionevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuactions.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/editnotestate.h"
#include "canvas/view/canvasframe.h"
#include "editing/menuentry.h"
#include "docmodel/diagram/singledocutil.h"
#include "docmodel/framework/operation.h"

#include <QJsonObject>
#include <QKeyEvent>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::doc::Operation;
using ::com::vorlen::doc::OperationSet;
using ::com::vorlen::doc::OpAdd;
using ::com::vorlen::doc::OpCreate;
using ::com::vorlen::doc::OpDelete;
using ::com::vorlen::doc::OpMove;
using ::com::vorlen::doc::OpNone;
using ::com::vorlen::doc::OpRemove;
using ::com::vorlen::doc::OpSetReference;
using ::com::vorlen::doc::OpUpdate;
using ::com::vorlen::doc::Transaction;
using ::com::vorlen::pinwell::ui::crud::EditNoteState;
using ::com::vorlen::pinwell::ui::crud::editNoteState;
using ::com::vorlen::pinwell::ui::framework::ctrlKey;
using ::com::vorlen::pinwell::ui::framework::OnRedoAction;
using ::com::vorlen::pinwell::ui::framework::OnUndoAction;
using ::com::vorlen::pinwell::ui::framework::wrapAction;

UndoKey *undoKeyModule = nullptr;
RedoKey *redoKeyModule = nullptr;
UndoMenu *undoMenuModule = nullptr;
RedoMenu *redoMenuModule = nullptr;

namespace {

// Replaying a step sets selected flags without the selection list, and the list without the
// flags: both are emptied here, so that nothing stays drawn selected.
void clearSelection()
{
    deselectAll();
    SingleDoc *doc = SingleDocUtil::currentDocument();
    const QVector<GraphicElement *> left = doc->selectedRefList()->list();
    for (GraphicElement *e : left)
        deselectElement(e);
    for (GraphicElement *e : left) {
        if (e && e->selected())
            e->setSelected(false);
    }
    if (doc->selectedRefList()->count() > 0)
        doc->clearSelectedRefList();
}

// The placed nodes a step replays and the selected ones, when the step changes nothing but
// nodes' own members (a move, a resize) and nothing uncommitted is taken back first; else false.
bool nodesOfStep(const OperationSet *set, QVector<GeNode *> *nodes)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    const Transaction *open = util->transaction;
    if (!set || (open && (open->pending.type != OpNone || !open->operationSet->operations.isEmpty())))
        return false;
    const auto node = [](auto *o) -> GeNode * {
        auto *e = dynamic_cast<SingleDocDocumentElement *>(o);
        if (!e || (e->typeCode() != TypeNoteRef && e->typeCode() != TypeShapeRef))
            return nullptr;
        return static_cast<GeNode *>(e);
    };
    for (const Operation *o : set->operations) {
        GeNode *n = o && o->type == OpUpdate ? node(util->context->objectOf(o->oid)) : nullptr;
        if (!n)
            return false;
        *nodes << n;
    }
    // their marks go with the selection
    for (GraphicElement *e : SingleDocUtil::currentDocument()->selectedRefList()->list()) {
        GeNode *n = node(e);
        if (!n)
            return false;
        *nodes << n;
    }
    // and so do the frames of their groups' other members, which show while any member is
    // selected (the step may change the selected flags it replays too)
    QVector<GraphicElement *> named;
    for (GeNode *n : qAsConst(*nodes))
        named << n;
    for (GraphicElement *m : groupMatesOf(named)) {
        if (GeNode *n = node(m))
            *nodes << n;
    }
    return true;
}

// What a placed node or link paints, and the paint order: the kinds of element whose changes the
// paint index follows, by type and by the class name recorded JSON gives.
struct FollowedKind {
    int type;
    const char *className;
};
constexpr FollowedKind followedKinds[] = {
    {TypeNoteRef, "NoteRef"}, {TypeShapeRef, "ShapeRef"},   {TypeLinkRef, "LinkRef"},
    {TypeNote, "Note"},       {TypeShape, "Shape"},         {TypeLink, "Link"},
    {TypeContainer, "Container"}, {TypeZOrderRef, "ZOrderRef"}, {TypeGroup, "Group"},
};

bool indexFollowsKind(int type)
{
    for (const FollowedKind &k : followedKinds) {
        if (k.type == type)
            return true;
    }
    return false;
}

bool indexFollowsClass(const QString &name)
{
    for (const FollowedKind &k : followedKinds) {
        if (name == QLatin1String(k.className))
            return true;
    }
    return false;
}

// Whether the element with that id (one the step makes or takes away, or a list's item) is of a
// followed kind: looked up while it is there, else by the class its recorded JSON names.
bool followedElement(const Operation *o, int oid)
{
    auto *e = dynamic_cast<SingleDocDocumentElement *>(SingleDocUtil::instance()->context->objectOf(oid));
    if (e)
        return indexFollowsKind(e->typeCode());
    if (oid != o->oid)
        return false;
    if (o->keepsElement)
        return indexFollowsClass(o->keptClass);
    for (const QJsonValue &json : {o->oldJson(), o->newJson()}) {
        const QJsonValue type = json.toObject().value(QStringLiteral("type"));
        if (type.isString())
            return indexFollowsClass(type.toString());
    }
    return false;
}

// Whether the paint index follows everything the step replays (updateCanvasChange): each
// operation makes, changes or takes away an element of a followed kind, or changes a list of one
// (or of the document's lists of them) with items of a followed kind; nothing uncommitted is
// taken back first. A step of very many operations is rendered whole anyway.
bool indexFollowsStep(const OperationSet *set)
{
    constexpr int mostOperations = 256;
    SingleDocUtil *util = SingleDocUtil::instance();
    const Transaction *open = util->transaction;
    if (!set || set->operations.size() > mostOperations
        || (open && (open->pending.type != OpNone || !open->operationSet->operations.isEmpty())))
        return false;
    // what the step makes or takes away, which holds lists of its own
    QSet<int> made;
    for (const Operation *o : set->operations) {
        if (!o)
            return false;
        if ((o->type == OpCreate || o->type == OpDelete) && followedElement(o, o->oid))
            made.insert(o->oid);
    }
    for (const Operation *o : set->operations) {
        if (o->type == OpAdd || o->type == OpRemove || o->type == OpMove) {
            auto *holder = dynamic_cast<SingleDocDocumentElement *>(util->context->objectOf(o->parentOid));
            const bool followedHolder = holder ? holder->typeCode() == TypeSingleDoc || indexFollowsKind(holder->typeCode())
                                               : made.contains(o->parentOid);
            if (!followedHolder || !followedElement(o, o->oid))
                return false;
        } else if (o->type == OpSetReference || !followedElement(o, o->oid)) {
            return false;
        }
    }
    return true;
}

void stepDocument(MainWindow *window, const QString &name, void (NewDeUtil::*step)(), bool undo)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    const QList<OperationSet *> &steps = undo ? util->undoList : util->redoList;
    QVector<GeNode *> nodes;
    const bool nodesOnly = !steps.isEmpty() && nodesOfStep(steps.last(), &nodes);
    const auto replay = [&] {
        util->rollback();
        OnFunctionStart::fire(window, name);
        (util->*step)();
        if (!nodesOnly) {
            clearSelection();
            return;
        }
        // only the selected nodes can be marked now (a replay clears the marks of what it replays)
        for (GeNode *n : qAsConst(nodes))
            deselectElement(n);
        if (SingleDocUtil::currentDocument()->selectedRefList()->count() > 0)
            clearSelection();
    };
    if (nodesOnly) {
        updateCanvasNodes(window, nodes, replay);
        return;
    }
    if (!steps.isEmpty() && indexFollowsStep(steps.last())) {
        // the selection goes, and with it the frames its groups' members show
        QVector<GraphicElement *> marked = SingleDocUtil::currentDocument()->selectedRefList()->list();
        marked += groupMatesOf(marked);
        updateCanvasChange(window, marked, replay);
        return;
    }
    replay();
    updateCanvas(window);
}

// A note edited in place steps its own typing; a markup note open in its editor window has no
// typing on the canvas (the window has its own undo), so the document steps, after the window's
// typing went in as the latest change.
void stepAction(MainWindow *window, void (EditNoteState::*editorStep)(), void (*documentStep)(MainWindow *))
{
    if (SingleDocUtil::currentDocument()->editingNoteRef() && !noteEditedApart()) {
        (editNoteState()->*editorStep)();
        updateCanvas(window);
        return;
    }
    wrapAction([window, documentStep] { documentStep(window); })();
}

template <class M, class E>
void registerResident(M *&slot, void (*handler)(MainWindow *))
{
    registerModule<E, M>(slot, [handler](M *) -> GU * { return makeLoop(E::create(handler)); });
}

template <class M>
void registerKey(M *&slot, void (*handler)(MainWindow *, QKeyEvent *))
{
    registerModule<OnMainWinKeyPress, M>(slot, [handler](M *) -> GU * { return makeLoop(OnMainWinKeyPress::create(handler)); });
}

} // namespace

void undoKey(MainWindow *window, QKeyEvent *event)
{
    if (ctrlKey(event, Qt::Key_Z))
        OnUndoAction::fire(window);
}

void redoKey(MainWindow *window, QKeyEvent *event)
{
    if (ctrlKey(event, Qt::Key_Y))
        OnRedoAction::fire(window);
}

void undoAction(MainWindow *window) { stepAction(window, &EditNoteState::undoStep, &undoDocument); }
void redoAction(MainWindow *window) { stepAction(window, &EditNoteState::redoStep, &redoDocument); }

void undoDocument(MainWindow *window) { stepDocument(window, QStringLiteral("undo"), &NewDeUtil::undo, true); }
void redoDocument(MainWindow *window) { stepDocument(window, QStringLiteral("redo"), &NewDeUtil::redo, false); }

void registerRedoMenu() { registerResident<RedoMenu, OnRedoAction>(redoMenuModule, &redoAction); }
void registerUndoMenu() { registerResident<UndoMenu, OnUndoAction>(undoMenuModule, &undoAction); }
void registerRedoKey() { registerKey<RedoKey>(redoKeyModule, &redoKey); }
void registerUndoKey() { registerKey<UndoKey>(undoKeyModule, &undoKey); }

}}}}} // namespace com::vorlen::pinwell::ui::basic
