// The calculator in the real program, under Xvfb and driven by xdotool, with "pythonRender" on: the
// tool bar's "计算器" opens "扩展Sympy计算器"; "(a+b)**2" is typed into its first tab; a formula
// shape of the open document is selected and dragged onto the calculator with Ctrl held. The
// document auto-saves five seconds after the change: the file then has the shape with that
// formula in the notation mode and the picture latex2svg.py typeset for it.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "interaction/programdocument.h"
#include "formulashape.h"
#include "opencalculator.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;
using namespace formulashape;

class TestCalculatorProgram : public QObject {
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

    void ctrlDropWritesTheFormula()
    {
        ProgramRun run(x);
        QVERIFY(run.install([](com::vorlen::pinwell::config::Config *c) { c->props()->setPythonRender(true); }));
        const QString path = run.path("formula.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            ShapeRef *r = c.shapeAt(0, 0, 120, 60);
            r->shape()->setFormula("\\alpha");
            r->shape()->setSvg(oldSvg);
            r->setShapeMLMode(int(ShapeRefMLMode::LATEX));
            r->setOxsvg(false);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QString svg;
        QCOMPARE(savedShape(path, &svg), QString("\\alpha|0|0|0,0,120,60"));

        run.start({path});
        const QString window = run.waitForWindow("formula.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // the button shows the calculator picture, in the tool bar at the top of the window
        const QString calculator = opencalculator::openCalculator(x, run);
        QVERIFY2(!calculator.isEmpty(), "no calculator");
        QTRY_COMPARE_WITH_TIMEOUT(x.windowSize(calculator), QSize(765, 415), ProgramRun::Timeout);

        // out of the shape's way, then "(a+b)**2" typed into the first tab
        QVERIFY(xdo({"windowmove", "--sync", calculator, "700", "400"}));
        QTRY_COMPARE_WITH_TIMEOUT(x.windowRect(calculator).topLeft(), QPoint(700, 400), ProgramRun::Timeout);
        QVERIFY(xdo({"mousemove", "--window", calculator, "--sync", "300", "200"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.type("(a+b)**2"));
        // "化   简" runs SymPy and shows the result in the output window
        QVERIFY(xdo({"mousemove", "--window", calculator, "--sync", "30", "17"}));
        QVERIFY(xdo({"click", "1"}));
        const QString output = run.waitForWindow("输出");
        QVERIFY2(!output.isEmpty(), "no output window");
        QVERIFY(xdo({"windowmove", "--sync", output, "0", "650"}));

        // the shape, selected by the press on it, carried onto the calculator with Ctrl held
        QVERIFY(ctrlDragShape(x, window));

        QString state;
        QTRY_VERIFY2_WITH_TIMEOUT((state = savedShape(path, &svg)).startsWith("(a+b)**2"),
                                  qPrintable("the change was not saved: " + state), ProgramRun::Timeout);
        // the mode, the flag and the place: the shape did not move
        QCOMPARE(state, QString("(a+b)**2|2|1|0,0,120,60"));
        QVERIFY2(typesetInMode(path, svg, "SYMPY_EX"), qPrintable(svg.left(300)));
        QVERIFY(run.running());
        run.stop();
    }

    // A tab's text that is no notation, Ctrl-dropped onto a shape that shows a LaTeX matrix: the
    // text is stored, the picture stays and the output window says why.
    void ctrlDropOfBrokenNotationKeepsThePicture()
    {
        ProgramRun run(x);
        QVERIFY(run.install([](com::vorlen::pinwell::config::Config *c) { c->props()->setPythonRender(true); }));
        const QString path = run.path("matrix.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            ShapeRef *r = c.shapeAt(0, 0, 120, 60);
            r->shape()->setFormula("\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}");
            r->shape()->setSvg(oldSvg);
            r->setShapeMLMode(int(ShapeRefMLMode::LATEX));
            r->setOxsvg(false);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        run.start({path});
        const QString window = run.waitForWindow("matrix.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString calculator = opencalculator::openCalculator(x, run);
        QVERIFY2(!calculator.isEmpty(), "no calculator");
        QVERIFY(xdo({"windowmove", "--sync", calculator, "700", "400"}));
        QTRY_COMPARE_WITH_TIMEOUT(x.windowRect(calculator).topLeft(), QPoint(700, 400), ProgramRun::Timeout);
        QVERIFY(xdo({"mousemove", "--window", calculator, "--sync", "300", "200"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.type("(a+b;"));
        QVERIFY(ctrlDragShape(x, window));

        QString svg;
        QString state;
        QTRY_VERIFY2_WITH_TIMEOUT((state = savedShape(path, &svg)).startsWith("(a+b;"),
                                  qPrintable("the change was not saved: " + state), ProgramRun::Timeout);
        QCOMPARE(state, QString("(a+b;|2|1|0,0,120,60"));
        QCOMPARE(svg, oldSvg);

        const QString output = run.waitForWindow("输出");
        QVERIFY2(!output.isEmpty(), "no output window");
        QVERIFY(xdo({"windowmove", "--sync", output, "0", "650"}));
        QString text;
        QTRY_VERIFY_WITH_TIMEOUT((text = outputText(x, output)).contains("语法错误"), ProgramRun::Timeout);
        QVERIFY2(!text.contains("<svg"), qPrintable(text));
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestCalculatorProgram)
#include "tst_calculator_program.moc"
