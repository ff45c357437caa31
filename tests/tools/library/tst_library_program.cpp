// The shape library in the real program, under Xvfb and driven by xdotool: with "config.json"
// naming a fixture folder as the library, the tool bar's library button shows "图形库"; after
// "svg图形列表" the folder's icon is dragged onto the canvas, and the auto-saved document holds a
// shape whose SVG is that icon file's text; dropped over the tool bars first, it makes nothing. A
// shape of the document saved into the library, then an icon dropped: a new shape, the saved one
// unmoved. Then every other button of the strip opens its window.
#include "canvas/canvastest.h"
#include "interaction/programdocument.h"
#include "docmodel/diagram/singledocutil.h"
#include "support/programrun.h"
#include "support/screenpicture.h"
#include "support/xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// A square of one colour filling the icon, easy to find on the screen.
const char *const IconSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                            "<rect width=\"10\" height=\"10\" fill=\"#ff00ff\"/></svg>\n";

// The document's own shape: another colour, so that its icon is told from the square's.
const char *const ShapeSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                             "<rect width=\"10\" height=\"10\" fill=\"#00c000\"/></svg>\n";

QImage patch(const QColor &colour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// "svg width x height" of every shape placement of a saved document; empty when unreadable.
QStringList savedShapes(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    QStringList out;
    if (!util->load(path))
        return out;
    for (ShapeRef *s : SingleDocUtil::currentDocument()->shapeRefList()->list())
        out << QString("%1 %2x%3").arg(s->shape() ? s->shape()->svg() : "null").arg(s->bound()->width).arg(s->bound()->height);
    return out;
}

// The bound of every shape placement of a saved document, in the file's order.
QStringList savedShapeBounds(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    QStringList out;
    if (!util->load(path))
        return out;
    for (ShapeRef *s : SingleDocUtil::currentDocument()->shapeRefList()->list())
        out << rectText(s->bound());
    return out;
}

} // namespace

class TestLibraryProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

    // "图形库" opened from its tool-bar button and moved away from the canvas, its icon list shown
    // ("svg图形列表" is the lowest button while the tree shows): the window, its place on the
    // screen and where the square icon shows.
    void openIconList(ProgramRun &run, QString *window, QRect *area, QPoint *icon)
    {
        QVERIFY2(clickButton(":/cursor/icon/pwShapeLib.png"), "no shape-library button on the screen");
        *window = run.waitForWindow("图形库");
        QVERIFY2(!window->isEmpty(), "the library button showed no window \"图形库\"");
        QTRY_COMPARE_WITH_TIMEOUT(x.windowSize(*window), QSize(615, 418), ProgramRun::Timeout);
        QVERIFY(moveAway(*window));
        *area = windowRect(*window);
        QVERIFY(pointAt(QPoint(area->center().x(), area->bottom() - 8)));
        QVERIFY(xdo({"click", "1"}));
        *icon = waitForPicture(x, patch(QColor(255, 0, 255)), *area, 16, ProgramRun::Timeout);
        QVERIFY2(icon->x() >= 0, "the list shows no icon");
    }

    // The program started on the document titled `title`, then the icon list opened as above.
    void startWithIconList(ProgramRun &run, const QString &path, const QString &title, QString *window,
                           QRect *area, QPoint *icon)
    {
        run.start({path});
        QVERIFY2(!run.waitForWindow(title).isEmpty(), "the program showed no window for the document");
        openIconList(run, window, area, icon);
    }

    // The program installed with a library folder of one icon, "square.svg"; the folder, or
    // nothing when it could not be made.
    static QString installWithLibrary(ProgramRun &run)
    {
        const QString library = run.path("library");
        QFile icon(library + "/square.svg");
        if (!QDir().mkpath(library) || !icon.open(QIODevice::WriteOnly) || icon.write(IconSvg) < 0)
            return QString();
        icon.close();
        if (!run.install([&](com::vorlen::pinwell::config::Config *c) { c->props()->setSvgLibPath(library); }))
            return QString();
        return library;
    }
    bool pointAt(const QPoint &p) { return xdo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}); }
    QRect windowRect(const QString &window) const { return x.windowRect(window); }
    // Clicks the strip button showing `picture`; false when there is none on the screen.
    bool clickButton(const QString &picture)
    {
        const QPoint at = waitForPicture(x, QImage(picture), QRect(0, 0, 1600, 120), 16, ProgramRun::Timeout);
        return at.x() >= 0 && pointAt(at) && xdo({"click", "1"});
    }
    // A tool window out of the way of the tool bar.
    bool moveAway(const QString &window)
    {
        if (!xdo({"windowmove", "--sync", window, "800", "300"}))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (windowRect(window).topLeft() != QPoint(800, 300)) {
            if (clock.elapsed() > ProgramRun::Timeout)
                return false;
            QTest::qWait(100);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void iconDraggedOntoTheCanvas()
    {
        ProgramRun run(x);
        QVERIFY(!installWithLibrary(run).isEmpty());
        const QString path = run.path("library.draft");
        {
            Canvas c;
            c.root->props()->setCX(300);
            c.root->props()->setCY(300);
            c.root->props()->setZm(100);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QString window;
        QRect area;
        QPoint icon;
        startWithIconList(run, path, "library.draft", &window, &area, &icon);
        if (QTest::currentTestFailed())
            return;

        // dragged onto the canvas, left of the library window (without a window manager the main
        // window keeps its first size)
        const QPoint target(300, 350);
        QVERIFY(pointAt(icon));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 12; ++step)
            QVERIFY(pointAt(icon + (target - icon) * step / 12));
        QVERIFY(xdo({"mouseup", "1"}));
        QStringList saved;
        QTRY_VERIFY2_WITH_TIMEOUT((saved = savedShapes(path)) == QStringList{QString(IconSvg) + " 100x100"},
                                  qPrintable(saved.join('|')), 60000);
        QVERIFY(run.running());
        run.stop();
    }

    // An icon dropped over the tool bars makes nothing (a shape there would lie hidden under
    // them); dropped onto the canvas next, it makes the one shape the auto-saved document holds.
    void iconDroppedOverTheToolBars()
    {
        ProgramRun run(x);
        QVERIFY(!installWithLibrary(run).isEmpty());
        const QString path = run.path("toolbars.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QString window;
        QRect area;
        QPoint icon;
        startWithIconList(run, path, "toolbars.draft", &window, &area, &icon);
        if (QTest::currentTestFailed())
            return;
        const QRect mainArea = windowRect(run.waitForWindow("toolbars.draft"));
        const auto dragIconTo = [&](const QPoint &target) {
            if (!pointAt(icon) || !xdo({"mousedown", "1"}))
                return false;
            for (int step = 1; step <= 12; ++step) {
                if (!pointAt(icon + (target - icon) * step / 12))
                    return false;
            }
            return xdo({"mouseup", "1"});
        };
        // over the first tool bar, then onto the canvas
        QVERIFY(dragIconTo(mainArea.topLeft() + QPoint(OriginX + 200, 30)));
        QVERIFY(dragIconTo(mainArea.topLeft() + QPoint(OriginX + 200, OriginY + 100)));
        QStringList saved;
        QTRY_VERIFY2_WITH_TIMEOUT(!(saved = savedShapeBounds(path)).isEmpty(), "nothing was saved", 60000);
        QCOMPARE(saved, QStringList{"150,50,100,100"});
        QVERIFY(run.running());
        run.stop();
    }

    // A shape of the document dragged onto "图形库" and saved there under a name; then an icon
    // dragged from the library onto the canvas, away from the shape: the auto-saved document
    // has one more shape there, 100 x 100, and the saved shape where it was.
    void iconDroppedAfterAShapeWasSaved()
    {
        ProgramRun run(x);
        const QString library = installWithLibrary(run);
        QVERIFY(!library.isEmpty());
        const QString path = run.path("saved.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            ShapeRef *shape = c.shapeAt(0, 0, 80, 60);
            shape->shape()->setSvg(ShapeSvg);
            shape->setScalable(true);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        const QStringList before = savedShapeBounds(path);
        QCOMPARE(before, QStringList{"0,0,80,60"});
        QString window;
        QRect area;
        QPoint icon;
        startWithIconList(run, path, "saved.draft", &window, &area, &icon);
        if (QTest::currentTestFailed())
            return;

        // the shape picked up (the press selects it), carried onto the library window and named
        // there
        const QRect mainArea = windowRect(run.waitForWindow("saved.draft"));
        const QPoint shape = mainArea.topLeft() + QPoint(OriginX + 40, OriginY + 30);
        QVERIFY(pointAt(shape));
        QVERIFY(xdo({"mousedown", "1"}));
        const QPoint into = area.center();
        for (int step = 1; step <= 12; ++step)
            QVERIFY(pointAt(shape + (into - shape) * step / 12));
        QVERIFY(xdo({"mouseup", "1"}));
        const QString name = run.waitForWindow("输入文件名");
        QVERIFY2(!name.isEmpty(), "the drop on the library asked for no name");
        QVERIFY(run.keys(name, {"ctrl+a"}));
        QVERIFY(run.type("kept"));
        QVERIFY(run.keys(name, {"Return"}));
        QVERIFY(run.waitForNoWindow("输入文件名"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(library + "/kept.svg"), ProgramRun::Timeout);

        // the square icon dragged onto the canvas, far from the shape
        // the list shows the icons again after the save, so it is found anew
        icon = waitForPicture(x, patch(QColor(255, 0, 255)), area, 16, ProgramRun::Timeout);
        QVERIFY2(icon.x() >= 0, "the list shows the square no more");
        const QPoint target = mainArea.topLeft() + QPoint(OriginX + 300, OriginY + 200);
        QVERIFY(pointAt(icon));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int step = 1; step <= 12; ++step)
            QVERIFY(pointAt(icon + (target - icon) * step / 12));
        QVERIFY(xdo({"mouseup", "1"}));
        QStringList saved;
        QTRY_VERIFY2_WITH_TIMEOUT((saved = savedShapeBounds(path)) != before, "nothing was saved", 60000);
        x.screenshot(run.path("dropped.png"));
        QCOMPARE(saved, (QStringList{"0,0,80,60", "250,150,100,100"}));
        QCOMPARE(savedShapes(path).last(), QString(IconSvg) + " 100x100");
        QVERIFY(run.running());
        run.stop();
    }

    void everyStripButtonOpensItsWindow()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        run.start();
        QVERIFY2(!run.waitForWindow("未命名*").isEmpty(), "the program showed no window");
        // picture, window title, whether it is a modal dialog (closed again) or a tool window
        const struct {
            const char *picture;
            const char *title;
            bool modal;
        } buttons[] = {{":/cursor/icon/feedback.jpg", "关于", true},
                       {":/cursor/icon/pwShapeLib.png", "图形库", false},
                       {":/cursor/icon/pwHyperlink.png", "输入链接", true},
                       {":/cursor/icon/pwTopicClassify.png", "分类大纲", false},
                       {":/cursor/icon/calc.png", "扩展Sympy计算器", false}};
        for (const auto &b : buttons) {
            QVERIFY2(clickButton(b.picture), b.picture);
            const QString window = run.waitForWindow(QString::fromUtf8(b.title));
            QVERIFY2(!window.isEmpty(), b.title);
            if (b.modal) {
                QVERIFY(run.keys(window, {"Escape"}));
                QVERIFY(run.waitForNoWindow(QString::fromUtf8(b.title)));
            } else {
                QVERIFY(moveAway(window));
            }
        }
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestLibraryProgram)
#include "tst_library_program.moc"
