// The drawing-tool modules on a real (offscreen) main window: the placement made at the press,
// the scripts written from mouse and keys, the preview painted into the tool overlay, the final
// drawing committed as one undo step, and the interpreters reused over many drawings.
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/view/canvasframe.h"
#include "canvas/drawing/drawtools.h"
#include "canvas/painttest.h"
#include "canvas/paint/shapepainter.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/diagram/doctracking.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace painttest;
using namespace com::vorlen::pinwell::ui::basic;
using com::vorlen::pinwell::ui::OnMainWinKeyPress;
using com::vorlen::pinwell::ui::OnMainWinMouseDown;
using com::vorlen::pinwell::ui::OnMainWinMouseMove;
using com::vorlen::pinwell::ui::OnMainWinMouseUp;
using com::vorlen::pinwell::ui::OnUpdateCurrentDocument;
using com::vorlen::pinwell::doc::markDocumentChanged;
using com::vorlen::doc::NewDocumentElement;
using com::vorlen::doc::OperationType;

namespace {

struct FrameParts : MainWindowParts {
    void requestFullRedraw() override { paintMainCtx()->documentDirty = true; }
};

void press(MainWindow *w, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), button, button, Qt::NoModifier);
    OnMainWinMouseDown::fire(w, &e);
}
void move(MainWindow *w, int x, int y)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    OnMainWinMouseMove::fire(w, &e);
}
void release(MainWindow *w, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, y), button, Qt::NoButton, Qt::NoModifier);
    OnMainWinMouseUp::fire(w, &e);
}
void key(MainWindow *w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, k, modifiers);
    OnMainWinKeyPress::fire(w, &e);
}

QString svgOf(ShapeRef *r) { return r->shape()->svg(); }
QString dOf(ShapeRef *r) { return svgOf(r).section("d=\"", 1).section('"', 0, 0); }

// Pixels of the overlay that are not fully transparent (none without an overlay).
int inkIn(const QPixmap *overlay)
{
    if (!overlay)
        return 0;
    const QImage image = overlay->toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                ++n;
        }
    }
    return n;
}

const QString rectOfTheDrag = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"120 100 81 51\"><rect x=\"120\" y=\"100\" "
    "width=\"80\" height=\"50\" style=\"fill:none;fill-opacity:1;stroke:rgb(0,0,0);stroke-width:2;stroke-opacity:1\"/></svg>");

} // namespace

class TestDrawTools : public QObject {
    Q_OBJECT
    FrameParts parts;
    MainWindow *window = nullptr;

    void paint() { window->grab(); }
    ShapeRef *lastPlacement(Canvas &c) { return c.root->shapeRefList()->list().isEmpty() ? nullptr : c.root->shapeRefList()->list().last(); }

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        registerPaintMain();
        registerDrawAnywhere();
        registerDrawLineSegments();
        registerDrawRect();
        registerDrawEllipse();
        registerDrawBezier();
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(drawRectModule && drawEllipseModule && drawLineSegmentsModule && drawBezierModule && drawAnywhereModule);
    }
    void init()
    {
        window = new MainWindow;
        setMainWindow(window);
        window->resize(500, 400);
        // Shown: a hidden window's grab resizes it first, which empties the overlay.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        paintMainCtx()->documentDirty = true;
        paint();
    }
    void cleanup()
    {
        setMainWindow(nullptr);
        delete window;
        window = nullptr;
    }

    // At every step of a drawing the overlay holds exactly what the tool draws now, as a paint of
    // it into a transparent picture of the whole size gives it: a drawing that grows, shrinks
    // and turns leaves nothing of its earlier, larger preview, at any zoom; a stroke keeps all its
    // segments.
    void previewsLeaveNoTrace_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("zoom");
        const int tools[] = {1, 2, 3, 4, 5};
        for (int tool : tools) {
            for (int zoom : {100, 130, 60})
                QTest::addRow("tool %d at %d", tool, zoom) << tool << zoom;
        }
    }
    void previewsLeaveNoTrace()
    {
        QFETCH(int, tool);
        QFETCH(int, zoom);
        Styled c;
        canvastest::setView(zoom, 20, 10);
        canvastest::view()->setPenColor(new QColor(200, 0, 0));
        canvastest::view()->setPenWidth(3);
        canvastest::view()->setCurrentTool(tool);
        const QVector<QPoint> path{{300, 250}, {480, 390}, {120, 140}, {60, 30}, {101, 101}, {-40, 200}, {102, 99}};
        QImage expected(toolOverlayImage(window).size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        press(window, 100, 100);
        QPoint last(100, 100);
        for (const QPoint &p : path) {
            move(window, p.x(), p.y());
            if (tool == 2 || tool == 5)
                key(window, Qt::Key_A);
            paint();
            if (tool == 1) {
                // the stroke as the free-hand tool draws it, segment by segment
                QPainter painter(&expected);
                painter.setTransform(overlayTransform(window));
                painter.setPen(QPen(QColor(200, 0, 0), 3));
                const auto doc = [](const QPoint &q) {
                    return QPoint(com::vorlen::utils::screenToDocumentXRounded(q.x()),
                                  com::vorlen::utils::screenToDocumentYRounded(q.y()));
                };
                painter.drawLine(doc(last), doc(p));
            } else {
                expected.fill(Qt::transparent);
                QPainter painter(&expected);
                painter.setTransform(overlayTransform(window));
                paintShape(window, &painter, lastPlacement(c), false);
            }
            last = p;
            QVERIFY2(toolOverlayImage(window) == expected, qPrintable(QString("%1 %2").arg(p.x()).arg(p.y())));
        }
        release(window, last.x(), last.y());
        paint();
        QVERIFY(!paintMainCtx()->toolOverlay || inkIn(paintMainCtx()->toolOverlay) == 0);
        c.util.undo();
    }

    // The whole rectangle drawing: placement at the press, preview, final text, one undo step.
    void rectangleDrag()
    {
        Styled c;
        canvastest::setView(100, 0, 0);
        canvastest::view()->setCurrentTool(3);
        const int undoSteps = c.util.undoList.size();

        press(window, 200, 150);
        ShapeRef *r = lastPlacement(c);
        QVERIFY(r);
        QCOMPARE(rectText(r->bound()), QString("200,150,1,1"));
        QCOMPARE(r->border(), 0);
        QCOMPARE(r->useDefaultStyle(), false);
        QCOMPARE(r->backgroundColor()->alpha(), 0);
        QCOMPARE(r->asBackground(), true); // backgroundDraw is on by default
        QCOMPARE(r->fixed(), true);
        QCOMPARE(r->shape()->shapeRefList()->list(), QVector<ShapeRef *>{r});
        QCOMPARE(c.root->zOrderRefList()->list().last()->geRef(), static_cast<GraphicElement *>(r));
        QCOMPARE(c.util.undoList.size(), undoSteps); // nothing committed at the press
        QCOMPARE(drawRectCtx()->shapeRef.data(), r);

        move(window, 160, 120);
        QVERIFY(paintMainCtx()->toolDirty);
        paint();
        QVERIFY(svgOf(r).contains("<rect x=\"160\" y=\"120\" width=\"40\" height=\"30\""));
        QVERIFY(inkIn(paintMainCtx()->toolOverlay) > 0);

        move(window, 120, 100);
        release(window, 120, 100);
        QCOMPARE(svgOf(r), rectOfTheDrag);
        QCOMPARE(rectText(r->bound()), QString("120,100,82,52"));
        QVERIFY(!drawRectCtx()->shapeRef);
        QCOMPARE(c.util.undoList.size(), undoSteps + 1);
        paint();
        QCOMPARE(inkIn(paintMainCtx()->toolOverlay), 0); // the preview goes with the drawing

        c.util.undo();
        QVERIFY(c.root->shapeRefList()->list().isEmpty());
        QVERIFY(c.root->shapeList()->list().isEmpty());
        QVERIFY(c.root->zOrderRefList()->list().isEmpty());
    }

    void ellipseZoomed()
    {
        Styled c;
        canvastest::view()->setBackgroundDraw(false);
        canvastest::setView(200, 100, 100);
        canvastest::view()->setCurrentTool(4);
        press(window, 300, 300);
        QCOMPARE(drawEllipseCtx()->startX, 20);
        QCOMPARE(drawEllipseCtx()->startY, 20);
        ShapeRef *r = lastPlacement(c);
        QCOMPARE(r->asBackground(), false);
        QCOMPARE(r->fixed(), false);
        move(window, 340, 320); // to document point (24, 22)
        release(window, 340, 320);
        QVERIFY(svgOf(r).contains("<ellipse cx=\"22\" cy=\"21\" rx=\"3\" ry=\"2\""));
        QCOMPARE(rectText(r->bound()), QString("20,20,6,4"));
    }

    // A drawing whose points all coincide (a click, a stroke back to its start, keys that never
    // left the press point) would be a shape nobody can see or select: it leaves no shape, no
    // undo step, no change, and the redo list as it was.
    void drawingsWithoutExtent_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("steps"); // m x y: move, k: a key, r: Return; the release follows at the last point
        QTest::newRow("rectangle click") << 3 << "";
        QTest::newRow("ellipse click") << 4 << "";
        QTest::newRow("rectangle back to the press") << 3 << "m 60 40 m 20 20";
        QTest::newRow("polyline click") << 2 << "";
        QTest::newRow("polyline keys at the press") << 2 << "k k";
        QTest::newRow("polyline away and back") << 2 << "m 50 50 m 20 20";
        QTest::newRow("polyline closed at one point") << 2 << "k r";
        QTest::newRow("smoothed path click") << 5 << "";
        QTest::newRow("free hand click") << 1 << "";
        QTest::newRow("free hand trembling in place") << 1 << "m 20 20 m 20 20";
    }
    void drawingsWithoutExtent()
    {
        QFETCH(int, tool);
        QFETCH(QString, steps);
        Styled c;
        canvastest::setView(100, 0, 0);
        canvastest::view()->setCurrentTool(tool);
        // The document as the program tracks it: every change marks it modified.
        MainWindow *w = window;
        c.util.setListener([w](NewDocumentElement *e, OperationType type) { markDocumentChanged(w, e, type); });
        // An undone change waits to be redone, and a view change waits uncommitted.
        c.root->props()->modifyFontName("undone");
        c.util.commit();
        c.util.undo();
        c.root->props()->modifyCX(7);
        const int undoSteps = c.util.undoList.size();
        const int recorded = c.util.transactionMark();
        canvastest::view()->setModified(false);
        QList<bool> titles;
        com::vorlen::utils::GU *probe = com::vorlen::utils::makeWhile(
            [] { return true; }, OnUpdateCurrentDocument::create([&](MainWindow *, bool m) { titles << m; }));
        probe->start();

        press(window, 20, 20);
        int x = 20, y = 20;
        const QStringList s = steps.split(' ', Qt::SkipEmptyParts);
        for (int i = 0; i < s.size(); ++i) {
            if (s[i] == "m") {
                x = s[i + 1].toInt();
                y = s[i + 2].toInt();
                move(window, x, y);
                paint();
                i += 2;
            } else {
                key(window, s[i] == "r" ? Qt::Key_Return : Qt::Key_A);
            }
        }
        release(window, x, y);
        probe->detachAll();
        com::vorlen::utils::deleteFlow(probe);
        c.util.setListener(nullptr);

        QVERIFY(c.root->shapeRefList()->list().isEmpty());
        QVERIFY(c.root->shapeList()->list().isEmpty());
        QVERIFY(c.root->zOrderRefList()->list().isEmpty());
        QCOMPARE(c.util.undoList.size(), undoSteps);
        QCOMPARE(c.util.redoList.size(), 1);
        QVERIFY(!canvastest::view()->modified());
        // A title that showed the change at the press shows it gone again.
        QVERIFY(titles.isEmpty() || !titles.last());
        paint();
        QCOMPARE(inkIn(paintMainCtx()->toolOverlay), 0);
        // The view change is still recorded, alone, and undoes as before.
        QCOMPARE(c.operations().size(), recorded);
        QCOMPARE(c.root->props()->cX(), 7);
        c.util.commit();
        c.util.undo();
        QCOMPARE(c.root->props()->cX(), 0);
    }

    // A press that is not a left press with the tool selected starts nothing.
    void pressesThatStartNothing_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("button");
        QTest::newRow("rect right button") << 3 << int(Qt::RightButton);
        QTest::newRow("no tool") << 0 << int(Qt::LeftButton);
        QTest::newRow("free hand right button") << 1 << int(Qt::RightButton);
        QTest::newRow("polyline middle button") << 2 << int(Qt::MiddleButton);
    }
    void pressesThatStartNothing()
    {
        QFETCH(int, tool);
        QFETCH(int, button);
        Styled c;
        canvastest::setView(100, 0, 0);
        canvastest::view()->setCurrentTool(tool);
        press(window, 10, 10, Qt::MouseButton(button));
        move(window, 40, 40);
        release(window, 40, 40, Qt::MouseButton(button));
        QVERIFY(c.root->shapeRefList()->list().isEmpty());
        QVERIFY(c.operations().isEmpty());
        QVERIFY(!drawRectCtx()->drawing && !drawEllipseCtx()->drawing && !drawLineSegmentsCtx()->drawing
                && !drawBezierCtx()->drawing && !drawAnywhereCtx()->drawing);
    }

    // Polyline and smoothed path: vertices by keys, Return closes after an earlier key.
    void pointListFigures_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("steps"); // m x y: move, k: a key, r: Return, e: keypad Enter, u: release
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("d");
        QTest::newRow("closed with Return") << 2 << "m 50 0 k m 50 40 k m 0 40 r"
                                            << "goto(0, 0)|lineTo(50, 0)|lineTo(50, 40)|lineTo(0, 40)|lineToZ()|"
                                            << "M 0 0 L 50 0 L 50 40 L 0 40 Z";
        QTest::newRow("no key") << 2 << "m 30 20 u" << "goto(0, 0)|" << "M 0 0 L 30 20";
        QTest::newRow("drag past the last key") << 2 << "m 10 0 k m 25 25 u" << "goto(0, 0)|lineTo(10, 0)|" << "M 0 0 L 10 0";
        QTest::newRow("first Return only adds") << 2 << "m 10 0 r m 10 10 r"
                                                << "goto(0, 0)|lineTo(10, 0)|lineTo(10, 10)|lineToZ()|"
                                                << "M 0 0 L 10 0 L 10 10 Z";
        QTest::newRow("keypad Enter never closes") << 2 << "m 10 0 k m 10 10 e u" << "goto(0, 0)|lineTo(10, 0)|lineTo(10, 10)|"
                                                   << "M 0 0 L 10 0 L 10 10";
        QTest::newRow("held key repeats") << 2 << "m 5 5 k k u" << "goto(0, 0)|lineTo(5, 5)|lineTo(5, 5)|" << "M 0 0 L 5 5 L 5 5";
        QTest::newRow("smoothed path closed") << 5 << "m 10 0 k m 10 10 r"
                                              << "goto(0, 0)|lineTo(10, 0)|lineTo(10, 10)|lineToZ()|"
                                              << "M 5 0 Q 10 0 10 5 Q 10 10 5 5 Q 0 0 5 0 Z";
        QTest::newRow("smoothed path open") << 5 << "m 10 0 k m 10 10 k u" << "goto(0, 0)|lineTo(10, 0)|lineTo(10, 10)|"
                                            << "M 0 0 L 5 0 Q 10 0 10 5 L 10 10";
    }
    void pointListFigures()
    {
        QFETCH(int, tool);
        QFETCH(QString, steps);
        Styled c;
        canvastest::setView(100, 0, 0);
        canvastest::view()->setCurrentTool(tool);
        DrawPathCtx *ctx = tool == 2 ? static_cast<DrawPathCtx *>(drawLineSegmentsCtx()) : drawBezierCtx();
        const int undoSteps = c.util.undoList.size();
        press(window, 0, 0);
        ShapeRef *r = lastPlacement(c);
        QStringList s = steps.split(' ');
        for (int i = 0; i < s.size(); ++i) {
            if (s[i] == "m") {
                move(window, s[i + 1].toInt(), s[i + 2].toInt());
                i += 2;
                paint(); // the preview runs on the same interpreter in between
            } else if (s[i] == "k") {
                key(window, Qt::Key_A);
            } else if (s[i] == "r") {
                key(window, Qt::Key_Return);
            } else if (s[i] == "e") {
                key(window, Qt::Key_Enter, Qt::KeypadModifier);
            } else if (s[i] == "u") {
                release(window, 0, 0);
            }
        }
        QFETCH(QString, body);
        QCOMPARE(ctx->script, QString(body).replace('|', "\r\n"));
        QTEST(dOf(r), "d");
        QVERIFY(!ctx->shapeRef);
        QCOMPARE(c.util.undoList.size(), undoSteps + 1);
        // After a closing Return the release is not the module's any more.
        release(window, 0, 0);
        QCOMPARE(c.util.undoList.size(), undoSteps + 1);
        QTEST(dOf(r), "d");
    }

    // The preview shows a last segment to the pointer, which the final figure drops after a key.
    void polylinePreview()
    {
        Styled c;
        canvastest::setView(100, 0, 0);
        canvastest::view()->setCurrentTool(2);
        press(window, 0, 0);
        ShapeRef *r = lastPlacement(c);
        move(window, 10, 0);
        key(window, Qt::Key_Space);
        move(window, 25, 25);
        paint();
        QCOMPARE(dOf(r), QString("M 0 0 L 10 0 L 25 25"));
        QVERIFY(inkIn(paintMainCtx()->toolOverlay) > 0);
        release(window, 25, 25);
        QCOMPARE(dOf(r), QString("M 0 0 L 10 0"));
    }

    // Free hand: segments drawn into the overlay during the stroke, the shape made at the release.
    void freeHand()
    {
        Styled c;
        canvastest::setView(100, 0, 0);
        canvastest::view()->setCurrentTool(1);
        const int undoSteps = c.util.undoList.size();
        press(window, 10, 10);
        QVERIFY(drawAnywhereCtx()->drawing);
        QVERIFY(c.root->shapeRefList()->list().isEmpty()); // nothing made at the press
        move(window, 30, 20);
        move(window, 50, 40);
        QVERIFY(inkIn(paintMainCtx()->toolOverlay) > 0);
        paint();
        QVERIFY(inkIn(paintMainCtx()->toolOverlay) > 0); // kept while stroking
        release(window, 50, 40);
        QVERIFY(!drawAnywhereCtx()->drawing);
        ShapeRef *r = lastPlacement(c);
        QVERIFY(r);
        QCOMPARE(rectText(r->bound()), QString("10,10,42,32"));
        QCOMPARE(c.util.undoList.size(), undoSteps + 1);
        paint();
        QCOMPARE(inkIn(paintMainCtx()->toolOverlay), 0);
        c.util.undo();
        QVERIFY(c.root->shapeRefList()->list().isEmpty());
    }

    // A repaint after the tool changed leaves the overlay to the module of the new tool.
    void overlayBelongsToTheCurrentTool()
    {
        Styled c;
        canvastest::setView(100, 0, 0);
        canvastest::view()->setCurrentTool(3);
        press(window, 10, 10);
        move(window, 60, 60);
        paint();
        const int ink = inkIn(paintMainCtx()->toolOverlay);
        QVERIFY(ink > 0);
        canvastest::view()->setCurrentTool(0); // no tool module owns the overlay now
        paintMainCtx()->toolDirty = true;
        paint();
        QCOMPARE(inkIn(paintMainCtx()->toolOverlay), ink);
        canvastest::view()->setCurrentTool(2); // the polyline module clears it
        paintMainCtx()->toolDirty = true;
        paint();
        QCOMPARE(inkIn(paintMainCtx()->toolOverlay), 0);
        canvastest::view()->setCurrentTool(3);
        release(window, 60, 60);
    }

    // A new document opened by a key while the button is held: the drawing ends on nothing.
    void documentReplacedWhileDrawing()
    {
        Styled c;
        canvastest::setView(100, 0, 0);
        canvastest::view()->setCurrentTool(2);
        press(window, 0, 0);
        move(window, 10, 10);
        key(window, Qt::Key_A);
        c.util.newDocument();
        c.util.discardTransaction();
        c.util.clearHistory();
        move(window, 20, 0);
        paint();
        release(window, 20, 0);
        QVERIFY(SingleDocUtil::currentDocument()->shapeRefList()->list().isEmpty());
        QVERIFY(!drawLineSegmentsCtx()->shapeRef);
    }

    // Every tool used over and over, each drawing undone again.
    void toolsReusedManyTimes()
    {
        Styled c;
        canvastest::setView(100, 0, 0);
        for (int i = 0; i < 150; ++i) {
            const int tool = 1 + i % 5;
            canvastest::view()->setCurrentTool(tool);
            press(window, i, 2 * i);
            move(window, 3 * i + 7, i + 1);
            OnDrawToolPaint::fire(window, nullptr, paintMainCtx()->toolOverlay);
            key(window, Qt::Key_A);
            move(window, i + 20, 5);
            OnDrawToolPaint::fire(window, nullptr, paintMainCtx()->toolOverlay);
            key(window, Qt::Key_Return);
            release(window, i + 20, 5);
            QCOMPARE(c.root->shapeRefList()->list().size(), 1);
            QVERIFY(!svgOf(lastPlacement(c)).isEmpty());
            c.util.undo();
            QVERIFY(c.root->shapeRefList()->list().isEmpty());
        }
    }
};

QTEST_MAIN(TestDrawTools)
#include "tst_drawtools.moc"
