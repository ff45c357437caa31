// Find and replace over generated documents of 100 and 10,000 notes (with shapes, links and
// groups in the same proportion), measured in the same run: a search of a text every note holds
// once, and "全部替换" of it (one match per note; every replaced note is fitted to its new text,
// and the whole is one undo step). The replacement alternates between two texts of one length so
// that every run replaces as many matches. The ratios compare runs that start with the document
// out of the caches, as a press of a button does; run after run in a warm cache the small document
// stays in the first-level cache while the large one cannot, which the warm figures show.
//
// Prints Google Benchmark's table, then each figure, and ends with lines a script can read:
//   ratio <name> <value>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

#include "docmodel/diagram/doctracking.h"
#include "shell/events/docevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "tools/search/searchnote.h"
#include "tools/search/searchwindow.h"
#include "benchreport.h"
#include "draftgen.h"

namespace {

using namespace com::vorlen::pinwell::doc;
using namespace com::vorlen::pinwell::ui::basic;

const draftgen::Counts kSmall{100, 10, 100, 4, 10};
const draftgen::Counts kLarge{10000, 1000, 10000, 400};

MainWindow *g_window = nullptr;
const QString kOne = QString::fromUtf8("一段普通");
const QString kOther = QString::fromUtf8("一段平常");

const draftgen::Counts &countsOf(const benchmark::State &state) { return state.range(0) == 100 ? kSmall : kLarge; }

void prepare(const draftgen::Counts &counts) { draftgen::generateAsRead(counts); }

void setFields(const QString &find, const QString &replace)
{
    SearchWindow *w = searchNoteCtx()->searchWindow();
    w->ui->leFind->setText(find);
    w->ui->leReplace->setText(replace);
}

// A find is one press of a button between other work: the document is not in the processor's
// caches then. Both sizes are timed that way (a larger buffer than the last-level cache written
// before each run, outside the timing); the figures of runs in a warm cache are printed apart.
std::vector<char> g_evict(96 << 20);
void evictCaches()
{
    for (size_t i = 0; i < g_evict.size(); i += 64)
        g_evict[i] = char(g_evict[i] + 1);
    benchmark::DoNotOptimize(g_evict.data());
}
// For the cold runs (second argument 1): the caches emptied, outside the timing.
void coldStart(benchmark::State &state)
{
    if (state.range(1) == 0)
        return;
    state.PauseTiming();
    evictCaches();
    state.ResumeTiming();
}

void search(benchmark::State &state)
{
    prepare(countsOf(state));
    setFields(kOne, QString());
    for (auto _ : state) {
        coldStart(state);
        SearchNote::searchNotes();
    }
    if (searchNoteCtx()->found.size() != countsOf(state).notes)
        state.SkipWithError("the search missed notes");
}

void replaceAll(benchmark::State &state)
{
    prepare(countsOf(state));
    bool forth = true;
    for (auto _ : state) {
        setFields(forth ? kOne : kOther, forth ? kOther : kOne);
        coldStart(state);
        SearchNote::replaceAllFound(g_window);
        forth = !forth;
    }
    setFields(forth ? kOne : kOther, QString());
    SearchNote::searchNotes();
    if (searchNoteCtx()->found.size() != countsOf(state).notes)
        state.SkipWithError("the replacement missed notes");
    SingleDocUtil::instance()->clearHistory();
}

BENCHMARK(search)->Args({100, 1})->Args({10000, 1})->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(search)->Args({100, 0})->Args({10000, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(replaceAll)->Args({100, 1})->Args({10000, 1})->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(replaceAll)->Args({100, 0})->Args({10000, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainWindowParts parts;
    MainWindow::setParts(&parts);
    com::vorlen::pinwell::AppStart::fire();
    MainWindow window;
    g_window = &window;
    setMainWindow(&window);
    window.resize(1280, 720);
    // the change listener the program runs with: it is called for every recorded step
    SingleDocUtil::instance()->setListener([](com::vorlen::doc::NewDocumentElement *e, com::vorlen::doc::OperationType t) {
        markDocumentChanged(g_window, e, t);
    });

    benchmark::Initialize(&argc, argv);
    benchreport::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nmedian of the repetitions (cold: caches emptied before each run; warm: run after run):\n");
    const char *names[] = {"search", "replaceAll"};
    const char *ratios[] = {"search_10k_over_100", "replace_all_10k_over_100"};
    const auto figure = [&](const char *name, const char *size, bool cold) {
        return collector.figure(std::string(name) + "/" + size + (cold ? "/1" : "/0"));
    };
    for (const char *name : names) {
        for (bool cold : {true, false}) {
            for (const char *size : {"100", "10000"}) {
                const benchreport::Collector::Figure f = figure(name, size, cold);
                std::printf("  %-10s %-4s %6s notes %9.3f ms processor %9.3f ms wall\n", name, cold ? "cold" : "warm",
                            size, f.cpuMs, f.realMs);
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        const benchreport::Collector::Figure small = figure(names[i], "100", false);
        const benchreport::Collector::Figure large = figure(names[i], "10000", false);
        std::printf("  warm %s 10000 over 100: %.2f\n", names[i], small.cpuMs > 0 ? large.cpuMs / small.cpuMs : -1.0);
    }
    std::printf("target: each (cold) at 10000 notes within 150x its cost at 100 notes (near linear)\n");
    for (int i = 0; i < 2; ++i)
        collector.printRatio(ratios[i], std::string(names[i]) + "/10000/1", std::string(names[i]) + "/100/1");
    SingleDocUtil::instance()->setListener(nullptr);
    setMainWindow(nullptr);
    return collector.verdict();
}
