// How long the window is held by the first pan of a window and by the whole-drawing view of a
// large document, in a 1920 x 1080 main window, measured in the same run:
// - pan step: one mouse move of a right-button pan and the repaint (the picture shifted, a strip
//   of its margin rendered when it first shows), as bench_render measures it;
// - first pan step: the first such move after the press, in a window whose picture is new (the
//   window is given another size before each, which makes the picture afresh, as a new window
//   has it), against a later one, for 100 and 10,000 notes; and the memory that step takes;
// - the whole-drawing view ("看全图") of 10,000 notes, chosen from the view menu's entry while the
//   event loop runs: the longest stretch the window's thread is busy without taking input, from
//   the choice until the picture is done, against a stretch of 100 ms measured the same way;
// - a wheel notch in that view, in and out in turn, the same way;
// - a pan in that view (press, moves, release) until the picture is done, the same way.
// The busy stretches are the longest gap between two ticks of a 1 ms timer. After each the
// picture is compared with a render of the whole document at once at the same view (the same
// pixels where the picture holds the render), and the view is checked to show everything: a
// measurement that cannot tell this fails the program.
//
// Prints Google Benchmark's table, then the figures, and ends with lines a script can read:
//   ratio <name> <value>
//   peak_mb <name> <value>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/marks/hover.h"
#include "canvas/marks/hyperlinkbadges.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/panzoom.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "editing/viewmenus.h"
#include "interaction/mouseselect.h"
#include "interaction/rectselect.h"
#include "benchreport.h"
#include "draftgen.h"

namespace {

using namespace com::vorlen::pinwell::ui::basic;
using com::vorlen::pinwell::config::ConfigUtil;

// As bench_render's documents: the small one in a block of 10 x 10 notes.
const draftgen::Counts kSmall{100, 10, 100, 4, 10};
const draftgen::Counts kLarge{10000, 1000, 10000, 400};

MainWindow *g_window = nullptr;
const QSize kWindow(1920, 1080);
// The other size the window takes before a first pan step, so that its picture is new.
const QSize kOtherWindow(1920, 1079);

struct FrameParts : MainWindowParts {
    void requestFullRedraw() override { paintMainCtx()->documentDirty = true; }
};

// The current document's elements known to the document utility as a read document's are, shown
// at the view where both sizes show notes, shapes and links, with a first paint behind it.
void showDocument()
{
    auto *util = com::vorlen::pinwell::doc::SingleDocUtil::instance();
    for (auto *z : util->currentDocument()->zOrderRefList()->list())
        util->context->idOf(z->geRef());
    auto *props = ConfigUtil::currentConfig()->props();
    props->setZoom(100);
    props->setCenterX(60);
    props->setCenterY(g_window->toolBarsHeight() + 400);
    updateCanvas(g_window);
    g_window->repaint();
}

const draftgen::Counts &countsOf(const benchmark::State &state) { return state.range(0) == 100 ? kSmall : kLarge; }

void send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(x, y), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(g_window, &e);
}

// The window idles: it does what it was asked to do meanwhile (the slices of a render, the
// margins rendered ahead, the repaints).
void settle()
{
    QElapsedTimer clock;
    clock.start();
    const PaintMainCtx *ctx = paintMainCtx();
    while ((!ctx->pendingPart.isEmpty() || ctx->documentDirty || ctx->slicing.posted) && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

void panStep(benchmark::State &state)
{
    draftgen::generate(countsOf(state));
    showDocument();
    settle();
    send(QEvent::MouseButtonPress, 900, 500, Qt::RightButton, Qt::RightButton);
    int step = 0;
    for (auto _ : state) {
        ++step;
        send(QEvent::MouseMove, 900 + step % 50, 500 - step % 30, Qt::NoButton, Qt::RightButton);
        g_window->repaint();
    }
    send(QEvent::MouseButtonRelease, 900, 500, Qt::RightButton, Qt::NoButton);
    g_window->repaint();
    settle();
}

// The first move of a pan in a window whose picture is new, and the repaint.
void firstPanStep(benchmark::State &state)
{
    draftgen::generate(countsOf(state));
    showDocument();
    settle();
    int round = 0;
    bool fresh = true;
    for (auto _ : state) {
        state.PauseTiming();
        g_window->resize(round++ % 2 ? kWindow : kOtherWindow);
        QCoreApplication::processEvents();
        showDocument();
        settle();
        const quint64 renders = paintMainCtx()->documentRenders;
        const QSize picture = paintMainCtx()->pictureSize;
        send(QEvent::MouseButtonPress, 900, 500, Qt::RightButton, Qt::RightButton);
        g_window->repaint();
        state.ResumeTiming();
        send(QEvent::MouseMove, 900 + 12, 500 + 7, Qt::NoButton, Qt::RightButton);
        g_window->repaint();
        state.PauseTiming();
        // the picture of this window size, not rendered again, holds what the step shows
        const int W1 = g_window->width() + 1;
        const int H1 = g_window->height() + 1;
        const QRect shown(W1 - 12, H1 - 7, g_window->width(), g_window->height() - g_window->toolBarsHeight());
        fresh = fresh && paintMainCtx()->documentRenders == renders && picture == QSize(3 * W1, 3 * H1)
                && QRegion(shown).subtracted(paintMainCtx()->renderedPart).isEmpty();
        send(QEvent::MouseButtonRelease, 912, 507, Qt::RightButton, Qt::NoButton);
        g_window->repaint();
        settle();
        state.ResumeTiming();
    }
    g_window->resize(kWindow);
    QCoreApplication::processEvents();
    if (!fresh)
        state.SkipWithError("a first pan step rendered the document, or did not show a render of what it showed");
}

BENCHMARK(panStep)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(firstPanStep)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// The longest gap between two ticks of a 1 ms timer from the start of `work` (run from the event
// loop) until `busy` answers false, in ms; -1 when it did not end within a minute.
double longestTickGap(const std::function<void()> &work, const std::function<bool()> &busy)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    bool ended = false;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (!busy()) {
            ended = true;
            loop.quit();
        } else if (clock.elapsed() > 60000) {
            loop.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        ticks.start();
        work();
    });
    loop.exec();
    return ended ? longest / 1e6 : -1;
}

// A render of the picture, its view or its window part still to come.
bool rendering()
{
    const PaintMainCtx *ctx = paintMainCtx();
    return ctx->documentDirty || !ctx->pendingPart.isEmpty();
}

// Keeps the thread busy for `ms`.
void spin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
    }
}

// Where the picture holds the last render, whether it has the pixels of a render of the whole
// document at once at its view, on a picture of the same size; an empty text, or what differs.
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
    paintWholeDocument(g_window, &p, true);
    p.end();
    for (const QRect &r : ctx->renderedPart) {
        if (picture.copy(r) != whole.copy(r))
            return QString("pixels differ in %1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return QString();
}

// Whether every placed element lies in the window at the current view.
bool showsEverything()
{
    using namespace com::vorlen::pinwell::doc;
    using namespace com::vorlen::utils;
    const QRect canvas(0, g_window->toolBarsHeight(), g_window->width(), g_window->height());
    for (const NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list()) {
        const Rect *b = n->bound();
        if (!canvas.contains(QPoint(int(documentToScreenX(b->left)), int(documentToScreenY(b->top)))))
            return false;
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void wheel(int delta)
{
    const QPoint at(kWindow.width() / 2, kWindow.height() / 2);
    QWheelEvent e(at, g_window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(g_window, &e);
}

struct Stalls {
    std::vector<double> fitAll;
    std::vector<double> wheel;
    std::vector<double> pan;
    QString error;
};

// The whole-drawing view of the large document, chosen from the menu entry, a wheel notch in it
// and a pan in it, each as often as `rounds`.
Stalls overviewStalls(int rounds)
{
    Stalls out;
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
    const auto check = [&](const char *what, double ms, bool whole = false) {
        if (!out.error.isEmpty())
            return;
        if (ms < 0) {
            out.error = QString("%1: the picture was not done within a minute").arg(what);
        } else if (whole && !showsEverything()) {
            out.error = QString("%1: the view does not show every note").arg(what);
        } else {
            const QString diff = differsFromAWholeRender();
            if (!diff.isEmpty())
                out.error = QString("%1: %2").arg(what, diff);
        }
    };
    for (int i = 0; i < rounds && out.error.isEmpty(); ++i) {
        showDocument();
        settle();
        const double fit = longestTickGap([fitAll] { fitAll->trigger(); }, rendering);
        out.fitAll.push_back(fit);
        check("看全图", fit, true);
        for (int notch = 0; notch < 2 && out.error.isEmpty(); ++notch) {
            const double ms = longestTickGap([notch] { wheel(notch % 2 ? 120 : -120); }, rendering);
            out.wheel.push_back(ms);
            check("wheel notch", ms);
        }
        const double pan = longestTickGap(
            [] {
                send(QEvent::MouseButtonPress, 900, 500, Qt::RightButton, Qt::RightButton);
                for (int step = 1; step <= 3; ++step)
                    QTimer::singleShot(20 * step, [step] {
                        send(QEvent::MouseMove, 900 + 15 * step, 500 + 9 * step, Qt::NoButton, Qt::RightButton);
                    });
                QTimer::singleShot(80, [] {
                    send(QEvent::MouseButtonRelease, 945, 527, Qt::RightButton, Qt::NoButton);
                });
            },
            [] { return rendering() || coordinatesTranslationCtx()->panning; });
        out.pan.push_back(pan);
        check("pan", pan);
    }
    return out;
}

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
    registerRectSelect();
    com::vorlen::pinwell::AppStart::fire();
    MainWindow window;
    g_window = &window;
    setMainWindow(&window);
    window.show();
    // repaint paints at once, and update through the event loop, only on a window that is exposed
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // (sized once shown: a window is shown within the screen)
    window.resize(kWindow);
    QCoreApplication::processEvents();
    if (window.size() != kWindow) {
        std::printf("error: the window is %d x %d, not %d x %d\n", window.width(), window.height(), kWindow.width(),
                    kWindow.height());
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchreport::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // The memory the first pan step of a window takes at 10,000 notes, above what the window held
    // before it.
    draftgen::generate(kLarge);
    window.resize(kOtherWindow);
    QCoreApplication::processEvents();
    showDocument();
    settle();
    send(QEvent::MouseButtonPress, 900, 500, Qt::RightButton, Qt::RightButton);
    window.repaint();
    const long firstPanKb = benchreport::peakKbOf([] {
        send(QEvent::MouseMove, 912, 507, Qt::NoButton, Qt::RightButton);
        g_window->repaint();
    });
    send(QEvent::MouseButtonRelease, 912, 507, Qt::RightButton, Qt::NoButton);
    window.resize(kWindow);
    QCoreApplication::processEvents();
    settle();

    const int rounds = 3;
    const Stalls stalls = overviewStalls(rounds);
    const double hundredMs = longestTickGap([] { spin(100); }, [] { return false; });
    setMainWindow(nullptr);

    std::printf("\nmedian of the repetitions (window 1920 x 1080):\n");
    for (const char *name : {"panStep", "firstPanStep"}) {
        for (const char *size : {"100", "10000"}) {
            const benchreport::Collector::Figure f = collector.figure(std::string(name) + "/" + size);
            std::printf("  %-13s %6s notes %9.3f ms processor %9.3f ms wall\n", name, size, f.cpuMs, f.realMs);
        }
    }
    std::printf("  memory of the first pan step at 10000 notes: %.1f MB\n", firstPanKb / 1024.0);
    const auto list = [](const std::vector<double> &v) {
        std::string s;
        for (double ms : v)
            s += " " + std::to_string(int(ms + 0.5));
        return s;
    };
    std::printf("  longest busy stretches at 10000 notes, ms:\n    看全图:%s\n    wheel notches in that view:%s\n"
                "    pans in that view:%s\n  a busy stretch of 100 ms is seen as %.1f ms\n",
                list(stalls.fitAll).c_str(), list(stalls.wheel).c_str(), list(stalls.pan).c_str(), hundredMs);
    std::printf("target: the first pan step of a window within 3x a later one; in the whole-drawing view of 10000 "
                "notes, the window busy at most 100 ms at a stretch\n");
    collector.printRatio("firstPanStep_vs_panStep_100", "firstPanStep/100", "panStep/100");
    collector.printRatio("firstPanStep_vs_panStep_10000", "firstPanStep/10000", "panStep/10000");
    int exitCode = collector.verdict();
    if (!stalls.error.isEmpty() || hundredMs <= 0) {
        std::printf("error: %s\n", stalls.error.isEmpty() ? "the 100 ms stretch was not measured"
                                                          : qPrintable(stalls.error));
        exitCode = 1;
    } else {
        std::printf("ratio fitAllLongestStall_10000_vs_100ms %.2f\n", median(stalls.fitAll) / hundredMs);
        std::printf("ratio overviewWheelLongestStall_10000_vs_100ms %.2f\n", median(stalls.wheel) / hundredMs);
        std::printf("ratio overviewPanLongestStall_10000_vs_100ms %.2f\n", median(stalls.pan) / hundredMs);
    }
    std::printf("peak_mb first_pan_step_10000_notes %.1f\n", firstPanKb / 1024.0);
    return exitCode;
}
