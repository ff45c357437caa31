// The calculator "扩展Sympy计算器": its form, the window the tool bar opens, the algorithms run by
// the real SymPy on every expression of the current tab (a text reaching the script as data, never
// as code), the formula operations it starts, and the insertion catalogue of "面板操作".
#include "editortest.h"

#include "compute/editors/sympycatalogue.h"
#include "compute/editors/sympyeditor.h"
#include "compute/python/pythonliteral.h"
#include "docmodel/config/configtestutil.h"
#include "lang/formula/oxsympyml.h"
#include "shell/events/crudevents.h"
#include "shell/ui/mainwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace editortest;
using com::vorlen::lang::parser::OxSymPyML;
using com::vorlen::pinwell::config::ConfigUtil;
using com::vorlen::pinwell::ui::crud::SympyEditorUtil;
namespace crud = com::vorlen::pinwell::ui::crud;

namespace {

const QString scriptHead = "\nimport sys\nfrom sympy import *\nimport numpy as np\nimport scipy\n\n";

// Keeps the order of the actions, which matters because dropDownEntries picks entries by their
// position.
QStringList captions(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << a->text();
    return out;
}

// The entry of a "面板操作" submenu.
QAction *panelEntry(SympyEditor *e, const QString &menu, const QString &caption)
{
    // Looks only into actions that carry a submenu with the wanted caption and gives the first
    // matching entry, or null when there is none. Callers trigger the result at once, so both
    // captions must be spelled as on the form.
    for (QAction *m : e->form()->tbGeneral->actions()) {
        if (m->text() != menu || !m->menu())
            continue;
        for (QAction *a : m->menu()->actions()) {
            if (a->text() == caption)
                return a;
        }
    }
    return nullptr;
}

// Turns a catalogue function into a list of caption and text pairs, so the tests can check the
// texts without a window. The adder calls each producer at once and holds a reference to the local
// list, so it is of use only while fill runs.
QList<QPair<QString, QString>> insertions(void (*fill)(crud::InsertAdder))
{
    QList<QPair<QString, QString>> all;
    fill([&all](const QString &caption, const std::function<QString()> &producer) { all.append({caption, producer()}); });
    return all;
}

// The text of the current tab, with "|" where the cursor is.
QString withCursor(SympyEditor *e)
{
    // The bar goes into the copy that toPlainText returns, so the editor itself isn't changed.
    // With a+b and the cursor at 2 the result is a+|b.
    QPlainTextEdit *edit = e->form()->pte[e->form()->tabWidget->currentIndex()];
    return edit->toPlainText().insert(edit->textCursor().position(), '|');
}

// Leaves the given tab current. Algorithms and conversions work on the current tab, so the last
// call decides which text they use. The old text is replaced and the cursor goes back to the
// start.
void typeInto(SympyEditor *e, int tab, const QString &text)
{
    e->form()->tabWidget->setCurrentIndex(tab);
    e->form()->pte[tab]->setPlainText(text);
}

// Hears the formula operations the window starts.
struct ExecProbe {
    // The keys in the order the events came, repeats included, so an operation started twice shows
    // up as two entries.
    QStringList keys;
    com::vorlen::utils::GU *root;
    // The condition that stays true keeps the flow listening after its first event. The handler
    // captures this, so a probe must stay where it was built and must not be copied.
    ExecProbe()
    {
        root = com::vorlen::utils::makeWhile(
            [] { return true; },
            com::vorlen::pinwell::ui::formula::OnSympyExec::create([this](QString key) { keys << key; }));
        root->start();
    }
    // The flow is detached and then deleted while keys still exists, so no event can reach a
    // handler whose probe is gone.
    ~ExecProbe()
    {
        root->detachAll();
        com::vorlen::utils::deleteFlow(root);
    }
};

} // namespace

// Tests that run something fill a tab with typeInto, start the action by key, button or menu
// entry, and read the outcome from the return value, the output window, the script file or the
// recorded events. The catalogue tests need no window, since they call the fill functions
// directly. Nearly all windows are local to a test; ownedBySympyEditorUtil alone uses the shared
// one.
class TestSympyEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // the output window outlives the test's main windows: made before any of them
        LogWindow::instance();
    }
    // Settings such as the Python path of noPython or pythonRender must not carry over, and the
    // output window has to start empty and hidden because tests compare its whole text and check
    // that it was shown.
    void init()
    {
        configtest::freshConfig();
        hideAndClearLog();
    }

    void form()
    {
        SympyEditor e;
        const Ui_SympyEditor *f = e.form();
        QCOMPARE(e.objectName(), QString("SympyEditor"));
        QCOMPARE(e.windowTitle(), QString("扩展Sympy计算器"));
        QCOMPARE(e.size(), QSize(765, 415));
        // This is the opacity of a window that was just built. Once shown through SympyEditorUtil
        // it changes between 1.0 and 0.6, as ownedBySympyEditorUtil checks.
        QCOMPARE(e.windowOpacity(), 0.8);
        QVERIFY(e.acceptDrops());
        QCOMPARE(e.layout(), static_cast<QLayout *>(f->verticalLayout));
        QCOMPARE(f->verticalLayout->contentsMargins(), QMargins());

        // the button row, in order
        QList<QWidget *> row;
        // Read from the layout and not from the child list, so the order on screen is what counts.
        // A spacer in the row would show up as a null widget and fail the comparison.
        for (int i = 0; i < f->horizontalLayout->count(); ++i)
            row << f->horizontalLayout->itemAt(i)->widget();
        QCOMPARE(row, (QList<QWidget *>{f->toolButton, f->tbExec, f->tbGeneral, f->cbIncPanel, f->label}));
        QCOMPARE(f->toolButton->text(), QString("化   简"));
        QCOMPARE(f->tbExec->text(), QString("组态计算"));
        QCOMPARE(f->tbGeneral->text(), QString("面板操作"));
        QCOMPARE(f->cbIncPanel->text(), QString("包含面板"));
        QVERIFY(!f->cbIncPanel->isChecked());
        QVERIFY(!e.isPanelIncluded());
        QCOMPARE(f->label->text(), QString());
        for (QToolButton *b : {f->toolButton, f->tbExec, f->tbGeneral}) {
            QCOMPARE(b->font().family(), QString("Courier New"));
            QCOMPARE(b->font().pointSize(), 12);
            QVERIFY(!b->isCheckable());
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextOnly);
            QCOMPARE(b->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
            QCOMPARE(b->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        }
        // With MenuButtonPopup a click runs the button's current entry and only the arrow opens
        // the list, which dropDownEntries relies on. InstantPopup has no entry of its own to run:
        // any click opens the menu.
        QCOMPARE(f->toolButton->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(f->tbExec->popupMode(), QToolButton::MenuButtonPopup);
        QCOMPARE(f->tbGeneral->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(captions(f->toolButton->actions()), QStringList({"化   简", "展   开", "计算数值", "因式分解"}));
        QCOMPARE(captions(f->tbExec->actions()), QStringList({"组态计算", "求形式解", "求数值解", "替换表达式"}));
        QCOMPARE(captions(f->tbGeneral->actions()), QStringList({"公式案例", "希腊字母", "组态元素", "转换"}));
        // The sizes follow the submenus in order. The first three equal the 26 samples, 42 Greek
        // names and 17 templates that the catalogue tests count; the last three entries are the
        // conversions to LaTeX, Numpy and SVG.
        QList<int> entries;
        for (QAction *a : f->tbGeneral->actions())
            entries << a->menu()->actions().size();
        QCOMPARE(entries, QList<int>({26, 42, 17, 3}));
        QCOMPARE(e.algorithmIndex(), 0);
        QCOMPARE(e.functionIndex(), 0);

        // the ten tabs at the bottom
        QTabWidget *tabs = f->tabWidget;
        QCOMPARE(tabs->count(), 10);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, QStringList({"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"}));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabPosition(), QTabWidget::South);
        QCOMPARE(tabs->tabShape(), QTabWidget::Triangular);
        QVERIFY(tabs->usesScrollButtons());
        QVERIFY(!tabs->documentMode() && !tabs->tabsClosable() && !tabs->isMovable() && !tabs->tabBarAutoHide());
        QCOMPARE(tabs->font().pointSize(), 16);
        // Object names count from 1 and the arrays from 0, so pte[0] is called pte1. The first
        // five editors keep long lines whole, and the last five, from index 5, wrap them.
        for (int i = 0; i < 10; ++i) {
            const QString n = QString::number(i + 1);
            QCOMPARE(f->tb[i]->objectName(), "tb" + n);
            QCOMPARE(tabs->widget(i), f->tb[i]);
            QCOMPARE(f->tb[i]->layout(), static_cast<QLayout *>(f->vl[i]));
            QCOMPARE(f->vl[i]->contentsMargins(), QMargins());
            QCOMPARE(f->pte[i]->objectName(), "pte" + n);
            QCOMPARE(f->pte[i]->parentWidget(), f->tb[i]);
            QCOMPARE(f->pte[i]->font().family(), QString("Courier New"));
            QCOMPARE(f->pte[i]->lineWrapMode(), i < 5 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        }
    }

    // A long line in "己" wraps at the editor's width; in "甲" it stays one line. The editors
    // fill their tabs, and the tabs the window.
    void wrapping()
    {
        SympyEditor e;
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        // 401 characters without a blank or a line break, which is wider than the window.
        const QString line = QString("a+").repeated(200) + "a";
        QPlainTextEdit *first = e.form()->pte[0];
        QPlainTextEdit *sixth = e.form()->pte[5];
        typeInto(&e, 0, line);
        // Typed second so that the sixth tab is the current one; the width checked below is that
        // of a visible page.
        typeInto(&e, 5, line);
        // The layout may settle only after the window is exposed, so the width is waited for.
        QTRY_VERIFY(sixth->width() > 700);
        QVERIFY(e.form()->tabWidget->height() > 300);
        // For a plain text editor the document height is counted in lines and not in pixels, so
        // 1.0 means one unwrapped line.
        QCOMPARE(first->document()->documentLayout()->documentSize().height(), 1.0);
        QVERIFY(sixth->document()->documentLayout()->documentSize().height() > 1.0);
        QCOMPARE(first->document()->blockCount(), 1);
    }

    // One window, a hidden tool window of the main window; shown active at full opacity, at
    // 0.6 while another window is active; closing hides it with its texts; a new main window
    // gets a new one.
    void ownedBySympyEditorUtil()
    {
        auto *window = new MainWindow;
        // The main window has to be set before the editor is asked for, because the editor takes
        // it as its parent when it is made.
        setMainWindow(window);
        SympyEditor *e = SympyEditorUtil::instance()->editor();
        QVERIFY(e);
        QCOMPARE(SympyEditorUtil::instance()->editor(), e);
        QCOMPARE(e->parentWidget(), static_cast<QWidget *>(window));
        QVERIFY(e->windowFlags() & Qt::Tool);
        QVERIFY(!e->isVisible());
        // This text is a marker: finding it again after the window was closed and reopened shows
        // that the same editor with its contents was kept.
        typeInto(e, 2, "x**2");
        SympyEditorUtil::instance()->showWindow(true);
        QVERIFY(e->isVisible());
        // Activation is reported by the window system through events, so it is waited for, and the
        // opacity that follows it likewise.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(e));
        QCOMPARE(e->windowOpacity(), 1.0);
        window->show();
        QApplication::setActiveWindow(window);
        QTRY_COMPARE(e->windowOpacity(), 0.6);
        QApplication::setActiveWindow(e);
        QTRY_COMPARE(e->windowOpacity(), 1.0);
        e->close();
        QTRY_VERIFY(!e->isVisible());
        SympyEditorUtil::instance()->showWindow(true);
        QCOMPARE(SympyEditorUtil::instance()->editor(), e);
        QCOMPARE(e->currentText(), QString("x**2"));
        SympyEditorUtil::instance()->showWindow(false);
        QVERIFY(!e->isVisible());
        // The main window is unset before it is deleted, so the next editor can't be given a
        // parent that is gone. Deleting it also deletes the editor as its child, and e must not be
        // used from here on.
        setMainWindow(nullptr);
        delete window;
        QVERIFY(SympyEditorUtil::instance()->editor());
        QVERIFY(!SympyEditorUtil::instance()->editor()->parentWidget());
        // This editor has no parent that would delete it, so the test does.
        delete SympyEditorUtil::instance()->editor();
    }

    // A result closes each statement with a semicolon, a carriage return and a line feed. The two
    // rows that can't be read as notation give the bare error text without that ending.
    void algorithms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<QString>("result");
        QTest::newRow("expand") << "expand" << "(a+b)**2" << false << "a**2 + 2*a*b + b**2;\r\n";
        QTest::newRow("expand, panel included") << "expand" << "(a+b)**2" << true << "a**2 + 2*a*b + b**2;\r\n";
        QTest::newRow("two lines, two runs") << "expand" << "(a+b)**2;\n(a-b)**2" << false
                                             << "a**2 + 2*a*b + b**2;\r\na**2 - 2*a*b + b**2;\r\n";
        // Each side is factored by itself and the == is put back between the results, so x**2-1
        // becomes (x - 1)*(x + 1) and x**2+2*x+1 becomes (x + 1)**2.
        QTest::newRow("an equation side by side") << "factor" << "x**2-1 == x**2+2*x+1" << false
                                                  << "(x - 1)*(x + 1) == (x + 1)**2;\r\n";
        QTest::newRow("statements of a line") << "simplify" << "2*a-a, b/b" << false << "a,1;\r\n";
        // Each limit is 1/100**2, or 1/10000, and the two add up to 1/5000. The quotes around the
        // plus sign must survive the way into the script's own quoted string.
        QTest::newRow("the 极限 sample's quotes") << "simplify"
                                                  << "limit(x**(-2), x, 100, '+') + limit(x**(-2), x, 100)" << false
                                                  << "1/5000;\r\n";
        // The minus sign in quotes picks the side: from the left 1/x falls without bound, while
        // SymPy's default, from the right, would give oo.
        QTest::newRow("a limit from the left, quoted") << "simplify" << "limit(1/x, x, 0, '-')" << false << "-oo;\r\n";
        QTest::newRow("evalf") << "evalf" << "1/4" << false << "0.250000000000000;\r\n";
        QTest::newRow("empty tab") << "simplify" << "" << false << "语法错误";
        QTest::newRow("does not parse") << "expand" << "x +" << true << "语法错误";
    }
    // Every expression of the current tab in a Python run of its own, the statement structure
    // rebuilt around the results and shown in the output window; "包含面板" changes nothing.
    void algorithms()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, panel);
        QFETCH(QString, result);
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        SympyEditor e;
        // Filled first and then left, so this tab isn't current. An 81 in the result would mean
        // that another tab was read, which must not happen with the panel box checked either.
        typeInto(&e, 3, "9*9");
        typeInto(&e, 1, text);
        e.form()->cbIncPanel->setChecked(panel);
        QCOMPARE(e.runAlgorithm(key), result);
        QVERIFY(LogWindow::instance()->isVisible());
        // The output window holds plain line feeds, so the carriage returns are taken out of the
        // expected text.
        QCOMPARE(logText(), QString(result).remove('\r'));
    }

    // A statement's SymPy text spans lines; it reaches the script as one line, blanks in place
    // of the breaks, inside an escaped literal.
    void scriptOfOneExpression()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        SympyEditor e;
        typeInto(&e, 0, "@var {theta}");
        const QString result = e.runAlgorithm("factor");
        // An expression that SymPy rejects doesn't stop the run: the error text takes the place of
        // its value, and the statement still gets its usual ending.
        QVERIFY2(result.endsWith(";\r\n") && result.contains("SympifyError"), qPrintable(result));
        // The two blanks on either side of theta stand where the statement's text had line breaks
        // and indents; a real break would end the Python string early.
        QCOMPARE(QString::fromUtf8(readFile(area.workFolder() + "/__pinwell.py")),
                 scriptHead + "print(factor('@var{  theta  }'))\n");
        // The break inside the brackets doesn't split the statement, so there is one result, and
        // the script gets (a+b)**2 on one line. The second run overwrites the script file of the
        // first.
        typeInto(&e, 0, "(a+\nb)**2");
        QCOMPARE(e.runAlgorithm("simplify"), QString("(a + b)**2;\r\n"));
        QCOMPARE(QString::fromUtf8(readFile(area.workFolder() + "/__pinwell.py")),
                 scriptHead + "print(simplify('(a+b)**2'))\n");
    }

    // A file name made to close the script's string and run code stays a text for SymPy: the
    // run fails, and the file it names is not made.
    void fileNameStaysData()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        const QString marker = area.folder() + "/made-by-the-script";
        const QString statement = "@file \"A', open('" + marker + "', 'w'), '\"";
        // The statement has to parse. If it didn't, runAlgorithm would stop at the syntax error,
        // no script would run, and the checks below would prove nothing.
        QVERIFY(OxSymPyML::instance()->isValid(statement));
        SympyEditor e;
        typeInto(&e, 0, statement);
        const QString result = e.runAlgorithm("simplify");
        QVERIFY2(result.contains("Error"), qPrintable(result));
        QVERIFY(!QFile::exists(marker));
        const QString script = QString::fromUtf8(readFile(area.workFolder() + "/__pinwell.py"));
        // The expected argument comes from pythonStringLiteral, so the quotes in the file name
        // must be escaped in the script just as that function does it.
        QCOMPARE(script, scriptHead + "print(simplify(" + pythonStringLiteral("@file \"A', open('" + marker + "', 'w'), '\"")
                             + "))\n");
    }

    // No Python: the runner says so, and every expression's result is empty.
    void noPython()
    {
        Scope scope;
        Boxes boxes;
        ConfigUtil::currentConfig()->props()->setPythonPath("/nowhere");
        SympyEditor e;
        typeInto(&e, 0, "a == b");
        // Both sides of the equation give an empty result, but the == and the ending are still put
        // around them.
        QCOMPARE(e.runAlgorithm("simplify"), QString(" == ;\r\n"));
        // One box for each run: a and b are two expressions, so Python is asked for twice.
        QCOMPARE(boxes.shown.size(), 2);
        QVERIFY(boxes.shown[0].startsWith("info: 缺少python"));
    }

    // An entry chosen in a drop-down runs at once and stays on the button; a click runs the entry
    // the button shows. An unknown key only says so.
    void dropDownEntries()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        ExecProbe probe;
        Boxes boxes;
        SympyEditor e;
        typeInto(&e, 0, "(a+b)**2");
        // Entry 1 is 展   开. Triggering it both runs expand and makes it the button's entry, which
        // the later click depends on.
        e.form()->toolButton->actions()[1]->trigger();
        QCOMPARE(e.form()->toolButton->text(), QString("展   开"));
        QCOMPARE(e.algorithmIndex(), 1);
        QCOMPARE(logText(), QString("a**2 + 2*a*b + b**2;\n"));
        // Emptied so that the next comparison sees the output of the click alone.
        LogWindow::instance()->log()->clear();
        e.form()->pte[0]->setPlainText("(a-b)**2");
        e.form()->toolButton->click();
        QCOMPARE(logText(), QString("a**2 - 2*a*b + b**2;\n"));

        e.form()->tbExec->actions()[2]->trigger();
        QCOMPARE(e.form()->tbExec->text(), QString("求数值解"));
        QCOMPARE(e.functionIndex(), 2);
        e.form()->tbExec->click();
        // The first key comes from choosing the entry, the second from the click on the button
        // that now shows it.
        QCOMPARE(probe.keys, QStringList({"nsolve", "nsolve"}));
        e.runFunction("replace");
        QCOMPARE(probe.keys.last(), QString("replace"));

        // Up to here no key was unknown, so no box may have appeared; the two boxes checked below
        // then belong to integrate and plot.
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(e.runAlgorithm("integrate"), QString());
        e.runFunction("plot");
        QCOMPARE(boxes.shown, QStringList({"info: 请下拉选择算法", "info: 请下拉选择功能"}));
        // Still the two nsolve and the one replace: an unknown function key starts no operation.
        QCOMPARE(probe.keys.size(), 3);
    }

    void functionSamples()
    {
        // The positions in this list are the order of the submenu, so an entry put in between
        // moves the indexes checked below.
        const auto all = insertions(&crud::fillFunctionSamples);
        QCOMPARE(all.size(), 26);
        QStringList names;
        for (const auto &entry : all) {
            names << entry.first;
            // every sample is notation the calculator reads
            QVERIFY2(OxSymPyML::instance()->isValid(entry.second), qPrintable(entry.first));
        }
        QCOMPARE(names.mid(0, 4), QStringList({"加减乘除", "指数", "极限", "积分"}));
        QCOMPARE(names.last(), QString("三角函数/反三角函数"));
        // The same text is run through SymPy in the limit row of algorithms_data.
        QCOMPARE(all[2].second, QString("limit(x**(-2), x, 100, '+') + limit(x**(-2), x, 100)"));
        // This sample and the next differ only in the plus sign before the order, and the notation
        // has to accept both forms.
        QCOMPARE(all[5].second, QString("diff(x**2*y, x, 2)+diff(x**2*y, x, 1)"));
        QCOMPARE(all[6].second, QString("diff(x**2*y, x, +2)+diff(x**2*y, x, +1)"));
        QCOMPARE(all[21], qMakePair(QString("矩阵(Matlab写法)"), QString("[1, 2; 2, 1]")));
    }

    void statementTemplates()
    {
        const auto all = insertions(&crud::fillStatementTemplates);
        QCOMPARE(all.size(), 17);
        QStringList endingInSemicolon;
        for (const auto &entry : all) {
            QVERIFY2(OxSymPyML::instance()->isValid(entry.second), qPrintable(entry.first));
            // Only the 求数值解 template brings its own semicolon, so text inserted after it starts a
            // new statement; the others leave the end of the statement to the user.
            if (entry.second.endsWith(';'))
                endingInSemicolon << entry.first;
        }
        QCOMPARE(endingInSemicolon, QStringList{"求数值解"});
        QCOMPARE(all.first(), qMakePair(QString("模型"), QString("@model")));
        QCOMPARE(all[9], qMakePair(QString("文件"), QString("@file \"a.csv\"")));
        QCOMPARE(all.last(), qMakePair(QString("参数"), QString("@param {a, c}")));
    }

    // Greek names and statements go in at the cursor of the current tab.
    void insertAtCursor()
    {
        const auto greek = insertions(&crud::fillGreekLetters);
        QCOMPARE(greek.size(), 42);
        QCOMPARE(greek.first().first, QString("alpha"));
        QCOMPARE(greek.last().first, QString("Omega"));
        // A Greek entry inserts its own caption, the spelled-out name and not the letter.
        for (const auto &entry : greek)
            QCOMPARE(entry.second, entry.first);

        SympyEditor e;
        typeInto(&e, 4, "a+b");
        QTextCursor cursor = e.form()->pte[4]->textCursor();
        // Position 2 lies between the plus sign and the b, so an insertion that ignored the cursor
        // would land at one of the ends and show.
        cursor.setPosition(2);
        e.form()->pte[4]->setTextCursor(cursor);
        panelEntry(&e, "希腊字母", "varsigma")->trigger();
        QCOMPARE(withCursor(&e), QString("a+varsigma|b"));
        panelEntry(&e, "组态元素", "求数值解")->trigger();
        QCOMPARE(withCursor(&e), QString("a+varsigma@nsolve{x y}[1 0.01, -2 0.01];|b"));
        panelEntry(&e, "公式案例", "指数")->trigger();
        // The sample a**b goes in before the b that was there from the start, which gives a**bb.
        QCOMPARE(e.currentText(), QString("a+varsigma@nsolve{x y}[1 0.01, -2 0.01];a**bb"));
        // The first tab stays empty, since insertions go to the current tab, here the fifth.
        QCOMPARE(e.form()->pte[0]->toPlainText(), QString());
        e.insertText("c");
        QCOMPARE(withCursor(&e), QString("a+varsigma@nsolve{x y}[1 0.01, -2 0.01];a**bc|b"));
    }

    // The expected texts come from the converter itself, so the rows check that the menu entry
    // reaches the right conversion. Text that doesn't parse gives an empty output, and the window
    // is shown all the same.
    void conversions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString f = "x**2/y";
        QTest::newRow("LaTeX") << "LaTeX" << f << OxSymPyML::instance()->latexText(f);
        QTest::newRow("LaTeX, no parse") << "LaTeX" << "x +" << "";
        QTest::newRow("Numpy") << "Numpy" << "sin(x)**2" << OxSymPyML::instance()->numPyText("sin(x)**2", false);
        QTest::newRow("Numpy, no parse") << "Numpy" << "x +" << "";
    }
    // "转换" shows the current tab converted in the output window.
    void conversions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // A sample has to convert to a single line, so that the output window can be compared with
        // the converter's text as it is.
        QVERIFY(!shown.contains('\n'));
        SympyEditor e;
        typeInto(&e, 7, text);
        panelEntry(&e, "转换", caption)->trigger();
        QVERIFY(LogWindow::instance()->isVisible());
        QCOMPARE(logText(), shown);
    }

    void svgConversion_data() { pythonRenderRows(); }
    // "SVG" renders the notation's LaTeX where the settings say; with "pythonRender" off the web
    // renderer is asked even though a local Python is there.
    void svgConversion()
    {
        QFETCH(bool, pythonRender);
        BothRenderers renderers;
        QVERIFY(renderers.ok());
        ConfigUtil::currentConfig()->props()->setPythonRender(pythonRender);
        const QString text = "x**2/y";
        // The renderers take LaTeX, so the expected input is the converted text and not the
        // notation typed into the tab.
        const QString latex = OxSymPyML::instance()->latexText(text);
        SympyEditor e;
        typeInto(&e, 0, text);
        panelEntry(&e, "转换", "SVG")->trigger();
        // Each branch also checks that the other renderer got nothing, since both are available
        // and only the setting may decide.
        if (pythonRender) {
            QCOMPARE(renderers.area.received(), QStringList{latex});
            QCOMPARE(renderers.web.bodies(), QStringList());
            // The output window shows the picture without its line breaks, so they are removed
            // from the expected SVG before it is looked for.
            QVERIFY2(logText().contains(QString(standInSvg(latex)).remove('\n')), qPrintable(logText()));
        } else {
            QCOMPARE(renderers.area.received(), QStringList());
            QCOMPARE(renderers.web.bodies(), QStringList{QString::fromLatin1(latexRequestBody(latex))});
            QCOMPARE(logText(), QString::fromLatin1(renderers.web.reply));
        }
    }
};

// Needs the same pair as any Qt test with its class in a source file: the macro for a main with a
// QApplication, and the moc output included after the class.
QTEST_MAIN(TestSympyEditor)
#include "tst_sympyeditor.moc"
