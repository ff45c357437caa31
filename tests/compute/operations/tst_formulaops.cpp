// solve, nsolve and replace on the selected formulas, run by the real SymPy: the scripts they
// build, what they print, the operation names the calculator's firing reaches, and texts that
// reach Python as data only.
#include "formuladrawing.h"

#include "compute/editors/editortest.h"
#include "compute/editors/sympyeditor.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>

using namespace formuladrawing;
using namespace editortest;
using com::vorlen::pinwell::ui::crud::SympyEditorUtil;
namespace formula = com::vorlen::pinwell::ui::formula;

namespace {

// One editor serves the whole test program, so its tab, texts and check box keep what a test set
// until something sets them again.
SympyEditor *calculator() { return SympyEditorUtil::instance()->editor(); }

// The selected formulas' roots, parsed as the operations parse them.
FormulaNodes selectionOf(FormulaDrawing &d, const QStringList &formulas)
{
    // The roots come from shapes of the caller's drawing, so the drawing has to outlive their use.
    // They also stay in the shared list until clearParsedFormulas() runs.
    d.selectFormulas(formulas);
    return ConfigCompute::parseSelection();
}

// What the output window shows, one line per line.
QString shown() { return logText(); }

} // namespace

class TestFormulaOps : public QObject {
    Q_OBJECT

    // The formulas selected, the first tab holding the text, included in the run as asked; every
    // line is written to the output window.
    static void prepare(FormulaDrawing &d, const QStringList &formulas, const QString &panelText, bool included)
    {
        // This changes the configuration that Scope made fresh in init(), so the setting does not
        // carry over to the next test.
        com::vorlen::pinwell::config::ConfigUtil::currentConfig()->props()->setLastLog(true);
        d.selectFormulas(formulas);
        calculator()->form()->tabWidget->setCurrentIndex(0);
        calculator()->form()->pte[0]->setPlainText(panelText);
        calculator()->form()->cbIncPanel->setChecked(included);
    }

    // Made anew by init() and deleted by cleanup() around each test function and data row, so no
    // script file or setting passes from one row to the next.
    pythontest::Scope *scope = nullptr;
    pythontest::WorkArea *area = nullptr;

    // Both replacing data functions declare their columns here because checkReplacing() fetches
    // them by these names; the call has to come before the first newRow().
    static void replacingColumns()
    {
        QTest::addColumn<QStringList>("formulas");
        QTest::addColumn<QString>("panelText");
        QTest::addColumn<QString>("result");
    }
    // The selected formulas (and the calculator's text) replaced: what the output window shows.
    void checkReplacing()
    {
        QFETCH(QStringList, formulas);
        QFETCH(QString, panelText);
        QFETCH(QString, result);
        FormulaDrawing d;
        // A row with an empty text leaves the box unticked, so only the shapes take part in its
        // run.
        prepare(d, formulas, panelText, !panelText.isEmpty());
        calculator()->runFunction("replace");
        // the statements keep their own text
        QCOMPARE(shown(), result);
        // Checked before cleanup() clears the list, so it is the operation itself that must have
        // dropped its roots.
        QVERIFY(ConfigCompute::parsedFormulas().isEmpty());
    }

private slots:
    void initTestCase()
    {
        LogWindow::instance();
        // The registration comes before the start event is fired, and the module is expected to
        // exist only after both.
        formula::registerConfigCompute();
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(formula::configComputeModule);
    }
    void init()
    {
        // Scope has to come first: its constructor resets the program folder, which would undo the
        // folder that WorkArea installs.
        scope = new pythontest::Scope;
        area = new pythontest::WorkArea;
        QVERIFY(area->ok());
        hideAndClearLog();
    }
    void cleanup()
    {
        // The script tests parse a selection without running an operation, so nothing else would
        // clear their roots.
        ConfigCompute::clearParsedFormulas();
        calculator()->form()->cbIncPanel->setChecked(false);
        delete area;
        delete scope;
    }

    void solveScriptLines()
    {
        FormulaDrawing d;
        // "@solve" adds no equation: it names the unknowns and their order, which is the order of
        // the Symbol lines, of the list given to solve() and of the printed values.
        const FormulaNodes roots = selectionOf(d, {"x + y == 10", "x - y == 2", "@solve{x y}"});
        // Each equation becomes left minus right, since SymPy takes an expression as equal to
        // zero. solve() may return a list of tuples or a mapping, so the script reads values by
        // position in one branch and by symbol in the other.
        QCOMPARE(formula::solveScript(roots),
                 QString("import sys\r\n"
                         "from sympy import *\r\n"
                         "\r\n"
                         "x = Symbol('x')\r\n"
                         "y = Symbol('y')\r\n"
                         "__eq0 = (x+y) - (10)\r\n"
                         "__eq1 = (x-y) - (2)\r\n"
                         "__r = solve([ __eq0, __eq1 ], [ x, y ])\r\n"
                         "__txt = ''\r\n"
                         "if isinstance(__r, list):\r\n"
                         "    for __index, __rr in enumerate(__r):\r\n"
                         "        __txt += '{\\r\\n'\r\n"
                         "        __txt += 'x == ' + str(__r[__index][0]) + ';\\r\\n'\r\n"
                         "        __txt += 'y == ' + str(__r[__index][1]) + ';\\r\\n'\r\n"
                         "        __txt += '};\\r\\n'\r\n"
                         "else:\r\n"
                         "    __txt += '{\\r\\n'\r\n"
                         "    __txt += 'x == ' + str(__r[x]) + ';\\r\\n'\r\n"
                         "    __txt += 'y == ' + str(__r[y]) + ';\\r\\n'\r\n"
                         "    __txt += '};\\r\\n'\r\n"
                         "print(__txt)\r\n"));
    }

    void nsolveScriptLines()
    {
        FormulaDrawing d;
        // One unknown and two start points give two try blocks, for (1) and (-3). As each has its
        // own except, a point that fails does not keep the next from being tried.
        const FormulaNodes roots = selectionOf(d, {"x**2 == 4", "@nsolve{x}[1, -3]"});
        QCOMPARE(formula::nsolveScript(roots),
                 QString("import sys\r\n"
                         "from sympy import *\r\n"
                         "\r\n"
                         "x = Symbol('x')\r\n"
                         "__eq0 = (x**2) - (4)\r\n"
                         "__txt = ''\r\n"
                         "__txt += '{\\r\\n'\r\n"
                         "try:\r\n"
                         "    __r = nsolve([ __eq0 ], [ x ], (1))\r\n"
                         "    __txt += 'x == ' + str(__r[0, 0]) + ';\\r\\n'\r\n"
                         "except:\r\n"
                         "    __txt += '出错\\r\\n'\r\n"
                         "__txt += '};\\r\\n'\r\n"
                         "__txt += '{\\r\\n'\r\n"
                         "try:\r\n"
                         "    __r = nsolve([ __eq0 ], [ x ], (-3))\r\n"
                         "    __txt += 'x == ' + str(__r[0, 0]) + ';\\r\\n'\r\n"
                         "except:\r\n"
                         "    __txt += '出错\\r\\n'\r\n"
                         "__txt += '};\\r\\n'\r\n"
                         "print(__txt)\r\n"));
    }

    // What a script prints, exactly, and what the operation started from the calculator shows.
    void solving_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("formulas");
        QTest::addColumn<QString>("printed");
        // Adding the equations gives 2*x == 12, so x is 6 and y is 4. The last bare newline is the
        // one print() adds after the script's own \r\n.
        QTest::newRow("solve: one mapping") << "solve" << QStringList{"x + y == 10", "x - y == 2", "@solve{x y}"}
                                            << "{\r\nx == 6;\r\ny == 4;\r\n};\r\n\n";
        QTest::newRow("solve: a block per solution") << "solve" << QStringList{"x**2 == 4", "@solve{x}"}
                                                     << "{\r\nx == -2;\r\n};\r\n{\r\nx == 2;\r\n};\r\n\n";
        // The right side needs its brackets: (2*x) - (10 - x) is 3*x - 10, which gives 10/3.
        // Without them 2*x - 10 - x would give 10.
        QTest::newRow("solve: a right side with a sum") << "solve" << QStringList{"2*x == 10 - x", "@solve{x}"}
                                                        << "{\r\nx == 10/3;\r\n};\r\n\n";
        // Python would reject lambda as a variable name, so the script cannot use it unchanged;
        // the printed result still has to show it as typed.
        QTest::newRow("solve: a keyword as name") << "solve" << QStringList{"lambda + 1 == 3", "@solve{lambda}"}
                                                  << "{\r\nlambda == 2;\r\n};\r\n\n";
        // Commas part the start points and blanks their coordinates: (1, 0.01) and (-2, 0.01). The
        // system has a single solution, so both blocks show the same values.
        QTest::newRow("nsolve: a block per start point")
            << "nsolve" << QStringList{"x + y == 10", "x - y == 2", "@nsolve{x y}[1 0.01, -2 0.01]"}
            << "{\r\nx == 6.00000000000000;\r\ny == 4.00000000000000;\r\n};\r\n"
               "{\r\nx == 6.00000000000000;\r\ny == 4.00000000000000;\r\n};\r\n\n";
        QTest::newRow("nsolve: signed start points")
            << "nsolve" << QStringList{"x**2 == 4", "@nsolve{x}[1, -3]"}
            << "{\r\nx == 2.00000000000000;\r\n};\r\n{\r\nx == -2.00000000000000;\r\n};\r\n\n";
        // x**2 == -1 has no real root, so the search from 1 fails and the except branch fills the
        // block with its message.
        QTest::newRow("nsolve: a failing start point") << "nsolve" << QStringList{"x**2 == -1", "@nsolve{x}[1]"}
                                                       << "{\r\n出错\r\n};\r\n\n";
        // Without "@nsolve" there is nothing to start from: the text stays empty and only the
        // newline from print() is left.
        QTest::newRow("nsolve: no start points") << "nsolve" << QStringList{"x**2 == 4"} << "\n";
    }
    void solving()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, formulas);
        QFETCH(QString, printed);
        FormulaDrawing d;
        const FormulaNodes roots = selectionOf(d, formulas);
        const QString script = operation == "solve" ? formula::solveScript(roots) : formula::nsolveScript(roots);
        QCOMPARE(SympyEditor::runPython(script), printed);
        // Drops the roots parsed for the direct run, so the check at the end speaks only of those
        // the operation parsed itself.
        ConfigCompute::clearParsedFormulas();

        calculator()->runFunction(operation);
        // The window's text is compared without carriage returns and outer blanks; the exact bytes
        // were already checked on the direct run.
        QCOMPARE(shown().trimmed(), QString(printed).remove('\r').trimmed());
        QVERIFY(ConfigCompute::parsedFormulas().isEmpty());
    }

    // SymPy runs once for every expression: the rows are split in two functions of one body,
    // each well inside a test function's time on a busy machine.
    void replacing_data()
    {
        replacingColumns();
        // x+y is replaced as a whole, so x+y+1 becomes t + 1. The "@replace" statement is listed
        // too, laid out with one pair per line.
        QTest::newRow("an expression") << QStringList{"x+y+1", "@replace { x+y:t }"} << ""
                                       << "t + 1\n@replace {\nx+y : t;\n}";
        // Only a:c takes effect, giving c*x, yet both pairs are still listed.
        QTest::newRow("a later pair of the same side wins") << QStringList{"a*x", "@replace { a:b; a:c }"} << ""
                                                            << "c*x\n@replace {\na : b;\na : c;\n}";
        // a:b is applied before b:c although it is typed second: b + a becomes 2*b and then 2*c.
        // In typed order the result would be c + b.
        QTest::newRow("pairs in ascending order of their left sides")
            << QStringList{"b + a", "@replace { b:c; a:b }"} << "" << "2*c\n@replace {\nb : c;\na : b;\n}";
        // A formula the pairs do not touch is still printed, in SymPy's form: y*2 comes out as
        // 2*y.
        QTest::newRow("two formulas in selection order") << QStringList{"y*2", "x + x", "@replace { x:z }"} << ""
                                                         << "2*y\n2*z\n@replace {\nx : z;\n}";
    }
    void replacing() { checkReplacing(); }
    void replacingMore_data()
    {
        replacingColumns();
        // The pair in the text applies to the selected shape as well: x + 1 with x as 5 gives 6.
        QTest::newRow("the calculator's text last") << QStringList{"x + 1"} << "@replace { x:5 }"
                                                    << "6\n@replace {\nx : 5;\n}";
        // From the right 1/(x - a) grows without bound, and oo + 3 is still oo, so the replaced b
        // no longer shows.
        QTest::newRow("a one-sided limit") << QStringList{"limit(1/(x - a), x, a, '+') + b", "@replace { b:3 }"} << ""
                                           << "oo\n@replace {\nb : 3;\n}";
        QTest::newRow("a change stays a change") << QStringList{"Delta(x)/Delta(t)", "@replace { t:s }"} << ""
                                                 << "Delta(x)/Delta(s)\n@replace {\nt : s;\n}";
    }
    void replacingMore() { checkReplacing(); }

    void keywordNamesAsTyped_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("formulas");
        QTest::addColumn<QString>("panelText");
        QTest::addColumn<QString>("result");
        QTest::newRow("化简") << "simplify" << QStringList() << "lambda + lambda;" << "2*lambda;";
        QTest::newRow("展开, two keywords") << "expand" << QStringList() << "(lambda + yield)**2;"
                                             << "lambda**2 + 2*lambda*yield + yield**2;";
        // lambda_x and lambda_ only begin like the keyword, so turning names back must leave their
        // underscores alone.
        QTest::newRow("化简: longer names and the user's own stay")
            << "simplify" << QStringList() << "lambda_x + lambda_x;\nlambda_ + lambda_;"
            << "2*lambda_x;\n2*lambda_;";
        // With lambda_x as 2 the first equation reads 2*lambda == 6, hence 3. The keyword and the
        // longer name must stay two separate unknowns.
        QTest::newRow("求形式解") << "solve" << QStringList{"2*lambda == 4 + lambda_x", "lambda_x == 2", "@solve{lambda lambda_x}"}
                              << "" << "{\nlambda == 3;\nlambda_x == 2;\n};";
        QTest::newRow("求数值解") << "nsolve" << QStringList{"lambda**2 == 4", "@nsolve{lambda}[1]"} << ""
                              << "{\nlambda == 2.00000000000000;\n};";
        QTest::newRow("替换表达式") << "replace" << QStringList{"lambda*x + lambda", "@replace { x:lambda }"} << ""
                                << "lambda**2 + lambda\n@replace {\nx : lambda;\n}";
        QTest::newRow("替换表达式 with the calculator's text")
            << "replace" << QStringList{"yield + 1"} << "@replace { yield:lambda }"
            << "lambda + 1\n@replace {\nyield : lambda;\n}";
    }
    // A name Python reserves is shown as typed in every result, whichever operation made it.
    void keywordNamesAsTyped()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, formulas);
        QFETCH(QString, panelText);
        QFETCH(QString, result);
        // These two go through runAlgorithm(), and their rows give a text but no shapes. The box
        // is ticked only for the other operations, which add the text to the selection.
        const bool algorithm = operation == "simplify" || operation == "expand";
        FormulaDrawing d;
        prepare(d, formulas, panelText, !algorithm && !panelText.isEmpty());
        if (algorithm)
            calculator()->runAlgorithm(operation);
        else
            calculator()->runFunction(operation);
        QCOMPARE(shown().trimmed(), result);
    }

    void quotesStayInsideTheLiteral()
    {
        // a quote in a pair cannot close the literal and run code of its own: the substitution
        // fails and the expression comes back as it was
        QCOMPARE(ConfigCompute::runReplace("a + 1", {{"a", "b'); print('injected"}}), QString("a + 1"));
        // Quotes that belong to the expression still work: the limit from the left is -oo, and
        // adding 2 leaves it so.
        QCOMPARE(ConfigCompute::runReplace("limit(1/x, x, 0, '-') + a", {{"a", "2"}}), QString("-oo"));
    }

    void onlyTheExactNamesRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("runs");
        QTest::newRow("solve") << "solve" << true;
        QTest::newRow("Solve") << "Solve" << false;
        QTest::newRow("NSOLVE") << "NSOLVE" << false;
        QTest::newRow("replace with a blank") << "replace " << false;
        QTest::newRow("another word") << "simplify" << false;
    }
    void onlyTheExactNamesRun()
    {
        QFETCH(QString, name);
        QFETCH(bool, runs);
        FormulaDrawing d;
        d.selectFormulas({"x == 2", "@solve{x}"});
        // Fires the event directly, without the calculator, so the name arrives exactly as the row
        // gives it.
        formula::OnSympyExec::fire(name);
        // The work area is new for each row and starts without this script, so the file's presence
        // tells whether the operation ran.
        QCOMPARE(QFile::exists(area->workFolder() + "/__pinwell.py"), runs);
        QCOMPARE(shown(), runs ? QString("{\nx == 2;\n};\n\n") : QString());
    }
};

QTEST_MAIN(TestFormulaOps)
#include "tst_formulaops.moc"
