// The module between the canvas and the calculator: its open event shows the window; only a
// canvas drag enters it; a plain drop inserts the one selected formula shape's text at the cursor
// of the current tab; a Ctrl drop writes the current tab's text into the selected formula shapes
// as notation and renders each (latex2svg.py stand-in or a service on 127.0.0.1), as one undo
// step that keeps a picture when its render fails.
#include "dropfixture.h"
#include "editortest.h"

#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "compute/editors/sympyeditor.h"
#include "compute/editors/sympyeditorstate.h"
#include "lang/formula/oxsympyml.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/ui/mainwindow.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>
#include <QtTest>

using namespace dropfixture;
using namespace editortest;
using com::vorlen::lang::parser::OxSymPyML;
using com::vorlen::pinwell::ui::basic::moveNotesContext;
using com::vorlen::pinwell::ui::crud::OnOpenSympyEditor;
using com::vorlen::pinwell::ui::crud::OnSympyEditorDropEvent;
using com::vorlen::pinwell::ui::crud::SympyEditorState;
using com::vorlen::pinwell::ui::crud::SympyEditorUtil;
using com::vorlen::pinwell::ui::framework::FunctionCheck;
using latextest::LatexService;

namespace {

const QString source = "x**2/y";

SympyEditor *calculator() { return SympyEditorUtil::instance()->editor(); }

// The current tab (the third) holds the text with the cursor at `cursor`.
void setTab(const QString &text, int cursor)
{
    calculator()->form()->tabWidget->setCurrentIndex(2);
    QPlainTextEdit *edit = calculator()->form()->pte[2];
    edit->setPlainText(text);
    QTextCursor c = edit->textCursor();
    c.setPosition(cursor);
    edit->setTextCursor(c);
}

QString tabText() { return calculator()->form()->pte[2]->toPlainText(); }

} // namespace

class TestSympyEditorState : public QObject {
    Q_OBJECT

    MainWindow *window = nullptr;

private slots:
    void initTestCase()
    {
        // the output window outlives the main window: made before it
        LogWindow::instance();
        window = new MainWindow;
        setMainWindow(window);
        QVERIFY(!com::vorlen::pinwell::ui::crud::sympyEditorStateModule);
        com::vorlen::pinwell::ui::crud::registerSympyEditorState();
        QVERIFY(!com::vorlen::pinwell::ui::crud::sympyEditorStateModule);
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(com::vorlen::pinwell::ui::crud::sympyEditorStateModule);
    }
    void cleanupTestCase()
    {
        setMainWindow(nullptr);
        delete window;
    }

    void init()
    {
        hideAndClearLog();
        moveNotesContext()->dragging = true;
        FunctionCheck::beginFunction();
        setLatexRequestTimeLimit(30000);
    }
    void cleanup()
    {
        moveNotesContext()->dragging = false;
        FunctionCheck::endFunction();
        setLatexRequestTimeLimit(30000);
        calculator()->hide();
    }

    // Nothing in the program sends the open event; sent, it shows the calculator and activates
    // it, and shows it again after it was closed.
    void openEditor()
    {
        Canvas c;
        OnOpenSympyEditor::Event::fire(nullptr);
        QVERIFY(calculator()->isVisible());
        QCOMPARE(calculator()->windowTitle(), QString("扩展Sympy计算器"));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(calculator()));
        calculator()->close();
        QTRY_VERIFY(!calculator()->isVisible());
        OnOpenSympyEditor::Event::fire(nullptr);
        QVERIFY(calculator()->isVisible());
    }

    // Only a move-drag of canvas elements may enter; a drop without one does nothing.
    void onlyCanvasDragsEnter()
    {
        Drawing d;
        d.select(d.shapes[0]);
        QVERIFY(dragEnters(calculator()));
        moveNotesContext()->dragging = false;
        QVERIFY(!dragEnters(calculator()));
        setTab("kept", 4);
        const int undoSteps = d.util.undoList.size();
        // the window hears no drop whose drag it refused; the module ignores one all the same
        for (Qt::KeyboardModifiers m : {Qt::NoModifier, Qt::ControlModifier}) {
            drop(calculator(), m);
            QMimeData data;
            QDropEvent e(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, m);
            OnSympyEditorDropEvent::fire(nullptr, &e);
        }
        QCoreApplication::processEvents();
        QCOMPARE(tabText(), QString("kept"));
        QVERIFY(FunctionCheck::inFunction());
        QCOMPARE(d.util.undoList.size(), undoSteps);
        QCOMPARE(d.state(0), QString("old 0|%1|3|0").arg(oldSvg));
    }

    void plainDrop_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        const int none = int(Qt::NoModifier);
        QTest::newRow("one shape") << "shape" << none << "a+old 0b";
        QTest::newRow("Ctrl+Shift is plain") << "shape" << int(Qt::ControlModifier | Qt::ShiftModifier) << "a+old 0b";
        QTest::newRow("Ctrl+Alt is plain") << "shape" << int(Qt::ControlModifier | Qt::AltModifier) << "a+old 0b";
        QTest::newRow("two shapes") << "two shapes" << none << "a+b";
        QTest::newRow("a note") << "note" << none << "a+b";
        QTest::newRow("nothing") << "none" << none << "a+b";
    }
    // A plain drop inserts only the one selected formula shape's text, at the cursor; the canvas
    // function ends in every case, and the document does not change.
    void plainDrop()
    {
        QFETCH(QString, selection);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        Drawing d;
        setTab("a+b", 2);
        if (selection == "shape" || selection == "two shapes")
            d.select(d.shapes[0]);
        if (selection == "two shapes")
            d.select(d.shapes[1]);
        if (selection == "note")
            d.select(d.notes[0]);
        const int undoSteps = d.util.undoList.size();
        drop(calculator(), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!FunctionCheck::inFunction());
        QCOMPARE(tabText(), text);
        QCoreApplication::processEvents();
        QCOMPARE(d.util.undoList.size(), undoSteps);
        QCOMPARE(d.state(0), QString("old 0|%1|3|0").arg(oldSvg));
        QCOMPARE(d.state(1), QString("old 1|%1|3|0").arg(oldSvg));
    }

    void ctrlDrop_data() { pythonRenderRows(); }
    // Ctrl with two notes and two shapes selected: each shape takes the current tab's text as
    // notation and its own render of it, the notes stay; one undo step takes all of it back.
    void ctrlDrop()
    {
        QFETCH(bool, pythonRender);
        BothRenderers renderers;
        QVERIFY(renderers.ok());
        StandInArea &area = renderers.area;
        LatexService &web = renderers.web;
        Drawing d;
        ConfigUtil::currentConfig()->props()->setPythonRender(pythonRender);
        setTab(source, 0);
        d.selectAll();
        const QString before0 = d.state(0);
        const QString before1 = d.state(1);
        const int undoSteps = d.util.undoList.size();
        drop(calculator(), Qt::ControlModifier);
        QVERIFY(!FunctionCheck::inFunction());
        // applied later, from the posted work
        QCOMPARE(d.state(0), before0);
        QTRY_COMPARE(d.util.undoList.size(), undoSteps + 1);
        const QString latex = OxSymPyML::instance()->latexText(source);
        const QString svg = pythonRender ? standInSvg(latex) : QString::fromLatin1(web.reply);
        const QString after = QString("%1|%2|2|1").arg(source, svg);
        QCOMPARE(d.state(0), after);
        QCOMPARE(d.state(1), after);
        QVERIFY(!d.shapes[0]->painted() && !d.shapes[1]->painted());
        QCOMPARE(d.notes[0]->note()->text(), QString("note 0"));
        if (pythonRender) {
            QCOMPARE(area.received(), QStringList({latex, latex}));
            QCOMPARE(web.bodies(), QStringList());
        } else {
            QCOMPARE(area.received(), QStringList());
            const QString body = QString::fromLatin1(latexRequestBody(latex));
            QCOMPARE(web.bodies(), QStringList({body, body}));
        }
        QCOMPARE(tabText(), source);
        d.util.undo();
        QCOMPARE(d.state(0), before0);
        QCOMPARE(d.state(1), before1);
    }

    // Nothing selected that is a formula shape: nothing is written, nothing committed.
    void applyWithoutShapes()
    {
        Drawing d;
        setTab(source, 0);
        d.select(d.notes[0]);
        d.select(d.notes[1]);
        const int undoSteps = d.util.undoList.size();
        drop(calculator(), Qt::ControlModifier);
        QCoreApplication::sendPostedEvents();
        SympyEditorState::applyEditor();
        d.root->clearSelectedRefList();
        SympyEditorState::applyEditor();
        QCOMPARE(d.util.undoList.size(), undoSteps);
        QVERIFY(!d.util.transaction || d.util.transaction->operationSet->operations.isEmpty());
        QCOMPARE(d.state(0), QString("old 0|%1|3|0").arg(oldSvg));
    }

    void noNotation_data() { pythonRenderRows(); }
    // A tab's text that is no notation reaches no renderer: the shape keeps its picture and the
    // output window says "语法错误".
    void noNotation()
    {
        QFETCH(bool, pythonRender);
        BothRenderers renderers;
        QVERIFY(renderers.ok());
        ConfigUtil::currentConfig()->props()->setPythonRender(pythonRender);
        Drawing d;
        setTab("(a+b;", 0);
        d.select(d.shapes[1]);
        SympyEditorState::applyEditor();
        QCOMPARE(d.state(1), QString("(a+b;|%1|2|1").arg(oldSvg));
        QCOMPARE(renderers.area.received(), QStringList());
        QCOMPARE(renderers.web.bodies(), QStringList());
        QCOMPARE(logText(), QString("语法错误"));
    }

    void failedRender_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("error page") << "500";
        QTest::newRow("latex2svg.py fails") << "local";
    }
    // A failed render keeps the shape's picture; the text, the mode and the flags are stored in
    // one step all the same.
    void failedRender()
    {
        QFETCH(QString, failure);
        Scope scope;
        StandInArea area;
        QVERIFY(area.ok());
        QVERIFY(writeFile(area.workFolder() + "/latex2svg.py",
                          "import sys\nsys.stdin.readline()\nsys.stderr.write('no TeX here\\n')\n"));
        LatexService web;
        QVERIFY(web.listening());
        web.status = 500;
        web.reply = "<html>broken</html>";
        ConfigUtil::currentConfig()->props()->setPythonRender(failure == "local");
        Drawing d;
        setTab(source, 0);
        d.select(d.shapes[1]);
        const QString before = d.state(1);
        const int undoSteps = d.util.undoList.size();
        SympyEditorState::applyEditor();
        QCOMPARE(d.state(1), QString("%1|%2|2|1").arg(source, oldSvg));
        QVERIFY(!d.shapes[1]->painted());
        QCOMPARE(d.util.undoList.size(), undoSteps + 1);
        QVERIFY(LogWindow::instance()->isVisible());
        d.util.undo();
        QCOMPARE(d.state(1), before);
    }
};

QTEST_MAIN(TestSympyEditorState)
#include "tst_sympyeditorstate.moc"
