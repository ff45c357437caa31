// The shape formula editor "公式编辑": its form, the mode buttons in step with the configured
// formula mode, the Python templates (one undoable edit that keeps the mode) and "执行", which
// renders the text as the buttons say and shows what it printed in the output window.
#include "editortest.h"

#include "compute/editors/shapeeditor.h"
#include "docmodel/config/configtestutil.h"
#include "lang/formula/oxsympyml.h"
#include "shell/ui/mainwindow.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace editortest;
using com::vorlen::lang::parser::OxSymPyML;
using com::vorlen::pinwell::ui::crud::ShapeUtil;
using com::vorlen::pinwell::config::ConfigUtil;
using com::vorlen::pinwell::config::ShapeMLMode;

namespace {

const QString importBlock = "import sys\r\nimport csv\r\nfrom sympy import *\r\nimport numpy as np\r\nimport scipy\r\n"
                            "import matplotlib.pyplot as __plt\r\nimport ox.fig2svg\r\n\r\n";

QList<QPair<QString, QString>> templates()
{
    QList<QPair<QString, QString>> all;
    ShapeEditor::fillPythonTemplates(
        [&all](const QString &caption, const std::function<QString()> &text) { all.append({caption, text()}); });
    return all;
}

void setMode(int mode) { configtest::freshConfig()->props()->setShapeMLMode(mode); }
int storedMode() { return ConfigUtil::currentConfig()->props()->shapeMLMode(); }

QString checkedButton(ShapeEditor *e)
{
    QStringList checked;
    for (QRadioButton *b : {e->laTeXButton(), e->symPyExButton(), e->pythonButton()}) {
        if (b->isChecked())
            checked << b->text();
    }
    return checked.join(',');
}

QAction *templateAction(ShapeEditor *e, const QString &caption)
{
    const QList<QAction *> entries = e->templateButton()->actions();
    if (entries.size() != 1 || !entries[0]->menu())
        return nullptr;
    for (QAction *a : entries[0]->menu()->actions()) {
        if (a->text() == caption)
            return a;
    }
    return nullptr;
}

} // namespace

class TestShapeEditor : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        configtest::freshConfig();
        hideAndClearLog();
    }

    void form()
    {
        ShapeEditor e;
        QCOMPARE(e.objectName(), QString("ShapeEditor"));
        QCOMPARE(e.windowTitle(), QString("公式编辑"));
        QCOMPARE(e.size(), QSize(806, 433));
        QVERIFY(!e.isModal());
        QCOMPARE(e.laTeXButton()->text(), QString("LaTeX公式"));
        QCOMPARE(e.symPyExButton()->text(), QString("SymPy扩展"));
        QCOMPARE(e.pythonButton()->text(), QString("Python"));
        QCOMPARE(e.runButton()->text(), QString("执行"));
        QCOMPARE(e.templateButton()->text(), QString("模    板"));
        QCOMPARE(e.templateButton()->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(e.textEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(e.textEdit()->font().family(), QString("Courier New"));
        QCOMPARE(e.textEdit()->font().pointSize(), 12);
        QVERIFY(e.acceptDrops());
        QVERIFY(!e.textEdit()->acceptDrops());
        // the text field follows the window's size
        e.resize(1000, 600);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QTRY_VERIFY(e.textEdit()->width() > 900);
        QVERIFY(e.textEdit()->height() > 450);
    }

    // One editor, a hidden tool window of the main window, made on first use; a new main window
    // gets a new one.
    void ownedByShapeUtil()
    {
        auto *window = new MainWindow;
        setMainWindow(window);
        ShapeEditor *e = ShapeUtil::instance()->editor();
        QVERIFY(e);
        QCOMPARE(ShapeUtil::instance()->editor(), e);
        QCOMPARE(e->parentWidget(), static_cast<QWidget *>(window));
        QVERIFY(e->windowFlags() & Qt::Tool);
        QVERIFY(!e->isVisible());
        ShapeUtil::instance()->showWindow(true);
        QVERIFY(e->isVisible());
        e->close();
        QTRY_VERIFY(!e->isVisible());
        QCOMPARE(ShapeUtil::instance()->editor(), e);
        setMainWindow(nullptr);
        delete window;
        QVERIFY(ShapeUtil::instance()->editor());
        QVERIFY(!ShapeUtil::instance()->editor()->parentWidget());
    }

    void buttonsFollowMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("built");   // checked when the editor is made in that mode
        QTest::addColumn<QString>("loaded");  // checked when a text is loaded in it, from SymPy扩展
        QTest::newRow("LATEX") << 0 << "LaTeX公式" << "LaTeX公式";
        QTest::newRow("SYMPY") << 1 << "SymPy扩展" << "SymPy扩展";
        QTest::newRow("SYMPY_EX") << 2 << "SymPy扩展" << "SymPy扩展";
        QTest::newRow("PYTHON") << 3 << "Python" << "Python";
        QTest::newRow("unknown 7") << 7 << "Python" << "SymPy扩展";
        QTest::newRow("unknown -1") << -1 << "Python" << "SymPy扩展";
    }
    // The buttons show the configured mode when the editor is made and whenever a text is
    // loaded; an unknown mode checks "Python" when made and later leaves the buttons alone.
    void buttonsFollowMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, built);
        QFETCH(QString, loaded);
        setMode(mode);
        ShapeEditor made;
        QCOMPARE(checkedButton(&made), built);
        QCOMPARE(storedMode(), mode);

        setMode(int(ShapeMLMode::SYMPY_EX));
        ShapeEditor e;
        ConfigUtil::currentConfig()->props()->setShapeMLMode(mode);
        e.setText("x**2");
        QCOMPARE(checkedButton(&e), loaded);
        QCOMPARE(e.text(), QString("x**2"));
    }

    // A stored SYMPY shows "SymPy扩展"; clicking it stores SYMPY_EX; every button stores its mode.
    void clicksStoreModes()
    {
        setMode(int(ShapeMLMode::SYMPY));
        ShapeEditor e;
        // the configuration hears every change, and saves itself on it
        int changes = 0;
        ConfigUtil::instance()->setListener([&changes](auto *, auto) { ++changes; });
        QCOMPARE(checkedButton(&e), QString("SymPy扩展"));
        e.symPyExButton()->click();
        QCOMPARE(storedMode(), int(ShapeMLMode::SYMPY_EX));
        e.pythonButton()->click();
        QCOMPARE(storedMode(), int(ShapeMLMode::PYTHON));
        QCOMPARE(checkedButton(&e), QString("Python"));
        e.laTeXButton()->click();
        QCOMPARE(storedMode(), int(ShapeMLMode::LATEX));
        e.on_rbSymPy_clicked();
        QCOMPARE(storedMode(), int(ShapeMLMode::SYMPY));
        QCOMPARE(changes, 4);
        // storing the mode already stored changes nothing
        e.laTeXButton()->click();
        e.laTeXButton()->click();
        QCOMPARE(changes, 5);
        QCOMPARE(storedMode(), int(ShapeMLMode::LATEX));
        ConfigUtil::instance()->setListener(nullptr);
    }

    void templateTexts()
    {
        const auto all = templates();
        QStringList captions;
        for (const auto &t : all)
            captions << t.first;
        QCOMPARE(captions, QStringList({"计算数值", "计算符号", "图形文本显示", "求形式解", "求数值解", "初值问题及画图例子"}));
        QCOMPARE(all[0].second, importBlock + "print(parse_expr('100 * 100').evalf())\r\n");
        QCOMPARE(all[1].second, importBlock + "print(parse_expr('100 * 100'))\r\n");
        QCOMPARE(all[2].second, importBlock + "print(parse_expr('显示在日志中'))\r\nprint('showon')\r\n"
                                              "print('显示在图形图元中')\r\nprint('showoff')\r\n");
        QCOMPARE(all[3].second, importBlock + "x = Symbol('x')\r\ny = Symbol('y')\r\n__eq0 = x+y - 10\r\n"
                                              "__eq1 = x-y - 5\r\n__r = solve([ __eq0, __eq1 ], [ x, y ])\r\n"
                                              "print(__r)\r\n");
        QCOMPARE(all[4].second, importBlock + "x = Symbol('x')\r\ny = Symbol('y')\r\n__eq0 = x+y - 10\r\n"
                                              "__eq1 = x-y - 5\r\n__r = nsolve([ __eq0, __eq1 ], [ x, y ], (0, 0))\r\n"
                                              "print(__r)\r\n");
        const QStringList plot = all[5].second.split("\r\n");
        QCOMPARE(plot.size(), 42);
        QCOMPARE(plot.mid(0, 8), QStringList({"import sys", "import csv", "from sympy import *", "from numpy import *",
                                              "import scipy", "import matplotlib.pyplot as plt", "import ox.fig2svg",
                                              ""}));
        QCOMPARE(plot[10], QString("for __i in range(0, int(len(__fromdata) / 1)):"));
        QCOMPARE(plot[11], QString("    __t.append(__fromdata[__i * 1 + 0])"));
        QCOMPARE(plot[16], QString("def __fun(__t, __y):"));
        QCOMPARE(plot[26], QString("    return [__d_x__d_t__1, __d_y__d_t__1, __d_z__d_t__1, __d_theta__d_t__1]"));
        QCOMPARE(plot[27], QString("__r = scipy.integrate.solve_ivp(__fun, (0, 65), [-5, 0, 10, 0], method='Radau', "
                                   "t_eval=t)"));
        QCOMPARE(plot.mid(38), QStringList({"plt.ioff()", "plt.show()", "ox.fig2svg.save(fig)", ""}));
        for (const auto &t : all)
            QVERIFY2(!t.second.contains(QRegularExpression("[^\r]\n")), qPrintable(t.first));
    }

    // The button's one entry "Python" lists the templates; a template in LaTeX mode keeps
    // "LaTeX公式" and is one edit that one undo takes back.
    void templateInsertion()
    {
        setMode(int(ShapeMLMode::LATEX));
        ShapeEditor e;
        QCOMPARE(e.templateButton()->actions().size(), 1);
        QCOMPARE(e.templateButton()->actions()[0]->text(), QString("Python"));
        QCOMPARE(e.templateButton()->actions()[0]->menu()->actions().size(), 6);
        e.textEdit()->setPlainText("\\frac{a}{b}");
        QTest::keyClicks(e.textEdit(), "+c");
        const QString before = e.text();
        QAction *number = templateAction(&e, "计算数值");
        QVERIFY(number);
        number->trigger();
        QCOMPARE(e.text(), QString(importBlock + "print(parse_expr('100 * 100').evalf())\r\n").replace("\r\n", "\n"));
        QCOMPARE(checkedButton(&e), QString("LaTeX公式"));
        QCOMPARE(storedMode(), int(ShapeMLMode::LATEX));
        e.textEdit()->undo();
        QCOMPARE(e.text(), before);
    }

    void setTextIsOneEdit()
    {
        ShapeEditor e;
        e.setText("first\nline");
        e.setText("second");
        QCOMPARE(e.text(), QString("second"));
        e.textEdit()->undo();
        QCOMPARE(e.text(), QString("first\nline"));
    }

    // "计算数值" run in Python mode: the output window shows the value.
    void runPythonTemplate()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        setMode(int(ShapeMLMode::PYTHON));
        ShapeEditor e;
        templateAction(&e, "计算数值")->trigger();
        QCOMPARE(checkedButton(&e), QString("Python"));
        e.runButton()->click();
        QVERIFY(LogWindow::instance()->isVisible());
        QCOMPARE(logText(), QString("10000.0000000000"));
    }

    void runRoutes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("received");
        QTest::newRow("LaTeX, lines become blanks") << 0 << "\\frac{a}{b}\n+1" << "\\frac{a}{b} +1";
        const QString notation = "x**2/y";
        QTest::newRow("SymPy扩展: the notation's LaTeX") << 2 << notation
                                                         << OxSymPyML::instance()->latexText(notation);
        QTest::newRow("SYMPY shows SymPy扩展") << 1 << notation << OxSymPyML::instance()->latexText(notation);
    }
    // "执行" in a LaTeX mode sends the text to latex2svg.py once, as the buttons say, and shows
    // its SVG in the output window.
    void runRoutes()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, received);
        Scope scope;
        StandInArea area;
        QVERIFY(area.ok());
        setMode(mode);
        ShapeEditor e;
        e.setText(text);
        e.runButton()->click();
        QCOMPARE(area.received(), QStringList{received});
        QCOMPARE(logText(), standInSvg(received));
    }

    // A template inserted in LaTeX mode and run goes to the LaTeX route, as the button says.
    void templateInLatexMode()
    {
        Scope scope;
        StandInArea area;
        QVERIFY(area.ok());
        setMode(int(ShapeMLMode::LATEX));
        ShapeEditor e;
        templateAction(&e, "计算符号")->trigger();
        e.runButton()->click();
        QCOMPARE(area.received(),
                 QStringList{QString(importBlock + "print(parse_expr('100 * 100'))\r\n").replace("\r\n", " ")});
    }
};

QTEST_MAIN(TestShapeEditor)
#include "tst_shapeeditor.moc"
