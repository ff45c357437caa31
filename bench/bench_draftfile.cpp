// Loading and saving a "*.draft" document of 10,000 notes against the bare JSON work on the same
// file, measured in the same run: reading and parsing the file with QJsonDocument, and
// serialising the parsed document and writing it. Also the peak memory of the load and of the
// save, and how long the window waits at most while a larger document is auto-saved, and while a
// document of 10,000 notes is saved as Ctrl+S saves it (against a stretch of 100 ms measured the
// same way in the same run). "新建" after a large document is measured in the whole program's
// window (bench_window).
//
// Prints Google Benchmark's table, then each figure, and ends with lines a script can read:
//   ratio <name> <value>
//   peak_mb <name> <value>
//   max_gap_ms <name> <value>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "docmodel/config/configutil.h"
#include "docmodel/diagram/docactions.h"
#include "docmodel/diagram/docsaving.h"
#include "docmodel/diagram/doctracking.h"
#include "shell/ui/helpers.h"
#include "benchreport.h"
#include "draftgen.h"

namespace {

using com::vorlen::pinwell::doc::SingleDocUtil;

const draftgen::Counts kLarge{10000, 500, 3000, 200};
const draftgen::Counts kAutoSaved{10000, 1000, 10000, 400};
// the document of the window's Ctrl+S
const draftgen::Counts kCtrlS{10000, 100, 6000, 20};

QString g_file;
QString g_out;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void bareParse(benchmark::State &state)
{
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(readFile(g_file));
        benchmark::DoNotOptimize(doc.isObject());
    }
}

void load(benchmark::State &state)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    for (auto _ : state) {
        state.PauseTiming();
        util->newDocument();
        state.ResumeTiming();
        if (!util->load(g_file))
            state.SkipWithError("load failed");
    }
}

void bareSerialiseAndWrite(benchmark::State &state)
{
    const QJsonObject parsed = QJsonDocument::fromJson(readFile(g_file)).object();
    for (auto _ : state) {
        const QByteArray bytes = QJsonDocument(parsed).toJson(QJsonDocument::Indented);
        QFile f(g_out);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            state.SkipWithError("write failed");
    }
}

void save(benchmark::State &state)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    if (!util->load(g_file))
        state.SkipWithError("load failed");
    for (auto _ : state) {
        if (!util->save(g_out))
            state.SkipWithError("save failed");
    }
}

// The longest gap between two ticks of a 1 ms timer from the start of `work` (run from the event
// loop) until `busy` answers false, in ms.
double longestTickGap(const std::function<void()> &work, const std::function<bool()> &busy)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (!busy())
            loop.quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        ticks.start();
        work();
    });
    loop.exec();
    return longest / 1e6;
}

// Keeps the thread busy for `ms`.
void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
    }
}

// The longest stretch the window's thread is busy while the current document is saved to
// `path` as Ctrl+S saves it, in ms; -1 when the save did not write what a save at once writes.
double ctrlSStall(const QString &path, const QString &reference)
{
    using namespace com::vorlen::pinwell;
    config::ConfigUtil::currentConfig()->props()->setLastFile(path);
    bool failed = false;
    setDialogAnswerHook([&failed](const DialogRequest &) {
        failed = true;
        return QVariant(2);
    });
    const double stall = longestTickGap(
        [] {
            const ui::SaveWithoutWaiting scope;
            ui::saveDocumentAction(nullptr);
        },
        [] { return doc::documentSaveUnderWay(); });
    setDialogAnswerHook(nullptr);
    config::ConfigUtil::currentConfig()->props()->setLastFile(QString());
    // the same bytes as a save at once of the same document
    if (failed || !SingleDocUtil::instance()->save(reference) || readFile(path) != readFile(reference))
        return -1;
    return stall;
}

BENCHMARK(bareParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(load)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(bareSerialiseAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(save)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_file = dir.filePath(QStringLiteral("large.draft"));
    g_out = dir.filePath(QStringLiteral("written.draft"));
    SingleDocUtil *util = SingleDocUtil::instance();
    // without a window, the delayed calls of auto-save go through timers
    com::vorlen::pinwell::doc::autoSaveCtx()->postDelayed = [](std::function<void()> f, int delay) {
        QTimer::singleShot(delay, std::move(f));
    };

    draftgen::generate(kLarge);
    if (!util->save(g_file))
        return 1;
    std::printf("document: %d notes, %d shapes, %d links, %d groups; file %.1f MB\n", kLarge.notes, kLarge.shapes,
                kLarge.links, kLarge.groups, QFileInfo(g_file).size() / 1048576.0);

    // Memory, from a process that holds no document: what the bare parse and the load need at
    // their peak above the resident memory before them, and what the loaded document holds.
    util->newDocument();
    malloc_trim(0);
    bool peakReset = benchreport::resetPeak();
    long before = benchreport::statusKb("VmRSS");
    {
        const QJsonDocument doc = QJsonDocument::fromJson(readFile(g_file));
        benchmark::DoNotOptimize(doc.isObject());
    }
    const long parsePeakKb = benchreport::statusKb("VmHWM") - before;
    malloc_trim(0);
    peakReset = benchreport::resetPeak() && peakReset;
    before = benchreport::statusKb("VmRSS");
    const size_t heapBefore = mallinfo2().uordblks;
    if (!util->load(g_file))
        return 1;
    const long loadPeakKb = benchreport::statusKb("VmHWM") - before;
    const double heldMb = double(mallinfo2().uordblks - heapBefore) / 1048576.0;
    // the save of the loaded document, above what it holds
    malloc_trim(0);
    peakReset = benchreport::resetPeak() && peakReset;
    before = benchreport::statusKb("VmRSS");
    if (!util->save(g_out))
        return 1;
    const long savePeakKb = benchreport::statusKb("VmHWM") - before;
    util->newDocument();
    malloc_trim(0);

    // The window's answer during an auto-save of a larger document: the longest gap between two
    // ticks of a 1 ms timer while it saves, and the same for a save all at once (how auto-save
    // used to save).
    draftgen::generate(kAutoSaved);
    const double autoSaveGapMs = longestTickGap([] { com::vorlen::pinwell::doc::startAutoSaveWrite(g_out); },
                                                [] { return com::vorlen::pinwell::doc::autoSaveCtx()->saving; });
    const double wholeSaveGapMs = longestTickGap([util] { util->save(g_out); }, [] { return false; });
    util->newDocument();
    malloc_trim(0);

    // Ctrl+S of the window's document: the longest busy stretch against one of 100 ms, both seen
    // by the same ticks. The save runs twice, so that the second has a previous file to copy.
    draftgen::generate(kCtrlS);
    const QString ctrlSFile = dir.filePath(QStringLiteral("ctrl-s.draft"));
    const double ctrlSAtOnceMs = longestTickGap([util, ctrlSFile] { util->save(ctrlSFile); }, [] { return false; });
    const double ctrlSStallMs = ctrlSStall(ctrlSFile, dir.filePath(QStringLiteral("ctrl-s-reference.draft")));
    const double hundredMs = longestTickGap([] { spin(100); }, [] { return false; });
    const double ctrlSFileMb = QFileInfo(ctrlSFile).size() / 1048576.0;
    util->newDocument();
    malloc_trim(0);
    if (ctrlSStallMs < 0) {
        std::printf("error: the save without waiting failed or did not write the bytes of a save at once\n");
        return 1;
    }
    if (!peakReset)
        std::printf("warning: the peak could not be reset; the peaks cover the generation as well\n");

    benchmark::Initialize(&argc, argv);
    benchreport::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const auto figure = [&](const std::string &name) { return collector.figure(name); };
    const benchreport::Collector::Figure parse = figure("bareParse");
    const benchreport::Collector::Figure loaded = figure("load");
    const benchreport::Collector::Figure write = figure("bareSerialiseAndWrite");
    const benchreport::Collector::Figure saved = figure("save");
    const auto line = [](const char *what, const benchreport::Collector::Figure &f) {
        std::printf("  %-52s %9.1f ms processor %9.1f ms wall\n", what, f.cpuMs, f.realMs);
    };
    std::printf("\nmedian of the repetitions:\n");
    line("bare parse", parse);
    line("load", loaded);
    line("bare serialise and write", write);
    line("save", saved);
    std::printf("  peak memory above the start: bare parse %.1f MB, load %.1f MB; above the loaded document: "
                "save %.1f MB\n",
                parsePeakKb / 1024.0, loadPeakKb / 1024.0, savePeakKb / 1024.0);
    std::printf("  longest wait of the window while %d notes and %d links are saved: auto-save %.1f ms, "
                "a save at once %.1f ms\n",
                kAutoSaved.notes, kAutoSaved.links, autoSaveGapMs, wholeSaveGapMs);
    std::printf("  longest wait of the window while %d notes and %d links (%.1f MB) are saved with Ctrl+S: %.1f ms "
                "(saved at once: %.1f ms; a busy stretch of 100 ms is seen as %.1f ms)\n",
                kCtrlS.notes, kCtrlS.links, ctrlSFileMb, ctrlSStallMs, ctrlSAtOnceMs, hundredMs);
    std::printf("  memory the loaded document holds: %.1f MB\n", heldMb);
    std::printf("targets: load within the bare parse, save within 2x the bare serialise and write, a load "
                "peak under 150 MB, the window waiting at most 100 ms during an auto-save and a Ctrl+S\n");
    collector.printRatio("load_vs_bare_parse", "load", "bareParse");
    collector.printRatio("save_vs_bare_serialise_write", "save", "bareSerialiseAndWrite");
    std::printf("ratio saveLongestStall_10000_vs_100ms %.2f\n", ctrlSStallMs / hundredMs);
    std::printf("ratio saveAtOnceStall_10000_vs_100ms %.2f\n", ctrlSAtOnceMs / hundredMs);
    std::printf("peak_mb bare_parse_10000_notes %.1f\n", parsePeakKb / 1024.0);
    std::printf("peak_mb load_10000_notes %.1f\n", loadPeakKb / 1024.0);
    std::printf("peak_mb save_10000_notes %.1f\n", savePeakKb / 1024.0);
    std::printf("max_gap_ms autosave_%d_notes_%d_links %.1f\n", kAutoSaved.notes, kAutoSaved.links, autoSaveGapMs);
    std::printf("max_gap_ms whole_save_%d_notes_%d_links %.1f\n", kAutoSaved.notes, kAutoSaved.links, wholeSaveGapMs);
    std::printf("peak_mb loaded_document_10000_notes %.1f\n", heldMb);
    return collector.verdict();
}
