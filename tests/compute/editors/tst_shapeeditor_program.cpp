// The formula editor in the real program, under Xvfb and driven by xdotool,
// with "pythonRender" on: a shape is selected by a click, "编辑图形(公式)" chosen from the canvas
// context menu opens "公式编辑"; "\frac{a}{b}" is typed into it and "LaTeX公式" pressed; the shape
// is dragged onto the editor with Ctrl held. The document auto-saves after the change: the file
// has the shape with that formula in LaTeX mode, drawn by its picture, which latex2svg.py typeset.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "formulashape.h"
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QFileInfo>
#include <QImage>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;
using namespace formulashape;

namespace {

// Dark pixels in the area: the typeset formula against the light shape.
int darkPixels(const QImage &image, const QRect &area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
        }
    }
    return dark;
}

} // namespace

class TestShapeEditorProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool press(const QStringList &keys) { return x.pressKeys(keys); }

    // A document of one "SymPy扩展" shape showing the old picture, opened with "pythonRender" on;
    // the shape selected by a click and "公式编辑" opened from the context menu's fourth entry,
    // moved to 700,400.
    void openEditorOnShape(ProgramRun &run, const QString &path, QString *window, QString *editor)
    {
        // the editor opens in another mode, so that the button has something to change
        QVERIFY(run.install([](com::vorlen::pinwell::config::Config *c) {
            c->props()->setPythonRender(true);
            c->props()->setShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
        }));
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            ShapeRef *r = c.shapeAt(0, 0, 120, 60);
            r->shape()->setFormula("x");
            r->shape()->setSvg(oldSvg);
            r->setShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
            r->setOxsvg(false);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        run.start({path});
        *window = run.waitForWindow(QFileInfo(path).fileName());
        QVERIFY2(!window->isEmpty(), "the program showed no window for the document");

        QVERIFY(pointTo(x, *window, 60, 30));
        QVERIFY(xdo({"click", "1"}));
        const int windowsBefore = run.visibleWindows().size();
        QVERIFY(xdo({"click", "3"}));
        // the keys go to the menu only once it shows
        QTRY_VERIFY_WITH_TIMEOUT(run.visibleWindows().size() > windowsBefore, ProgramRun::Timeout);
        QVERIFY(press({"Down", "Down", "Down", "Down"}));
        x.screenshot(run.path("menu.png"));
        QVERIFY(press({"Return"}));
        *editor = run.waitForWindow("公式编辑");
        QVERIFY2(!editor->isEmpty(), "no window \"公式编辑\"");
        QVERIFY(xdo({"windowmove", "--sync", *editor, "700", "400"}));
        QTRY_COMPARE_WITH_TIMEOUT(x.windowRect(*editor).topLeft(), QPoint(700, 400), ProgramRun::Timeout);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void ctrlDropWritesTheLatexFormula()
    {
        ProgramRun run(x);
        const QString path = run.path("latex.draft");
        QString window;
        QString editor;
        openEditorOnShape(run, path, &window, &editor);
        if (QTest::currentTestFailed())
            return;

        // the formula typed into the text field, then "LaTeX公式", the first button of the row
        QVERIFY(xdo({"mousemove", "--window", editor, "--sync", "300", "200"}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.type("\\frac{a}{b}"));
        QVERIFY(xdo({"mousemove", "--window", editor, "--sync", "24", "22"}));
        QVERIFY(xdo({"click", "1"}));
        x.screenshot(run.path("editor.png"));

        // the shape, pressed and dragged, carried onto the editor with Ctrl held
        QVERIFY(ctrlDragShape(x, window));

        QString svg;
        QString state;
        QTRY_VERIFY2_WITH_TIMEOUT((state = savedShape(path, &svg)).startsWith("\\frac{a}{b}"),
                                  qPrintable("the change was not saved: " + state), ProgramRun::Timeout);
        // LaTeX mode, drawn by its SVG, where it stood
        QCOMPARE(state, QString("\\frac{a}{b}|0|1|0,0,120,60"));
        QVERIFY2(typesetInMode(path, svg, "LATEX"), qPrintable(svg.left(300)));

        // the fraction on the canvas, away from the editor: inside the shape's selection frame
        // dark glyphs over its light background (the old picture had none)
        // without a window manager the window's place is its client area's
        const QPoint origin = x.windowRect(window).topLeft();
        QVERIFY(pointTo(x, window, 900, 600));
        const QString shot = run.path("fraction.png");
        QImage screen;
        QTRY_VERIFY_WITH_TIMEOUT((x.screenshot(shot), screen = QImage(shot),
                                  !screen.isNull()
                                      && darkPixels(screen, QRect(origin + QPoint(OriginX + 4, OriginY + 4), QSize(112, 52))) > 200),
                                 ProgramRun::Timeout);
        QVERIFY(run.running());
        run.stop();
    }

    // Text in "SymPy扩展" that is no notation: the Ctrl drop stores the text, keeps the picture
    // (not a picture of nothing) and the output window says why.
    void ctrlDropOfBrokenNotationKeepsThePicture()
    {
        ProgramRun run(x);
        const QString path = run.path("broken.draft");
        QString window;
        QString editor;
        openEditorOnShape(run, path, &window, &editor);
        if (QTest::currentTestFailed())
            return;

        // "SymPy扩展" is the configured mode, so its button is the checked one
        QVERIFY(xdo({"mousemove", "--window", editor, "--sync", "300", "200"}));
        QVERIFY(xdo({"click", "1"}));
        const QString broken = "sqrt(x**2+1/(a+b";
        QVERIFY(run.type(broken));
        QVERIFY(ctrlDragShape(x, window));

        QString svg;
        QString state;
        QTRY_VERIFY2_WITH_TIMEOUT((state = savedShape(path, &svg)).startsWith(broken),
                                  qPrintable("the change was not saved: " + state), ProgramRun::Timeout);
        QCOMPARE(state, broken + "|2|1|0,0,120,60");
        QCOMPARE(svg, oldSvg);

        const QString output = run.waitForWindow("输出");
        QVERIFY2(!output.isEmpty(), "no output window");
        QVERIFY(xdo({"windowmove", "--sync", output, "0", "600"}));
        QString text;
        QTRY_VERIFY_WITH_TIMEOUT((text = outputText(x, output)).contains("语法错误"), ProgramRun::Timeout);
        QVERIFY2(!text.contains("<svg"), qPrintable(text));
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestShapeEditorProgram)
#include "tst_shapeeditor_program.moc"
