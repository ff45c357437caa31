// The exports for generated documents of 100 and 10,000 notes (with shapes, links and groups in
// the same proportion), measured in the same run, in a 1280 x 720 main window:
// - GIF export of an outline folder of five topics (six frames: the first picture twice);
// - HTML slide show of the same five topics;
// - image export (PNG) of a selection of 100 notes, a block of 10 x 10 in both documents, so the
//   picture has the same size.
// The ratios compare 10,000 notes with 100 notes: what grows with the document is the walk over
// its paint order and bounds, while the pictures stay the same size. Also the peak memory of one
// GIF export at 10,000 notes.
//
// Prints Google Benchmark's table, then each figure, and ends with lines a script can read:
//   ratio <name> <value>
//   peak_mb <name> <value>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <cstdio>
#include <string>

#include "shell/events/docevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/customtreeview.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/selection.h"
#include "docmodel/config/configutil.h"
#include "tools/export/exportto.h"
#include "tools/outline/classifytreeeditor.h"
#include "benchreport.h"
#include "draftgen.h"

namespace {

using namespace com::vorlen::pinwell::doc;

const draftgen::Counts kSmall{100, 10, 100, 4, 10};
const draftgen::Counts kLarge{10000, 1000, 10000, 400};

MainWindow *g_window = nullptr;
ClassifyTreeEditor *g_editor = nullptr;
QString g_answer;

const draftgen::Counts &countsOf(const benchmark::State &state) { return state.range(0) == 100 ? kSmall : kLarge; }

// The document of the given size with a folder "slides" of five topics on its first five notes,
// made the outline's current entry; the first 10 x 10 notes of its grid selected.
void prepare(const draftgen::Counts &counts)
{
    SingleDoc *root = draftgen::generate(counts);
    SingleDocUtil *util = SingleDocUtil::instance();
    for (ZOrderRef *z : root->zOrderRefList()->list())
        util->context->idOf(z->geRef());
    TopicFolder *slides = util->createTopicFolder(nullptr);
    slides->setTopicName(QStringLiteral("slides"));
    util->createTopicRef(root->rootTopic(), slides);
    const QVector<NoteRef *> notes = root->noteRefList()->list();
    for (int i = 0; i < 5; ++i) {
        Topic *t = util->createTopic(nullptr, notes[i]);
        t->setTopicName(QStringLiteral("slide %1").arg(i));
        t->setZoom(100 + 20 * i);
        t->setDeltaX(30 * i);
        util->createTopicRef(slides, t);
    }
    for (TopicFolder *f : root->topicFolderList()->list())
        util->context->idOf(f);
    for (Topic *t : root->topicList()->list())
        util->context->idOf(t);
    util->discardTransaction();
    util->clearHistory();

    com::vorlen::utils::deselectAll();
    for (int i = 0; i < notes.size(); ++i) {
        if (i % counts.columns < 10 && i / counts.columns < 10)
            com::vorlen::utils::selectElement(notes[i]);
    }
    util->discardTransaction();

    g_editor->rebuildOutline();
    QStandardItemModel *model = g_editor->model();
    const QModelIndex top = model->index(0, 0);
    for (int r = 0; r < model->rowCount(top); ++r) {
        const QModelIndex at = model->index(r, 0, top);
        if (at.data().toString() == QLatin1String("slides"))
            g_editor->tree()->setCurrentIndex(at);
    }
}

// Runs an export and checks that it wrote its file.
template <class Run>
void timeExport(benchmark::State &state, const QString &file, Run run)
{
    prepare(countsOf(state));
    g_answer = file;
    for (auto _ : state) {
        QFile::remove(file);
        run();
    }
    if (QFileInfo(file).size() == 0)
        state.SkipWithError("the export wrote nothing");
}

QString g_folder;

void gifExport(benchmark::State &state)
{
    timeExport(state, g_folder + QStringLiteral("/slides.gif"), [] { g_editor->exportGif(); });
}

void htmlExport(benchmark::State &state)
{
    timeExport(state, g_folder + QStringLiteral("/slides.html"), [] { g_editor->exportHtml(); });
}

void imageExport(benchmark::State &state)
{
    timeExport(state, g_folder + QStringLiteral("/selection.png"),
               [] { com::vorlen::pinwell::ui::framework::OnExportPngAction::fire(g_window); });
}

BENCHMARK(gifExport)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(htmlExport)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(imageExport)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    g_folder = folder.path();
    MainWindowParts parts;
    MainWindow::setParts(&parts);
    com::vorlen::pinwell::ui::impexp::registerExportTo();
    com::vorlen::pinwell::AppStart::fire();
    MainWindow window;
    g_window = &window;
    setMainWindow(&window);
    window.resize(1280, 720);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    ClassifyTreeEditor editor(&window);
    g_editor = &editor;
    setDialogAnswerHook([](const DialogRequest &r) -> QVariant {
        return r.kind == DialogRequest::SaveFile ? QVariant(g_answer) : QVariant();
    });

    // Peak memory of one GIF export at 10,000 notes, beyond what the document takes.
    prepare(kLarge);
    g_answer = g_folder + QStringLiteral("/peak.gif");
    malloc_trim(0);
    const bool peakReset = benchreport::resetPeak();
    const long before = benchreport::statusKb("VmRSS");
    editor.exportGif();
    const long gifPeakKb = benchreport::statusKb("VmHWM") - before;
    if (!peakReset)
        std::printf("warning: the peak could not be reset; it covers what came before as well\n");

    benchmark::Initialize(&argc, argv);
    benchreport::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const auto figure = [&](const std::string &name) { return collector.figure(name); };
    std::printf("\nmedian of the repetitions (window 1280 x 720):\n");
    const char *names[] = {"gifExport", "htmlExport", "imageExport"};
    const char *ratios[] = {"gif_export_10k_over_100", "html_export_10k_over_100", "image_export_10k_over_100"};
    for (const char *name : names) {
        for (const char *size : {"100", "10000"}) {
            const benchreport::Collector::Figure f = figure(std::string(name) + "/" + size);
            std::printf("  %-12s %6s notes %9.3f ms processor %9.3f ms wall\n", name, size, f.cpuMs, f.realMs);
        }
    }
    std::printf("  peak memory of a GIF export of five topics at 10000 notes: %.1f MB\n", gifPeakKb / 1024.0);
    std::printf("target: each export at 10000 notes within 150x its cost at 100 notes (near linear or better)\n");
    for (int i = 0; i < 3; ++i)
        collector.printRatio(ratios[i], std::string(names[i]) + "/10000", std::string(names[i]) + "/100");
    std::printf("peak_mb gif_export_five_topics_10000_notes %.1f\n", gifPeakKb / 1024.0);
    setDialogAnswerHook(nullptr);
    g_editor = nullptr;
    setMainWindow(nullptr);
    return collector.verdict();
}
