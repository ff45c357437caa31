// The compute operation in the real program, under Xvfb and driven by xdotool, with
// "pythonRender" on: a document holds a diagram around a "@compute" shape (the model
// diff(x, t, 1) == -k*x with k == 2, x(0) = 1, t from a "@linspace" source, the output t x) whose
// output feeds a "@data" sink and a "@to-shape" sink, each linked to an empty target shape. A
// click selects the compute shape, the tool bar's "计算器" opens the calculator and its
// "组态计算" runs the computation. The auto-saved file then holds the table in the one target and
// the figure's SVG in the other, and the screen shows the typeset table and the red curve. Then
// diagrams it cannot compute, and what it says of them in the output window "输出".
#include "canvas/canvastest.h"
#include "compute/editors/formulashape.h"
#include "compute/editors/opencalculator.h"
#include "docmodel/diagram/singledocutil.h"
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// A plain picture naming the formula, so that the shapes show what they are before they are
// computed.
QString boxSvg(const QString &fill, const QString &formula)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"140\" height=\"40\">"
           "<rect width=\"140\" height=\"40\" fill=\"" + fill + "\"/>"
           "<text x=\"4\" y=\"24\" font-size=\"11\" fill=\"#000000\">" + formula.toHtmlEscaped() + "</text></svg>";
}

// Below the diagram, in the part of the window the canvas shows.
const QRect tablePlace(0, 60, 320, 220);
const QRect figurePlace(380, 60, 320, 240);

QString placeText(const QRect &r)
{
    return QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

struct Targets {
    QString table;
    QString tableSvg;
    QString figureSvg;
    bool figureOxsvg = true;
};

// The targets of a saved document, found by their places.
bool savedTargets(const QString &path, Targets *t)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return false;
    for (ShapeRef *r : SingleDocUtil::currentDocument()->shapeRefList()->list()) {
        if (!r->shape())
            continue;
        const QString place = rectText(r->bound());
        if (place == placeText(tablePlace)) {
            t->table = r->shape()->formula();
            t->tableSvg = r->shape()->svg();
        }
        if (place == placeText(figurePlace)) {
            t->figureSvg = r->shape()->svg();
            t->figureOxsvg = r->oxsvg();
        }
    }
    return true;
}

// Pixels of the screen region that pass the test.
int countPixels(const QImage &shot, const QRect &region, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    const QRect r = region.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(shot.pixel(x, y));
    return n;
}

// A diagram whose output feeds one "@to-shape" sink, its target at figurePlace.
struct FigureDiagram {
    QStringList equations;
    QString init;
    QString source;
    QString output;
    QString sink;
};

bool saveFigureDiagram(const QString &path, const FigureDiagram &shapes)
{
    Canvas c;
    c.root->props()->setCX(OriginX);
    c.root->props()->setCY(OriginY);
    c.root->props()->setZm(100);
    const auto shape = [&](const QString &formula, const QRect &place, const QString &fill) {
        ShapeRef *r = c.shapeAt(place.x(), place.y(), place.width(), place.height());
        r->shape()->setFormula(formula);
        r->shape()->setSvg(boxSvg(fill, place.height() < 100 ? formula : QString()));
        r->setShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
        r->setOxsvg(false);
        return r;
    };
    const auto small = [&](const QString &formula, int column, int row) {
        return shape(formula, QRect(column * 150, row * 50 - 150, 140, 40), "#88aaff");
    };
    ShapeRef *compute = small("@compute", 0, 2);
    ShapeRef *model = small("@model", 1, 2);
    c.join(model, compute);
    for (int i = 0; i < shapes.equations.size(); ++i)
        c.join(small(shapes.equations.at(i), 2 + i % 4, i / 4), model);
    c.join(small(shapes.init, 1, 3), compute);
    ShapeRef *input = small("@input {t}", 2, 3);
    c.join(input, compute);
    c.join(small(shapes.source, 3, 3), input);
    ShapeRef *output = small(shapes.output, 6, 2);
    c.join(compute, output);
    ShapeRef *figure = small(shapes.sink, 6, 3);
    c.join(output, figure);
    c.join(figure, shape("@data(1) {}", figurePlace, "#ffffff"));
    return SingleDocUtil::instance()->save(path);
}

} // namespace

Q_DECLARE_METATYPE(FigureDiagram)

class TestComputeProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void computeWritesTableAndFigure()
    {
        ProgramRun run(x);
        QVERIFY(run.install([](com::vorlen::pinwell::config::Config *c) { c->props()->setPythonRender(true); }));
        const QString path = run.path("diagram.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            int placed = 0;
            const auto shape = [&](const QString &formula, const QRect &place, const QString &fill) {
                ShapeRef *r = c.shapeAt(place.x(), place.y(), place.width(), place.height());
                r->shape()->setFormula(formula);
                r->shape()->setSvg(boxSvg(fill, place.height() < 100 ? formula : QString()));
                r->setShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
                r->setOxsvg(false);
                ++placed;
                return r;
            };
            // a row of small shapes above the two targets
            const auto small = [&](const QString &formula, int column, int row) {
                return shape(formula, QRect(column * 150, row * 50 - 150, 140, 40), "#88aaff");
            };
            ShapeRef *compute = small("@compute", 0, 2);
            ShapeRef *model = small("@model", 1, 2);
            c.join(model, compute);
            const QStringList equations{"diff(x, t, 1) == -k*x", "k == 2", "@var {t}", "@param {k}"};
            for (int i = 0; i < equations.size(); ++i)
                c.join(small(equations.at(i), 2 + i, 1), model);
            c.join(small("@init { t==0; x==1 }", 1, 3), compute);
            ShapeRef *input = small("@input {t}", 2, 3);
            c.join(input, compute);
            c.join(small("@linspace [0, 100, 10]", 3, 3), input);
            ShapeRef *output = small("@output {t x}", 4, 2);
            c.join(compute, output);
            ShapeRef *data = small("@data(2: 5, 5) {}", 5, 2);
            ShapeRef *figure = small("@to-shape {line: t x}", 5, 3);
            c.join(output, data);
            c.join(output, figure);
            c.join(data, shape("@data(1) {}", tablePlace, "#ffffff"));
            c.join(figure, shape("@data(1) {}", figurePlace, "#ffffff"));
            QVERIFY(SingleDocUtil::instance()->save(path));
        }

        run.start({path});
        const QString window = run.waitForWindow("diagram.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // the compute shape, selected by a click
        QVERIFY(pointTo(x, window, 60, -30));
        QVERIFY(xdo({"click", "1"}));

        const QString calculator = opencalculator::openCalculator(x, run);
        QVERIFY2(!calculator.isEmpty(), "no calculator");
        QVERIFY(xdo({"windowmove", "--sync", calculator, "850", "560"}));
        // "组态计算", the calculator's second button, runs its first entry
        QVERIFY(xdo({"mousemove", "--window", calculator, "--sync", "160", "17"}));
        QVERIFY(xdo({"click", "1"}));

        Targets saved;
        QTRY_VERIFY2_WITH_TIMEOUT(savedTargets(path, &saved) && saved.table.startsWith("@data(2: 5, 5) {") &&
                                      saved.figureSvg.startsWith("<?xml"),
                                  qPrintable("not saved: " + saved.table.left(80) + " | " + saved.figureSvg.left(80)),
                                  ProgramRun::Timeout);
        int rows = 0;
        for (const QString &line : saved.table.split('\n'))
            rows += line.startsWith(' ');
        QCOMPARE(rows, 100);
        QVERIFY2(saved.table.contains("\n 0 1\n") && saved.table.contains("\n 10 "), qPrintable(saved.table.left(200)));
        // the table typeset by latex2svg.py, the figure painted as the SVG it is
        QVERIFY2(saved.tableSvg.startsWith("<?xml") && saved.tableSvg.contains("<use"), qPrintable(saved.tableSvg.left(200)));
        QVERIFY(saved.figureSvg.contains("<svg"));
        QVERIFY(!saved.figureOxsvg);

        // What the user sees: glyphs of the table in the one target, the red curve in the other.
        // Other windows stay clear of the targets; the output window shows what a run printed.
        const QString output = run.waitForWindow("输出", 10000);
        if (!output.isEmpty())
            QVERIFY(xdo({"windowmove", "--sync", output, "1000", "100"}));
        QTemporaryDir shots;
        const QString shotPath = shots.filePath("compute.png");
        const QRect windowPlace = x.windowRect(window);
        const QRect tableOnScreen = tablePlace.translated(windowPlace.topLeft() + QPoint(OriginX, OriginY));
        const QRect figureOnScreen = figurePlace.translated(windowPlace.topLeft() + QPoint(OriginX, OriginY));
        const auto dark = [](QRgb p) { return qGray(p) < 80; };
        const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(x.screenshot(shotPath) && shot.load(shotPath) &&
                                     countPixels(shot, tableOnScreen, dark) > 50 &&
                                     countPixels(shot, figureOnScreen, red) > 50,
                                 30000);
        QVERIFY(run.running());
        run.stop();
    }

    // What "组态计算" cannot do, said in "输出" as the user reads it there (each message replacing
    // the one before): a constant of the notation given a value, a source that does not read, a
    // plot naming what the output lacks. The plots it can draw are drawn.
    void computeSaysWhatItCannotDo_data()
    {
        QTest::addColumn<FigureDiagram>("diagram");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("drawn");
        // the README's damped spring
        const QStringList spring{"diff(x, t, 1) == v", "diff(v, t, 1) == -k*x - c*v", "k == 2", "c == 0.5",
                                 "@var {t}", "@fun {x, v}", "@param {k, c}"};
        const QString init = "@init { t==0; x==1; v==0 }";
        const QString sink = "@to-shape {line: t x, points: t v}";
        QStringList withE = spring;
        withE.replaceInStrings("k", "E");
        withE.replaceInStrings("@param {E, c}", "@param {c}");
        QTest::newRow("E given a value")
            << FigureDiagram{withE, init, "@linspace [0, 100, 10]", "@output {t x v}", sink}
            << "常量不能赋值：E（自然常数 e），请换一个名字" << false;
        QTest::newRow("a step where the count of points goes")
            << FigureDiagram{spring, init, "@linspace [0, 4*pi, pi/10]", "@output {t x v}", sink}
            << "连接的数据来源无法读取（语法错误），请修改它的公式" << false;
        QTest::newRow("an output without v")
            << FigureDiagram{spring, init, "@linspace [0, 100, 10]", "@output {t x w}", sink}
            << "输出缺少绘图变量：v" << true;
    }
    void computeSaysWhatItCannotDo()
    {
        QFETCH(FigureDiagram, diagram);
        QFETCH(QString, said);
        QFETCH(bool, drawn);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("diagram.draft");
        QVERIFY(saveFigureDiagram(path, diagram));

        run.start({path});
        const QString window = run.waitForWindow("diagram.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(pointTo(x, window, 60, -30));
        QVERIFY(xdo({"click", "1"}));
        const QString calculator = opencalculator::openCalculator(x, run);
        QVERIFY2(!calculator.isEmpty(), "no calculator");
        QVERIFY(xdo({"windowmove", "--sync", calculator, "850", "560"}));
        QVERIFY(xdo({"mousemove", "--window", calculator, "--sync", "160", "17"}));
        QVERIFY(xdo({"click", "1"}));

        // The messages come before any Python runs: well within the time one run may take.
        const QString output = run.waitForWindow("输出", 90000);
        QVERIFY2(!output.isEmpty(), "no output window");
        QVERIFY(xdo({"windowmove", "--sync", output, "0", "600"}));
        // The copy is made once the computation has ended; a copy may fail while it runs. (The
        // pointer leaves the place the copy clicks first: a move to where it is would not end.)
        const auto shown = [&] {
            xdo({"mousemove", "--window", output, "--sync", "30", "30"});
            return formulashape::outputText(x, output).trimmed();
        };
        QElapsedTimer clock;
        clock.start();
        QString text = shown();
        while (text != said && clock.elapsed() < 90000) {
            QTest::qWait(200);
            text = shown();
        }
        QCOMPARE(text, said);
        if (drawn) {
            Targets saved;
            QTRY_VERIFY2_WITH_TIMEOUT(savedTargets(path, &saved) && saved.figureSvg.startsWith("<?xml"),
                                      qPrintable(saved.figureSvg.left(80)), ProgramRun::Timeout);
        }
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestComputeProgram)
#include "tst_compute_program.moc"
