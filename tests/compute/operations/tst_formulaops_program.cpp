// The formula operations in the real program, under Xvfb and driven by xdotool: a document of
// three formula shapes (x + y == 10, x - y == 2 and @solve{x y}) is opened; a rubber band selects
// them; the tool bar's "计算器" opens the calculator, whose drop-down under "组态计算" offers
// "求形式解"; choosing it solves the equations with SymPy, and the output window shows the
// solution, read back by copying its text.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "compute/editors/formulashape.h"
#include "compute/editors/opencalculator.h"
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

class TestFormulaOpsProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable("xclip").isEmpty(), "xclip is missing (scripts/packages.txt)");
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void solveShowsTheSolution()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("equations.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            const QStringList formulas{"x + y == 10", "x - y == 2", "@solve{x y}"};
            for (int i = 0; i < formulas.size(); ++i) {
                ShapeRef *r = c.shapeAt(0, 80 * i, 120, 60);
                r->shape()->setFormula(formulas.at(i));
                r->shape()->setSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"60\">"
                                   "<rect width=\"120\" height=\"60\" fill=\"#88aaff\"/></svg>");
                r->setShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
            }
            QVERIFY(SingleDocUtil::instance()->save(path));
        }

        run.start({path});
        const QString window = run.waitForWindow("equations.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // the band from empty canvas above and left of the shapes to the middle of the last
        QVERIFY(pointTo(x, window, -40, -30));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 4; ++step)
            QVERIFY(pointTo(x, window, -40 + step * 25, -30 + step * 55));
        QVERIFY(xdo({"mouseup", "1"}));

        const QString calculator = opencalculator::openCalculator(x, run);
        QVERIFY2(!calculator.isEmpty(), "no calculator");
        QVERIFY(xdo({"windowmove", "--sync", calculator, "700", "400"}));

        // the arrow at the right end of "组态计算", then the menu's second entry "求形式解"
        QVERIFY(xdo({"mousemove", "--window", calculator, "--sync", "212", "17"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(xdo({"sleep", "1", "key", "--delay", "100", "Down", "Down", "Return"}));
        const QString output = run.waitForWindow("输出");
        QVERIFY2(!output.isEmpty(), "no output window");
        QTRY_COMPARE_WITH_TIMEOUT(x.output({"getwindowname", calculator}).trimmed(), QString("扩展Sympy计算器"),
                                  ProgramRun::Timeout);

        // what the output window shows, copied as a user would
        QVERIFY(xdo({"windowmove", "--sync", output, "0", "600"}));
        QString text;
        QTRY_VERIFY_WITH_TIMEOUT((text = formulashape::outputText(x, output)).contains("y == 4;"), ProgramRun::Timeout);
        QVERIFY2(text.startsWith("{\nx == 6;\ny == 4;\n};"), qPrintable(text));
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestFormulaOpsProgram)
#include "tst_formulaops_program.moc"
