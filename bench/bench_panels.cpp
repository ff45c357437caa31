// The property panels following the selection, for generated documents of 100 and 10,000 notes
// (with shapes, links and groups in the same proportion), measured in the same run: another note
// is selected as a click selects it (the previous one deselected; not timed), then from
// OnSelectedDocumentElement until both panels are rebuilt and whatever was posted meanwhile has
// run. Selecting is no recorded change of the document, so it posts no refresh of its own.
// The window is the program's, assembled and started as main does; it is not shown, so no
// painting is timed.
//
// Prints Google Benchmark's table, then each figure, and ends with lines a script can read:
//   ratio <name> <value>
//   peak_mb <name> <value>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "app/main/mainwindowassembly.h"
#include "app/main/registration.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "panels/hostwindows.h"
#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "benchreport.h"
#include "draftgen.h"

namespace {

using namespace com::vorlen::pinwell;
using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::config::ConfigUtil;

const draftgen::Counts kSmall{100, 10, 100, 4};
const draftgen::Counts kLarge{10000, 1000, 10000, 400};

MainWindow *g_window = nullptr;
quint64 g_rebuilds = 0;

const draftgen::Counts &countsOf(const benchmark::State &state) { return state.range(0) == 100 ? kSmall : kLarge; }

// The document of the given size as the current one, its ids known to the document utility as
// a read document's are, nothing selected, the panels showing it.
void prepare(const draftgen::Counts &counts)
{
    draftgen::generateAsRead(counts);
    ui::basic::OnSelectedDocumentElement::fire(g_window);
    QCoreApplication::sendPostedEvents();
}

// What a click on another note does to the selection: the previous one deselected, this one
// selected.
void selectOnly(NoteRef *note)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    for (GraphicElement *e : doc->selectedRefList()->list())
        e->modifySelected(false);
    doc->modifyClearSelectedRefList();
    doc->modifyAppendToSelectedRefList(note);
    note->modifySelected(true);
    SingleDocUtil::instance()->commit();
}

// The panels follow: both rebuilt at the event, then whatever was posted.
void follow()
{
    ui::basic::OnSelectedDocumentElement::fire(g_window);
    QCoreApplication::sendPostedEvents();
}

void clickSelect(NoteRef *note)
{
    selectOnly(note);
    follow();
}

void panelsFollowSelection(benchmark::State &state)
{
    prepare(countsOf(state));
    const QVector<NoteRef *> notes = SingleDocUtil::currentDocument()->noteRefList()->list();
    // notes spread over the whole document
    const int stride = std::max(1, notes.size() / 97);
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        next = (next + stride) % notes.size();
        selectOnly(notes[next]);
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        follow();
    }
    SingleDocUtil::instance()->clearHistory();
}

BENCHMARK(panelsFollowSelection)
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    registerModules();
    QApplication app(argc, argv);
    ConfigUtil::setFilePath(dir.filePath("config.json"));
    AppStart::fire();
    ConfigUtil::currentConfig()->options()->setCheckUpdate(false);
    // answers the program's questions (none is expected) without a dialog
    setDialogAnswerHook([](const DialogRequest &) { return QVariant(); });
    MainWindow::setParts(MainWindowAssembly::instance());
    MainWindow window;
    g_window = &window;
    setMainWindow(&window);
    ui::OnMainWinCreate::fire(&window);
    QCoreApplication::sendPostedEvents();
    for (NdeuiHost *host : std::initializer_list<NdeuiHost *>{window.propertiesWindow(), window.propertiesToolPanel()})
        QObject::connect(host->ndeuiWindow(), &com::vorlen::ui::NdeuiWindow::rebuilt, [] { ++g_rebuilds; });

    // One selection at 10,000 notes rebuilds each panel once.
    prepare(kLarge);
    const quint64 before = g_rebuilds;
    clickSelect(SingleDocUtil::currentDocument()->noteRefList()->at(5000));
    if (g_rebuilds - before != 2) {
        std::printf("a selection rebuilt the panels %llu times, not 2\n", (unsigned long long)(g_rebuilds - before));
        return 1;
    }
    // Peak memory of one selection at 10,000 notes.
    const long peakKb =
        benchreport::peakKbOf([] { clickSelect(SingleDocUtil::currentDocument()->noteRefList()->at(7000)); });

    benchmark::Initialize(&argc, argv);
    benchreport::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nmedian of the repetitions:\n");
    for (const char *size : {"100", "10000"}) {
        const benchreport::Collector::Figure f = collector.figure(std::string("panelsFollowSelection/") + size);
        std::printf("  panelsFollowSelection %6s notes %9.3f ms processor %9.3f ms wall\n", size, f.cpuMs, f.realMs);
    }
    std::printf("  peak memory of one selection at 10000 notes: %.1f MB\n", peakKb / 1024.0);
    std::printf("target: following a selection at 10000 notes within 2x its cost at 100 notes\n");
    collector.printRatio("panelsFollowSelection_10000_vs_100", "panelsFollowSelection/10000", "panelsFollowSelection/100");
    std::printf("peak_mb panels_follow_selection_10000_notes %.1f\n", peakKb / 1024.0);
    setMainWindow(nullptr);
    MainWindow::setParts(nullptr);
    return collector.verdict();
}
