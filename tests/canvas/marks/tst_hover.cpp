// Hover on a real (offscreen) main window: which element the pointer is over (topmost first,
// edges inside, background shapes by the setting, links by their drawn segment), the modes it
// reports, the marks it paints and when it paints none, and that a hover change renders only
// the marks' places again, with the pixels a full render gives.
#include "shell/events/docevents.h"
#include "shell/ui/helpers.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/state/functioncheck.h"
#include "canvas/marks/hover.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/view/panzoom.h"
#include "canvas/view/viewtransform.h"
#include "canvas/painttest.h"
#include "canvas/windowtest.h"

using namespace painttest;
using namespace windowtest;
using com::vorlen::pinwell::ui::framework::FunctionCheck;
using com::vorlen::utils::currentScale;
using com::vorlen::utils::documentToScreenX;
using com::vorlen::utils::documentToScreenY;

namespace {

// A markup note with a table at the bottom of the paint order (its frame switches antialiasing on
// for everything after it), notes A and B overlapping (B on top), a shape S, a note C under a
// background shape G, a link between two small notes L and R, and a link too short to hover
// between two touching notes.
struct Scene : Styled {
    QMap<QString, GraphicElement *> named;
    Scene()
    {
        layer(4);
        placed(700, 100, 60, 40, "\\<table>{a\\<;>b}")->setTextMode(int(TextMode::OX_TEXT));
        auto *a = placed(0, 0, 100, 50, "A");
        // a rounded outline shows whether it is drawn antialiased
        a->setUseDefaultStyle(false);
        a->setBackgroundColor(new QColor(250, 250, 200));
        a->setBorder(1);
        a->setBorderColor(new QColor(Qt::black));
        a->setOutline(int(NoteOutline::RoundRect));
        named["A"] = a;
        named["B"] = placed(80, 20, 100, 50, "B");
        named["S"] = shapeAt(300, 0, 60, 60);
        named["C"] = placed(0, 200, 50, 30, "C");
        auto *g = shapeAt(0, 190, 100, 100);
        g->setAsBackground(true);
        named["G"] = g;
        auto *l = placed(300, 200, 20, 20, "L");
        auto *r = placed(500, 200, 20, 20, "R");
        named["LR"] = join(l, r);
        named["L"] = l;
        named["R"] = r;
        // touching notes left out of the paint order: only their link could be hit
        auto *t1 = placed(600, 300, 20, 20, "");
        auto *t2 = placed(620, 300, 20, 20, "");
        named["short"] = join(t1, t2);
        unplace(t1);
        unplace(t2);
        registerElements();
    }
    QString nameOf(const GraphicElement *e) const { return e ? named.key(const_cast<GraphicElement *>(e), "?") : "none"; }
};

QString modes()
{
    return QString("%1%2%3").arg(FunctionCheck::state(3)).arg(FunctionCheck::state(4)).arg(FunctionCheck::state(5));
}

void setModes(bool note, bool shape, bool link)
{
    FunctionCheck::setState(3, note);
    FunctionCheck::setState(4, shape);
    FunctionCheck::setState(5, link);
}

} // namespace

class TestHover : public QObject {
    Q_OBJECT
    FrameParts parts;
    MainWindow *window = nullptr;
    int B = 0;

    // A move to window point (x, y) with the document origin at window (0, B), 1:1.
    void moveTo(int x, int y, Qt::MouseButtons buttons = Qt::NoButton)
    {
        sendMouse(window, QEvent::MouseMove, x, y + B, Qt::NoButton, buttons);
    }
    // A move to the window point showing document point (x, y).
    void moveToDocument(double x, double y)
    {
        hoverAt(window, int(std::lround(documentToScreenX(x))), int(std::lround(documentToScreenY(y))));
    }
    // The window as painted now, and as a full render of the document paints it.
    QImage shot() { return window->grab().toImage(); }
    QImage fullShot()
    {
        paintMainCtx()->documentDirty = true;
        return shot();
    }

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        registerPaintMain();
        registerCoordinatesTranslation();
        registerMouseOverMain();
        com::vorlen::pinwell::AppStart::fire();
    }
    void init()
    {
        window = openWindow();
        QVERIFY(window);
        B = window->toolBarsHeight();
        paintMainCtx()->documentDirty = true;
        MouseOverMainState *st = mouseOverMainState();
        st->hovering = false;
        st->hoveredElement = nullptr;
        st->markedArea = QRectF();
        moveNotesContext()->dragging = false;
        setModes(false, false, false);
    }
    void cleanup() { closeWindow(window); }

    void findsTheTopmostElement_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("backgroundSelectable");
        QTest::addColumn<QString>("hovered");
        QTest::addColumn<QString>("modes");
        QTest::newRow("note") << 10 << 10 << false << "A" << "100";
        QTest::newRow("overlap: the later one") << 90 << 30 << false << "B" << "100";
        QTest::newRow("right edge inside") << 100 << 10 << false << "A" << "100";
        QTest::newRow("bottom right corner inside") << 180 << 70 << false << "B" << "100";
        QTest::newRow("past the corner") << 181 << 70 << false << "none" << "000";
        QTest::newRow("shape") << 330 << 60 << false << "S" << "010";
        QTest::newRow("background skipped") << 10 << 210 << false << "C" << "100";
        QTest::newRow("background selectable") << 10 << 210 << true << "G" << "010";
        QTest::newRow("link") << 410 << 214 << false << "LR" << "001";
        QTest::newRow("beside the link") << 410 << 218 << false << "none" << "000";
        QTest::newRow("short link never") << 620 << 310 << false << "none" << "000";
        QTest::newRow("empty canvas") << 250 << 150 << false << "none" << "000";
    }
    void findsTheTopmostElement()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, backgroundSelectable);
        QFETCH(QString, hovered);
        QFETCH(QString, modes);
        Scene scene;
        canvastest::setView(100, 0, B);
        canvastest::view()->setSelectBackgroundGe(backgroundSelectable);
        moveTo(x, y);
        MouseOverMainState *st = mouseOverMainState();
        QCOMPARE(scene.nameOf(st->hoveredElement), hovered);
        QCOMPARE(st->hovering, hovered != "none");
        QCOMPARE(::modes(), modes);
        QCOMPARE(st->pointerX, x);
        QCOMPARE(st->pointerY, y);
        canvastest::view()->setSelectBackgroundGe(false);
    }

    // A hit switches its own mode on and leaves the others; only a miss switches all off. A
    // held button or a drawing tool freezes the hover (a tool still moves the stored pointer).
    void modesAndFrozenStates()
    {
        Scene scene;
        canvastest::setView(100, 0, B);
        MouseOverMainState *st = mouseOverMainState();
        moveTo(10, 10);
        moveTo(330, 30);
        QCOMPARE(scene.nameOf(st->hoveredElement), QString("S"));
        QCOMPARE(modes(), QString("110"));
        moveTo(10, 10, Qt::LeftButton);
        QCOMPARE(scene.nameOf(st->hoveredElement), QString("S"));
        QCOMPARE(st->pointerX, 330);
        canvastest::view()->setCurrentTool(3);
        moveTo(10, 10);
        QCOMPARE(scene.nameOf(st->hoveredElement), QString("S"));
        QCOMPARE(modes(), QString("110"));
        QCOMPARE(st->pointerX, 10);
        canvastest::view()->setCurrentTool(0);
        moveTo(250, 150);
        QCOMPARE(modes(), QString("000"));
        QVERIFY(!st->hovering);
    }

    // The placed boxes speed the search up but do not hide a change that waits for its render:
    // they follow the change as it is made.
    void seesAChangeBeforeItsPaint()
    {
        Scene scene;
        canvastest::setView(100, 0, B);
        window->grab();
        QVERIFY(paintedWalk());
        auto *c = static_cast<GeNode *>(scene.named["C"]);
        c->modifyBound(new Rect(250, 130, 40, 40));
        updateCanvas(window);
        QVERIFY(paintedWalk());
        moveTo(260, 140);
        QCOMPARE(scene.nameOf(mouseOverMainState()->hoveredElement), QString("C"));
        window->grab();
        moveTo(250, 150);
        QCOMPARE(scene.nameOf(mouseOverMainState()->hoveredElement), QString("C"));
        moveTo(20, 210);
        QCOMPARE(scene.nameOf(mouseOverMainState()->hoveredElement), QString("none"));
    }

    // Switching a mode on answers its condition (true without one), off answers false; the state
    // is stored whatever the answer.
    void modeConditions()
    {
        auto *check = com::vorlen::pinwell::ui::framework::functionCheck();
        QVERIFY(FunctionCheck::setState(3, true));
        check->registerCondition(42, [] { return FunctionCheck::state(3) && !FunctionCheck::state(4); });
        QVERIFY(FunctionCheck::setState(42, true));
        FunctionCheck::setState(4, true);
        QVERIFY(!FunctionCheck::setState(42, true));
        QVERIFY(FunctionCheck::state(42));
        QVERIFY(!FunctionCheck::setState(42, false));
        QVERIFY(!FunctionCheck::state(42));
        QVERIFY(!FunctionCheck::state(99));
        check->modeConditions.remove(42);
    }

    // The dashed rectangle one unit inside the bound and the two circles at the pointer, each
    // rendered again only where it was and where it goes: the window then shows what a full
    // render shows, and a move within the same note renders nothing.
    void marksRenderedInPlace_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("1:1") << 100;
        QTest::newRow("zoomed in") << 120;
    }
    void marksRenderedInPlace()
    {
        QFETCH(int, zoom);
        Scene scene;
        scene.root->props()->setShowGroupBorder(true);
        auto *group = scene.attached(new Group());
        scene.root->appendToGroupList(group);
        group->appendToMemberList(static_cast<GeNode *>(scene.named["A"]));
        canvastest::setView(zoom, 20, B + 30);
        PaintMainCtx *ctx = paintMainCtx();
        const QImage plain = fullShot();
        const quint64 renders = ctx->documentRenders;

        struct Step {
            double x, y;
            QString mark; // "A", "LR" or empty
        };
        const QVector<Step> steps = {{20, 10, "A"}, {30, 20, "A"}, {410, 214, "LR"}, {420, 214, "LR"}, {250, 150, ""}, {90, 30, "B"}};
        for (const Step &step : steps) {
            const quint64 parts = ctx->partRenders;
            const bool sameNote = step.mark == "A" && step.x == 30;
            moveToDocument(step.x, step.y);
            const QImage now = shot();
            QCOMPARE(ctx->documentRenders, renders);
            QCOMPARE(ctx->partRenders == parts, sameNote);
            QCOMPARE(inkBox(now, fullShot()), QRect());
            QCOMPARE(ctx->documentRenders, renders + 1);
            ctx->documentRenders = renders;

            QRectF expected;
            const double s = currentScale();
            if (step.mark == "LR") {
                const MouseOverMainState *st = mouseOverMainState();
                expected = QRectF(documentToScreenX(st->pointerX - 6), documentToScreenY(st->pointerY - 6), 12 * s, 12 * s);
            } else if (!step.mark.isEmpty()) {
                const Rect *b = static_cast<GeNode *>(scene.named[step.mark])->bound();
                expected = QRectF(documentToScreenX(b->left + 1), documentToScreenY(b->top + 1), (b->width - 1) * s,
                                  (b->height - 1) * s);
            }
            const QRect mark = inkBox(now, plain);

            if (expected.isNull())
                QCOMPARE(mark, QRect());
            else
                QVERIFY2(near(mark, expected.toAlignedRect(), 2), qPrintable(QString("mark %1,%2 %3x%4").arg(mark.x()).arg(mark.y()).arg(mark.width()).arg(mark.height())));
        }
    }

    // A hover change that no paint has shown yet when a pan's press comes (the press follows the
    // move at once) shows during the pan as after its release, which renders the whole picture:
    // a mark that came, one that went. The pan carries the mark along with its element.
    void hoverChangeBeforeAPanShowsDuringIt_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("onto the link") << "" << QPointF(410, 214);
        QTest::newRow("onto a note") << "" << QPointF(20, 10);
        QTest::newRow("off a note") << "A" << QPointF(250, 150);
    }
    void hoverChangeBeforeAPanShowsDuringIt()
    {
        QFETCH(QString, before);
        QFETCH(QPointF, at);
        Scene scene;
        canvastest::setView(100, 20, B + 30);
        if (!before.isEmpty())
            moveToDocument(20, 10);
        fullShot();
        moveToDocument(at.x(), at.y());
        const QPoint from(int(std::lround(documentToScreenX(at.x()))), int(std::lround(documentToScreenY(at.y()))));
        sendMouse(window, QEvent::MouseButtonPress, from.x(), from.y(), Qt::RightButton, Qt::RightButton);
        QVERIFY(coordinatesTranslationCtx()->panning);
        const QPoint to = from + QPoint(60, 40);
        sendMouse(window, QEvent::MouseMove, to.x(), to.y(), Qt::NoButton, Qt::RightButton);
        const QImage during = shot();
        sendMouse(window, QEvent::MouseButtonRelease, to.x(), to.y(), Qt::RightButton, Qt::NoButton);
        QVERIFY(!coordinatesTranslationCtx()->panning);
        const QRect differs = inkBox(during, shot());
        QVERIFY2(differs.isNull(), qPrintable(QString("pixels differ in %1,%2 %3 x %4")
                                                  .arg(differs.x())
                                                  .arg(differs.y())
                                                  .arg(differs.width())
                                                  .arg(differs.height())));
    }

    // The mark goes with the pointer, at once: off the note onto empty canvas, onto a tool bar,
    // or out of the window. The screen then shows what a full render shows, and the modes are off.
    void markLeavesWithThePointer_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("empty canvas") << "canvas";
        QTest::newRow("tool bar") << "toolbar";
        QTest::newRow("out of the window") << "outside";
    }
    void markLeavesWithThePointer()
    {
        QFETCH(QString, to);
        Scene scene;
        canvastest::setView(100, 0, B);
        MouseOverMainState *st = mouseOverMainState();
        PaintCounter paints(window);
        window->update();
        QTRY_VERIFY(paints.count > 0);
        const QImage plain = onScreen(window);
        pointerTo(window, QPoint(10, B + 10));
        QCOMPARE(scene.nameOf(st->hoveredElement), QString("A"));
        QTRY_VERIFY(onScreen(window) != plain);
        const int painted = paints.count;

        const QPoint target = to == "canvas" ? QPoint(250, B + 150)
                            : to == "toolbar" ? onToolBar(window)
                                              : QPoint(window->width() + 40, B + 10);
        QVERIFY(!target.isNull());
        pointerTo(window, target);
        QVERIFY(!st->hovering);
        QCOMPARE(modes(), QString("000"));
        QTRY_VERIFY(paints.count > painted);
        const QImage shown = onScreen(window);
        QCOMPARE(inkBox(shown, plain), QRect());
        paintMainCtx()->documentDirty = true;
        window->repaint();
        QCOMPARE(inkBox(shown, onScreen(window)), QRect());
    }

    // A drag holds the pointer, so the window hears nothing of it leaving the canvas: when a drag
    // from the window ends with the pointer off the canvas, the mark goes all the same; on the
    // canvas it stays until the next move.
    void markGoesWhenADragEndsOffTheCanvas_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("stays");
        QTest::newRow("over a tool bar") << "toolbar" << false;
        QTest::newRow("out of the window") << "outside" << false;
        QTest::newRow("on the canvas") << "canvas" << true;
    }
    void markGoesWhenADragEndsOffTheCanvas()
    {
        QFETCH(QString, at);
        QFETCH(bool, stays);
        Scene scene;
        canvastest::setView(100, 0, B);
        MouseOverMainState *st = mouseOverMainState();
        PaintCounter paints(window);
        window->update();
        QTRY_VERIFY(paints.count > 0);
        const QImage plain = onScreen(window);
        moveTo(10, 10);
        QCOMPARE(scene.nameOf(st->hoveredElement), QString("A"));
        QTRY_VERIFY(onScreen(window) != plain);
        const QImage marked = onScreen(window);

        const QPoint end = at == "toolbar" ? onToolBar(window)
                         : at == "outside" ? QPoint(window->width() + 40, B + 10)
                                           : QPoint(250, B + 150);
        QVERIFY(!end.isNull());
        setPointerPositionHook([this, end] { return window->mapToGlobal(end); });
        OnMainWinDragEnd::fire(window);
        setPointerPositionHook(nullptr);
        QCOMPARE(st->hovering, stays);
        QCOMPARE(modes(), QString(stays ? "100" : "000"));
        paintMainCtx()->documentDirty = true;
        window->repaint();
        QCOMPARE(inkBox(onScreen(window), stays ? marked : plain), QRect());
    }

    void noMarkWhile_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("dragging") << "dragging";
        QTest::newRow("drawing tool") << "tool";
        QTest::newRow("edited in place") << "editing";
        QTest::newRow("removed from the document") << "removed";
        QTest::newRow("background shape, not selectable") << "background";
    }
    // The hover state stays; only the painting leaves the mark out.
    void noMarkWhile()
    {
        QFETCH(QString, condition);
        Scene scene;
        canvastest::setView(100, 0, B);
        canvastest::view()->setSelectBackgroundGe(condition == "background");
        moveTo(condition == "background" ? 90 : 10, condition == "background" ? 280 : 10);
        MouseOverMainState *st = mouseOverMainState();
        QVERIFY(st->hovering);
        auto paint = [] {
            QImage image = blank(QSize(300, 300));
            QPainter p(&image);
            paintWholeDocument(nullptr, &p, true);
            return image;
        };
        if (condition == "dragging")
            moveNotesContext()->dragging = true;
        else if (condition == "tool")
            canvastest::view()->setCurrentTool(1);
        else if (condition == "editing")
            scene.root->setEditingNoteRef(static_cast<NoteRef *>(scene.named["A"]));
        else if (condition == "removed")
            scene.named["A"]->removeOnce();
        else
            canvastest::view()->setSelectBackgroundGe(false);
        const QImage without = paint();
        st->hovering = false;
        QCOMPARE(inkBox(without, paint()), QRect());
        QVERIFY(condition == "removed" || st->hoveredElement);
        moveNotesContext()->dragging = false;
        canvastest::view()->setCurrentTool(0);
        scene.root->setEditingNoteRef(nullptr);
        canvastest::view()->setSelectBackgroundGe(false);
    }
};

QTEST_MAIN(TestHover)
#include "tst_hover.moc"
