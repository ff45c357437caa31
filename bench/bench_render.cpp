// Rendering the canvas of a 1920 x 1080 main window for generated documents of 100 and 10,000
// notes (with shapes, links and groups in the same proportion), measured in the same run:
// - full render: the document marked out of date and the window repainted (the document picture
//   rendered again);
// - pan step: one mouse move of a right-button pan and the repaint (the cached picture shifted);
// - hover move: one mouse move without buttons over a note, a pixel further each time, and the
//   repaint of the window (the hover mark stays where it is);
// - hover change: the same, in turn over a note, over the next note and over the gap between
//   notes, so that every move moves the mark and its old and new places are rendered again;
// - band move: one mouse move of a rubber band near the origin, in turn to one and to another
//   corner (over two notes and three links, then over more), and the repaint of the window: the
//   selection follows the band and the overlay is painted again, the document picture is not.
//   Both sizes must leave the same overlay pixels.
// - band first step: the first such move after the press that starts the band (the press and
//   its repaint not counted), against the later ones at 10,000 notes.
// - click: a click selecting the first note and the next one in turn, and the repaint;
// - drag move: one drag move of a selected note (the first) over empty canvas, and the repaint of
//   the window, with the link target and the annotated link looked for under the pointer, while
//   the drag runs: the document picture is not rendered again.
// - edit keystroke: a letter typed into the first note while it is edited in place, and the
//   repaint of the window: only the note's part of the document picture is rendered again;
// - caret blink: one tick of the edit's blink timer and the repaint of the window, likewise;
// - drag first step: the move that picks the first note up and the repaint of the places of the
//   marks it hides (those parts of the window, as the program marks them for repainting), the
//   drag entering the window and its first move with the repaint, against a drag move;
// - link drag: the same with the first move onto the next note (the link target), and the later
//   moves onto the next note and the one after it in turn, each marking another target;
// - wheel zoom: one notch in or out in turn over the middle of the block of notes, and the repaint;
// - edge drag step: one move of the first note's right border while it is dragged, and the
//   repaint (the note is measured again);
// - pan press: the right-button press that starts a pan and the repaint, against a pan step; a
//   pan before has made the picture that the later ones keep;
// - dragging everything: with every element selected, the first step of a drag and the drop
//   (figures, and their growth from 100 to 10,000 notes).
// A drop, a link drop and the undo of a move are measured in the whole program's window
// (bench_window), with everything the window does after them.
// The ratios compare 10,000 notes with 100 notes (a block of 10 x 10 around the pointer, as in the
// large one), the first steps of a band and of a drag with their later ones, and a pan press with a
// pan step. Also the peak memory of the idle program with a small document. A benchmark that could not measure what it is meant to reports
// an error: it gets no ratio and the program fails.
//
// Prints Google Benchmark's table, then each figure, and ends with lines a script can read:
//   ratio <name> <value>
//   peak_mb <name> <value>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDragMoveEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>


#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/view/canvasframe.h"
#include "canvas/marks/hover.h"
#include "canvas/marks/hyperlinkbadges.h"
#include "canvas/view/panzoom.h"
#include "canvas/drawing/drawtools.h"
#include "canvas/state/movenotescontext.h"
#include "docmodel/config/configutil.h"
#include "interaction/annotationlink.h"
#include "interaction/dragnoteedge.h"
#include "interaction/linknotes.h"
#include "interaction/mouseselect.h"
#include "interaction/movenotes.h"
#include "interaction/rectselect.h"
#include "canvas/state/editnotestate.h"
#include "editing/editnote.h"
#include "shell/events/crudevents.h"
#include "benchreport.h"
#include "draftgen.h"

namespace {

using namespace com::vorlen::pinwell::ui::basic;
using com::vorlen::pinwell::config::ConfigUtil;

// The small document lies in a block of 10 x 10 notes, so that around the notes the pointer works
// on it has the neighbours the large one has: the ratios measure growth with the document alone.
const draftgen::Counts kSmall{100, 10, 100, 4, 10};
const draftgen::Counts kLarge{10000, 1000, 10000, 400};

MainWindow *g_window = nullptr;

struct FrameParts : MainWindowParts {
    void requestFullRedraw() override { paintMainCtx()->documentDirty = true; }
};

// The current document, its elements known to the document utility as a read document's are,
// shown at the view where both sizes show notes, shapes and links, with a first paint behind it.
void showDocument()
{
    auto *util = com::vorlen::pinwell::doc::SingleDocUtil::instance();
    for (auto *z : util->currentDocument()->zOrderRefList()->list())
        util->context->idOf(z->geRef());
    auto *props = ConfigUtil::currentConfig()->props();
    props->setZoom(100);
    props->setCenterX(60);
    props->setCenterY(g_window->toolBarsHeight() + 400);
    paintMainCtx()->documentDirty = true;
    g_window->repaint();
}

// The document of the given size as the current one, shown.
void prepare(const draftgen::Counts &counts)
{
    draftgen::generate(counts);
    showDocument();
}

const draftgen::Counts &countsOf(const benchmark::State &state) { return state.range(0) == 100 ? kSmall : kLarge; }

void fullRender(benchmark::State &state)
{
    prepare(countsOf(state));
    for (auto _ : state) {
        updateCanvas(g_window);
        g_window->repaint();
    }
}

void send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(x, y), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(g_window, &e);
}

void panStep(benchmark::State &state)
{
    prepare(countsOf(state));
    send(QEvent::MouseButtonPress, 900, 500, Qt::RightButton, Qt::RightButton);
    int step = 0;
    for (auto _ : state) {
        ++step;
        send(QEvent::MouseMove, 900 + step % 50, 500 - step % 30, Qt::NoButton, Qt::RightButton);
        g_window->repaint();
    }
    // after the timed loop
    send(QEvent::MouseButtonRelease, 900, 500, Qt::RightButton, Qt::NoButton);
    g_window->repaint();
}

void hoverMove(benchmark::State &state)
{
    prepare(countsOf(state));
    // over the first note (document (0, 0) to (100, 50)), a pixel further on each move
    const int x = 60 + 10;
    const int y = g_window->toolBarsHeight() + 400 + 10;
    int step = 0;
    for (auto _ : state) {
        ++step;
        send(QEvent::MouseMove, x + step % 40, y + step % 20, Qt::NoButton, Qt::NoButton);
        g_window->repaint();
    }
}

void hoverChange(benchmark::State &state)
{
    prepare(countsOf(state));
    // the first note is document (0, 0) to (100, 50), the next one starts at x 120
    const int x = 60 + 10;
    const int y = g_window->toolBarsHeight() + 400 + 10;
    const int offsets[] = {0, 120, 105};
    int step = 0;
    for (auto _ : state) {
        ++step;
        send(QEvent::MouseMove, x + offsets[step % 3] + step % 5, y + step % 20, Qt::NoButton, Qt::NoButton);
        g_window->repaint();
    }
}

// The overlay the band left at 100 notes, to be matched at 10,000.
QImage g_bandOverlay;

// Window points of the band: its start in the gap right of the first note (document (0, 0) to
// (100, 50)), and the two corners it moves to in turn.
QPoint bandStart() { return QPoint(60 + 110, g_window->toolBarsHeight() + 400 + 25); }
QPoint bandCorner(int step)
{
    return step % 2 ? QPoint(60 + 300, g_window->toolBarsHeight() + 400 + 60)
                    : QPoint(60 + 420, g_window->toolBarsHeight() + 400 + 140);
}

// A press that starts a band, with the repaint that follows it; false when no band started.
bool startBand()
{
    const QPoint p = bandStart();
    send(QEvent::MouseButtonPress, p.x(), p.y(), Qt::LeftButton, Qt::LeftButton);
    g_window->repaint();
    return rectSelectContext()->active;
}

void bandStep(int step)
{
    const QPoint p = bandCorner(step);
    send(QEvent::MouseMove, p.x(), p.y(), Qt::NoButton, Qt::LeftButton);
    g_window->repaint();
}

void endBand()
{
    send(QEvent::MouseButtonRelease, bandStart().x(), bandStart().y(), Qt::LeftButton, Qt::NoButton);
    g_window->repaint();
}

void bandMove(benchmark::State &state)
{
    prepare(countsOf(state));
    if (!startBand()) {
        state.SkipWithError("no band started");
        return;
    }
    // the first step apart
    bandStep(0);
    const quint64 renders = paintMainCtx()->documentRenders;
    int step = 0;
    for (auto _ : state)
        bandStep(++step);
    if (paintMainCtx()->documentRenders != renders)
        state.SkipWithError("a band move rendered the document");
    // the band from document (110, 25) to (300, 60)
    bandStep(1);
    const QImage overlay = toolOverlayImage(g_window);
    const QPoint inside = overlayTransform(g_window).map(QPoint(200, 55));
    if (qAlpha(overlay.pixel(inside)) == 0)
        state.SkipWithError("the band left no band in the overlay");
    endBand();
    if (state.range(0) == 100)
        g_bandOverlay = overlay;
    else if (overlay != g_bandOverlay)
        state.SkipWithError("the band left other overlay pixels than at 100 notes");
}

void bandFirstStep(benchmark::State &state)
{
    prepare(countsOf(state));
    for (auto _ : state) {
        state.PauseTiming();
        const bool started = startBand();
        state.ResumeTiming();
        bandStep(0);
        state.PauseTiming();
        endBand();
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("no band started");
            break;
        }
    }
}

// Qt's drag is replaced: its run lets the drag enter the window and, while it runs, times the
// drag moves that Qt would send; then drops it where it was picked up, which changes nothing.
benchmark::State *g_dragState = nullptr;
bool g_dragRan = false;

Qt::DropAction runDrag(QDrag *, Qt::DropActions, Qt::DropAction)
{
    benchmark::State &state = *g_dragState;
    g_dragRan = true;
    const int x = 60;
    const int y = g_window->toolBarsHeight() + 400;
    QMimeData data;
    QDragEnterEvent enter(QPoint(x + 51, y + 25), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(g_window, &enter);
    if (!enter.isAccepted() || !moveNotesContext()->dragging) {
        state.SkipWithError("the drag was not taken");
        return Qt::IgnoreAction;
    }
    g_window->repaint();
    const quint64 renders = paintMainCtx()->documentRenders;
    int step = 0;
    for (auto _ : state) {
        ++step;
        // below the first row of notes, where nothing lies
        QDragMoveEvent move(QPoint(x + 20 + step % 200, y + 60 + step % 10), Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
        move.accept();
        QCoreApplication::sendEvent(g_window, &move);
        g_window->repaint();
    }
    if (paintMainCtx()->documentRenders != renders)
        state.SkipWithError("a drag move rendered the document");
    QDragMoveEvent back(QPoint(x + 50, y + 25), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    back.accept();
    QCoreApplication::sendEvent(g_window, &back);
    QDropEvent drop(QPoint(x + 50, y + 25), Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g_window, &drop);
    return Qt::MoveAction;
}

void dragMove(benchmark::State &state)
{
    prepare(countsOf(state));
    // a press on the first note (document (0, 0) to (100, 50)) selects it, a pixel further starts
    // the drag, which runs once that move has been handled
    const int x = 60;
    const int y = g_window->toolBarsHeight() + 400;
    send(QEvent::MouseButtonPress, x + 50, y + 25, Qt::LeftButton, Qt::LeftButton);
    g_window->repaint();
    g_dragState = &state;
    g_dragRan = false;
    setExecDragHook(&runDrag);
    send(QEvent::MouseMove, x + 51, y + 25, Qt::NoButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(g_window, ToInvokeEvent::TypeId);
    setExecDragHook(nullptr);
    g_dragState = nullptr;
    if (!g_dragRan)
        state.SkipWithError("no drag started");
    else if (moveNotesContext()->dragging)
        state.SkipWithError("the drag did not end");
    g_window->repaint();
}

// Window points of the generated documents (both lay their first rows out alike): the middle of
// a note of the first row (column 0, 1, 2...), and the gap below the first row.
QPoint noteCentre(int column) { return QPoint(60 + 50 + 120 * column, g_window->toolBarsHeight() + 400 + 25); }
QPoint belowFirstRow(int dx = 0) { return QPoint(60 + 50 + dx, g_window->toolBarsHeight() + 400 + 65); }

// A click on the first note and on the next one in turn, each selecting its note alone, and the
// repaint: the element under the pointer found and the selection marks shown.
void click(benchmark::State &state)
{
    prepare(countsOf(state));
    auto *doc = com::vorlen::pinwell::doc::SingleDocUtil::currentDocument();
    int step = 0;
    bool selects = true;
    for (auto _ : state) {
        const QPoint at = noteCentre(step++ % 2);
        send(QEvent::MouseButtonPress, at.x(), at.y(), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at.x(), at.y(), Qt::LeftButton, Qt::NoButton);
        g_window->repaint();
        selects = selects && doc->selectedRefList()->count() == 1;
    }
    if (!selects)
        state.SkipWithError("a click did not select its note alone");
}

// Drags run by the bodies below in place of Qt's drag, which the move posts: the drag enters the
// window, moves and is dropped as Qt would send it.
QMimeData g_mime;
std::function<void()> g_dragBody;
bool g_bodyRan = false;

Qt::DropAction runDragBody(QDrag *, Qt::DropActions, Qt::DropAction)
{
    g_bodyRan = true;
    if (g_dragBody)
        g_dragBody();
    return Qt::MoveAction;
}

bool dragEnters(const QPoint &p)
{
    QDragEnterEvent enter(p, Qt::MoveAction, &g_mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QCoreApplication::sendEvent(g_window, &enter);
    return enter.isAccepted() && moveNotesContext()->dragging;
}

void dragTo(const QPoint &p)
{
    QDragMoveEvent move(p, Qt::MoveAction, &g_mime, Qt::LeftButton, Qt::NoModifier);
    move.accept();
    QCoreApplication::sendEvent(g_window, &move);
}

void dropAt(const QPoint &p)
{
    QDropEvent drop(p, Qt::MoveAction, &g_mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g_window, &drop);
}

bool pickUp(const QPoint &at, const std::function<void()> &body);

// A press on a note (a plain one selects it or keeps the selection) with the repaint after it;
// then the move of a pixel that picks the selection up, and the drag that the move posts, run by
// `body`. False when no drag ran, it did not end, or the marks the pick-up hides were not
// repainted.
bool dragFrom(const QPoint &at, const std::function<void()> &body)
{
    send(QEvent::MouseButtonPress, at.x(), at.y(), Qt::LeftButton, Qt::LeftButton);
    g_window->repaint();
    return pickUp(at, body);
}

// Paints what the program marked out of date, as its event loop paints it: those parts of the
// window only. False when nothing was marked, or some of it is still out of date after.
bool paintMarked()
{
    const PaintMainCtx *ctx = paintMainCtx();
    const bool marked = !ctx->staleParts.isEmpty() || ctx->documentDirty;
    QCoreApplication::sendPostedEvents(g_window, QEvent::UpdateRequest);
    return marked && ctx->staleParts.isEmpty() && !ctx->documentDirty;
}

bool pickUp(const QPoint &at, const std::function<void()> &body)
{
    g_dragBody = body;
    g_bodyRan = false;
    setExecDragHook(&runDragBody);
    send(QEvent::MouseMove, at.x() + 1, at.y(), Qt::NoButton, Qt::LeftButton);
    // the selection marks the pick-up hides go: the window repaints their places
    const bool painted = paintMarked();
    QCoreApplication::sendPostedEvents(g_window, ToInvokeEvent::TypeId);
    setExecDragHook(nullptr);
    g_dragBody = nullptr;
    return painted && g_bodyRan && !moveNotesContext()->dragging;
}

// The window idles between a press and the first move (a hand takes a while to move a pixel):
// what the press left for then runs, as the event loop runs it.
void idleAfterPress() { QCoreApplication::sendPostedEvents(g_window, ToInvokeEvent::TypeId); }

// After a gesture the window idles: its event loop runs what the gesture posted, and the finished
// drag goes. (Left in the queue, posted events would slow every later look through it.)
void idleAfterGesture()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

// Keeps the timing paused once, whatever path a drag took.
struct Pause {
    benchmark::State &state;
    bool paused = false;
    void now()
    {
        if (!paused)
            state.PauseTiming();
        paused = true;
    }
    void resume()
    {
        if (paused)
            state.ResumeTiming();
        paused = false;
    }
};

// The first step of a drag: the move that picks the first note up with the repaint of the
// places of the marks it hides, the drag entering the window and its first move with the
// repaint. At a link drag the first move lands on the next note, which becomes the link target.
void firstStep(benchmark::State &state, const QPoint &firstMove)
{
    prepare(countsOf(state));
    const QPoint grip = noteCentre(0);
    bool ok = true;
    for (auto _ : state) {
        Pause pause{state};
        pause.now();
        send(QEvent::MouseButtonPress, grip.x(), grip.y(), Qt::LeftButton, Qt::LeftButton);
        g_window->repaint();
        idleAfterPress();
        pause.resume();
        bool entered = false;
        ok = pickUp(grip, [&] {
            entered = dragEnters(grip + QPoint(1, 0));
            dragTo(firstMove);
            g_window->repaint();
            pause.now();
            // back where it was picked up: nothing moves, nothing is recorded
            dragTo(grip);
            dropAt(grip);
            g_window->repaint();
        }) && entered;
        pause.now();
        g_window->repaint();
        idleAfterGesture();
        pause.resume();
        if (!ok)
            break;
    }
    if (!ok)
        state.SkipWithError("the drag did not run");
}

void dragFirstStep(benchmark::State &state) { firstStep(state, belowFirstRow(30)); }
void linkDragFirstStep(benchmark::State &state) { firstStep(state, noteCentre(1)); }

// The later steps of a link drag: moves onto the next note and the one after it in turn, each
// marking another link target, and the repaint.
void linkDragStep(benchmark::State &state)
{
    prepare(countsOf(state));
    const QPoint grip = noteCentre(0);
    bool entered = false;
    const bool ran = dragFrom(grip, [&] {
        entered = dragEnters(grip + QPoint(1, 0));
        dragTo(noteCentre(1));
        g_window->repaint();
        int step = 0;
        for (auto _ : state) {
            ++step;
            dragTo(noteCentre(1 + step % 2) + QPoint(step % 7, 0));
            g_window->repaint();
        }
        dragTo(grip);
        dropAt(grip);
        g_window->repaint();
    });
    if (!ran || !entered)
        state.SkipWithError("the drag did not run");
}

// One wheel notch over the middle of the block of notes, in and out in turn, and the repaint.
void wheelZoom(benchmark::State &state)
{
    prepare(countsOf(state));
    const QPointF at(60 + 600, g_window->toolBarsHeight() + 400 + 400);
    int step = 0;
    const int zoom = ConfigUtil::currentConfig()->props()->zoom();
    for (auto _ : state) {
        const int delta = step++ % 2 ? -120 : 120;
        QWheelEvent e(at, QPointF(g_window->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(g_window, &e);
        g_window->repaint();
    }
    if (ConfigUtil::currentConfig()->props()->zoom() != zoom + (step % 2 ? 10 : 0))
        state.SkipWithError("the wheel did not zoom");
}

// One move of the first note's right border while it is dragged, to one and to another width in
// turn (the note's width follows, its text is measured again), and the repaint.
void edgeDragStep(benchmark::State &state)
{
    prepare(countsOf(state));
    using namespace com::vorlen::pinwell::doc;
    NoteRef *first = SingleDocUtil::currentDocument()->noteRefList()->at(0);
    // on the right band of the first note (document x 96 to 100)
    const QPoint edge(60 + 98, g_window->toolBarsHeight() + 400 + 25);
    send(QEvent::MouseMove, edge.x(), edge.y(), Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, edge.x(), edge.y(), Qt::LeftButton, Qt::LeftButton);
    g_window->repaint();
    // The note's text on one line is wider than the note (about 335): the border goes well beyond
    // it, or the note's least width would hold it and no step would resize anything.
    const auto reach = [](int step) { return 400 + step % 2 * 20; };
    int step = 0;
    for (auto _ : state) {
        ++step;
        send(QEvent::MouseMove, edge.x() + reach(step), edge.y(), Qt::NoButton, Qt::LeftButton);
        g_window->repaint();
    }
    const int width = first->bound()->width;
    send(QEvent::MouseMove, edge.x() + reach(step + 1), edge.y(), Qt::NoButton, Qt::LeftButton);
    const int nextWidth = first->bound()->width;
    send(QEvent::MouseButtonRelease, edge.x(), edge.y(), Qt::LeftButton, Qt::NoButton);
    g_window->repaint();
    if (width != 100 + reach(step) || nextWidth != 100 + reach(step + 1))
        state.SkipWithError("the border did not follow");
}

// The right-button press that starts a pan, and the repaint; a move and the release follow
// untimed, to and fro.
void panPress(benchmark::State &state)
{
    prepare(countsOf(state));
    int step = 0;
    // a first pan: its paints make the picture that the later ones keep
    send(QEvent::MouseButtonPress, 900, 500, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, 910, 505, Qt::NoButton, Qt::RightButton);
    g_window->repaint();
    send(QEvent::MouseButtonRelease, 910, 505, Qt::RightButton, Qt::NoButton);
    g_window->repaint();
    for (auto _ : state) {
        const int dx = step++ % 2 ? -10 : 10;
        send(QEvent::MouseButtonPress, 900, 500, Qt::RightButton, Qt::RightButton);
        g_window->repaint();
        state.PauseTiming();
        send(QEvent::MouseMove, 900 + dx, 500, Qt::NoButton, Qt::RightButton);
        g_window->repaint();
        send(QEvent::MouseButtonRelease, 900 + dx, 500, Qt::RightButton, Qt::NoButton);
        g_window->repaint();
        state.ResumeTiming();
    }
}

// Everything selected, as Ctrl+A leaves it, and painted.
void selectEverything()
{
    using namespace com::vorlen::pinwell::doc;
    SingleDoc *root = SingleDocUtil::currentDocument();
    for (ZOrderRef *z : root->zOrderRefList()->list()) {
        GraphicElement *e = z->geRef();
        if (e && !e->selected()) {
            e->setSelected(true);
            root->appendToSelectedRefList(e);
        }
    }
    updateCanvas(g_window);
    g_window->repaint();
}

// With everything selected: the first step of a drag of it all (as firstStep), and its drop 20
// units lower and back.
void dragAllFirstStep(benchmark::State &state)
{
    prepare(countsOf(state));
    selectEverything();
    const QPoint grip = noteCentre(0);
    bool ok = true;
    for (auto _ : state) {
        Pause pause{state};
        pause.now();
        send(QEvent::MouseButtonPress, grip.x(), grip.y(), Qt::LeftButton, Qt::LeftButton);
        g_window->repaint();
        idleAfterPress();
        pause.resume();
        bool entered = false;
        ok = pickUp(grip, [&] {
            entered = dragEnters(grip + QPoint(1, 0));
            dragTo(belowFirstRow(30));
            g_window->repaint();
            pause.now();
            dragTo(grip);
            dropAt(grip);
            g_window->repaint();
        }) && entered;
        pause.now();
        g_window->repaint();
        idleAfterGesture();
        pause.resume();
        if (!ok)
            break;
    }
    if (!ok)
        state.SkipWithError("the drag did not run");
}

void dropAll(benchmark::State &state)
{
    prepare(countsOf(state));
    selectEverything();
    bool ok = true;
    int step = 0;
    for (auto _ : state) {
        Pause pause{state};
        pause.now();
        idleAfterGesture();
        const int dy = step++ % 2 ? -20 : 20;
        const QPoint grip = noteCentre(0) + QPoint(0, dy > 0 ? 0 : 20);
        bool entered = false;
        ok = dragFrom(grip, [&] {
            entered = dragEnters(grip + QPoint(1, 0));
            dragTo(grip + QPoint(0, dy));
            g_window->repaint();
            pause.resume();
            dropAt(grip + QPoint(0, dy));
            g_window->repaint();
            pause.now();
        }) && entered;
        pause.resume();
        if (!ok)
            break;
    }
    if (!ok)
        state.SkipWithError("no drop");
}

// The first note edited in place, its text ending in a letter that a keystroke types again, with
// the first paint of the edit behind it; false when no edit started.
bool startEditing()
{
    using namespace com::vorlen::pinwell;
    doc::SingleDoc *root = doc::SingleDocUtil::currentDocument();
    doc::NoteRef *first = root->noteRefList()->count() ? root->noteRefList()->at(0) : nullptr;
    if (!first)
        return false;
    first->setAutofit(false);
    ui::crud::OnStartEditNote::fire(g_window, first, false);
    g_window->repaint();
    return ui::crud::editNoteState()->editing;
}

void stopEditing()
{
    com::vorlen::pinwell::ui::crud::OnFinishEditNote::fire(g_window);
    g_window->repaint();
}

void sendKey(int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(g_window, &press);
}

void editKeystroke(benchmark::State &state)
{
    prepare(countsOf(state));
    if (!startEditing()) {
        state.SkipWithError("no edit started");
        return;
    }
    // the first letter may change the note's height; the timed ones type over it
    sendKey(Qt::Key_X, "x");
    g_window->repaint();
    const quint64 renders = paintMainCtx()->documentRenders;
    for (auto _ : state) {
        sendKey(Qt::Key_Backspace, QString());
        sendKey(Qt::Key_X, "x");
        g_window->repaint();
    }
    if (paintMainCtx()->documentRenders != renders)
        state.SkipWithError("a keystroke rendered the whole document");
    stopEditing();
}

void caretBlink(benchmark::State &state)
{
    prepare(countsOf(state));
    if (!startEditing()) {
        state.SkipWithError("no edit started");
        return;
    }
    auto *st = com::vorlen::pinwell::ui::crud::editNoteState();
    const quint64 renders = paintMainCtx()->documentRenders;
    for (auto _ : state) {
        st->onTimer();
        g_window->repaint();
    }
    if (paintMainCtx()->documentRenders != renders)
        state.SkipWithError("a blink rendered the whole document");
    stopEditing();
}

BENCHMARK(fullRender)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(panStep)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(hoverMove)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(hoverChange)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(bandMove)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
// every step follows a press that renders the document: a few are enough
BENCHMARK(bandFirstStep)->Arg(10000)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(dragMove)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(click)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(editKeystroke)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(caretBlink)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(dragFirstStep)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(linkDragFirstStep)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(linkDragStep)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(wheelZoom)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(edgeDragStep)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(panPress)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
// each step carries every element: a few are enough
BENCHMARK(dragAllFirstStep)->Arg(100)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(dropAll)->Arg(100)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FrameParts parts;
    MainWindow::setParts(&parts);
    registerMouseOverMain();
    registerPaintMain();
    registerCoordinatesTranslation();
    registerCoordinatesZoom();
    registerHyperlink();
    registerMouseSelect();
    registerDragNoteEdge();
    registerRectSelect();
    registerMoveNotes();
    com::vorlen::pinwell::ui::crud::registerLinkNotes();
    registerAnnotationLink();
    com::vorlen::pinwell::ui::crud::registerEditNote();
    com::vorlen::pinwell::AppStart::fire();
    MainWindow window;
    g_window = &window;
    setMainWindow(&window);
    // The memory of the program with a document of two notes in a 1600 x 1000 window, idle: its
    // peak so far, the pictures of the canvas included.
    window.resize(1600, 1000);
    window.show();
    // repaint paints at once only on a window that is exposed
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    draftgen::generate({2, 0, 1, 0});
    showDocument();
    QCoreApplication::processEvents();
    window.repaint();
    const long idlePeakKb = benchreport::statusKb("VmHWM");
    window.resize(1920, 1080);
    QCoreApplication::processEvents();
    const quint64 rendersBefore = paintMainCtx()->documentRenders;
    updateCanvas(&window);
    window.repaint();
    if (paintMainCtx()->documentRenders == rendersBefore) {
        std::printf("the window did not paint\n");
        return 1;
    }

    // Peak memory of the first full render of the large document: the two pictures and the walk.
    draftgen::generate(kLarge);
    const long renderPeakKb = benchreport::peakKbOf(&showDocument);

    benchmark::Initialize(&argc, argv);
    benchreport::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const auto figure = [&](const std::string &name) { return collector.figure(name); };
    std::printf("\nmedian of the repetitions (window 1920 x 1080):\n");
    const char *names[] = {"fullRender", "panStep",  "hoverMove",     "hoverChange", "bandMove",
                           "dragMove",   "editKeystroke", "caretBlink", "wheelZoom", "edgeDragStep",
                           "click"};
    const char *figures[] = {"dragFirstStep", "linkDragFirstStep", "linkDragStep", "panPress", "dragAllFirstStep",
                             "dropAll"};
    for (const char *name : names) {
        for (const char *size : {"100", "10000"}) {
            const benchreport::Collector::Figure f = figure(std::string(name) + "/" + size);
            std::printf("  %-12s %6s notes %9.3f ms processor %9.3f ms wall\n", name, size, f.cpuMs, f.realMs);
        }
    }
    for (const char *name : figures) {
        for (const char *size : {"100", "10000"}) {
            const benchreport::Collector::Figure f = figure(std::string(name) + "/" + size);
            std::printf("  %-17s %6s notes %9.3f ms processor %9.3f ms wall\n", name, size, f.cpuMs, f.realMs);
        }
    }
    std::printf("  peak memory of the first full render at 10000 notes: %.1f MB\n", renderPeakKb / 1024.0);
    std::printf("  peak memory of the program idle with two notes in a 1600 x 1000 window: %.1f MB\n",
                idlePeakKb / 1024.0);
    const benchreport::Collector::Figure first = figure("bandFirstStep/10000");
    std::printf("  %-12s %6s notes %9.3f ms processor %9.3f ms wall\n", "bandFirst", "10000", first.cpuMs, first.realMs);
    std::printf("target: a full render, a pan step, a hover move, a hover change, a band move, a drag move, an edit "
                "keystroke, a caret blink, a wheel notch, a step of an edge drag and a "
                "click at 10000 notes within 2x their cost at 100 notes; the first step of a band, of a drag and of a link "
                "drag within 3x a later one; a pan press within 3x a pan step; the idle program under 100 MB\n");
    for (const char *name : names)
        collector.printRatio(std::string(name) + "_10000_vs_100", std::string(name) + "/10000", std::string(name) + "/100");
    collector.printRatio("bandFirstStep_vs_bandStep_10000", "bandFirstStep/10000", "bandMove/10000");
    collector.printRatio("dragFirstStep_vs_dragStep_10000", "dragFirstStep/10000", "dragMove/10000");
    collector.printRatio("linkDragFirstStep_vs_linkDragStep_10000", "linkDragFirstStep/10000", "linkDragStep/10000");
    collector.printRatio("panPress_vs_panStep_100", "panPress/100", "panStep/100");
    collector.printRatio("panPress_vs_panStep_10000", "panPress/10000", "panStep/10000");
    collector.printRatio("dragAllFirstStep_10000_vs_100", "dragAllFirstStep/10000", "dragAllFirstStep/100");
    collector.printRatio("dropAll_10000_vs_100", "dropAll/10000", "dropAll/100");
    std::printf("peak_mb full_render_10000_notes %.1f\n", renderPeakKb / 1024.0);
    std::printf("peak_mb idle_window_small_document %.1f\n", idlePeakKb / 1024.0);
    setMainWindow(nullptr);
    return collector.verdict();
}
