// The compute operation on diagrams of linked formula shapes, run by the real NumPy, SciPy and
// Matplotlib: the program it builds, the checks it reports, and what comes back into the canvas
// (tables, figures, CSV files). Pictures of tables come from a stand-in "latex2svg.py".
#include "formuladrawing.h"

#include "compute/editors/editortest.h"
#include "compute/operations/computeplan.h"
#include "docmodel/config/configutil.h"
#include "lang/formula/oxsympyml.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace formuladrawing;
using namespace editortest;
using com::vorlen::lang::parser::OxSymPyML;
using com::vorlen::pinwell::config::ConfigUtil;
namespace formula = com::vorlen::pinwell::ui::formula;

namespace {

// A diagram around one "@compute" shape; every part is optional.
struct Diagram : FormulaDrawing {
    // The member initializer runs after the base FormulaDrawing is built, so its shape counter is
    // already 0 and this is the first shape of the drawing. It is not selected here; a test calls
    // selectCompute() when it wants that.
    ShapeRef *compute = formula("@compute");

    // A "@model" shape with the equation shapes linked into it.
    ShapeRef *model(const QStringList &equations)
    {
        // Links run in the direction of the data: equations into the model, the model into the
        // compute shape. Outputs and sinks continue that direction away from it.
        ShapeRef *m = formula("@model");
        for (const QString &e : equations)
            join(formula(e), m);
        join(m, compute);
        return m;
    }
    // Links a shape of its own straight into the compute shape, which is how "@init" and "@input"
    // shapes take their place beside the model.
    ShapeRef *into(const QString &text)
    {
        ShapeRef *s = formula(text);
        join(s, compute);
        return s;
    }
    // An input shape fed by a source shape.
    ShapeRef *input(const QString &text, const QString &source)
    {
        ShapeRef *i = into(text);
        // An empty source leaves the input shape with nothing linked into it, which one row of
        // messages_data() uses to add a second input without adding a second data source.
        if (!source.isEmpty())
            join(formula(source), i);
        return i;
    }
    ShapeRef *output(const QString &text)
    {
        ShapeRef *o = formula(text);
        join(compute, o);
        return o;
    }
    // A sink shape behind the output and a target shape behind the sink.
    ShapeRef *sink(ShapeRef *output, const QString &text, ShapeRef **target = nullptr)
    {
        ShapeRef *s = formula(text);
        join(output, s);
        ShapeRef *t = formula("x == 0");
        // The target starts with a recognisable formula, picture and both flags set, so a test can
        // tell a value that was written from one left alone, and can check that an undo brings it
        // back.
        t->shape()->setSvg("<svg>before</svg>");
        t->setOxsvg(true);
        t->setPainted(true);
        join(s, t);
        if (target)
            *target = t;
        return s;
    }
    void selectCompute() { select(compute); }
};

// The example: x' = -k x with k = 2 from x(0) = 1, sampled at 100 points of [0, 10].
ShapeRef *example(Diagram &d, const QString &sink, ShapeRef **target)
{
    // The notation's "@linspace" puts the count in the middle: [0, 100, 10] means from 0 to 10 in
    // 100 points, and the generated script has np.linspace(0, 10, 100). The equation for k gives
    // the declared parameter its value.
    d.model({"diff(x, t, 1) == -k*x", "k == 2", "@var {t}", "@param {k}"});
    d.into("@init { t==0; x==1 }");
    d.input("@input {t}", "@linspace [0, 100, 10]");
    ShapeRef *out = d.output("@output {t x}");
    return d.sink(out, sink, target);
}

// The entries of a "@data" statement, as the notation reads them.
QStringList tableEntries(const QString &text)
{
    // The entries come back as one flat list in reading order, so with c columns the value in
    // column i of row r is at c * r + i. Text that does not parse gives an empty list, which the
    // size checks in the tests then report.
    QStringList entries;
    FormulaNode *root = OxSymPyML::instance()->parseTree(text);
    if (!root)
        return entries;
    root->walk([&entries](FormulaNode *n) {
        if (n->rule != QLatin1String("rData"))
            return false;
        for (FormulaNode *e : n->childrenByKey(QStringLiteral("rExpr")))
            entries << e->text();
        return true;
    });
    // The caller of parseTree() deletes the tree here, after the walk has collected the entry
    // texts.
    delete root;
    return entries;
}

// A bracketed entry's number.
double valueOf(QString entry)
{
    if (entry.startsWith('(') && entry.endsWith(')'))
        entry = entry.mid(1, entry.size() - 2);
    return entry.toDouble();
}

using Build = std::function<void(Diagram &)>;

} // namespace

// Lets QTest keep a Build in a data column and QFETCH take it out again. The macro specialises a
// template of Qt's, so it has to stand outside the unnamed namespace, and before the first
// addColumn<Build>.
Q_DECLARE_METATYPE(Build)

class TestCompute : public QObject {
    Q_OBJECT
    pythontest::Scope *scope = nullptr;
    StandInArea *area = nullptr;

    // Every message stays in the output window, one per line.
    void keepEveryMessage() { ConfigUtil::currentConfig()->props()->setLastLog(false); }
    // Reads the program file in the work folder. When one compute() makes several runs, this is
    // the script of the last of them, which tableAfterFigure() depends on.
    QString lastScript() { return QString::fromUtf8(pythontest::readFile(area->workFolder() + "/__pinwell.py")); }

private slots:
    // The output window exists before init() first hides and clears it.
    void initTestCase() { LogWindow::instance(); }
    void init()
    {
        // QtTest calls init() and cleanup() around every data row, so each row gets its own scope
        // and area. Tests that take the presence of "__pinwell.py" as proof of a run need a work
        // folder without an earlier script. cleanup() deletes the two in reverse order.
        scope = new pythontest::Scope;
        area = new StandInArea;
        QVERIFY(area->ok());
        hideAndClearLog();
    }
    void cleanup()
    {
        // Some tests leave parsed roots behind: those that call parseShape() themselves, and the
        // row of messages() whose refusal keeps them. The Diagram is a local of the test and is
        // gone by now, so the roots must not be carried into the next test, where their source
        // shapes would no longer exist.
        ConfigCompute::clearParsedFormulas();
        delete area;
        delete scope;
    }

    void exampleScript()
    {
        Diagram d;
        ShapeRef *target = nullptr;
        example(d, "@data(2: 5, 5) {}", &target);
        // Plans from a parsed root without running Python, so nothing has to be selected and the
        // target is not touched.
        const formula::ComputePlan plan = formula::planCompute(ConfigCompute::parseShape(d.compute));
        QVERIFY(plan.ok);
        QCOMPARE(plan.firstInput, QString("t"));
        // The comparison is exact, CRLF line ends included. With one input name the samples are
        // split with step 1 and offset 0, so __t takes all 100 values. k is assigned before __fun
        // because the function reads it as a global. The span (0, 10) comes from the "@linspace"
        // bounds and the start value [1] from x==1 in "@init".
        QCOMPARE(plan.script, QString("import sys\r\n"
                                      "import csv\r\n"
                                      "from sympy import *\r\n"
                                      "import numpy as np\r\n"
                                      "import scipy\r\n"
                                      "import matplotlib.pyplot as __plt\r\n"
                                      "import ox.fig2svg\r\n"
                                      "\r\n"
                                      "__fromdata = np.linspace(0, 10, 100)\r\n"
                                      "__t = []\r\n"
                                      "for __i in range(0, int(len(__fromdata) / 1)):\r\n"
                                      "    __t.append(__fromdata[__i * 1 + 0])\r\n"
                                      "t = np.array(__t)\r\n"
                                      "k = 2\r\n"
                                      "def __fun(__t, __y):\r\n"
                                      "    t = __t\r\n"
                                      "    x = __y[0]\r\n"
                                      "    __d_x__d_t__1 = -k*x\r\n"
                                      "    return [__d_x__d_t__1]\r\n"
                                      "__r = scipy.integrate.solve_ivp(__fun, (0, 10), [1], method='Radau', t_eval=t)\r\n"
                                      "x = __r.y[0]\r\n"));
        // The script above stops once x is known: it holds no line that prints a table or draws a
        // figure. The output and the sink are listed separately in the plan.
        QCOMPARE(plan.outputs.size(), 1);
        QCOMPARE(plan.sinks.size(), 1);
    }

    void exampleTableWrittenBack()
    {
        Diagram d;
        ShapeRef *target = nullptr;
        example(d, "@data(2: 5, 5) {}", &target);
        d.selectCompute();
        // Building the diagram may have left steps in the history; clearing it makes the single
        // undo below answer for compute() alone.
        d.util.clearHistory();
        ConfigCompute::compute();
        QVERIFY(ConfigCompute::parsedFormulas().isEmpty());

        // The result goes into the target shape behind the sink, not into the sink, and it starts
        // with the sink's own statement "@data(2: 5, 5) {".
        const QString table = target->shape()->formula();
        QVERIFY2(table.startsWith("@data(2: 5, 5) {"), qPrintable(table + logText()));
        QVERIFY(OxSymPyML::instance()->isValid(table));
        const QStringList entries = tableEntries(table);
        // 100 samples of the two names t and x make 200 entries. The last row is at 198 (t = 10)
        // and 199 (x), where e^(-20) is about 2e-9, so the bound of 1e-6 mainly leaves room for
        // the integrator's error.
        QCOMPARE(entries.size(), 200);
        QCOMPARE(entries.mid(0, 2), (QStringList{"0", "1"}));
        QCOMPARE(entries.at(198), QString("10"));
        QVERIFY2(qAbs(valueOf(entries.at(199))) < 1e-6, qPrintable(entries.at(199)));
        // the rows hold the pairs (t, e^(-2t)) at the integrator's accuracy
        for (int row = 0; row < 100; ++row) {
            const double t = valueOf(entries.at(2 * row));
            // 100 points over [0, 10] enclose 99 intervals, so the step is 10/99 and row 99 lands
            // on 10. The samples are held to 1e-9, while x gets 1e-2 because the script passes
            // solve_ivp no tolerances of its own.
            QVERIFY(qAbs(t - row * 10.0 / 99) < 1e-9);
            QVERIFY2(qAbs(valueOf(entries.at(2 * row + 1)) - std::exp(-2 * t)) < 1e-2, qPrintable(entries.at(2 * row + 1)));
        }
        QCOMPARE(target->shapeMLMode(), int(ShapeRefMLMode::SYMPY_EX));
        // The table spans several lines, but the renderer receives its notation as one line with
        // blanks for the line breaks, so the expected text is changed the same way.
        QCOMPARE(area->received().last(), OxSymPyML::instance()->latexText(table).replace('\n', ' '));
        QCOMPARE(target->shape()->svg(), standInSvg(area->received().last()));
        QVERIFY(target->oxsvg());
        // Both flags were set on the target beforehand: a rendered table keeps oxsvg on and turns
        // painted off.
        QVERIFY(!target->painted());

        // one undo step puts the target back
        d.util.undo();
        QCOMPARE(target->shape()->formula(), QString("x == 0"));
        QCOMPARE(target->shape()->svg(), QString("<svg>before</svg>"));
    }

    // A table whose picture cannot be typeset is still written; the target keeps the picture it
    // had, and how that is painted.
    void failedRenderKeepsThePicture()
    {
        QVERIFY(pythontest::writeFile(area->workFolder() + "/latex2svg.py",
                                      "import sys\nsys.stderr.write('no LaTeX here\\n')\n"));
        Diagram d;
        ShapeRef *target = nullptr;
        d.model({"y == 2*t"});
        d.input("@input {t}", "@data (1){ 1 2 }");
        d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}", &target);
        // A rendered table would leave oxsvg true, so starting from false shows that a failed
        // render does not touch the flag. Painted is turned off all the same.
        target->setOxsvg(false);
        d.selectCompute();
        ConfigCompute::compute();
        // One input name over the values 1 and 2 gives two rows, and y == 2*t makes them "1 2" and
        // "2 4". The text is compared whole to fix the layout: one row to a line, a leading blank,
        // and the closing "};" with its line break.
        QCOMPARE(target->shape()->formula(), QString("@data(2: 5, 5) {\n 1 2\n 2 4\n};\n"));
        QCOMPARE(target->shape()->svg(), QString("<svg>before</svg>"));
        QVERIFY(!target->oxsvg());
        QVERIFY(!target->painted());
    }

    // Values are written so that the notation reads each back as one number: a negative one does
    // not join the value before it into a subtraction, and none has an exponent.
    void negativeAndSmallValuesReadBack()
    {
        Diagram d;
        // The second equation stays near 1e-6, a size Python would print as 1e-06 by default; the
        // first runs through negative values.
        d.model({"y == sin(t)", "z == 1/(1000000 + t)"});
        d.input("@input {t}", "@linspace [0, 50, 10]");
        ShapeRef *target = nullptr;
        d.sink(d.output("@output {y z}"), "@data(2: 5, 5) {}", &target);
        d.selectCompute();
        ConfigCompute::compute();
        const QStringList entries = tableEntries(target->shape()->formula());
        // 50 rows of two values. A negative value written without brackets would join the one
        // before it into a single expression, and the count would fall below 100.
        QCOMPARE(entries.size(), 100);
        int negatives = 0;
        for (int row = 0; row < 50; ++row) {
            const double t = row * 10.0 / 49;
            const QString y = entries.at(2 * row);
            const QString z = entries.at(2 * row + 1);
            negatives += y.startsWith("(-");
            QVERIFY2(qAbs(valueOf(y) - std::sin(t)) < 1e-12, qPrintable(y));
            // The bound of 1e-18 on a value near 1e-6 asks for about twelve correct significant
            // digits, so writing z with a short fixed number of decimals would fail here.
            QVERIFY2(!z.contains('e') && qAbs(valueOf(z) - 1 / (1000000 + t)) < 1e-18, qPrintable(z));
        }
        // Guards against a test that never meets the case: with a step of 10/49 the sine is
        // negative in rows 16 to 30 and 47 to 49, 18 in all.
        QVERIFY(negatives > 10);
    }

    // Bounds written with constants: NumPy takes them as numbers, for the samples and for the
    // integration's span alike.
    void boundsWithConstants_data()
    {
        QTest::addColumn<QStringList>("model");
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("end");
        QTest::addColumn<QString>("expected"); // of t: "sin" or "exp"
        // Three points from 0 to pi/2 give t = 0, pi/4 and pi/2, so the shortest table of these
        // rows has six entries. The second row uses constants at both ends, and its model needs
        // the integration span as well as the samples.
        QTest::newRow("a plain model up to pi/2")
            << QStringList{"y == sin(t)"} << "@linspace [0, 3, pi/2]" << M_PI / 2 << "sin";
        QTest::newRow("a derivative from pi/4 to pi")
            << QStringList{"diff(y, t, 1) == y", "@var {t}"} << "@linspace [pi/4, 4, pi]" << M_PI << "exp";
    }
    void boundsWithConstants()
    {
        QFETCH(QStringList, model);
        QFETCH(QString, source);
        QFETCH(double, end);
        QFETCH(QString, expected);
        Diagram d;
        d.model(model);
        // The start time has to match the lower bound of the source, pi/4. With y = 1 there, the
        // solution is e^(t - pi/4), which the loop below compares against.
        if (expected == "exp") // y = e^(t - pi/4)
            d.into("@init { t==pi/4; y==1 }");
        d.input("@input {t}", source);
        ShapeRef *target = nullptr;
        d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}", &target);
        d.selectCompute();
        ConfigCompute::compute();
        const QStringList entries = tableEntries(target->shape()->formula());
        // Has to come before the access to size() - 2, which would be out of range for a table
        // that was never written.
        QVERIFY2(entries.size() >= 6, qPrintable(target->shape()->formula() + logText()));
        QVERIFY(qAbs(valueOf(entries.at(entries.size() - 2)) - end) < 1e-12);
        for (int row = 0; row < entries.size() / 2; ++row) {
            const double t = valueOf(entries.at(2 * row));
            const double y = valueOf(entries.at(2 * row + 1));
            const double want = expected == "sin" ? std::sin(t) : std::exp(t - M_PI / 4);
            // The bound is 1e-2 absolute for values up to 1 and relative above that. At t = pi the
            // exponential is about 10.55, which allows an error of about 0.1.
            QVERIFY2(qAbs(y - want) < 1e-2 * qMax(1.0, want), qPrintable(entries.at(2 * row + 1)));
        }
    }

    void messages_data()
    {
        // "build" completes or changes a diagram whose compute shape is already selected. "ran"
        // says whether the program file must exist afterwards, and "cleared" whether the list of
        // parsed formulas must be empty.
        QTest::addColumn<Build>("build");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<bool>("cleared");
        // A diagram that passes the checks, for a row that then spoils one thing. The row's lambda
        // captures it by value, because it is called from messages() after this function has
        // returned.
        const Build complete = [](Diagram &d) {
            d.model({"y == 2*t"});
            d.input("@input {t}", "@data (1){ 1 2 3 }");
            d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}");
        };
        QTest::newRow("two selected elements")
            << Build([](Diagram &d) { d.select(d.formula("x == 1")); })
            << QStringList{"只能选择一个图元！", "请选中一个 @compute 图形"} << false << true;
        // The selection is cleared first, since the compute shape is already in it. The note
        // carries the text "@compute" and is refused all the same: the kind of element decides,
        // not its text.
        QTest::newRow("a note selected") << Build([](Diagram &d) {
            d.root->clearSelectedRefList();
            d.select(d.noteAt(300, 0, 40, 20, "@compute"));
        }) << QStringList{"请选择图形对象！", "请选中一个 @compute 图形"} << false << true;
        // The one row that expects parsed formulas to remain after compute() returns; cleanup()
        // clears them.
        QTest::newRow("a model shape selected") << Build([](Diagram &d) {
            d.root->clearSelectedRefList();
            d.select(d.model({"y == 2*t"}));
        }) << QStringList{"请选中一个 @compute 图形"} << false << false;
        // The checks do not stop at the first failure: with only the compute shape present, all
        // seven complaints appear, in this order.
        QTest::newRow("nothing linked") << Build([](Diagram &) {})
                                        << QStringList{"请选中一个 @model 图形", "请选中一个 @input 图形",
                                                       "请选中一个数据源（@data、@linspace、@from-file）图形",
                                                       "请选中一个 @output 图形",
                                                       "请选中一个数据输出（@data、@to-shape、@to-file）图形",
                                                       "请指定一个输入 (@input)",
                                                       "请指定一个数据来源 (@data、@linspace、@from-file)"}
                                        << false << true;
        QTest::newRow("a matrix in the model") << Build([](Diagram &d) {
            d.model({"y == Matrix([[1, 2], [3, 4]])*t"});
            d.input("@input {t}", "@data (1){ 1 2 3 }");
            d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}");
        }) << QStringList{"暂不支持矩阵"} << false << true;
        QTest::newRow("two input shapes") << Build([complete](Diagram &d) {
            complete(d);
            d.input("@input {t}", QString());
        }) << QStringList{"请指定一个输入 (@input)"} << false << true;
        // k is declared with "@param" but no equation gives it a value. The next row uses an
        // undeclared name instead, and that is told with a different message.
        QTest::newRow("a parameter without value") << Build([](Diagram &d) {
            d.model({"y == k*t", "@param {k}"});
            d.input("@input {t}", "@data (1){ 1 2 3 }");
            d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}");
        }) << QStringList{"参数没有取值：k"} << false << true;
        QTest::newRow("a quantity without value") << Build([](Diagram &d) {
            d.model({"y == w*t"});
            d.input("@input {t}", "@data (1){ 1 2 3 }");
            d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}");
        }) << QStringList{"w 无法计算值！请检查模型及输入、输出情况"} << false << true;
        QTest::newRow("no initial value") << Build([](Diagram &d) {
            d.model({"diff(x, t, 1) == -x", "@var {t}"});
            d.into("@init { t==0 }");
            d.input("@input {t}", "@linspace [0, 10, 1]");
            d.sink(d.output("@output {t x}"), "@data(2: 5, 5) {}");
        }) << QStringList{"x 缺少初值"} << false << true;
        // "@var" declares s while the input supplies only t, so the message names the declared
        // variable that nothing feeds.
        QTest::newRow("an input missing") << Build([](Diagram &d) {
            d.model({"y == 2*t", "@var {s}"});
            d.input("@input {t}", "@data (1){ 1 2 3 }");
            d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}");
        }) << QStringList{"缺少输入：s"} << false << true;
        // The notation reads E as Euler's number: the spring would be computed with e = 2.718.
        QTest::newRow("a constant given a value") << Build([](Diagram &d) {
            // c is given a value just as E is and draws no message; the rest of the diagram is
            // complete, so the refusal of E is the only line expected.
            d.model({"diff(x, t, 1) == v", "diff(v, t, 1) == -E*x - c*v", "E == 2", "c == 0.5", "@var {t}",
                     "@fun {x, v}", "@param {c}"});
            d.into("@init { t==0; x==1; v==0 }");
            d.input("@input {t}", "@linspace [0, 100, 10]");
            d.sink(d.output("@output {t x v}"), "@data(3: 5, 5) {}");
        }) << QStringList{"常量不能赋值：E（自然常数 e），请换一个名字"} << false << true;
        QTest::newRow("constants given values in a plain model and an init") << Build([](Diagram &d) {
            // Using pi on the right of "y == pi*t" is allowed; only giving a constant a value is
            // refused, and brackets around the name do not hide it. The messages follow the order
            // of the model's shapes, then the init's.
            d.model({"pi == 3", "(oo) == 1", "y == pi*t", "I == 2"});
            d.into("@init { t==0; j==1 }");
            d.input("@input {t}", "@data (1){ 1 2 3 }");
            d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}");
        }) << QStringList{"常量不能赋值：pi（圆周率 π），请换一个名字", "常量不能赋值：oo（无穷大），请换一个名字",
                          "常量不能赋值：I（虚数单位），请换一个名字", "常量不能赋值：j（虚数单位），请换一个名字"}
           << false << true;
        // "@linspace" takes a count of points, not a step: the source does not read.
        QTest::newRow("a source that does not read") << Build([](Diagram &d) {
            d.model({"y == 2*t"});
            // "pi/10" stands where the count belongs. The parser reports the syntax error and
            // compute() then names the linked source, but no third message claims that a source is
            // missing.
            d.input("@input {t}", "@linspace [0, 4*pi, pi/10]");
            d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}");
        }) << QStringList{"语法错误", "连接的数据来源无法读取（语法错误），请修改它的公式"} << false << true;
        QTest::newRow("a source that does not read beside one that does") << Build([](Diagram &d) {
            d.model({"y == 2*t"});
            ShapeRef *input = d.input("@input {t}", "@data (1){ 1 2 3 }");
            // One readable source does not make up for an unreadable one on the same input: the
            // run is refused just as if it were the only one.
            d.join(d.formula("@linspace [0, 4*pi, pi/10]"), input);
            d.sink(d.output("@output {t y}"), "@data(2: 5, 5) {}");
        }) << QStringList{"语法错误", "连接的数据来源无法读取（语法错误），请修改它的公式"} << false << true;
        QTest::newRow("an unknown output variable: the run goes on") << Build([](Diagram &d) {
            d.model({"y == 2*t"});
            d.input("@input {t}", "@data (1){ 1 2 3 }");
            // The unknown name is reported but is no reason to refuse. The script is written and
            // started, and Python stops at w with a NameError.
            d.sink(d.output("@output {t w}"), "@data(2: 5, 5) {}");
        }) << QStringList{"无法输出变量：w"} << true << true;
    }
    void messages()
    {
        QFETCH(Build, build);
        QFETCH(QStringList, messages);
        QFETCH(bool, ran);
        QFETCH(bool, cleared);
        Diagram d;
        // Must come before compute(), since many rows expect more than one message in the window.
        keepEveryMessage();
        // Selected before build() runs, so that a row can add to this selection or clear it.
        d.selectCompute();
        build(d);
        ConfigCompute::compute();
        const QStringList shown = logText().split('\n');
        // Only the leading lines are compared, because a run may append Python's own output. Where
        // nothing ran, the line count is checked too, so an extra message fails the row.
        QCOMPARE(shown.mid(0, messages.size()), messages);
        QCOMPARE(QFileInfo::exists(area->workFolder() + "/__pinwell.py"), ran);
        if (ran) // the program stopped at the unknown name
            QVERIFY2(logText().contains("NameError"), qPrintable(logText()));
        else
            QCOMPARE(shown.size(), messages.size());
        QCOMPARE(ConfigCompute::parsedFormulas().isEmpty(), cleared);
    }

    void figures_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("sink");
        QTest::addColumn<QStringList>("lines");
        // The expected lines are joined with CRLF, and the empty last entry gives the script its
        // final line end.
        QTest::newRow("points in the plane") << "@output {x y}" << "@to-shape {points: x y}"
                                             << QStringList{"__fig = __plt.figure()", "__plt.scatter(x, y,  20, 'r')",
                                                            "ox.fig2svg.save(__fig)", ""};
        QTest::newRow("points in space") << "@output {x y z}" << "@to-shape {points: x y z}"
                                         << QStringList{"__fig = __plt.figure()",
                                                        "__ax = __plt.axes(projection='3d')",
                                                        "__ax.scatter3D(x, y, z, s=20, c='r')", "__plt.ioff()",
                                                        "__plt.show()", "ox.fig2svg.save(__fig)", ""};
        QTest::newRow("a line in space") << "@output {x y z}" << "@to-shape {line: x y z}"
                                         << QStringList{"__fig = __plt.figure()",
                                                        "__ax = __plt.axes(projection='3d')",
                                                        "__ax.plot3D(x, y, z, 'r')", "__plt.ioff()",
                                                        "__plt.show()", "ox.fig2svg.save(__fig)", ""};
    }
    void figures()
    {
        QFETCH(QString, output);
        QFETCH(QString, sink);
        QFETCH(QStringList, lines);
        Diagram d;
        // All three quantities depend on t alone, so the same model serves the plane and the space
        // rows; the sink's two or three names decide which kind of plot is made.
        d.model({"x == cos(t)", "y == sin(t)", "z == t"});
        d.input("@input {t}", "@linspace [0, 20, 6]");
        ShapeRef *target = nullptr;
        d.sink(d.output(output), sink, &target);
        d.selectCompute();
        ConfigCompute::compute();
        // Only the end of the script is compared; exampleScript() covers what stands before it.
        QVERIFY2(lastScript().endsWith(lines.join("\r\n")), qPrintable(lastScript()));
        QVERIFY2(target->shape()->svg().startsWith("<?xml"), qPrintable(logText()));
        QVERIFY(target->shape()->svg().contains("<svg"));
        // The target began with oxsvg set. A figure turns it off where a table leaves it on, and a
        // figure replaces only the picture: the formula checked below stays as it was.
        QVERIFY(!target->oxsvg());
        QVERIFY(!target->painted());
        QCOMPARE(target->shapeMLMode(), int(ShapeRefMLMode::SYMPY_EX));
        QCOMPARE(target->shape()->formula(), QString("x == 0"));
    }

    // A plot naming what the output lacks, or not two or three names, is told and left out: no
    // name is dropped from it, and no 2-D plot becomes a 3-D call Matplotlib refuses. The other
    // plots of the figure are drawn; a figure with none left keeps the target's picture.
    void plotsThatCannotBeDrawn_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("sink");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("plots"); // the plot lines run, "" for no run
        // Here w does not stop the run as it does with a table sink, since no plot uses it. The
        // points plot is dropped for want of v in the output, and the line of t and x is still
        // drawn.
        QTest::newRow("the README's spring with an unknown output name")
            << "@output {t x w}" << "@to-shape {line: t x, points: t v}"
            << QStringList{"无法输出变量：w", "输出缺少绘图变量：v"} << "__plt.plot(t, x, 'r')";
        // Leaving out only the missing t would turn this into a plane plot of x and v. The whole
        // plot is dropped instead, and as it was the only one, nothing runs.
        QTest::newRow("a line in space whose output lacks a name")
            << "@output {x v}" << "@to-shape {line: x t v}" << QStringList{"输出缺少绘图变量：t"} << "";
        QTest::newRow("one name") << "@output {t x v}" << "@to-shape {points: x, line: t x}"
                                  << QStringList{"绘图需要两个或三个变量：points: x"} << "__plt.plot(t, x, 'r')";
        // A repeated name counts again: t x v t are four names, not three.
        QTest::newRow("four names") << "@output {t x v}" << "@to-shape {line: t x v t}"
                                    << QStringList{"绘图需要两个或三个变量：line: t x v t"} << "";
    }
    void plotsThatCannotBeDrawn()
    {
        QFETCH(QString, output);
        QFETCH(QString, sink);
        QFETCH(QStringList, messages);
        QFETCH(QString, plots);
        Diagram d;
        keepEveryMessage();
        d.model({"diff(x, t, 1) == v", "diff(v, t, 1) == -k*x - c*v", "k == 2", "c == 0.5", "@var {t}",
                 "@fun {x, v}", "@param {k, c}"});
        d.into("@init { t==0; x==1; v==0 }");
        d.input("@input {t}", "@linspace [0, 100, 10]");
        ShapeRef *target = nullptr;
        d.sink(d.output(output), sink, &target);
        d.selectCompute();
        ConfigCompute::compute();
        // The whole log is compared, so a run that follows the messages must add no line of its
        // own.
        QCOMPARE(logText().split('\n'), messages);
        if (plots.isEmpty()) {
            // With no plot left the program file is not even written, and the target keeps both
            // its picture and its flag.
            QVERIFY(!QFileInfo::exists(area->workFolder() + "/__pinwell.py"));
            QCOMPARE(target->shape()->svg(), QString("<svg>before</svg>"));
            QVERIFY(target->oxsvg());
            return;
        }
        // The end of the script is matched from the figure's creation to its save, so a leftover
        // line from a dropped plot would show up between them.
        QVERIFY2(lastScript().endsWith("__fig = __plt.figure()\r\n" + plots + "\r\nox.fig2svg.save(__fig)\r\n"),
                 qPrintable(lastScript()));
        QVERIFY(target->shape()->svg().startsWith("<?xml"));
        QVERIFY(!target->oxsvg());
    }

    // A figure sink and a table sink of one output: two runs, two undo steps.
    void oneUndoStepPerPair()
    {
        Diagram d;
        ShapeRef *table = nullptr;
        ShapeRef *figure = nullptr;
        // The figure gets an output shape of its own, linked to the compute shape after the one
        // example() makes. The table is therefore run first and the figure second, and undo takes
        // them back in reverse.
        ShapeRef *out = d.formula("@output {t x}");
        example(d, "@data(2: 5, 5) {}", &table);
        d.join(d.compute, out);
        d.sink(out, "@to-shape {line: t x}", &figure);
        d.selectCompute();
        d.util.clearHistory();
        ConfigCompute::compute();
        QVERIFY(table->shape()->formula().startsWith("@data(2: 5, 5) {"));
        QVERIFY(figure->shape()->svg().startsWith("<?xml"));
        // The first undo reverts the figure, its flag included, and must leave the table standing;
        // the second takes back the table.
        d.util.undo();
        QCOMPARE(figure->shape()->svg(), QString("<svg>before</svg>"));
        QVERIFY(figure->oxsvg());
        QVERIFY(table->shape()->formula().startsWith("@data(2: 5, 5) {"));
        d.util.undo();
        QCOMPARE(table->shape()->formula(), QString("x == 0"));
    }

    // Several names in one statement, as the README writes them: declarations with commas,
    // inputs and outputs with blanks, plots of one figure with commas. A damped spring, x'' =
    // -k x - c x' from x(0) = 1 at rest, with k = 2 and c = 0.5.
    void severalNamesInOneStatement()
    {
        Diagram d;
        // The second-order equation is written as two of first order, with v as the speed, so
        // "@init" has to give a start value for both x and v.
        d.model({"diff(x, t, 1) == v", "diff(v, t, 1) == -k*x - c*v", "k == 2", "c == 0.5", "@var {t}",
                 "@fun {x, v}", "@param {k, c}"});
        d.into("@init { t==0; x==1; v==0 }");
        d.input("@input {t}", "@linspace [0, 100, 10]");
        ShapeRef *out = d.output("@output {t x v}");
        ShapeRef *table = nullptr;
        ShapeRef *figure = nullptr;
        d.sink(out, "@data(3: 5, 5) {}", &table);
        d.sink(out, "@to-shape {line: t x, points: t v}", &figure);
        d.selectCompute();
        ConfigCompute::compute();
        const QStringList entries = tableEntries(table->shape()->formula());
        QCOMPARE(entries.size(), 300);
        // The frequency of the damped motion, sqrt(k - (c/2)^2) = sqrt(1.9375), about 1.392. The
        // sine term 0.25/w in the loop makes the speed 0 at t = 0, as "v==0" asks.
        const double w = std::sqrt(2 - 0.25 * 0.25);
        for (int row = 0; row < 100; ++row) {
            const double t = valueOf(entries.at(3 * row));
            const double x = std::exp(-0.25 * t) * (std::cos(w * t) + 0.25 / w * std::sin(w * t));
            QVERIFY2(qAbs(valueOf(entries.at(3 * row + 1)) - x) < 1e-2, qPrintable(entries.at(3 * row + 1)));
        }
        QVERIFY2(figure->shape()->svg().startsWith("<?xml"), qPrintable(logText()));
        // The figure sink was linked second, so the last script is the figure's, and both plots of
        // the one statement have to be in it.
        const QString script = lastScript();
        QVERIFY2(script.contains("__plt.plot(t, x, 'r')") && script.contains("__plt.scatter(t, v,  20, 'r')"),
                 qPrintable(script));
    }

    // A model with a derivative fed by a table: the integration spans the table's values.
    void derivativeOverATable()
    {
        Diagram d;
        d.model({"diff(x, t, 1) == -k*x", "k == 2", "@var {t}", "@param {k}"});
        d.into("@init { t==0; x==1 }");
        d.input("@input {t}", "@data (1){ 0 0.5 1 }");
        ShapeRef *target = nullptr;
        d.sink(d.output("@output {t x}"), "@data(2: 5, 5) {}", &target);
        d.selectCompute();
        ConfigCompute::compute();
        // A table has no bounds that could be written into the script, so the span is taken from
        // the smallest and largest value of t when it runs.
        QVERIFY2(lastScript().contains("solve_ivp(__fun, (np.min(t), np.max(t)), [1]"), qPrintable(lastScript()));
        const QStringList entries = tableEntries(target->shape()->formula());
        QCOMPARE(entries.size(), 6);
        // Three rows of two entries: index 4 is t = 1 in the last row and index 5 is x there,
        // e^(-2), about 0.135.
        QCOMPARE(valueOf(entries.at(4)), 1.0);
        QVERIFY(qAbs(valueOf(entries.at(5)) - std::exp(-2.0)) < 1e-2);
    }

    // A table sink after a figure sink of one output: the figure's lines run again, its picture
    // is not printed again, so the table is the table alone.
    void tableAfterFigure()
    {
        Diagram d;
        d.model({"diff(x, t, 1) == -k*x", "k == 2", "@var {t}", "@param {k}"});
        d.into("@init { t==0; x==1 }");
        d.input("@input {t}", "@linspace [0, 100, 10]");
        ShapeRef *out = d.output("@output {t x}");
        ShapeRef *figure = nullptr;
        ShapeRef *table = nullptr;
        // The order of these two calls is the point of the test: the figure has to be linked
        // before the table.
        d.sink(out, "@to-shape {line: t x}", &figure);
        d.sink(out, "@data(2: 5, 5) {}", &table);
        d.selectCompute();
        ConfigCompute::compute();
        QVERIFY2(figure->shape()->svg().startsWith("<?xml"), qPrintable(logText()));
        const QString script = lastScript();
        // The last script belongs to the table. It still contains the plot line of the figure
        // before it, but not the save, whose SVG would otherwise be mixed into the printed table.
        QVERIFY2(script.contains("__plt.plot(t, x, 'r')") && !script.contains("fig2svg.save"), qPrintable(script));
        QVERIFY2(table->shape()->formula().startsWith("@data(2: 5, 5) {"), qPrintable(table->shape()->formula()));
        QCOMPARE(tableEntries(table->shape()->formula()).size(), 200);
    }

    // File names come from the document: a quote or a final backslash in one is part of the name
    // and nothing else.
    void fileSinkAndFileSource_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a quote") << "a'b.csv";
        // Pasted unescaped into a quoted Python string, this name would run mkdir and leave a
        // folder "hit" in the work folder, which the test looks for afterwards.
        QTest::newRow("quotes around a command") << "x' + str(__import__('os').mkdir('hit')) + '.csv";
        // a name with a folder ("%F" is the document's) is taken as it stands
        QTest::newRow("a final backslash") << "%F/b.csv\\\\";
    }
    void fileSinkAndFileSource()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        // The temporary folder is known only here, so the data row carries a placeholder for it.
        name.replace("%F", folder.path());
        Diagram d;
        // Names without a folder are resolved beside this document. The document itself is not
        // created, so it does not appear in the folder listing below.
        ConfigUtil::currentConfig()->props()->setLastFile(folder.filePath("doc.draft"));
        // Lines of unequal length are fine with one input name: the values are read in order as t
        // = 1, 2, 3.
        QVERIFY(pythontest::writeFile(folder.filePath("in'put.csv"), "1,2\n3\n"));
        d.model({"y == 2*t"});
        ShapeRef *input = d.into("@input {t}");
        ShapeRef *source = d.formula("@from-file");
        d.join(source, input);
        // The name shape feeds the source shape, which feeds the input. On the way out the order
        // is reversed: the sink leads to its name shape, in the place where a table or figure has
        // its target.
        d.join(d.formula("@file \"in'put.csv\""), source);
        ShapeRef *sink = d.formula("@to-file");
        d.join(d.output("@output {t y}"), sink);
        ShapeRef *fileShape = d.formula("@file \"" + name + "\"");
        d.join(sink, fileShape);
        d.selectCompute();
        ConfigCompute::compute();
        // Exactly the output and the input may be in the folder. The expected names are sorted
        // because which of them comes first differs from row to row.
        QStringList files{QFileInfo(name).fileName(), "in'put.csv"};
        files.sort();
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), files);
        QCOMPARE(QString::fromUtf8(pythontest::readFile(folder.filePath(QFileInfo(name).fileName()))),
                 QString(" 1.0, 2.0\n 2.0, 4.0\n 3.0, 6.0\n"));
        QVERIFY(!QFileInfo::exists(area->workFolder() + "/hit"));
        // the run printed nothing: the file-name shape keeps its text
        QCOMPARE(fileShape->shape()->formula(), "@file \"" + name + "\"");
    }

    // A name with a folder is taken as it stands; a source without a file-name shape reads
    // "unknown.csv" beside the document.
    void fileNames()
    {
        Diagram d;
        ConfigUtil::currentConfig()->props()->setLastFile("/nowhere/doc.draft");
        ShapeRef *source = d.formula("@from-file");
        // Parsed once, before a name shape is linked. The later calls with this same root give
        // other answers, so dataFileName() follows the links of the shape at the time of the call.
        FormulaNode *bare = ConfigCompute::parseShape(source);
        QCOMPARE(formula::dataFileName(bare, "rFromFile", true), QString("/nowhere/unknown.csv"));
        d.join(d.formula("@file \"sub\\\\a.csv\""), source);
        QCOMPARE(formula::dataFileName(bare, "rFromFile", true), QString("sub\\\\a.csv"));
        d.join(d.formula("@file \"b.csv\""), source);
        // With two name shapes linked, the one linked last is used; its plain name is placed
        // beside the document again. The folder "/nowhere" need not exist, since only the name is
        // worked out.
        QCOMPARE(formula::dataFileName(bare, "rFromFile", true), QString("/nowhere/b.csv"));
    }
};

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCompute)
#include "tst_compute.moc"
