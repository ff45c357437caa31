// Inputs that once cost seconds or gigabytes, each against an ordinary input of the same kind
// timed in the same run:
// - shape paint: a 7700 x 7700 shape (and a 12000 x 3000 one) painted afresh on a 1920 x 1080
//   picture at 1:1, against a 600 x 600 shape; the large ones render only what shows;
// - SVG painter: 30 sibling pictures of 16384 x 16384 in 3 KB, against a small typeset formula;
//   the render fails at its total picture budget;
// - formula parse: a chain of 300 powers ("x**x**...", 901 characters), against one of 30.
//
// Prints Google Benchmark's table, then each figure, and ends with lines a script can read:
//   ratio <name> <value>
//   peak_mb <name> <value>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "canvas/paint/shapepainter.h"
#include "lang/formula/oxsympyml.h"
#include "lang/svg/oxsvgrender.h"
#include "benchreport.h"
#include "draftgen.h"

namespace {

using namespace com::vorlen::pinwell::ui::basic;
using namespace com::vorlen::lang::parser;
using com::vorlen::pinwell::doc::Rect;
using com::vorlen::pinwell::doc::SingleDoc;
using com::vorlen::pinwell::doc::ShapeRef;

const QString kXmlns = QStringLiteral("xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");

// A drawing of a few filled figures over the whole view box.
const QString kDrawing = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
    "<rect x=\"5\" y=\"5\" width=\"90\" height=\"90\" fill=\"#ffe0a0\" stroke=\"#804000\" stroke-width=\"2\"/>"
    "<circle cx=\"50\" cy=\"50\" r=\"30\" fill=\"#4080ff\"/><path d=\"M10 90 L50 10 L90 90 Z\" fill=\"none\" "
    "stroke=\"#000000\"/></svg>");

// A small typeset formula: two glyph outlines used twice over, and a fraction bar.
const QString kFormula = QStringLiteral(
    "<svg %1 width=\"10ex\" height=\"5ex\" viewBox=\"0 -500 1000 500\">"
    "<defs><path id=\"a\" d=\"M50 -400L250 -400L250 -50Z\"/><path id=\"b\" d=\"M0 0Q80 -150 160 0T320 0z\"/></defs>"
    "<use xlink:href=\"#a\"/><use xlink:href=\"#b\" transform=\"translate(400 -250)\"/>"
    "<g transform=\"translate(0 -20)\"><use xlink:href=\"#a\" transform=\"translate(600 0)\"/>"
    "<rect x=\"50\" y=\"-60\" width=\"900\" height=\"30\"/></g></svg>")
                               .arg(kXmlns);

QString siblingPictures()
{
    const QString sibling = QStringLiteral("<svg width=\"16384\" height=\"16384\" viewBox=\"0 0 10 10\">"
                                           "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></svg>");
    return "<svg " + kXmlns + " width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + sibling.repeated(30) + "</svg>";
}

QString powers(int n) { return "x" + QStringLiteral("**x").repeated(n); }

// The one shape of a fresh document, with the drawing, at (0, 0) with the given size.
ShapeRef *shapeOfSize(int width, int height)
{
    SingleDoc *doc = draftgen::generate({0, 1, 0, 0});
    ShapeRef *shape = doc->shapeRefList()->list().first();
    shape->setBound(new Rect(0, 0, width, height));
    shape->shape()->setSvg(kDrawing);
    shape->setUseDefaultStyle(true);
    return shape;
}

// One paint of the shape as after a change of it: the picture is rendered again.
void paintAfresh(ShapeRef *shape, QImage *canvas)
{
    shape->setPainted(false);
    QPainter painter(canvas);
    paintShape(nullptr, &painter, shape, false);
}

void shapePaint(benchmark::State &state)
{
    ShapeRef *shape = shapeOfSize(int(state.range(0)), int(state.range(1)));
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    for (auto _ : state)
        paintAfresh(shape, &canvas);
    ShapePictures::instance().clear();
}

void svgPainter(benchmark::State &state)
{
    OxSvgRender render(QString(), 16);
    render.load(state.range(0) ? siblingPictures() : kFormula);
    QImage canvas(100, 100, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        render.render(&painter, QRectF(0, 0, 100, 100), Qt::black, true);
    }
}

void formulaParse(benchmark::State &state)
{
    const QString text = powers(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<OxSymPyText> parsed(OxSymPyML::instance()->parseResult(text));
        if (!parsed)
            state.SkipWithError("the chain of powers did not parse");
    }
}

BENCHMARK(shapePaint)->Args({600, 600})->Args({7700, 7700})->Args({12000, 3000})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(svgPainter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(formulaParse)->Arg(30)->Arg(300)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

// Peak memory above the start of one fresh paint of a shape of that size, in MB.
double paintPeakMb(int width, int height)
{
    ShapeRef *shape = shapeOfSize(width, height);
    QImage canvas(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    ShapePictures::instance().clear();
    malloc_trim(0);
    if (!benchreport::resetPeak())
        std::printf("warning: the peak could not be reset; it covers what came before as well\n");
    const long before = benchreport::statusKb("VmRSS");
    paintAfresh(shape, &canvas);
    const long peak = benchreport::statusKb("VmHWM") - before;
    ShapePictures::instance().clear();
    return peak / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OxSymPyML::instance(); // the grammar is built once, outside the figures
    // fonts and plugins loaded outside the figures
    paintPeakMb(600, 600);
    const double smallPeak = paintPeakMb(600, 600);
    const double largePeak = paintPeakMb(7700, 7700);
    const double widePeak = paintPeakMb(12000, 3000);

    benchmark::Initialize(&argc, argv);
    benchreport::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // processor time: the figure least disturbed by other work on the machine
    const auto ms = [&](const std::string &name) { return collector.figure(name).cpuMs; };
    std::printf("\nfastest of the repetitions:\n");
    for (const char *name : {"shapePaint/600/600", "shapePaint/7700/7700", "shapePaint/12000/3000", "svgPainter/0",
                             "svgPainter/1", "formulaParse/30", "formulaParse/300", "formulaParse/500"})
        std::printf("  %-24s %9.3f ms processor %9.3f ms wall\n", name, ms(name), collector.figure(name).realMs);
    std::printf("  peak memory of one paint: 600 x 600 %.1f MB, 7700 x 7700 %.1f MB, 12000 x 3000 %.1f MB\n",
                smallPeak, largePeak, widePeak);
    std::printf("goals: the 7700 x 7700 paint under 100 ms and 64 MB, the 3 KB SVG under 100 ms, the 300 powers "
                "under 10 ms\n");
    collector.printRatio("shape_paint_7700_vs_600", "shapePaint/7700/7700", "shapePaint/600/600");
    collector.printRatio("shape_paint_12000x3000_vs_600", "shapePaint/12000/3000", "shapePaint/600/600");
    collector.printRatio("svg_sibling_pictures_vs_formula", "svgPainter/1", "svgPainter/0");
    collector.printRatio("formula_powers_300_vs_30", "formulaParse/300", "formulaParse/30");
    collector.printRatio("formula_powers_500_vs_300", "formulaParse/500", "formulaParse/300");
    std::printf("peak_mb shape_paint_7700 %.1f\n", largePeak);
    std::printf("peak_mb shape_paint_12000x3000 %.1f\n", widePeak);
    return collector.verdict();
}
