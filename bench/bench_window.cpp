// Steps of the whole program's window, each from the input event until the window is idle again:
// what the event does, everything it posts (the repaint of the marked parts, the property panels'
// refresh, the auto-save's schedule, the memory given back), as the event loop runs it. The
// window is the program's, assembled and started as main does, shown at 1920 x 1080; the
// documents are generated (bench/draftgen.h), saved and opened as the user opens a file. Measured
// in the same run:
// - bare parse: QJsonDocument::fromJson of the 10,000-note file's bytes (read beforehand);
// - delete all: Delete with everything selected; undo delete all: Ctrl+Z after it;
// - nudge all: an arrow key with everything selected (after a first, untimed one that fits the
//   generated notes to their texts);
// - drag all first step: with everything selected, the move that picks it up, the drag entering
//   the window and its first move; drop all: the drop of everything 20 units lower (and back),
//   after an untimed arrow key that fits the generated notes to their texts;
// - new document after a large one: "新建" from the changed document, "不保存" answered;
// - drop: the first note dragged 20 units lower (and back) and dropped, as one undo step;
// - link drop: the first note dropped onto a note of the third row (the link made; undone
//   untimed);
// - undo move: Ctrl+Z after such a drop;
// - undo link: Ctrl+Z after such a link drop.
// The ratios compare the whole-document steps at 10,000 notes with the bare parse of the same
// document, and the single-element steps and "新建" at 10,000 notes with 100 notes. Before the
// timed runs, in a process that has done nothing else: the resident memory after gestures on
// everything (nudges, their undos and redos, a drag of everything, its undo, an auto-save) and
// "新建", against the idle program with the 10,000-note document open. A figure that cannot be
// measured fails the program.
//
// Prints Google Benchmark's table, then each figure, and ends with lines a script can read:
//   ratio <name> <value>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QDragMoveEvent>
#include <QProcess>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <functional>
#include <string>

#include "app/main/mainwindowassembly.h"
#include "app/main/registration.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/diagram/singledocutil.h"
#include "editing/viewmenus.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/offthread.h"
#include "benchreport.h"
#include "draftgen.h"

namespace {

using namespace com::vorlen::pinwell;
using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::config::ConfigUtil;
using com::vorlen::pinwell::ui::basic::moveNotesContext;

// The documents of the window measurements: the small one in a block of 10 x 10 notes, so that
// around the notes the pointer works on it has the neighbours the large one has.
const draftgen::Counts kSmall{100, 1, 60, 1, 10};
const draftgen::Counts kLarge{10000, 100, 6000, 20};

MainWindow *g_window = nullptr;
QString g_folder;

const draftgen::Counts &countsOf(const benchmark::State &state) { return state.range(0) == 100 ? kSmall : kLarge; }
SingleDoc *document() { return SingleDocUtil::currentDocument(); }
SingleDocUtil *util() { return SingleDocUtil::instance(); }

// What the event loop runs once an event has been handled, until nothing is left but timers that
// fall due later (the auto-save five seconds on): posted calls, repaints of what was marked, the
// deletions Qt defers.
void idle()
{
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QCoreApplication::sendEvent(g_window, &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers);
    QCoreApplication::sendEvent(g_window, &release);
}

void mouse(QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(p), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(g_window, &e);
}

QString fileOf(const draftgen::Counts &counts) { return g_folder + QStringLiteral("/n%1.draft").arg(counts.notes); }

// Window points of the generated documents, whose view puts document (0, 0) at window
// (100, tool bars + 200): the middle of a note of the first row, and the gap below that row.
QPoint origin() { return QPoint(100, g_window->toolBarsHeight() + 200); }
QPoint noteCentre(int column) { return origin() + QPoint(50 + 120 * column, 25); }

// Writes the generated document of that size once, with the view above.
bool writeDocument(const draftgen::Counts &counts)
{
    if (QFile::exists(fileOf(counts)))
        return true;
    SingleDoc *root = draftgen::generate(counts);
    root->props()->setCX(origin().x());
    root->props()->setCY(origin().y());
    root->props()->setZm(100);
    util()->discardTransaction();
    const bool saved = util()->save(fileOf(counts));
    util()->newDocument();
    util()->discardTransaction();
    return saved;
}

// The generated document of that size opened as the user opens a file, the window idle after.
bool open(const draftgen::Counts &counts)
{
    if (!writeDocument(counts))
        return false;
    // "不保存" to whatever the document before asks
    setDialogAnswerHook([](const DialogRequest &) { return QVariant(1); });
    ui::framework::OnOpenDocAction::fire(g_window, fileOf(counts));
    idle();
    // A user looks at what opened before the first step; meanwhile the window gives the read
    // document the ids a save would, a slice at a time: wait until no more are given.
    QElapsedTimer waited;
    waited.start();
    for (int still = 0, last = -1; still < 4 && waited.elapsed() < 5000;) {
        QTest::qWait(15);
        const int given = util()->context->counter();
        still = given == last ? still + 1 : 0;
        last = given;
    }
    return ConfigUtil::currentConfig()->props()->lastFile() == fileOf(counts)
           && document()->noteRefList()->count() == counts.notes;
}

int placedNodes()
{
    return document()->noteRefList()->count() + document()->shapeRefList()->count();
}

int selectedNodes()
{
    int n = 0;
    for (GraphicElement *e : document()->selectedRefList()->list())
        n += e->typeCode() == TypeNoteRef || e->typeCode() == TypeShapeRef;
    return n;
}

bool selectAll()
{
    key(Qt::Key_A, Qt::ControlModifier);
    idle();
    return selectedNodes() == placedNodes();
}

const Rect *firstBound() { return document()->noteRefList()->at(0)->bound(); }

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

// Qt's drag is replaced: the move that picks the selection up posts the drag, whose run enters
// the window, moves and drops as Qt would send it, each event followed by what the event loop
// runs meanwhile (`body` does that).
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
    idle();
    return enter.isAccepted() && moveNotesContext()->dragging;
}

void dragTo(const QPoint &p)
{
    QDragMoveEvent move(p, Qt::MoveAction, &g_mime, Qt::LeftButton, Qt::NoModifier);
    move.accept();
    QCoreApplication::sendEvent(g_window, &move);
    idle();
}

void dropAt(const QPoint &p)
{
    QDropEvent drop(p, Qt::MoveAction, &g_mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g_window, &drop);
    idle();
}

// A press on a node at `at` (selecting it unless it is selected) and the window idle after it
// (the hand takes a while to move a pixel); then `moved` runs the move of a pixel that picks the
// selection up, and the posted drag runs `body`. False when no drag ran or it did not end.
bool drag(const QPoint &at, const std::function<void()> &body, const std::function<void()> &moved = nullptr)
{
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    idle();
    g_dragBody = body;
    g_bodyRan = false;
    setExecDragHook(&runDragBody);
    if (moved)
        moved();
    mouse(QEvent::MouseMove, at + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    idle();
    setExecDragHook(nullptr);
    g_dragBody = nullptr;
    return g_bodyRan && !moveNotesContext()->dragging;
}

// A drag from `at` dropped `dy` window pixels lower (and the drop alone timed, with `pause`).
bool dragAndDrop(const QPoint &at, const QPoint &to, Pause *pause)
{
    bool entered = false;
    const bool ran = drag(at, [&] {
        entered = dragEnters(at + QPoint(1, 0));
        dragTo(to);
        if (pause)
            pause->resume();
        dropAt(to);
    });
    return ran && entered;
}

// --- the bare parse -------------------------------------------------------------------------

// QJsonDocument::fromJson of the file's bytes, read into memory beforehand, with the document
// open as the steps have it; the parsed tree is freed untimed. A first parse is not timed: it
// grows the heap, and on this kind of machine a page touched for the first time costs tens of
// microseconds, so that a parse into fresh memory (and a read of the file into a fresh buffer)
// costs several times the parse itself. The steps run in a heap grown as well.
void bareParse(benchmark::State &state)
{
    if (!open(kLarge)) {
        state.SkipWithError("the document did not open");
        return;
    }
    QFile f(fileOf(kLarge));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the file could not be read");
        return;
    }
    const QByteArray bytes = f.readAll();
    if (!QJsonDocument::fromJson(bytes).isObject()) {
        state.SkipWithError("the file did not parse");
        return;
    }
    for (auto _ : state) {
        auto *parsed = new QJsonDocument(QJsonDocument::fromJson(bytes));
        state.PauseTiming();
        const bool ok = parsed->isObject();
        delete parsed;
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the file did not parse");
            break;
        }
    }
}

// --- steps on everything ------------------------------------------------------------------------

void deleteAll(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    const int nodes = placedNodes();
    for (auto _ : state) {
        state.PauseTiming();
        const bool all = selectAll();
        state.ResumeTiming();
        key(Qt::Key_Delete);
        idle();
        state.PauseTiming();
        const bool gone = placedNodes() == 0;
        key(Qt::Key_Z, Qt::ControlModifier);
        idle();
        const bool back = placedNodes() == nodes;
        // the history of every step would fill the memory of a long run
        util()->clearHistory();
        state.ResumeTiming();
        if (!all || !gone || !back) {
            state.SkipWithError("Delete did not remove everything, or Ctrl+Z did not bring it back");
            break;
        }
    }
}

void undoDeleteAll(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    const int nodes = placedNodes();
    for (auto _ : state) {
        state.PauseTiming();
        const bool all = selectAll();
        key(Qt::Key_Delete);
        idle();
        const bool gone = placedNodes() == 0;
        state.ResumeTiming();
        key(Qt::Key_Z, Qt::ControlModifier);
        idle();
        state.PauseTiming();
        const bool back = placedNodes() == nodes;
        util()->clearHistory();
        state.ResumeTiming();
        if (!all || !gone || !back) {
            state.SkipWithError("Ctrl+Z did not bring back what Delete removed");
            break;
        }
    }
}

void nudgeAll(benchmark::State &state)
{
    if (!open(countsOf(state)) || !selectAll()) {
        state.SkipWithError("the document did not open, or Ctrl+A did not select everything");
        return;
    }
    // The first step after opening fits the generated notes to their texts (the file's sizes are
    // not fitted): work of its own, once, at both sizes.
    key(Qt::Key_Left);
    idle();
    util()->clearHistory();
    int step = 0;
    for (auto _ : state) {
        const int before = firstBound()->left;
        const int way = step++ % 2 ? Qt::Key_Left : Qt::Key_Right;
        key(way);
        idle();
        state.PauseTiming();
        const bool moved = firstBound()->left == before + (way == Qt::Key_Right ? 1 : -1);
        util()->clearHistory();
        state.ResumeTiming();
        if (!moved) {
            state.SkipWithError("the key did not move the notes");
            break;
        }
    }
}

// With everything selected: the move that picks it up (the press before it and its idle time
// untimed), the drag entering the window and its first move; then, untimed, the drop where it
// was picked up, which changes nothing.
void dragAllFirstStep(benchmark::State &state)
{
    if (!open(countsOf(state)) || !selectAll()) {
        state.SkipWithError("the document did not open, or Ctrl+A did not select everything");
        return;
    }
    const QPoint grip = noteCentre(0);
    bool ok = true;
    for (auto _ : state) {
        Pause pause{state};
        pause.now();
        bool entered = false;
        const int undos = util()->undoList.size();
        ok = drag(
                 grip,
                 [&] {
                     entered = dragEnters(grip + QPoint(1, 0));
                     dragTo(grip + QPoint(30, 40));
                     pause.now();
                     dragTo(grip);
                     dropAt(grip);
                 },
                 [&] { pause.resume(); })
             && entered && util()->undoList.size() == undos;
        pause.resume();
        if (!ok)
            break;
    }
    if (!ok)
        state.SkipWithError("the drag did not run");
}

void dropAll(benchmark::State &state)
{
    if (!open(countsOf(state)) || !selectAll()) {
        state.SkipWithError("the document did not open, or Ctrl+A did not select everything");
        return;
    }
    // The first step after opening fits the generated notes to their texts, as for nudgeAll: a
    // file the program saved holds fitted sizes, so a drop in the window does not do that work.
    key(Qt::Key_Left);
    idle();
    util()->clearHistory();
    bool ok = true;
    int step = 0;
    for (auto _ : state) {
        Pause pause{state};
        pause.now();
        const int dy = step++ % 2 ? -20 : 20;
        const QPoint grip = noteCentre(0) + QPoint(0, dy > 0 ? 0 : 20);
        const int top = firstBound()->top;
        ok = dragAndDrop(grip, grip + QPoint(0, dy), &pause);
        pause.now();
        ok = ok && firstBound()->top == top + dy;
        util()->clearHistory();
        pause.resume();
        if (!ok)
            break;
    }
    if (!ok)
        state.SkipWithError("the drop did not move everything");
}

// "新建" from a changed document of that size, "不保存" answered.
void newDocumentAfterALargeOne(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        bool ok = open(countsOf(state)) && selectAll();
        key(Qt::Key_Right);
        idle();
        ok = ok && ConfigUtil::currentConfig()->props()->modified();
        int asked = 0;
        setDialogAnswerHook([&asked](const DialogRequest &) {
            ++asked;
            return QVariant(1);
        });
        state.ResumeTiming();
        ui::framework::OnNewDocAction::fire(g_window);
        idle();
        state.PauseTiming();
        ok = ok && asked == 1 && document()->noteRefList()->count() == 0;
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("no question, or no new document");
            break;
        }
    }
}

// --- replacing a large document -----------------------------------------------------------

// Ctrl+Y after Delete of everything and its undo (both untimed), undone again untimed.
void redoDeleteAll(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    const int nodes = placedNodes();
    for (auto _ : state) {
        state.PauseTiming();
        const bool all = selectAll();
        key(Qt::Key_Delete);
        idle();
        key(Qt::Key_Z, Qt::ControlModifier);
        idle();
        const bool back = placedNodes() == nodes;
        state.ResumeTiming();
        key(Qt::Key_Y, Qt::ControlModifier);
        idle();
        state.PauseTiming();
        const bool gone = placedNodes() == 0;
        key(Qt::Key_Z, Qt::ControlModifier);
        idle();
        const bool again = placedNodes() == nodes;
        util()->clearHistory();
        state.ResumeTiming();
        if (!all || !back || !gone || !again) {
            state.SkipWithError("Ctrl+Y did not remove again what Delete removed");
            break;
        }
    }
}

// "新建" from the document after a Delete of everything and its undo (its history holds the
// removal of everything), "不保存" answered: the worst case of "新建".
void newDocumentAfterDeleteAll(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        bool ok = open(countsOf(state)) && selectAll();
        const int nodes = placedNodes();
        key(Qt::Key_Delete);
        idle();
        key(Qt::Key_Z, Qt::ControlModifier);
        idle();
        ok = ok && placedNodes() == nodes && ConfigUtil::currentConfig()->props()->modified();
        int asked = 0;
        setDialogAnswerHook([&asked](const DialogRequest &) {
            ++asked;
            return QVariant(1);
        });
        state.ResumeTiming();
        ui::framework::OnNewDocAction::fire(g_window);
        idle();
        state.PauseTiming();
        ok = ok && asked == 1 && document()->noteRefList()->count() == 0;
        // what the replaced document left is freed off the window's thread meanwhile
        waitForOffWindowThreadWork();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("no question, or no new document");
            break;
        }
    }
}

// An open of the 100-note document (as "打开最近文件" opens it) from the 10,000-note one.
void openSmallAfterLarge(benchmark::State &state)
{
    if (!writeDocument(kSmall)) {
        state.SkipWithError("the small document was not written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bool ok = open(kLarge);
        state.ResumeTiming();
        ui::framework::OnOpenDocAction::fire(g_window, fileOf(kSmall));
        idle();
        state.PauseTiming();
        ok = ok && document()->noteRefList()->count() == kSmall.notes;
        waitForOffWindowThreadWork();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the small document did not open");
            break;
        }
    }
}

// --- steps on one element -------------------------------------------------------------------

// A drag of the first note dropped 20 units lower (the next iteration drops it back).
void drop(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    bool ok = true;
    int step = 0;
    // the first move fits the note to its text: not timed
    for (auto _ : state) {
        Pause pause{state};
        pause.now();
        const int dy = step++ % 2 ? -20 : 20;
        const QPoint grip = noteCentre(0) + QPoint(0, dy > 0 ? 0 : 20);
        const int undos = util()->undoList.size();
        ok = dragAndDrop(grip, grip + QPoint(0, dy), step == 1 ? nullptr : &pause);
        ok = ok && util()->undoList.size() == undos + 1;
        pause.resume();
        if (!ok)
            break;
    }
    if (!ok)
        state.SkipWithError("no drop moved the note");
}

// The first note dropped onto the first note of the third row (no link joins them yet, as the
// generator links neighbours): a link between them; undone, untimed.
void linkDrop(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    bool ok = true;
    for (auto _ : state) {
        Pause pause{state};
        pause.now();
        const int links = document()->linkRefList()->count();
        ok = dragAndDrop(noteCentre(0), noteCentre(0) + QPoint(0, 160), &pause);
        pause.now();
        ok = ok && document()->linkRefList()->count() == links + 1;
        key(Qt::Key_Z, Qt::ControlModifier);
        idle();
        ok = ok && document()->linkRefList()->count() == links;
        pause.resume();
        if (!ok)
            break;
    }
    if (!ok)
        state.SkipWithError("the drop made no link, or its undo did not take it away");
}

// Ctrl+Z after the first note was dropped 20 units lower.
void undoMove(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        const QPoint grip = noteCentre(0);
        ok = dragAndDrop(grip, grip + QPoint(0, 20), nullptr);
        const int top = firstBound()->top;
        state.ResumeTiming();
        key(Qt::Key_Z, Qt::ControlModifier);
        idle();
        state.PauseTiming();
        ok = ok && firstBound()->top == top - 20;
        state.ResumeTiming();
        if (!ok)
            break;
    }
    if (!ok)
        state.SkipWithError("the undo did not move the note back");
}

// Ctrl+Z after the first note was dropped onto the first note of the third row (the link made
// then is taken away).
void undoLink(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        const int links = document()->linkRefList()->count();
        ok = dragAndDrop(noteCentre(0), noteCentre(0) + QPoint(0, 160), nullptr)
             && document()->linkRefList()->count() == links + 1;
        state.ResumeTiming();
        key(Qt::Key_Z, Qt::ControlModifier);
        idle();
        state.PauseTiming();
        ok = ok && document()->linkRefList()->count() == links;
        state.ResumeTiming();
        if (!ok)
            break;
    }
    if (!ok)
        state.SkipWithError("the drop made no link, or its undo did not take it away");
}

// a step on everything at 10,000 notes costs seconds: a few are enough
BENCHMARK(bareParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(deleteAll)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(undoDeleteAll)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(nudgeAll)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(dragAllFirstStep)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(dropAll)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(newDocumentAfterALargeOne)->Arg(100)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(redoDeleteAll)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(newDocumentAfterDeleteAll)->Arg(10000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(openSmallAfterLarge)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(drop)->Arg(100)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(linkDrop)->Arg(100)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(undoMove)->Arg(100)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(undoLink)->Arg(100)->Arg(10000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// A drag of everything and its undo, then the auto-save that falls due afterwards; false when a
// step did not happen.
bool dragEverythingUndoAndAutoSave()
{
    if (!selectAll())
        return false;
    const int top = firstBound()->top;
    if (!dragAndDrop(noteCentre(0), noteCentre(0) + QPoint(40, 30), nullptr) || firstBound()->top != top + 30)
        return false;
    key(Qt::Key_Z, Qt::ControlModifier);
    idle();
    com::vorlen::pinwell::doc::startAutoSaveWrite(fileOf(kLarge));
    for (int i = 0; i < 6000 && com::vorlen::pinwell::doc::autoSaveCtx()->saving; ++i) {
        idle();
        QTest::qWait(5);
    }
    return !com::vorlen::pinwell::doc::autoSaveCtx()->saving;
}

// "新建", its question answered "不保存".
void newDocumentNotSaving()
{
    setDialogAnswerHook([](const DialogRequest &) { return QVariant(1); });
    ui::framework::OnNewDocAction::fire(g_window);
    idle();
}

// The resident memory after gestures on everything and "新建", by that of the program idle with
// the 10,000-note document open; -1 when it could not be measured.
double memoryAfterNewVsIdle()
{
    if (!open(kLarge))
        return -1;
    // the document the open replaced is freed off the window's thread meanwhile
    waitForOffWindowThreadWork();
    const long idleKb = benchreport::statusKb("VmRSS");
    if (!selectAll())
        return -1;
    for (int i = 0; i < 6; ++i) {
        key(i % 2 ? Qt::Key_Down : Qt::Key_Right);
        idle();
    }
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Z, Qt::ControlModifier);
        idle();
    }
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Y, Qt::ControlModifier);
        idle();
    }
    if (!dragEverythingUndoAndAutoSave())
        return -1;
    const long busyKb = benchreport::statusKb("VmRSS");
    newDocumentNotSaving();
    // the freed memory goes back to the system a moment later, off the window's thread
    QTest::qWait(1500);
    QThreadPool::globalInstance()->waitForDone();
    const long afterKb = benchreport::statusKb("VmRSS");
    if (document()->noteRefList()->count() != 0 || idleKb <= 0 || afterKb <= 0)
        return -1;
    std::printf("resident memory: idle with 10000 notes %.1f MB, after the gestures %.1f MB, after new %.1f MB\n",
                idleKb / 1024.0, busyKb / 1024.0, afterKb / 1024.0);
    return double(afterKb) / idleKb;
}

// --- clicks while a large view is drawn bit by bit ------------------------------------------

// The time from "看全图" at 10,000 notes (chosen from the view menu's entry while the event loop
// runs) until the picture is complete, with a click every 100 ms meanwhile (on a note and on empty
// canvas in turn, each selecting or deselecting and moving the last-click cross) or without; the
// picture is then compared with a render of the whole document at once at its view, where it
// holds one. Medians of `rounds`; an error text when it could not be measured.
struct OverviewClicks {
    double without = -1;
    double with = -1;
    int clicks = 0;
    QString error;
};

namespace overview {

using com::vorlen::pinwell::ui::basic::PaintMainCtx;
using com::vorlen::pinwell::ui::basic::paintMainCtx;

bool drawing()
{
    const PaintMainCtx *ctx = paintMainCtx();
    return ctx->documentDirty || !ctx->pendingPart.isEmpty() || !ctx->staleParts.isEmpty();
}

// The window idles until its picture is done (the margins ahead aside).
bool settle()
{
    QElapsedTimer clock;
    clock.start();
    while (drawing() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    idle();
    return !drawing();
}

QString differsFromAWholeRender()
{
    const PaintMainCtx *ctx = paintMainCtx();
    if (!ctx->documentCache || ctx->renderedPart.isEmpty())
        return QStringLiteral("no picture");
    const QImage picture = ctx->documentCache->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage whole(picture.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    QPainter p(&whole);
    p.translate(ctx->renderedDx, ctx->renderedDy);
    p.scale(ctx->renderedScale, ctx->renderedScale);
    com::vorlen::pinwell::ui::basic::paintWholeDocument(g_window, &p, true);
    p.end();
    for (const QRect &r : ctx->renderedPart) {
        if (picture.copy(r) != whole.copy(r))
            return QString("pixels differ in %1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return QString();
}

// A window point on empty canvas in the current view (none of the paint order's boxes there), and
// one on the middle of the first note; null points when there are none.
QPoint emptyPoint()
{
    using namespace com::vorlen::utils;
    const int top = g_window->toolBarsHeight() + 20;
    for (int y = g_window->height() - 20; y > top; y -= 37) {
        for (int x = 20; x < g_window->width() - 20; x += 41) {
            const double dx = screenToDocumentXRounded(x);
            const double dy = screenToDocumentYRounded(y);
            if (com::vorlen::pinwell::ui::basic::paintedWalk()->entriesAt(dx, dy).isEmpty())
                return QPoint(x, y);
        }
    }
    return QPoint();
}

QPoint notePoint()
{
    using namespace com::vorlen::utils;
    const Rect *b = firstBound();
    return QPoint(int(documentToScreenX(b->left + b->width / 2.0)), int(documentToScreenY(b->top + b->height / 2.0)));
}

// ms from the choice of "看全图" until the picture is complete; -1 when it was not within a minute.
double timeToOverview(QAction *fitAll, bool withClicks, int *clicks)
{
    QEventLoop loop;
    QElapsedTimer clock;
    bool done = false;
    QPoint points[2];
    bool placed = false;
    int n = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QTimer clicker;
    clicker.setTimerType(Qt::PreciseTimer);
    clicker.setInterval(100);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (!placed) {
            // the view is the whole drawing's from the choice on
            points[0] = notePoint();
            points[1] = emptyPoint();
            placed = true;
        }
        const QPoint at = points[n % 2];
        if (at.isNull())
            return;
        ++n;
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    });
    double ms = -1;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (!drawing()) {
            ms = clock.nsecsElapsed() / 1e6;
            clicker.stop();
            done = true;
            loop.quit();
        } else if (clock.elapsed() > 60000) {
            loop.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        fitAll->trigger();
        ticks.start();
        if (withClicks)
            clicker.start();
    });
    loop.exec();
    clicker.stop();
    *clicks = n;
    // what a last click marked is rendered before the picture is compared
    settle();
    return done ? ms : -1;
}

} // namespace overview

OverviewClicks overviewWithClicks(int rounds)
{
    OverviewClicks out;
    if (!open(kLarge)) {
        out.error = QStringLiteral("the document did not open");
        return out;
    }
    QMenu menu;
    com::vorlen::pinwell::ui::framework::addZoomEntries(&menu, g_window, [] { return QPoint(900, 500); });
    QAction *fitAll = nullptr;
    for (QAction *a : menu.actions()) {
        if (a->text() == QString::fromUtf8("看全图"))
            fitAll = a;
    }
    if (!fitAll) {
        out.error = QStringLiteral("no entry \"看全图\"");
        return out;
    }
    auto *view = ConfigUtil::currentConfig()->props();
    const int zoom = view->zoom();
    const int cx = view->centerX();
    const int cy = view->centerY();
    std::vector<double> without;
    std::vector<double> with;
    for (int i = 0; i < 2 * rounds && out.error.isEmpty(); ++i) {
        const bool clicks = i % 2;
        // back to the view the document opened with, its picture done
        view->setZoom(zoom);
        view->setCenterX(cx);
        view->setCenterY(cy);
        updateCanvas(g_window);
        if (!overview::settle()) {
            out.error = QStringLiteral("the picture of the opened view was not done");
            break;
        }
        const quint64 slices = overview::paintMainCtx()->sliceRenders;
        int n = 0;
        const double ms = overview::timeToOverview(fitAll, clicks, &n);
        if (ms < 0) {
            out.error = QStringLiteral("the picture of \"看全图\" was not done within a minute");
        } else if (overview::paintMainCtx()->sliceRenders - slices < 2) {
            out.error = QStringLiteral("\"看全图\" was not drawn bit by bit");
        } else if (clicks && n < 2) {
            out.error = QStringLiteral("no clicks while it was drawn");
        } else {
            const QString diff = overview::differsFromAWholeRender();
            if (!diff.isEmpty())
                out.error = QStringLiteral("after \"看全图\"%1: %2").arg(clicks ? " with clicks" : "", diff);
        }
        (clicks ? with : without).push_back(ms);
        if (clicks)
            out.clicks += n;
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1.0 : v[v.size() / 2];
    };
    out.without = median(without);
    out.with = median(with);
    return out;
}

// What the window does a moment after a step, once it idles, done: the old document freed and
// the freed memory given back off the window's thread, and the margins of the canvas picture
// rendered ahead (a fresh window renders them too: both figures are read after it).
void settleIdleWindow()
{
    QTest::qWait(1500);
    waitForOffWindowThreadWork();
}

// The resident memory after a drag of everything, its undo, an auto-save and "新建", by that of
// the window freshly shown with no document, once it idled as long (`freshKb`); -1 when it could
// not be measured.
double memoryAfterNewVsFreshWindow(long freshKb)
{
    if (freshKb <= 0 || !open(kLarge) || !dragEverythingUndoAndAutoSave())
        return -1;
    newDocumentNotSaving();
    settleIdleWindow();
    const long afterKb = benchreport::statusKb("VmRSS");
    if (document()->noteRefList()->count() != 0 || afterKb <= 0)
        return -1;
    std::printf("resident memory: fresh window %.1f MB, after a drag of everything, its undo, an auto-save and new "
                "%.1f MB\n",
                freshKb / 1024.0, afterKb / 1024.0);
    return double(afterKb) / freshKb;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    g_folder = dir.path();
    registerModules();
    QApplication app(argc, argv);
    ConfigUtil::setFilePath(dir.filePath("config.json"));
    AppStart::fire();
    ConfigUtil::currentConfig()->options()->setCheckUpdate(false);
    setDialogAnswerHook([](const DialogRequest &) { return QVariant(1); });
    MainWindow::setParts(MainWindowAssembly::instance());
    MainWindow window;
    g_window = &window;
    setMainWindow(&window);
    ui::OnMainWinCreate::fire(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::printf("error: the window was not shown\n");
        return 1;
    }
    // sized once shown: a window is shown within the screen (the offscreen one's is 800 x 600)
    window.resize(1920, 1080);
    idle();
    if (window.size() != QSize(1920, 1080)) {
        std::printf("error: the window is %d x %d, not 1920 x 1080\n", window.width(), window.height());
        return 1;
    }

    // The memory figure, from a process that does nothing else: this program run again.
    if (argc == 2 && QByteArray(argv[1]) == "--memory-after-new-vs-fresh") {
        settleIdleWindow();
        std::printf("memory %f\n", memoryAfterNewVsFreshWindow(benchreport::statusKb("VmRSS")));
        return 0;
    }
    if (argc == 2 && QByteArray(argv[1]) == "--memory-after-new") {
        std::printf("memory %f\n", memoryAfterNewVsIdle());
        return 0;
    }
    // (before the benchmarks, whose documents and steps leave the heap grown)
    const OverviewClicks clicks = overviewWithClicks(5);
    double memoryRatio = -1;
    {
        QProcess again;
        again.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-after-new")});
        again.waitForFinished(-1);
        for (const QByteArray &line : again.readAllStandardOutput().split('\n')) {
            if (line.startsWith("memory "))
                memoryRatio = line.mid(7).toDouble();
            else if (line.startsWith("resident memory"))
                std::printf("%s\n", line.constData());
        }
    }

    double freshRatio = -1;
    {
        QProcess again;
        again.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-after-new-vs-fresh")});
        again.waitForFinished(-1);
        for (const QByteArray &line : again.readAllStandardOutput().split('\n')) {
            if (line.startsWith("memory "))
                freshRatio = line.mid(7).toDouble();
            else if (line.startsWith("resident memory"))
                std::printf("%s\n", line.constData());
        }
    }

    benchmark::Initialize(&argc, argv);
    benchreport::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nmedian of the repetitions (window 1920 x 1080):\n");
    const auto line = [&](const std::string &name) {
        const benchreport::Collector::Figure f = collector.figure(name);
        std::printf("  %-32s %9.1f ms processor %9.1f ms wall\n", name.c_str(), f.cpuMs, f.realMs);
    };
    line("bareParse");
    line("openSmallAfterLarge");
    for (const char *name : {"deleteAll", "undoDeleteAll", "redoDeleteAll", "nudgeAll", "dragAllFirstStep", "dropAll",
                             "newDocumentAfterDeleteAll"})
        line(std::string(name) + "/10000");
    for (const char *name : {"newDocumentAfterALargeOne", "drop", "linkDrop", "undoMove", "undoLink"}) {
        line(std::string(name) + "/100");
        line(std::string(name) + "/10000");
    }
    std::printf("targets: a step on everything at 10000 notes within 0.3 times the bare parse of its file; a drop, "
                "a link drop, the undo of a move, the undo of a link and \"新建\" at 10000 notes within 2x their cost at 100 notes; after "
                "new within 1.3x the idle memory with the 10000-note document\n");
    collector.printRatio("deleteAll_10000_vs_bare_parse", "deleteAll/10000", "bareParse");
    collector.printRatio("undoDeleteAll_10000_vs_bare_parse", "undoDeleteAll/10000", "bareParse");
    collector.printRatio("nudgeAll_10000_vs_bare_parse", "nudgeAll/10000", "bareParse");
    collector.printRatio("dragAllFirstStep_10000_vs_bare_parse", "dragAllFirstStep/10000", "bareParse");
    collector.printRatio("dropAll_10000_vs_bare_parse", "dropAll/10000", "bareParse");
    collector.printRatio("redoDeleteAll_10000_vs_bare_parse", "redoDeleteAll/10000", "bareParse");
    collector.printRatio("newDocument_10000_vs_bare_parse", "newDocumentAfterDeleteAll/10000", "bareParse");
    collector.printRatio("newDocumentAfterAChange_10000_vs_bare_parse", "newDocumentAfterALargeOne/10000", "bareParse");
    collector.printRatio("openSmallAfterLarge_10000_vs_bare_parse", "openSmallAfterLarge", "bareParse");
    collector.printRatio("newDocumentAfterALargeOne_10000_vs_100", "newDocumentAfterALargeOne/10000",
                         "newDocumentAfterALargeOne/100");
    collector.printRatio("drop_10000_vs_100", "drop/10000", "drop/100");
    collector.printRatio("linkDrop_10000_vs_100", "linkDrop/10000", "linkDrop/100");
    collector.printRatio("undoMove_10000_vs_100", "undoMove/10000", "undoMove/100");
    collector.printRatio("undoLink_10000_vs_100", "undoLink/10000", "undoLink/100");
    bool measured = true;
    if (clicks.error.isEmpty() && clicks.without > 0) {
        std::printf("\"看全图\" at 10000 notes complete after %.0f ms, with a click every 100 ms %.0f ms (%d clicks)\n",
                    clicks.without, clicks.with, clicks.clicks);
        std::printf("target: \"看全图\" with clicks within 1.3x its time without\n");
        std::printf("ratio overviewWithClicks_vs_without_10000 %.2f\n", clicks.with / clicks.without);
    } else {
        std::printf("no ratio overviewWithClicks_vs_without_10000: %s\n", qPrintable(clicks.error));
        measured = false;
    }
    if (memoryRatio > 0) {
        std::printf("ratio memoryAfterNew_vs_idle_10000 %.2f\n", memoryRatio);
    } else {
        std::printf("no ratio memoryAfterNew_vs_idle_10000: the gestures could not be measured\n");
        measured = false;
    }
    if (freshRatio > 0) {
        std::printf("ratio memoryAfterNew_vs_freshWindow_10000 %.2f\n", freshRatio);
    } else {
        std::printf("no ratio memoryAfterNew_vs_freshWindow_10000: the steps could not be measured\n");
        measured = false;
    }
    setMainWindow(nullptr);
    MainWindow::setParts(nullptr);
    const int verdict = collector.verdict();
    return measured ? verdict : 1;
}
