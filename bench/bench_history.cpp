// Select-all gestures and the undo history, for generated documents of 100 and 10,000 notes (with
// about six links for every ten notes, a shape for every hundred and a group for every five
// hundred), measured in the same run:
// - select all: Ctrl+A with nothing selected, until whatever it posted has run;
// - nudge all: an arrow key with everything selected (one undo step), until whatever it posted
//   has run; after a first step that is not timed (it fits the generated notes to their texts);
// - undo nudge: Ctrl+Z of such a step, likewise;
// The window is the program's, assembled and started as main does; it is not shown, so no
// painting is timed. Then, in a process of its own state (run before the timed benchmarks):
// - history bytes per moved element: what the undo and redo lists hold after a nudge of
//   everything at 10,000 notes (and after its undo), by element moved.
// (The memory after gestures on everything and "新建" is measured in the shown window of
// bench_window.)
// A figure that cannot be measured fails the program.
//
// Prints Google Benchmark's table, then each figure, and ends with lines a script can read:
//   ratio <name> <value>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <string>

#include "app/main/mainwindowassembly.h"
#include "app/main/registration.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "shell/events/actionevents.h"
#include "shell/events/menuevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "benchreport.h"
#include "draftgen.h"

namespace {

using namespace com::vorlen::pinwell;
using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::config::ConfigUtil;

// The small document lies in a block of 10 x 10 notes, as the large one is a grid of 100 columns.
const draftgen::Counts kSmall{100, 1, 60, 1, 10};
const draftgen::Counts kLarge{10000, 100, 6000, 20};

MainWindow *g_window = nullptr;
QString g_folder;

const draftgen::Counts &countsOf(const benchmark::State &state) { return state.range(0) == 100 ? kSmall : kLarge; }

SingleDoc *document() { return SingleDocUtil::currentDocument(); }
SingleDocUtil *util() { return SingleDocUtil::instance(); }

void settle() { QCoreApplication::sendPostedEvents(); }

void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QCoreApplication::sendEvent(g_window, &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers);
    QCoreApplication::sendEvent(g_window, &release);
    settle();
}

// The generated document of the given size saved and opened as the user opens a file: its ids
// those of the file, an empty history, nothing selected.
bool open(const draftgen::Counts &counts)
{
    draftgen::generate(counts);
    const QString path = g_folder + QStringLiteral("/n%1.draft").arg(counts.notes);
    if (!util()->save(path))
        return false;
    setDialogAnswerHook([](const DialogRequest &) { return QVariant(1); });
    ui::framework::OnOpenDocAction::fire(g_window, path);
    settle();
    return ConfigUtil::currentConfig()->props()->lastFile() == path
           && document()->noteRefList()->count() == counts.notes;
}

// The placements everything selected moves.
int movable()
{
    int n = 0;
    for (GraphicElement *e : document()->selectedRefList()->list())
        n += e->typeCode() == TypeNoteRef || e->typeCode() == TypeShapeRef;
    return n;
}

int leftOfFirstNote() { return document()->noteRefList()->at(0)->bound()->left; }

void selectAll(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    for (auto _ : state) {
        key(Qt::Key_A, Qt::ControlModifier);
        state.PauseTiming();
        const bool all = movable() == countsOf(state).notes + countsOf(state).shapes;
        // inverting a selection of everything leaves nothing selected
        ui::framework::OnDeselectAllAction::fire(g_window);
        settle();
        state.ResumeTiming();
        if (!all) {
            state.SkipWithError("Ctrl+A did not select everything");
            break;
        }
    }
}

void nudgeAll(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    key(Qt::Key_A, Qt::ControlModifier);
    // The first step after opening fits the generated notes to their texts (the file's sizes are
    // not fitted) and gives their properties ids: work of its own, once, at both sizes.
    key(Qt::Key_Left);
    util()->clearHistory();
    int step = 0;
    for (auto _ : state) {
        const int before = leftOfFirstNote();
        const int way = step++ % 2 ? Qt::Key_Left : Qt::Key_Right;
        key(way);
        state.PauseTiming();
        const bool moved = leftOfFirstNote() == before + (way == Qt::Key_Right ? 1 : -1);
        // the history of every step would fill the memory of a long run
        util()->clearHistory();
        state.ResumeTiming();
        if (!moved) {
            state.SkipWithError("the key did not move the notes");
            break;
        }
    }
}

void undoNudge(benchmark::State &state)
{
    if (!open(countsOf(state))) {
        state.SkipWithError("the document did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        key(Qt::Key_A, Qt::ControlModifier);
        const int before = leftOfFirstNote();
        key(Qt::Key_Right);
        state.ResumeTiming();
        key(Qt::Key_Z, Qt::ControlModifier);
        state.PauseTiming();
        const bool undone = leftOfFirstNote() == before;
        util()->clearHistory();
        state.ResumeTiming();
        if (!undone) {
            state.SkipWithError("the undo did not put the notes back");
            break;
        }
    }
}

BENCHMARK(selectAll)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(nudgeAll)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(undoNudge)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// Bytes the allocator has handed out and not taken back.
long long heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return (long long)(m.uordblks + m.hblkhd);
}

// What the undo and redo lists hold: the heap in use with them, less the heap in use without.
long long historyBytes()
{
    // The lists are taken out and freed apart, so that nothing else changes in between.
    QList<com::vorlen::doc::OperationSet *> undo = util()->undoList;
    QList<com::vorlen::doc::OperationSet *> redo = util()->redoList;
    const long long with = heapInUse();
    util()->undoList.clear();
    util()->redoList.clear();
    qDeleteAll(undo);
    qDeleteAll(redo);
    return with - heapInUse();
}

// The history of a nudge of everything at 10,000 notes, by element moved: the larger of the
// undo list after the nudge and the redo list after its undo. -1 when it could not be measured.
double historyBytesPerMovedElement()
{
    if (!open(kLarge))
        return -1;
    key(Qt::Key_A, Qt::ControlModifier);
    const int moved = movable();
    const int before = leftOfFirstNote();
    key(Qt::Key_Right);
    if (leftOfFirstNote() != before + 1 || util()->undoList.size() != 1 || moved == 0)
        return -1;
    // measuring frees the lists: a second nudge is undone for the redo list
    const long long afterNudge = historyBytes();
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Left);
    key(Qt::Key_Z, Qt::ControlModifier);
    if (leftOfFirstNote() != before + 1 || util()->redoList.size() != 1)
        return -1;
    const long long afterUndo = historyBytes();
    std::printf("history after a nudge of %d elements: %.1f MB; after its undo: %.1f MB\n", moved,
                afterNudge / 1048576.0, afterUndo / 1048576.0);
    return double(std::max(afterNudge, afterUndo)) / moved;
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
    settle();

    // Before the timed runs: the history figure of a process that has done nothing else yet.
    const double bytesPerElement = historyBytesPerMovedElement();

    benchmark::Initialize(&argc, argv);
    benchreport::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nmedian of the repetitions:\n");
    for (const char *name : {"selectAll", "nudgeAll", "undoNudge"}) {
        for (const char *size : {"100", "10000"}) {
            const benchreport::Collector::Figure f = collector.figure(std::string(name) + "/" + size);
            std::printf("  %-10s %6s notes %9.3f ms processor %9.3f ms wall\n", name, size, f.cpuMs, f.realMs);
        }
    }
    std::printf("targets: a nudge of 10000 notes within 100x that of 100 notes; at most 2048 bytes of history\n"
                "a moved element\n");
    collector.printRatio("selectAll_10000_vs_100", "selectAll/10000", "selectAll/100");
    collector.printRatio("nudgeAll_10000_vs_100", "nudgeAll/10000", "nudgeAll/100");
    collector.printRatio("undoNudge_10000_vs_100", "undoNudge/10000", "undoNudge/100");
    bool measured = true;
    if (bytesPerElement > 0) {
        std::printf("ratio historyBytesPerMovedElement %.0f\n", bytesPerElement);
    } else {
        std::printf("no ratio historyBytesPerMovedElement: the nudge could not be measured\n");
        measured = false;
    }
    setMainWindow(nullptr);
    MainWindow::setParts(nullptr);
    const int verdict = collector.verdict();
    return measured ? verdict : 1;
}
