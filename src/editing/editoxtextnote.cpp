#include "editing/editoxtextnote.h"

#include <QMouseEvent>
#include <QTimer>

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/drawevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/editnotestate.h"
#include "canvas/view/cursorutil.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/diagram/singledocutil.h"
#include "editing/editnote.h"
#include "lang/text/oxtexteditor.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::doc::OnSingleDocChanged;
using ::com::vorlen::pinwell::ui::basic::OnAfterDrawOneNote;
using ::com::vorlen::pinwell::ui::framework::OnStartAction;
using ::com::vorlen::ui::CursorUtil;

EditOxTextNote *editOxTextNoteModule = nullptr;

namespace {

EditOxTextNoteState *stateSingleton = nullptr;
[[maybe_unused]] const bool stateMade = loadTimeInstance(stateSingleton) != nullptr;

SingleDoc *document() { return SingleDocUtil::currentDocument(); }
bool editing() { return editOxTextNoteState()->editing; }

} // namespace

EditOxTextNoteState *editOxTextNoteState() { return loadTimeInstance(stateSingleton); }

void EditOxTextNote::beginEdit(MainWindow *window, NoteRef *noteRef, bool selectAll)
{
    if (!noteRef || !noteRef->note() || !noteRef->bound() || !belongsToDocument(noteRef))
        return;
    OxTextUtil *util = OxTextUtil::instance();
    // the previous note's typing, as its own step, before this edit changes anything; typing
    // the user kept from a newer text stays in the editor, on its note
    if (!util->editor->writeBackUnwritten())
        return;
    editOxTextNoteState()->editing = true;
    document()->modifyEditingNoteRef(noteRef);
    util->editor->setSourceText(noteRef->note()->text());
    util->showWindow(true);
    // typing goes where the user sees the text, at once
    util->editor->focusSource(selectAll);
    updateCanvas(window);
}

void EditOxTextNote::updateCursor(MainWindow *, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const NoteRef *n = document()->editingNoteRef();
    const Rect *b = n ? n->bound() : nullptr;
    const qint64 x = screenToDocumentXRounded(event->x());
    const qint64 y = screenToDocumentYRounded(event->y());
    if (b && b->left <= x && x <= qint64(b->left) + b->width && b->top <= y && y <= qint64(b->top) + b->height)
        return;
    editOxTextNoteState()->editing = false;
    CursorUtil::instance()->setToolCursor();
}

void EditOxTextNote::paintEditFrame(MainWindow *, QPainter *painter, NoteRef *noteRef)
{
    if (noteRef && noteRef == document()->editingNoteRef())
        drawEditFrame(painter, noteRef);
}

void EditOxTextNote::finishEdit(MainWindow *window) { updateCanvas(window); }

void EditOxTextNote::noteChanged(SingleDocDocumentElement *element)
{
    OxTextUtil::instance()->editor->followNote(element);
}

void EditOxTextNote::actionStarted(const QString &name)
{
    // The command works on the text the user sees. Bisecting goes on with a note edited in
    // place, which a write-back would end first.
    if (name != QLatin1String("BisectionNote"))
        OxTextUtil::instance()->editor->writeBackUnwritten();
}

void EditOxTextNote::documentChanged(MainWindow *, bool)
{
    // A note deleted (or its document replaced) takes its editor with it, once the change that
    // took it is over: a timer's turn of the event loop, armed once however many changes come.
    OxTextUtil *util = OxTextUtil::instance();
    if (!util->editor->isVisible())
        return;
    static QTimer *check = nullptr;
    if (!check) {
        check = new QTimer(util);
        check->setSingleShot(true);
        check->setInterval(0);
        QObject::connect(check, &QTimer::timeout, util, [util] {
            if (util->editor->sourceGone())
                util->showWindow(false);
        });
    }
    if (!check->isActive())
        check->start();
}

bool EditOxTextNote::editedApart()
{
    // the markup edit of the note being edited, and no edit in place of it since
    return editing() && !editNoteState()->editing && document()->editingNoteRef();
}

void EditOxTextNote::endEdit()
{
    editOxTextNoteState()->editing = false;
    document()->modifyEditingNoteRef(nullptr);
    updateCanvas(mainWindow());
}

void registerEditOxTextNote()
{
    setNoteEditedApart(&EditOxTextNote::editedApart);
    registerModule<OnStartEditOxTextNote, EditOxTextNote>(editOxTextNoteModule, [](EditOxTextNote *) -> GU * {
        return makeParallel(
            {makeLoopSequence(
                 {makeWhile([] { return !editing(); }, OnStartEditOxTextNote::create(&EditOxTextNote::beginEdit)),
                  makeParallelSequences({makeWhile(editing, OnMainWinMouseDown::create(&EditOxTextNote::updateCursor)),
                                         makeWhile(editing, OnAfterDrawOneNote::create(&EditOxTextNote::paintEditFrame)),
                                         OnFinishEditNote::create(&EditOxTextNote::finishEdit)}),
                  makeAction(&EditOxTextNote::endEdit)}),
             // the editor keeps to its note also after the edit ended, until it is closed
             makeLoop(OnSingleDocChanged::create(&EditOxTextNote::noteChanged)),
             makeLoop(OnStartAction::create(&EditOxTextNote::actionStarted)),
             makeLoop(OnUpdateCurrentDocument::create(&EditOxTextNote::documentChanged))});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
