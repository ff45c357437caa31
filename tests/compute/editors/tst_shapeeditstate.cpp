// The module between the canvas and the shape formula editor: the context menu's event opens the
// editor; only a canvas drag enters it; a plain drop loads the one selected formula shape; a
// Ctrl drop writes the editor's text and mode into the selected shapes and renders them where
// the mode and the settings say (latex2svg.py stand-in, a service on 127.0.0.1, or Python), as
// one undo step that keeps a picture when its render fails.
#include "dropfixture.h"
#include "editortest.h"

#include "canvas/paint/shapepainter.h"
#include "compute/python/formulasvg.h"
#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "compute/editors/shapeeditor.h"
#include "compute/editors/shapeeditstate.h"
#include "lang/formula/oxsympyml.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>
#include <algorithm>
#include <numeric>

using namespace dropfixture;
using namespace editortest;
using com::vorlen::lang::parser::OxSymPyML;
using com::vorlen::pinwell::config::ShapeMLMode;
using com::vorlen::pinwell::ui::basic::moveNotesContext;
using com::vorlen::pinwell::ui::crud::OnOpenShapeEditor;
using com::vorlen::pinwell::ui::crud::ShapeEditState;
using com::vorlen::pinwell::ui::crud::ShapeUtil;
using com::vorlen::pinwell::ui::framework::FunctionCheck;
using latextest::LatexService;

namespace {

// This text is LaTeX already, so a renderer must receive it unchanged; routes and ctrlDropApplies
// compare it with what arrived.
const QString latexSource = "\\frac{a}{b}";
// Text for the SymPy modes. A renderer must get it converted to LaTeX by OxSymPyML, while the
// shape stores the notation as typed.
const QString notationSource = "x**2/y";
// The middle print is the one that has to appear in the picture. Without the showon and showoff
// lines around it, printed text goes to the output window only, as the last row of
// pictureOfNothing shows.
const QString pythonSource = "print('showon')\nprint('hi')\nprint('showoff')";

// Asks ShapeUtil on each use and keeps no pointer. The editor is shared by the tests, so a test
// that depends on its text sets it first.
ShapeEditor *editor() { return ShapeUtil::instance()->editor(); }

bool dragEnters() { return dropfixture::dragEnters(editor()); }

void drop(Qt::KeyboardModifiers modifiers) { dropfixture::drop(editor(), modifiers); }

// Gives the caption of the checked mode button, or an empty string when none is checked, so
// comparing with a caption also fails when no button is chosen.
QString checkedButton()
{
    for (QRadioButton *b : {editor()->laTeXButton(), editor()->symPyExButton(), editor()->pythonButton()}) {
        if (b->isChecked())
            return b->text();
    }
    return QString();
}

// Sets the configured mode and brings the buttons in line by loading the editor's own text again,
// which leaves the text as it was. Writing the property alone would let checkedButton report the
// earlier mode.
void setMode(int mode)
{
    ConfigUtil::currentConfig()->props()->setShapeMLMode(mode);
    // the editor's buttons follow the configured mode whenever a text is loaded
    editor()->setText(editor()->text());
}

} // namespace

// The tests of drops and writes build a drawing, select elements, set mode and text in the shared
// editor, then drop on the window or call ShapeEditState directly. Drawing::state gives the
// outcome as formula, SVG, mode and oxsvg joined by bars, and the size of the undo list tells
// whether a change was committed and in how many steps.
class TestShapeEditState : public QObject {
    Q_OBJECT

private slots:
    // Registering alone must not build the module: the pointer stays null until AppStart fires.
    // The tests after this need the module, so these steps have to come first and in this order.
    void initTestCase()
    {
        QVERIFY(!com::vorlen::pinwell::ui::crud::shapeEditStateModule);
        com::vorlen::pinwell::ui::crud::registerShapeEditState();
        QVERIFY(!com::vorlen::pinwell::ui::crud::shapeEditStateModule);
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(com::vorlen::pinwell::ui::crud::shapeEditStateModule);
    }

    // Puts every test in the state of a running canvas drag. The flag lets the editor accept a
    // drop, and the open canvas function lets a test see whether the drop ended it.
    void init()
    {
        hideAndClearLog();
        moveNotesContext()->dragging = true;
        FunctionCheck::beginFunction();
        setLatexRequestTimeLimit(30000);
    }
    // Qt Test runs this after a failed test too, so the short time limit of failedRender, or a
    // function that an ignored drop left open, doesn't reach the next test.
    void cleanup()
    {
        moveNotesContext()->dragging = false;
        FunctionCheck::endFunction();
        setLatexRequestTimeLimit(30000);
    }

    // The context menu's event shows the editor, again after it was closed.
    void openEditor()
    {
        Canvas c;
        OnOpenShapeEditor::fire(nullptr);
        QVERIFY(editor()->isVisible());
        QCOMPARE(editor()->windowTitle(), QString("公式编辑"));
        editor()->hide();
        OnOpenShapeEditor::fire(nullptr);
        QVERIFY(editor()->isVisible());
        editor()->hide();
    }

    // Only a move-drag of canvas elements may enter; a drop without one does nothing.
    void onlyCanvasDragsEnter()
    {
        Drawing d;
        d.select(d.shapes[0]);
        // A mode other than the configured one makes a wrongly loaded shape visible: it would turn
        // the configured 0, LATEX, into 2, SYMPY_EX, and the last check would fail.
        d.shapes[0]->setShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
        QVERIFY(dragEnters());
        moveNotesContext()->dragging = false;
        QVERIFY(!dragEnters());
        editor()->setText("kept");
        // the window hears no drop whose drag it refused; the module ignores one all the same
        for (Qt::KeyboardModifiers m : {Qt::NoModifier, Qt::ControlModifier}) {
            // This drop goes through the window, while the event fired below goes straight to the
            // module, so the module's own refusal is tested with both modifiers.
            drop(m);
            QMimeData data;
            QDropEvent e(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, m);
            com::vorlen::pinwell::ui::crud::OnShapeEditorDropEvent::fire(nullptr, &e);
        }
        // A Ctrl drop applies from posted work, so the queue is emptied before the checks;
        // otherwise a late write could go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(editor()->text(), QString("kept"));
        // The function begun in init is still open, because an ignored drop ends nothing;
        // plainDrop expects the opposite.
        QVERIFY(FunctionCheck::inFunction());
        QCOMPARE(ConfigUtil::currentConfig()->props()->shapeMLMode(), int(ShapeMLMode::LATEX));
    }

    // The first three columns set up the drop; the last three are the editor's text, the
    // configured mode and the checked button after it. The configured mode starts as 0, so a row
    // that expects 0 expects no change of mode.
    void plainDrop_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("shapeMode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("checked");
        const int none = int(Qt::NoModifier);
        QTest::newRow("one SYMPY_EX shape") << "shape" << none << 2 << "old 0" << 2 << "SymPy扩展";
        // Ctrl applies the editor to the shapes only when Shift isn't held with it; the two
        // together load the shape as if no key were down.
        QTest::newRow("Ctrl+Shift is plain") << "shape" << int(Qt::ControlModifier | Qt::ShiftModifier) << 2 << "old 0"
                                             << 2 << "SymPy扩展";
        QTest::newRow("Shift is plain") << "shape" << int(Qt::ShiftModifier) << 3 << "old 0" << 3 << "Python";
        // Modes 1 and 2 share one button, so the caption can't tell them apart and the mode column
        // has to.
        QTest::newRow("a SYMPY shape") << "shape" << none << 1 << "old 0" << 1 << "SymPy扩展";
        // 9 is no known mode: the text is loaded, but the configured mode and the button stay at
        // LaTeX.
        QTest::newRow("unknown shape mode: text only") << "shape" << none << 9 << "old 0" << 0 << "LaTeX公式";
        // From here on the selection isn't exactly one formula shape, and the editor keeps both
        // its text and its mode.
        QTest::newRow("two shapes") << "two shapes" << none << 2 << "editor text" << 0 << "LaTeX公式";
        QTest::newRow("a note") << "note" << none << 2 << "editor text" << 0 << "LaTeX公式";
        QTest::newRow("nothing") << "none" << none << 2 << "editor text" << 0 << "LaTeX公式";
    }
    // A plain drop loads only the one selected formula shape, its mode becoming the configured
    // one; the canvas function ends in every case, and the document does not change.
    void plainDrop()
    {
        QFETCH(QString, selection);
        QFETCH(int, modifiers);
        QFETCH(int, shapeMode);
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, checked);
        Drawing d;
        setMode(int(ShapeMLMode::LATEX));
        editor()->setText("editor text");
        d.shapes[0]->setShapeMLMode(shapeMode);
        if (selection == "shape" || selection == "two shapes")
            d.select(d.shapes[0]);
        if (selection == "two shapes")
            d.select(d.shapes[1]);
        if (selection == "note")
            d.select(d.notes[0]);
        const int undoSteps = d.util.undoList.size();
        drop(Qt::KeyboardModifiers(modifiers));
        QVERIFY(!FunctionCheck::inFunction());
        QCOMPARE(editor()->text(), text);
        QCOMPARE(ConfigUtil::currentConfig()->props()->shapeMLMode(), mode);
        QCOMPARE(checkedButton(), checked);
        QCoreApplication::processEvents();
        QCOMPARE(d.util.undoList.size(), undoSteps);
        // For the first row this reads old 0, the old SVG, 2 and 0: loading leaves the shape as
        // the test set it up.
        QCOMPARE(d.state(0), QString("old 0|%1|%2|0").arg(oldSvg).arg(shapeMode));
    }

    // Ctrl with two notes and two shapes: the shapes take the text, the mode and the picture,
    // the notes stay; one undo step takes all of it back.
    void ctrlDropApplies()
    {
        Scope scope;
        StandInArea area;
        QVERIFY(area.ok());
        Drawing d;
        ConfigUtil::currentConfig()->props()->setPythonRender(true);
        setMode(int(ShapeMLMode::LATEX));
        editor()->setText(latexSource);
        d.selectAll();
        const QString before0 = d.state(0);
        const QString before1 = d.state(1);
        const int undoSteps = d.util.undoList.size();
        drop(Qt::ControlModifier);
        QVERIFY(!FunctionCheck::inFunction());
        // applied later, from the posted work
        QCOMPARE(d.state(0), before0);
        // The wait runs the event loop, which lets the posted work go. One step for two shapes
        // shows that both were committed together.
        QTRY_COMPARE(d.util.undoList.size(), undoSteps + 1);
        // The form of arg with two strings fills both places in one pass, so a percent sign inside
        // the first text can't be taken for a place marker.
        const QString after = QString("%1|%2|0|1").arg(latexSource, standInSvg(latexSource));
        QCOMPARE(d.state(0), after);
        QCOMPARE(d.state(1), after);
        QVERIFY(!d.shapes[0]->painted() && !d.shapes[1]->painted());
        QCOMPARE(d.notes[0]->note()->text(), QString("note 0"));
        // The formula arrives once for each selected shape although the text is the same, and the
        // notes send nothing.
        QCOMPARE(area.received(), QStringList({latexSource, latexSource}));
        d.util.undo();
        QCOMPARE(d.state(0), before0);
        QCOMPARE(d.state(1), before1);
    }

    // Nothing selected that is a formula shape: nothing is written, nothing committed.
    void applyWithoutShapes()
    {
        Drawing d;
        d.select(d.notes[0]);
        const int undoSteps = d.util.undoList.size();
        ShapeEditState::applyEditor();
        d.root->clearSelectedRefList();
        ShapeEditState::applyEditor();
        QCOMPARE(d.util.undoList.size(), undoSteps);
        // No transaction and an open but empty one are both accepted. An operation in it would
        // mean that something was written and left uncommitted.
        QVERIFY(!d.util.transaction || d.util.transaction->operationSet->operations.isEmpty());
    }

    // pythonRender sends a formula to the local script even when a service is named. With it off
    // the service is used if there is one, else the local script. Python mode ignores both
    // settings and leaves oxsvg false.
    void routes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("pythonRender");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("route");  // "local", "web" or "python"
        QTest::addColumn<QString>("sent");   // what reached latex2svg.py or the service
        QTest::addColumn<bool>("oxsvg");
        // The converter itself supplies the expected LaTeX, so the rows check that it was applied
        // exactly once, whatever its output looks like.
        const QString notationLatex = OxSymPyML::instance()->latexText(notationSource);
        QTest::newRow("SYMPY_EX, pythonRender") << 2 << true << true << notationSource << "local" << notationLatex << true;
        QTest::newRow("SYMPY_EX, web") << 2 << false << true << notationSource << "web" << notationLatex << true;
        QTest::newRow("SYMPY, web") << 1 << false << true << notationSource << "web" << notationLatex << true;
        QTest::newRow("LATEX, web") << 0 << false << true << latexSource << "web" << latexSource << true;
        QTest::newRow("LATEX, no service named") << 0 << false << false << latexSource << "local" << latexSource << true;
        QTest::newRow("SYMPY_EX, no service named") << 2 << false << false << notationSource << "local"
                                                    << notationLatex << true;
        QTest::newRow("PYTHON, web on") << 3 << false << true << pythonSource << "python" << QString() << false;
        QTest::newRow("PYTHON, pythonRender") << 3 << true << true << pythonSource << "python" << QString() << false;
    }
    // Where a formula is rendered, and that it arrives there as LaTeX exactly once.
    void routes()
    {
        QFETCH(int, mode);
        QFETCH(bool, pythonRender);
        QFETCH(bool, service);
        QFETCH(QString, source);
        QFETCH(QString, route);
        QFETCH(QString, sent);
        QFETCH(bool, oxsvg);
        Scope scope;
        StandInArea area;
        QVERIFY(area.ok());
        Drawing d;
        QScopedPointer<LatexService> web(service ? new LatexService : nullptr);
        QVERIFY(!web || web->listening());
        ConfigUtil::currentConfig()->props()->setPythonRender(pythonRender);
        setMode(mode);
        editor()->setText(source);
        d.select(d.shapes[0]);
        // Called without a drop, this has written and rendered by the time it returns, so the
        // checks follow with no event loop in between.
        ShapeEditState::applyEditor();

        const ShapeRef *ref = d.shapes[0];
        QCOMPARE(ref->shape()->formula(), source);
        QCOMPARE(ref->shapeMLMode(), mode);
        QCOMPARE(ref->oxsvg(), oxsvg);
        const QStringList toService = web ? web->bodies() : QStringList();
        // Each branch also checks that the other renderers received nothing, so a formula sent to
        // two places fails.
        if (route == "local") {
            QCOMPARE(area.received(), QStringList{sent});
            QCOMPARE(toService, QStringList());
            QCOMPARE(ref->shape()->svg(), standInSvg(sent));
        } else if (route == "web") {
            QCOMPARE(area.received(), QStringList());
            QCOMPARE(toService, QStringList{QString::fromLatin1(latexRequestBody(sent))});
            QCOMPARE(ref->shape()->svg(), QString::fromLatin1(web->reply));
        } else {
            QCOMPARE(area.received(), QStringList());
            QCOMPARE(toService, QStringList());
            QVERIFY2(ref->shape()->svg().contains(">hi</text>"), qPrintable(ref->shape()->svg()));
        }
    }

    // logged is compared with the start of the output window's text, so a row can leave out a part
    // that varies, as the closed port row does with the network error.
    void failedRender_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("logged");
        QTest::newRow("error page") << "500" << "LaTeX 渲染服务请求失败：HTTP 状态 500";
        // The 200 is the request limit that failedRender sets; the two have to change together.
        QTest::newRow("no reply") << "silent" << "LaTeX 渲染服务请求失败：200 毫秒内没有应答";
        QTest::newRow("closed port") << "closed" << "LaTeX 渲染服务请求失败：";
        QTest::newRow("latex2svg.py fails") << "local" << "no TeX here";
    }
    // A failed render keeps the shape's picture; text, mode and oxsvg are stored in one step.
    void failedRender()
    {
        QFETCH(QString, failure);
        QFETCH(QString, logged);
        Scope scope;
        StandInArea area;
        QVERIFY(area.ok());
        // This script takes its input line, writes only to stderr and leaves stdout empty, so the
        // local row has a message to log but no picture.
        QVERIFY(writeFile(area.workFolder() + "/latex2svg.py",
                          "import sys\nsys.stdin.readline()\nsys.stderr.write('no TeX here\\n')\n"));
        setLatexRequestTimeLimit(200);
        Drawing d;
        LatexService web;
        QVERIFY(web.listening());
        // Status and reply matter in the 500 row only: the silent service sends neither, and the
        // other two rows don't ask it.
        web.status = 500;
        web.reply = "<html>broken</html>";
        web.silent = failure == "silent";
        if (failure == "closed") {
            // Listening for a moment gets a free port from the system. The server closes at the
            // end of this block, so nobody answers at that address later. The port has to be read
            // while the server still listens.
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost));
            setLatexServiceBase(QStringLiteral("http://127.0.0.1:%1").arg(gone.serverPort()));
        }
        ConfigUtil::currentConfig()->props()->setPythonRender(failure == "local");
        setMode(int(ShapeMLMode::LATEX));
        editor()->setText(latexSource);
        d.select(d.shapes[0]);
        const QString before = d.state(0);
        const int undoSteps = d.util.undoList.size();
        ShapeEditState::applyEditor();
        QCOMPARE(d.state(0), QString("%1|%2|0|1").arg(latexSource, oldSvg));
        QCOMPARE(d.util.undoList.size(), undoSteps + 1);
        QVERIFY(LogWindow::instance()->isVisible());
        QVERIFY2(logText().startsWith(logged), qPrintable(logText()));
        d.util.undo();
        QCOMPARE(d.state(0), before);
    }

    // logged is the whole text of the output window here, not just its start. An empty value means
    // that the window stays hidden.
    void pictureOfNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("pythonRender");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("logged");
        // Three brackets are not needed to break it: two are opened and none is closed, so neither
        // SymPy mode can parse the text.
        const QString broken = "sqrt(x**2+1/(a+b";
        QTest::newRow("SYMPY_EX, pythonRender: no notation") << 2 << true << broken << "语法错误";
        QTest::newRow("SYMPY_EX, web: no notation") << 2 << false << broken << "语法错误";
        QTest::newRow("SYMPY, web: no notation") << 1 << false << broken << "语法错误";
        QTest::newRow("LATEX, pythonRender: a picture of no extent") << 0 << true << latexSource << "empty formula\n";
        QTest::newRow("LATEX, web: a picture of no extent") << 0 << false << latexSource << "";
        QTest::newRow("PYTHON: no line shown") << 3 << true << "print('only logged')" << "only logged";
    }
    // A render that gives nothing to see has failed: the shape keeps its picture, and the output
    // window says why, not with a picture of nothing.
    void pictureOfNothing()
    {
        QFETCH(int, mode);
        QFETCH(bool, pythonRender);
        QFETCH(QString, source);
        QFETCH(QString, logged);
        // A well-formed SVG of zero width and height. It arrives like a good answer, so the
        // failure has to be seen from its extent and not from a status or an empty output.
        const QByteArray nothing = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
                                   "width=\"0ex\" height=\"0ex\" viewBox=\"0 0 0 0\"><defs></defs></svg>";
        Scope scope;
        StandInArea area;
        QVERIFY(area.ok());
        // The markup uses double quotes only, which lets it sit inside the single-quoted Python
        // string; a single quote in it would break the script.
        QVERIFY(writeFile(area.workFolder() + "/latex2svg.py",
                          "import sys\nopen('received.txt', 'a').write(sys.stdin.readline())\n"
                          "sys.stderr.write('empty formula\\n')\nsys.stdout.write('" + nothing + "')\n"));
        LatexService web;
        QVERIFY(web.listening());
        web.reply = nothing;
        Drawing d;
        ConfigUtil::currentConfig()->props()->setPythonRender(pythonRender);
        setMode(mode);
        editor()->setText(source);
        d.select(d.shapes[0]);
        const QString before = d.state(0);
        ShapeEditState::applyEditor();
        // The last place takes a bool, which is written as 1 or 0: with mode 2 the line ends in 2
        // and 1, with Python in 3 and 0.
        QCOMPARE(d.state(0), QString("%1|%2|%3|%4").arg(source, oldSvg).arg(mode).arg(mode != 3));
        // text that is no notation goes to no renderer
        if (logged == "语法错误")
            QCOMPARE(area.received().size() + web.bodies().size(), 0);
        QCOMPARE(logText(), logged);
        QCOMPARE(LogWindow::instance()->isVisible(), !logged.isEmpty());
        d.util.undo();
        QCOMPARE(d.state(0), before);
    }

    // With TeX: a Ctrl drop in LaTeX mode stores the picture latex2svg.py typesets, and the
    // canvas paints it as a fraction (ink above and below its bar).
    void typesetFraction()
    {
        Scope scope;
        WorkArea area;
        QVERIFY(area.ok());
        Drawing d;
        ShapeRef *ref = d.shapes[0];
        ref->setBound(new Rect(100, 0, 120, 120));
        // Without a border no frame adds to the ink that is counted below.
        ref->setBorder(0);
        ConfigUtil::currentConfig()->props()->setPythonRender(true);
        setMode(int(ShapeMLMode::LATEX));
        editor()->setText(latexSource);
        d.select(ref);
        drop(Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(ref->shape()->svg() != oldSvg, 60000);
        // The same source rendered once more gives the expected picture. The check after it makes
        // sure that this render gave an SVG before the two are compared.
        const QString svg = renderLatexSvg(latexSource, false);
        QVERIFY2(svg.startsWith("<?xml"), qPrintable(logText()));
        QCOMPARE(d.state(0), QString("%1|%2|0|1").arg(latexSource, svg));

        // the shape's own area, less a margin for its frame
        const QImage picture = com::vorlen::pinwell::ui::basic::shapePixmap(ref).copy(124, 124, 112, 112);
        // One count for each of the 112 rows, which are the shape's 120 less 4 on either side. A
        // pixel counts as ink when it is more than half opaque.
        QVector<int> inkPerRow(picture.height(), 0);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                inkPerRow[y] += qAlpha(picture.pixel(x, y)) > 128 ? 1 : 0;
        const int bar = int(std::max_element(inkPerRow.begin(), inkPerRow.end()) - inkPerRow.begin());
        // Two rows on each side of the bar are left out so that its thickness isn't counted. For a
        // bar at row 56, above covers rows 0 to 53 and below starts at 59. The clamps keep the
        // iterators in range when the bar is near an edge.
        const int above = std::accumulate(inkPerRow.begin(), inkPerRow.begin() + std::max(bar - 2, 0), 0);
        const int below = std::accumulate(inkPerRow.begin() + std::min(bar + 3, picture.height()), inkPerRow.end(), 0);
        QVERIFY2(inkPerRow[bar] > 50 && above > 50 && below > 50,
                 qPrintable(QString("bar %1 at %2, above %3, below %4").arg(inkPerRow[bar]).arg(bar).arg(above).arg(below)));
    }

    // The SVG update writes the picture and the editor text as notation into the selected
    // shapes, as one step.
    void svgUpdate()
    {
        Drawing d;
        editor()->setText("y = x");
        d.select(d.notes[0]);
        // The note selected before it has to be passed over, and shape 0, which isn't selected,
        // keeps its old picture.
        d.select(d.shapes[1]);
        const int undoSteps = d.util.undoList.size();
        ShapeEditState::applySvgUpdate("<svg/>");
        QCOMPARE(d.shapes[1]->shape()->notation(), QString("y = x"));
        QCOMPARE(d.shapes[1]->shape()->svg(), QString("<svg/>"));
        // The editor's text went into the notation and the formula stays as it was, unlike with
        // applyEditor.
        QCOMPARE(d.shapes[1]->shape()->formula(), QString("old 1"));
        QVERIFY(!d.shapes[1]->painted());
        QCOMPARE(d.shapes[0]->shape()->svg(), oldSvg);
        QCOMPARE(d.util.undoList.size(), undoSteps + 1);
    }
};

// The macro starts a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestShapeEditState)
#include "tst_shapeeditstate.moc"
