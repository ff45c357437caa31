/*
 * Edits a note's text in place on the canvas, from the start event to the commit. The flow built
 * at the end runs beginEdit, then a set of handlers side by side for keys, mouse, input method,
 * drag and drop, painting and caret blinking, and then endEdit. The handlers share one
 * EditNoteState holding the caret, the two selection ends and the editing flag. They change the
 * note as they go but commit nothing; they close the edit by clearing the flag, and endEdit alone
 * decides between commit and rollback. After a text change the note is measured again before the
 * caret's position is computed.
 */
#include "editing/editnote.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/drawevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/elementgeometry.h"
#include "interaction/clipboardjson.h"
#include "canvas/geometry/geometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/notepainter.h"
#include "canvas/state/editnotestate.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/cursorutil.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::basic::NodeFootprint;
using ::com::vorlen::pinwell::ui::basic::nodeFootprint;
using ::com::vorlen::pinwell::ui::basic::PaintLineSelectedInfo;
using ::com::vorlen::ui::CursorUtil;
using ::com::vorlen::pinwell::ui::basic::OnAfterDrawOneNote;
using ::com::vorlen::pinwell::ui::basic::OnAfterDrawOneNoteLine;
using ::com::vorlen::pinwell::ui::basic::OnDragNoteEdgeWidthChanged;
using ::com::vorlen::pinwell::ui::framework::OnStartAction;

EditNote *editNoteModule = nullptr;

namespace {

EditNoteState *state() { return editNoteState(); }
SingleDoc *document() { return SingleDocUtil::currentDocument(); }

// The edited note while it is still placed in the document. One removed meanwhile ends the edit,
// and nothing more is written into it.
NoteRef *liveNote()
{
    // A non-null result has a note and a bound, and callers use both without further checks. On
    // null they simply return, because the cleared flag already stops the loops that run on it.
    NoteRef *n = document()->editingNoteRef();
    if (n && belongsToDocument(n) && n->note() && n->bound())
        return n;
    state()->editing = false;
    return nullptr;
}

// Accepts null, so that callers can fetch the text before they test the note.
QString textOf(const NoteRef *n) { return n && n->note() ? n->note()->text() : QString(); }

// The anchor is where the selection began and the focus its moving end, so either may be the
// larger; equal ends mean that nothing is selected.
bool hasSelection() { return state()->anchor != state()->selectionFocus; }

// A change of the note text made in the editor: written, measured, the caret placed, a snapshot.
void writeText(NoteRef *n, const QString &text)
{
    // The caller sets the caret index first: both the caret geometry and the snapshot are taken
    // here from the state as it stands.
    EditNoteState *st = state();
    n->note()->modifyText(text);
    st->remeasureNote(n);
    st->updateCaretGeometry();
    st->recordStep();
}

// Repaints after a change in the edit. While the bound stays and the note shows once, only its
// bound grown by 5 on every side, at least as wide and high as given, is rendered again (the
// caret and the text lie there); otherwise what the footprint taken before the change and the
// one after it cover (the note's other places, its links, group borders...).
void repaintAround(MainWindow *window, NoteRef *n, const Rect &before, const NodeFootprint *footprint, int width,
                   int height)
{
    const Rect *b = n ? n->bound() : nullptr;
    if (!b || !window)
        return;
    // A note placed several times shows a text change in all its places. Callers that change no
    // text, such as the blink and the mouse selection, pass no footprint, and then the note's own
    // bound is enough.
    const bool shownOnce = !n->note() || n->note()->noteRefList()->count() <= 1;
    if (b->equals(&before) && (shownOnce || !footprint)) {
        ::com::vorlen::pinwell::ui::basic::updateCanvasArea(
            window, QRectF(qint64(b->left) - 5, qint64(b->top) - 5, qint64(width) + 10, qint64(height) + 10));
        // a full render due anyway waits for a paint that nobody asked for yet
        if (::com::vorlen::pinwell::ui::basic::paintMainCtx()->documentDirty)
            window->update();
        return;
    }
    if (footprint)
        ::com::vorlen::pinwell::ui::basic::updateCanvasNode(window, n, *footprint);
    else
        updateCanvas(window);
}

void insertText(NoteRef *n, QString t)
{
    EditNoteState *st = state();
    QString text = textOf(n);
    // The selection is cut out of the local copy only. Replacing it is thus a single write with a
    // single snapshot, and one undo brings the replaced text back.
    if (hasSelection()) {
        const int s = st->selectionStart();
        const int e = st->selectionEnd();
        text = text.left(s) + text.mid(e);
        st->caret = s;
        st->anchor = st->selectionFocus = st->caret;
    }
    // A bare carriage return becomes the two-character break that the rest of the editor counts
    // with.
    if (t == QLatin1String("\r"))
        t = QStringLiteral("\r\n");
    const int c = std::max(0, std::min(st->caret, int(text.size())));
    // In "abcd" with 1 to 3 selected, typing X first leaves "ad" with the caret at 1, then gives
    // "aXd" with the caret at 2.
    text = text.left(c) + t + text.mid(c);
    st->caret = c + t.size();
    st->anchor = st->selectionFocus = st->caret;
    writeText(n, text);
}

void backspace(NoteRef *n)
{
    EditNoteState *st = state();
    if (hasSelection()) {
        EditNote::deleteText();
        return;
    }
    const QString t = textOf(n);
    const int c0 = std::min(st->caret, int(t.size()));
    // At the start of the text there is nothing to remove, and no snapshot is taken either.
    if (c0 <= 0)
        return;
    int c = c0 - 1;
    // A line break is two characters but goes as one. After "ab" and a break the caret is at 4,
    // and one Backspace takes it to 2.
    if (c0 >= 2 && t.at(c0 - 2) == QLatin1Char('\r') && t.at(c0 - 1) == QLatin1Char('\n'))
        c = c0 - 2;
    st->caret = c;
    st->anchor = st->selectionFocus = st->caret;
    writeText(n, t.left(c) + t.mid(c0));
}

void deleteForward(NoteRef *n)
{
    EditNoteState *st = state();
    if (hasSelection()) {
        EditNote::deleteText();
        return;
    }
    const QString t = textOf(n);
    const int c = std::max(0, std::min(st->caret, int(t.size())));
    int count = c < t.size() ? 1 : 0;
    // Both characters of a break go together here too; removing only the first would leave half a
    // break in the text.
    if (c + 1 < t.size() && t.at(c) == QLatin1Char('\r') && t.at(c + 1) == QLatin1Char('\n'))
        count = 2;
    // at the end nothing goes, yet the snapshot is taken
    writeText(n, t.left(c) + t.mid(c + count));
}

// The Ctrl commands of the editor's keys.
void controlKey(MainWindow *window, int key)
{
    // Keys without a case do nothing, and as keyPress inserts no text while Ctrl is held, they
    // leave the note unchanged.
    switch (key) {
    case Qt::Key_C:
        EditNote::copyText();
        break;
    case Qt::Key_X:
        EditNote::cutText();
        break;
    case Qt::Key_V:
        EditNote::pasteText();
        break;
    case Qt::Key_A:
        EditNote::selectAllText();
        break;
    case Qt::Key_L:
        EditNote::toggleAutofit();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        EditNote::finishAndNewNote(window);
        break;
    default:
        break;
    }
}

bool isCaretKey(int k)
{
    return k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up
           || k == Qt::Key_Down;
}

// A colour that is not set becomes a default-constructed QColor, so callers need no null test.
QColor colourOf(const QColor *c) { return c ? *c : QColor(); }

bool alive() { return state()->editing; }
bool continuing() { return state()->continueOnAction; }

// The mouse's own flags beside the shared state: a press on the selection is waiting for its
// move, drop or release, and the drag it started has returned (with or without a drop here).
struct TextDragFlags {
    bool pressed = false;
    bool over = false;
};
TextDragFlags &textDrag()
{
    // One set of flags for the whole run. hitSelection resets both at each press it is asked
    // about, so nothing is carried over from an earlier drag.
    static TextDragFlags flags;
    return flags;
}

bool clickStill() { return state()->clickStill; }
bool pressGoesOn() { return state()->editing && state()->leftPressInside; }
bool selecting() { return state()->editing && state()->dragSelecting; }
bool textDragRunning() { return !textDrag().over; }

// Both edges included.
bool insideNote(const NoteRef *n, qint64 x, qint64 y)
{
    const Rect *b = n ? n->bound() : nullptr;
    return b && b->left <= x && x <= qint64(b->left) + b->width && b->top <= y && y <= qint64(b->top) + b->height;
}

QPoint documentPoint(const QPoint &p) { return QPoint(screenToDocumentXRounded(p.x()), screenToDocumentYRounded(p.y())); }

// The edited note when the window point (in document units in *p) lies inside it.
NoteRef *noteUnder(const QPoint &windowPoint, QPoint *p)
{
    // The converted point is written even when the result is null. A note that is no longer in the
    // document also ends the edit here, through liveNote.
    NoteRef *n = liveNote();
    *p = documentPoint(windowPoint);
    return n && insideNote(n, p->x(), p->y()) ? n : nullptr;
}

// The caret to a document point, taken relative to the note's text origin.
void caretToPoint(const NoteRef *n, int x, int y)
{
    // Computed in 64 bits and only then clamped to int. With the note at left 100 and an edge of
    // 5, a point at x 130 is 25 from where the text starts.
    const qint64 edge = document()->props()->edgeWidth();
    state()->moveCaretToPoint(clampToInt(x - qint64(n->bound()->left) - edge),
                              clampToInt(y - qint64(n->bound()->top) - edge));
}

// The note whose bound is as the last paint saw it: only its part of the canvas.
void repaintNote(MainWindow *window, NoteRef *n)
{
    // The current bound is passed as the one before the change, so the two compare equal and
    // repaintAround keeps to the note's own area.
    const Rect *b = n->bound();
    repaintAround(window, n, *b, nullptr, b->width, b->height);
}

// The text of a drop at d of the selection s..e; the caret after it. Unchanged for d within s..e.
QString droppedText(const QString &t, int s, int e, int d, bool copy, int *caret)
{
    *caret = d;
    // Dropping a selection onto itself moves nothing; only the caret goes to d.
    if (d >= s && d <= e)
        return t;
    const QString moved = t.mid(s, e - s);
    // Dropped before the selection. In "abcdef" with "de" (3 to 5) dropped at 1, a move gives
    // "adebcf" with the caret at 3, right after the moved text.
    if (d < s) {
        *caret = d + (e - s);
        return copy ? t.left(d) + moved + t.mid(d) : t.left(d) + moved + t.mid(d, s - d) + t.mid(e);
    }
    // Dropped behind the selection. A move of "bc" (1 to 3) in "abcdef" to 5 gives "adebcf".
    // Taking the text out shifts what follows to the left, so d itself is then the end of the
    // moved text.
    return copy ? t.left(d) + moved + t.mid(d) : t.left(s) + t.mid(e, d - e) + moved + t.mid(d);
}

} // namespace

void EditNote::resetEdit() { state()->editing = false; }

void EditNote::followCaret(MainWindow *window)
{
    // Tells the window where the input method should appear: one text line below the top of the
    // caret, in window coordinates. It has to be called again after each caret move, as nothing
    // here tracks the caret by itself.
    const NoteRef *n = document()->editingNoteRef();
    if (!window || !n || !n->bound())
        return;
    const EditNoteState *st = state();
    const Rect *b = n->bound();
    const int fontHeight = QFontMetrics(noteFont(n)).height();
    window->setImeCaretPos(documentToScreenXRounded(clampToInt(qint64(b->left) + st->caretX)),
                           documentToScreenYRounded(clampToInt(qint64(b->top) + st->caretY + fontHeight + 1)));
}

void EditNote::beginEdit(MainWindow *window, NoteRef *noteRef, bool selectAll)
{
    // Each early return leaves the editing flag false, so the flow goes on waiting for the next
    // start event.
    if (ConfigUtil::currentConfig()->props()->currentTool() != 0)
        return;
    if (!noteRef || !noteRef->bound() || !noteRef->note() || !belongsToDocument(noteRef))
        return;
    // A note that has a connector is not edited in place; the canvas is only repainted.
    if (noteRef->connector()) {
        updateCanvas(window);
        return;
    }
    EditNoteState *st = state();
    // The width and the text at the start are what endEdit compares with to tell whether anything
    // was changed.
    st->startWidth = noteRef->bound()->width;
    OnFunctionStart::fire(window, QStringLiteral("edit"));
    st->startText = textOf(noteRef);
    CursorUtil::instance()->setCursorShape(Qt::IBeamCursor);
    st->createEditTimer(window);
    SingleDoc *doc = document();
    for (GraphicElement *e : doc->selectedRefList()->list())
        deselectElement(e);
    doc->modifyEditingNoteRef(noteRef);
    selectElement(noteRef);
    st->editing = true;
    st->continueOnAction = true;
    st->caret = st->startText.size();
    st->updateCaretGeometry();
    // Shift releases are heard only during an edit, so one from after the last edit may have gone
    // unnoticed and left this set.
    st->shiftHeld = false;
    // For a text of 12 characters the selection runs from 0 to 12 when everything is to be
    // selected; otherwise both ends are 12, which selects nothing.
    st->anchor = selectAll ? 0 : st->caret;
    st->selectionFocus = st->caret;
    st->restartEditTimer();
    // the blink handler listens only once the edit's branches run: the caret shows at once
    st->caretVisible = true;
    followCaret(window);
    // The text as it was before any typing is the first snapshot.
    st->recordStep();
    updateCanvas(window);
}

void EditNote::endEdit()
{
    EditNoteState *st = state();
    SingleDoc *doc = document();
    NoteRef *n = doc->editingNoteRef();
    // The note may have been removed during the edit; then neither its text nor its width can be
    // compared, and the result is a commit.
    const bool placed = n && belongsToDocument(n) && n->bound();
    // Before the comparison below, because the fitting can change the width.
    if (placed && n->autofit())
        autofitNoteBound(n);
    const QString text = placed ? textOf(n) : QString();
    const int width = placed ? n->bound()->width : 0;
    doc->modifyEditingNoteRef(nullptr);
    // Typing a letter and removing it again leaves text and width equal, so the open changes are
    // rolled back and no undo step arises. The width is compared too, since its edge can be
    // dragged during the edit without any typing.
    if (placed && text == st->startText && width == st->startWidth)
        SingleDocUtil::instance()->rollback();
    else
        SingleDocUtil::instance()->commit();
    // The snapshots describe this note's text only; left in place, they would be mixed with those
    // of the next edit.
    st->clearSteps(st->undoSteps);
    st->clearSteps(st->currentSteps);
    // the frame and the caret go, however the edit ended
    updateCanvas(mainWindow());
}

void EditNote::keyPress(MainWindow *window, QKeyEvent *event)
{
    EditNoteState *st = state();
    NoteRef *n = liveNote();
    if (!n)
        return;
    const int k = event->key();
    const Qt::KeyboardModifiers M = event->modifiers();
    // Reduced to the three modifiers that matter for text, so that the keypad flag does not keep
    // digits typed there from being inserted. The caret keys compare the full set instead.
    const Qt::KeyboardModifiers mods = M & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Copied by value along with the footprint, because the key may change the bound and the
    // repaint needs to know what was covered before.
    const Rect before(n->bound()->left, n->bound()->top, n->bound()->width, n->bound()->height);
    const NodeFootprint footprint = nodeFootprint(window, n);
    const int w0 = before.width;
    const int h0 = before.height;

    // Escape does not discard the typing: it only closes the edit, and endEdit commits what has
    // changed.
    if (k == Qt::Key_Escape) {
        st->editing = false;
        CursorUtil::instance()->setToolCursor();
    } else if (k == 10) {
        // nothing
    } else if (k == Qt::Key_Backspace) {
        backspace(n);
    } else if (k == Qt::Key_Delete) {
        deleteForward(n);
    } else if (isCaretKey(k)) {
        if (k == Qt::Key_Home) {
            st->caret = 0;
            st->updateCaretGeometry();
        } else if (k == Qt::Key_End) {
            st->caret = textOf(n).size();
            st->updateCaretGeometry();
        } else if (k == Qt::Key_Left) {
            st->moveCaret(-1, 0);
        } else if (k == Qt::Key_Right) {
            st->moveCaret(1, 0);
        } else if (k == Qt::Key_Up) {
            st->moveCaret(0, -1);
        } else {
            st->moveCaret(0, 1);
        }
        // exactly Ctrl keeps the selection; Shift is the key's own state, not the modifiers
        if (M != Qt::ControlModifier) {
            // With Shift held the anchor stays and the focus follows the caret, so the selection
            // grows or shrinks. Without it both ends go to the caret and the selection is gone.
            if (st->shiftHeld)
                st->selectionFocus = st->caret;
            else
                st->anchor = st->selectionFocus = st->caret;
        }
    } else if (k == Qt::Key_Shift) {
        st->shiftHeld = true;
    } else {
        const bool lineBreak = k == Qt::Key_Return || k == Qt::Key_Enter;
        // The range of key codes is tested as well as the text because a key pressed with Ctrl may
        // carry no text, and Ctrl+C and the like have to reach controlKey.
        const bool textKey = lineBreak || k == Qt::Key_Tab || !event->text().isEmpty() || (k >= 32 && k <= 126);
        if (textKey) {
            if (mods == Qt::NoModifier || mods == Qt::ShiftModifier)
                insertText(n, lineBreak ? QStringLiteral("\r\n") : k == Qt::Key_Tab ? QStringLiteral("\t") : event->text());
            else if (mods == Qt::ControlModifier)
                controlKey(window, k);
            else
                st->selectionFocus = st->caret;
        }
    }

    // After Escape nothing is repainted here; endEdit does that once the edit is closed.
    if (st->editing) {
        followCaret(window);
        // Fetched again, since the key may have started something that changed the edited note.
        // The footprint belongs to the former note and is passed on only when it is still the same
        // one.
        NoteRef *after = document()->editingNoteRef();
        const Rect *b = after ? after->bound() : nullptr;
        if (b)
            repaintAround(window, after, before, after == n ? &footprint : nullptr, std::max(w0, b->width),
                          std::max(h0, b->height));
    }
}

void EditNote::shiftRelease(MainWindow *, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift)
        state()->shiftHeld = false;
}

void EditNote::inputMethod(MainWindow *window, QInputMethodEvent *event)
{
    EditNoteState *st = state();
    NoteRef *n = liveNote();
    if (!n)
        return;
    const Rect before(n->bound()->left, n->bound()->top, n->bound()->width, n->bound()->height);
    const NodeFootprint footprint = nodeFootprint(window, n);
    const int w0 = before.width;
    const int h0 = before.height;
    const QString t = textOf(n);
    // The committed text takes the place of the selection. In "abcd" with 1 to 3 selected,
    // committing one character gives three characters with the caret at 2.
    const int s = std::min(st->selectionStart(), int(t.size()));
    const int e = std::min(st->selectionEnd(), int(t.size()));
    const QString commit = event->commitString();
    // a pre-edit text is not shown; the event still takes the selection and a snapshot
    st->caret = s + commit.size();
    st->anchor = st->selectionFocus = st->caret;
    writeText(n, t.left(s) + commit + t.mid(e));
    followCaret(window);
    const Rect *b = n->bound();
    repaintAround(window, n, before, &footprint, std::max(w0, b->width), std::max(h0, b->height));
}

void EditNote::edgeWidthChanged(MainWindow *, NoteRef *)
{
    EditNoteState *st = state();
    if (NoteRef *n = liveNote()) {
        // A new width can break the lines elsewhere, which moves the caret on the canvas though
        // its index stays. The text is the same, so no snapshot is taken.
        st->remeasureNote(n);
        st->updateCaretGeometry();
    }
}

void EditNote::blinkCaret(QTimer *)
{
    EditNoteState *st = state();
    NoteRef *n = liveNote();
    if (!n)
        return;
    st->caretVisible = !st->caretVisible;
    const Rect *b = n->bound();
    repaintAround(mainWindow(), n, *b, nullptr, b->width, b->height);
}

void EditNote::actionStarted(const QString &name)
{
    // Any other action that starts makes the condition of its branch in the flow false, which
    // closes the edit before the action works on the document. The split is let through because it
    // needs the note being edited and its caret.
    state()->continueOnAction = name == QLatin1String("BisectionNote");
}

void EditNote::finishEdit(MainWindow *window)
{
    updateCanvas(window);
    // Only clears the flag; the commit follows in endEdit.
    state()->editing = false;
}

void EditNote::finishAndNewNote(MainWindow *window)
{
    const NoteRef *n = document()->editingNoteRef();
    if (!n || !n->bound())
        return;
    const Rect *b = n->bound();
    const QFontMetrics metrics(documentFont());
    // Positions are taken now, as the finished edit no longer has an edited note to ask. With the
    // note at 100, 50 and 30 high, an edge of 5 and a text width of 42, the new one is asked for
    // at x 126, y 108.
    const qint64 x = qint64(b->left) + document()->props()->edgeWidth() + textWidth(&metrics, QStringLiteral("新记录")) / 2;
    const qint64 y = qint64(b->top) + b->height + 28;
    // Posted so that the key press which led here is over before its edit is closed. The finish
    // comes before the creation, so the old edit does not take in the new note.
    postToMainWindow([window, x, y] {
        OnFinishEditNote::fire(window);
        OnNewNote::fire(window, documentToScreenX(double(x)), documentToScreenY(double(y)), false, QString(), true);
    });
}

void EditNote::paintEditFrame(MainWindow *, QPainter *painter, NoteRef *noteRef)
{
    // The event comes for each note drawn, and only the placement being edited gets the caret and
    // the frame.
    if (!noteRef || noteRef != document()->editingNoteRef() || !noteRef->bound())
        return;
    const EditNoteState *st = state();
    const SingleDocProps *props = document()->props();
    const Rect *b = noteRef->bound();
    // The frame is drawn in both phases of the blink, the caret in one of them.
    if (st->caretVisible) {
        const QColor colour = colourOf(noteRef->useDefaultStyle() ? props->textColor() : noteRef->textColor());
        const int height = QFontMetrics(noteFont(noteRef)).height();
        const qint64 x = qint64(b->left) + props->edgeWidth() + st->caretX;
        const qint64 y = qint64(b->top) + props->edgeWidth() + st->caretY;
        painter->setPen(QPen(colour, 1));
        painter->drawLine(QPointF(x, y), QPointF(x, y + height + 1));
    }
    drawEditFrame(painter, noteRef);
}

void drawEditFrame(QPainter *painter, const NoteRef *noteRef)
{
    const SingleDocProps *props = document()->props();
    const Rect *b = noteRef ? noteRef->bound() : nullptr;
    if (!b)
        return;
    // The blended colour is a new object that belongs to the caller, hence the unique_ptr.
    const std::unique_ptr<QColor> frame(
        blendColors(colourOf(props->textColor()), 0.3, colourOf(props->backgroundColor()), 0.7));
    painter->setPen(QPen(*frame, 3));
    // The line runs 2 outside the bound with a pen 3 wide, so it reaches 3.5 beyond it. That stays
    // within the 5 that repaintAround adds; a wider frame would need a larger margin there.
    painter->drawRect(b->left - 2, b->top - 2, b->width + 4, b->height + 4);
}

void EditNote::paintTextSelection(MainWindow *, QPainter *painter, NoteRef *noteRef, PaintLineSelectedInfo *line)
{
    if (!noteRef || !line || noteRef != document()->editingNoteRef() || !line->metrics)
        return;
    const EditNoteState *st = state();
    const int s = st->selectionStart();
    const int e = st->selectionEnd();
    const QString t = textOf(noteRef);
    // The line's last index is part of the line, while the selection's end is one past its last
    // character.
    if (s == e || e < line->firstIndex || line->lastIndex < s)
        return;
    qint64 x0 = line->x;
    qint64 x1 = qint64(line->x) + line->width;
    int c = line->firstIndex;
    int d = line->lastIndex;
    // Cuts the highlight down to the selected part of this line. For a line holding 10 to 19 and a
    // selection from 13 to 16, the left edge moves right by the width of 10 to 12, the right edge
    // moves left by that of 16 to 19, and 13 to 15 are drawn.
    if (line->firstIndex < s) {
        x0 += textWidth(line->metrics, t.mid(line->firstIndex, s - line->firstIndex));
        c = s;
    }
    if (line->lastIndex >= e) {
        x1 -= textWidth(line->metrics, t.mid(e, line->lastIndex - e + 1));
        d = e - 1;
    }
    // The fill covers text that has been drawn already, so the selected piece is drawn again on
    // top of it in white.
    painter->fillRect(QRectF(x0, line->baseline - line->height, x1 - x0, line->height + 3), QColor(20, 50, 200, 255));
    QString piece = t.mid(c, d - c + 1);
    piece.replace(QLatin1Char('\t'), QStringLiteral("    "));
    painter->setPen(QPen(QColor(255, 255, 255), 1));
    painter->drawText(QPointF(x0, line->baseline), piece);
}

void EditNote::copyText()
{
    const EditNoteState *st = state();
    // Asks for the edited note directly: copying changes nothing in it, so it need not still be in
    // the document.
    const QString t = textOf(document()->editingNoteRef());
    const int s = std::min(st->selectionStart(), int(t.size()));
    const int e = std::min(st->selectionEnd(), int(t.size()));
    QApplication::clipboard()->setText(t.mid(s, e - s));
}

void EditNote::cutText()
{
    NoteRef *n = liveNote();
    if (!n || textOf(n).isEmpty())
        return;
    // The copy has to come first, because deleteText collapses the selection that it reads.
    copyText();
    deleteText();
}

void EditNote::deleteText()
{
    EditNoteState *st = state();
    NoteRef *n = liveNote();
    const QString t = textOf(n);
    if (!n || t.isEmpty())
        return;
    const int s = std::min(st->selectionStart(), int(t.size()));
    const int e = std::min(st->selectionEnd(), int(t.size()));
    const QString after = t.left(s) + t.mid(e);
    n->note()->modifyText(after);
    st->caret = s;
    st->anchor = st->selectionFocus = st->caret;
    st->remeasureNote(n);
    st->updateCaretGeometry();
    // Unlike writeText, this takes a snapshot only for a real change, so the menu's delete entry
    // without a selection adds no empty undo step.
    if (after != t)
        st->recordStep();
}

void EditNote::pasteText()
{
    EditNoteState *st = state();
    NoteRef *n = liveNote();
    const QString c = QApplication::clipboard()->text();
    if (!n || c.isEmpty())
        return;
    const QString t = textOf(n);
    const int s = std::min(st->selectionStart(), int(t.size()));
    const int e = std::min(st->selectionEnd(), int(t.size()));
    // The line breaks of the whole result are converted, including where the pasted text meets the
    // old.
    const QString u = ::com::vorlen::pinwell::ui::basic::crlfLineBreaks(t.left(s) + c + t.mid(e));
    n->note()->modifyText(u);
    // Counted on the converted text before the caret, since the conversion can lengthen it.
    // Counting the raw text would leave the caret one short for each break that grew by a
    // character.
    st->caret = ::com::vorlen::pinwell::ui::basic::crlfLineBreaks(t.left(s) + c).size();
    st->anchor = st->selectionFocus = st->caret;
    st->remeasureNote(n);
    st->updateCaretGeometry();
    if (u != t)
        st->recordStep();
}

void EditNote::selectAllText()
{
    EditNoteState *st = state();
    st->anchor = 0;
    st->caret = st->selectionFocus = textOf(document()->editingNoteRef()).size();
    // the caret line goes to the end at once
    st->updateCaretGeometry();
}

void EditNote::toggleAutofit()
{
    NoteRef *n = liveNote();
    if (!n)
        return;
    // Only the setting changes here; if it is on when the edit closes, endEdit fits the bound to
    // the text.
    n->modifyAutofit(!n->autofit());
    state()->updateCaretGeometry();
}

void EditNote::showEditMenu(const QPoint &globalPosition)
{
    auto *menu = new QMenu(mainWindow());
    // The commands are plain static functions without arguments, so the menu can share them with
    // the keys.
    const struct {
        const char *text;
        void (*command)();
    } entries[] = {
        {"复制              Ctrl+C", &EditNote::copyText},  {"粘贴              Ctrl+V", &EditNote::pasteText},
        {"剪切              Ctrl+X", &EditNote::cutText},   {"全选              Ctrl+A", &EditNote::selectAllText},
        {"删除              Del", &EditNote::deleteText},   {"自动宽度切换 Ctrl+L", &EditNote::toggleAutofit},
    };
    for (const auto &entry : entries) {
        QAction *a = menu->addAction(QString::fromUtf8(entry.text));
        void (*command)() = entry.command;
        QObject::connect(a, &QAction::triggered, [command] { command(); });
    }
    // The menu is made for one showing and deleted as soon as execMenu comes back.
    execMenu(menu, globalPosition);
    delete menu;
}

void EditNote::trackPress(MainWindow *, QMouseEvent *event)
{
    EditNoteState *st = state();
    st->clickStill = true;
    // In window pixels. A left press inside the note reaches mousePress afterwards, which replaces
    // them with document units, the form that hitSelection and placeCaretOnPress need. In the
    // other order those two would work with pixels.
    st->pressX = event->x();
    st->pressY = event->y();
}

void EditNote::trackMove(MainWindow *, QMouseEvent *event)
{
    EditNoteState *st = state();
    // More than 3 pixels along one axis turn the press into a drag. That ends the branch listening
    // to moves, and with it the wait for the release that would open the menu.
    if (std::abs(qint64(event->x()) - st->pressX) > 3 || std::abs(qint64(event->y()) - st->pressY) > 3)
        st->clickStill = false;
}

void EditNote::rightRelease(MainWindow *, QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return;
    const QPoint at = event->globalPos();
    postToMainWindow([at] {
        // the edit may have ended before the menu's turn came
        if (state()->editing)
            showEditMenu(at);
    });
}

void EditNote::mousePress(MainWindow *, QMouseEvent *event)
{
    EditNoteState *st = state();
    if (event->button() != Qt::LeftButton) {
        // Makes pressGoesOn false, so a right or middle press neither moves the caret nor touches
        // the selection.
        st->leftPressInside = false;
        return;
    }
    // Set before the position is known. For a press outside the note it is the cleared editing
    // flag that makes pressGoesOn false.
    st->leftPressInside = true;
    const NoteRef *n = liveNote();
    if (!n)
        return;
    const QPoint p = documentPoint(event->pos());
    if (insideNote(n, p.x(), p.y())) {
        st->pressX = p.x();
        st->pressY = p.y();
        return;
    }
    // A press outside the note closes the edit; the text typed so far is kept by endEdit.
    st->editing = false;
    CursorUtil::instance()->setToolCursor();
}

bool EditNote::hitSelection()
{
    EditNoteState *st = state();
    // Serves as the flow's condition but has an effect as well: it starts the drag flags afresh
    // for this press, which startTextDrag and the end of the drag rely on.
    const bool hit = st->hitTest(st->pressX, st->pressY);
    textDrag() = TextDragFlags{hit, false};
    return hit;
}

void EditNote::placeCaretOnPress()
{
    EditNoteState *st = state();
    const NoteRef *n = liveNote();
    if (!n)
        return;
    const Rect *r = n->bound();
    const qint64 b = 2 * qint64(document()->props()->halfDragNoteEdgeWidth());
    const qint64 x = st->pressX;
    const qint64 y = st->pressY;
    // With the flag off, the selecting loop does not follow the moves, so dragging an edge to
    // resize the note does not select text as well.
    if (x < r->left + b || x > qint64(r->left) + r->width - b || y < r->top || y > qint64(r->top) + r->height) {
        // the edge drag's bands
        st->dragSelecting = false;
    } else {
        st->dragSelecting = true;
        caretToPoint(n, st->pressX, st->pressY);
        // Shift keeps the old anchor, so with the anchor at 2 a click at 9 selects 2 to 9. Without
        // Shift the click starts a new, empty selection.
        if (!st->shiftHeld)
            st->anchor = st->caret;
        st->selectionFocus = st->caret;
    }
    // its immediate blink repaints the note
    st->restartEditTimer();
}

void EditNote::dragSelect(MainWindow *window, QMouseEvent *event)
{
    EditNoteState *st = state();
    QPoint p;
    // Moves outside the note are passed over, and the selection stays as the last move inside left
    // it.
    NoteRef *n = noteUnder(event->pos(), &p);
    if (!n)
        return;
    caretToPoint(n, p.x(), p.y());
    st->selectionFocus = st->caret;
    repaintNote(window, n);
}

void EditNote::releaseSelect(MainWindow *window, QMouseEvent *event)
{
    EditNoteState *st = state();
    QPoint p;
    NoteRef *n = event->button() == Qt::LeftButton ? noteUnder(event->pos(), &p) : nullptr;
    if (!n)
        return;
    caretToPoint(n, p.x(), p.y());
    st->selectionFocus = st->caret;
    followCaret(window);
}

void EditNote::releaseOnSelection(MainWindow *window, QMouseEvent *event)
{
    EditNoteState *st = state();
    // Cleared before any return: a text drag already posted looks at this flag and must not start
    // after the release.
    textDrag().pressed = false;
    QPoint p;
    NoteRef *n = event->button() == Qt::LeftButton ? noteUnder(event->pos(), &p) : nullptr;
    if (!n)
        return;
    caretToPoint(n, p.x(), p.y());
    // A click on the selection without a drag drops it and puts the caret there. That is left to
    // the release because the press might still have become a drag.
    st->anchor = st->selectionFocus = st->caret;
    followCaret(window);
    repaintNote(window, n);
}

void EditNote::selectWord(MainWindow *window, QMouseEvent *event)
{
    EditNoteState *st = state();
    QPoint p;
    NoteRef *n = event->button() == Qt::LeftButton ? noteUnder(event->pos(), &p) : nullptr;
    if (!n)
        return;
    const QString t = textOf(n);
    const int length = t.size();
    const int c = std::max(0, std::min(st->caret, length));
    // Walks left, then right, until a character below 33, which covers the space and the control
    // characters. In "ab cde f" with the caret at 4 this sets the anchor to 3 and the focus to 6,
    // selecting "cde".
    for (int j = c; j >= 0; --j) {
        // With the caret at the very end there is no character under it, so the search begins with
        // the one before.
        if (j == length)
            continue;
        if (t.at(j).unicode() < 33)
            break;
        st->anchor = j;
    }
    for (int i = c; i < length; ++i) {
        if (t.at(i).unicode() < 33)
            break;
        st->selectionFocus = i + 1;
    }
    repaintNote(window, n);
}

void EditNote::updatePointerShape(MainWindow *, QMouseEvent *event)
{
    const NoteRef *n = liveNote();
    if (!n)
        return;
    const Rect *r = n->bound();
    const QPoint p = documentPoint(event->pos());
    // The same side bands as in placeCaretOnPress, so the text pointer shows just where a press
    // places the caret.
    const qint64 b = 2 * qint64(document()->props()->halfDragNoteEdgeWidth());
    const qint64 x = p.x();
    const qint64 y = p.y();
    const qint64 right = qint64(r->left) + r->width;
    const bool inHeight = r->top <= y && y <= qint64(r->top) + r->height;
    if (r->left + b <= x && x <= right - b && inHeight)
        CursorUtil::instance()->setCursorShape(Qt::IBeamCursor);
    else if (!(r->left <= x && x <= right))
        CursorUtil::instance()->setToolCursor();
    // in an edge band the pointer stays whatever the edge drag made it
}

void EditNote::leaveWindow(MainWindow *, QEvent *) { CursorUtil::instance()->setToolCursor(); }

void EditNote::postTextDrag(MainWindow *window, QMouseEvent *)
{
    // A drag runs its own event loop until it ends. Posting it lets this move be finished first,
    // so that the flow is already waiting for the drag-enter event when the drag begins.
    postToMainWindow([window] { startTextDrag(window); });
}

void EditNote::startTextDrag(MainWindow *window)
{
    // released before the drag's turn came: the press is over
    if (!textDrag().pressed || !state()->editing)
        return;
    auto *drag = new QDrag(window);
    // Qt does not start a drag without mime data, so an empty object is given. The text is not
    // carried along: dropText takes it from the selection in the shared state.
    drag->setMimeData(new QMimeData);
    drag->setHotSpot(QPoint(0, 0));
    execDrag(drag, Qt::MoveAction);
    // Set only after the drag has returned. The flow's condition then turns false, which ends the
    // handling of this press when no drop or release arrived.
    textDrag() = TextDragFlags{false, true};
}

// Without the accept Qt would deliver neither the drag's moves nor its drop.
void EditNote::acceptDragEnter(MainWindow *, QDragEnterEvent *event) { event->accept(); }

void EditNote::dragMoveText(MainWindow *window, QDragMoveEvent *event)
{
    EditNoteState *st = state();
    QPoint p;
    NoteRef *n = noteUnder(event->pos(), &p);
    if (!n)
        return;
    // Remembered for dropText, which uses the last point inside the note.
    st->pressX = p.x();
    st->pressY = p.y();
    event->setAccepted(::com::vorlen::utils::math::rectContainsPoint(n->bound(), p.x(), p.y()));
    // Only the caret follows the pointer, to mark the place of the drop; anchor and focus keep the
    // selection that is being moved.
    caretToPoint(n, p.x(), p.y());
    repaintNote(window, n);
}

void EditNote::dropText(MainWindow *window, QDropEvent *event)
{
    EditNoteState *st = state();
    textDrag().pressed = false;
    NoteRef *n = liveNote();
    // the last position the drag reported inside the note, not the drop's own
    if (!n || !insideNote(n, st->pressX, st->pressY))
        return;
    event->accept();
    const Rect before(n->bound()->left, n->bound()->top, n->bound()->width, n->bound()->height);
    const NodeFootprint footprint = nodeFootprint(window, n);
    const QString t = textOf(n);
    const int s = std::min(st->selectionStart(), int(t.size()));
    const int e = std::min(st->selectionEnd(), int(t.size()));
    // Turns the remembered point into a text index, which becomes the drop position below.
    caretToPoint(n, st->pressX, st->pressY);
    if (s < e) {
        int caret = st->caret;
        // Exactly Ctrl makes it a copy; with any other modifiers, or none, the text is moved.
        const QString after = droppedText(t, s, e, st->caret, event->keyboardModifiers() == Qt::ControlModifier, &caret);
        if (after != t)
            n->note()->modifyText(after);
        st->caret = caret;
        st->anchor = st->selectionFocus = st->caret;
        st->remeasureNote(n);
        st->updateCaretGeometry();
        st->recordStep();
    } else {
        st->anchor = st->selectionFocus = st->caret;
    }
    followCaret(window);
    const Rect *b = n->bound();
    repaintAround(window, n, before, &footprint, std::max(before.width, b->width), std::max(before.height, b->height));
}

void EditNote::locateEdit(MainWindow *window, NoteRef *noteRef, int caret, int anchor, int end)
{
    EditNoteState *st = state();
    const NoteRef *n = liveNote();
    if (!window || !n || noteRef != n)
        return;
    const int length = textOf(n).size();
    // The three positions come from outside and are clamped to the present text, so a match found
    // in an older, longer text cannot point past its end.
    st->caret = std::max(0, std::min(caret, length));
    st->anchor = std::max(0, std::min(anchor, length));
    st->selectionFocus = std::max(0, std::min(end, length));
    // the caret line shows where the match ends at once
    st->updateCaretGeometry();
    const qint64 x0 = screenToDocumentXRounded(0);
    const qint64 y0 = screenToDocumentYRounded(window->toolBarsHeight());
    const qint64 w = screenToDocumentLength(window->width());
    const qint64 h = screenToDocumentLength(window->height());
    const Rect *b = n->bound();
    // Nothing scrolls when the whole note already lies in view, below the tool bars.
    if (b->left >= x0 && qint64(b->left) + b->width <= x0 + w && b->top >= y0 && qint64(b->top) + b->height <= y0 + h)
        return;
    ConfigProps *view = ConfigUtil::currentConfig()->props();
    // Centres the note across the window and puts its top just under the tool bars. At a scale
    // where lengths stay the same, with x0 = 0, w = 800 and a note at left 1000 that is 200 wide,
    // dx is 1100 - 400 = 700, and the view's centre value drops by 700.
    const qint64 dx = documentToScreenLength(clampToInt(qint64(b->left) + b->width / 2 - w / 2 - x0));
    const qint64 dy = documentToScreenLength(clampToInt(qint64(b->top) - y0));
    {
        // a scroll of the program's own: the edit it shows goes on
        const EditSurvivesConfigChanges keepEditing;
        view->modifyCenterX(clampCenter(double(view->centerX() - dx)));
        view->modifyCenterY(clampCenter(double(view->centerY() - dy)));
    }
    updateCanvas(window);
}

QVector<GU *> *buildEditNoteFlows()
{
    // Lets a flow wait for an event without acting on it; the arrival alone ends that branch. A
    // double click thus ends the handling of the press and leaves the selecting to selectWord.
    const auto nothing = [](MainWindow *, QMouseEvent *) {};
    // a press on the selected text: a move starts the text drag; the drop or the release ends it,
    // and a move after a drag that ended elsewhere
    GU *onSelection = makeParallelSequences(
        {makeSequence({OnMainWinMouseMove::create(&EditNote::postTextDrag),
                       OnMainDragEnterEvent::create(&EditNote::acceptDragEnter),
                       makeWhile(alive, OnMainDragMoveEvent::create(&EditNote::dragMoveText))}),
         OnMainDropEvent::create(&EditNote::dropText), OnMainWinMouseUp::create(&EditNote::releaseOnSelection),
         makeWhile(textDragRunning, OnMainWinMouseMove::create(nothing))});
    // any other press: the caret placed, then moves select until the release
    GU *elsewhere = makeSequence({makeAction(&EditNote::placeCaretOnPress),
                                  makeParallelSequences({makeWhile(selecting, OnMainWinMouseMove::create(&EditNote::dragSelect)),
                                                         OnMainWinMouseUp::create(&EditNote::releaseSelect),
                                                         OnMainWinDoubleClick::create(nothing)})});
    // The branches for one edit. Those looping on alive stop once the flag is false; the one for
    // OnFinishEditNote has no loop, so a single event completes it. A new handler should take its
    // note from liveNote, as the edit can end between two events.
    return new QVector<GU *>{
        // first, so that it hears each press before the press branch
        makeLoopSequence({OnMainWinMouseDown::create(&EditNote::trackPress),
                          makeParallelSequences({makeWhile(clickStill, OnMainWinMouseMove::create(&EditNote::trackMove)),
                                                 OnMainWinMouseUp::create(&EditNote::rightRelease)})}),
        makeWhileSequence(alive, {OnMainWinMouseDown::create(&EditNote::mousePress),
                                  makeIfElse(pressGoesOn, makeIfElse(&EditNote::hitSelection, onSelection, elsewhere), nullptr)}),
        makeWhile(alive, OnMainWinDoubleClick::create(&EditNote::selectWord)),
        makeWhile(alive, OnMainWinMouseMove::create(&EditNote::updatePointerShape)),
        makeWhile(alive, OnCanvasLeave::create(&EditNote::leaveWindow)),
        makeWhile(alive, OnLocateEditNote::create(&EditNote::locateEdit)),
        makeWhile(alive, OnMainWinKeyPress::create(&EditNote::keyPress)),
        makeWhile(alive, OnMainInputMethod::create(&EditNote::inputMethod)),
        makeWhile(alive, OnMainWinKeyRelease::create(&EditNote::shiftRelease)),
        makeWhile(alive, OnDragNoteEdgeWidthChanged::create(&EditNote::edgeWidthChanged)),
        makeWhile(alive, OnEditNoteEditTimer::create(&EditNote::blinkCaret)),
        makeWhile(alive, OnAfterDrawOneNote::create(&EditNote::paintEditFrame)),
        makeWhile(alive, OnAfterDrawOneNoteLine::create(&EditNote::paintTextSelection)),
        OnFinishEditNote::create(&EditNote::finishEdit),
        makeWhile(continuing, OnStartAction::create(&EditNote::actionStarted)),
    };
}

void registerEditNote()
{
    registerModule<OnStartEditNote, EditNote>(editNoteModule, [](EditNote *) -> GU * {
        // One round is one edit. The reset gives the wait a false flag to begin with, a start that
        // beginEdit turns down leaves it false and the wait goes on, and endEdit comes last
        // because it needs the note and the snapshots that the branches worked with.
        return makeLoopSequence({makeAction(&EditNote::resetEdit),
                                 makeWhile([] { return !state()->editing; }, OnStartEditNote::create(&EditNote::beginEdit)),
                                 makeParallel(buildEditNoteFlows()), makeAction(&EditNote::endEdit)});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
