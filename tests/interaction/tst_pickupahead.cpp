// The pick-up of a move drag made ahead, while the window idles between the press and the first
// move: the places of the marks it hides rendered without them and the drag picture. The window
// then shows what a pick-up made at the move shows, pixel for pixel, and what a full render
// shows; whatever changed in between makes the pick-up render afresh.
#include "canvas/marks/hover.h"
#include "canvas/view/canvasframe.h"
#include "interaction/dragtest.h"
#include "interaction/mouseselect.h"
#include "interaction/movenotes.h"

using namespace dragtest;

namespace {

// A plain note E, selected; a dashed link from E to D passing by a note C; E, C and W grouped
// (a dotted border around them); a markup note M beside E.
struct Scene : NamedScene {
    Scene()
    {
        layer(3);
        named["E"] = placed(0, 100, 50, 30, "E");
        named["D"] = placed(200, 160, 50, 30, "D");
        named["C"] = placed(90, 110, 40, 30, "C");
        named["W"] = placed(0, 180, 40, 30, "W");
        auto *m = placed(60, 60, 80, 30, "\\b{M}");
        m->setTextMode(int(TextMode::OX_TEXT));
        named["M"] = m;
        join(node("E"), node("D"))->link()->setDirection(false);
        auto *g = attached(new Group());
        root->appendToGroupList(g);
        for (const char *n : {"E", "C", "W"}) {
            g->appendToMemberList(named[n]);
            node(n)->setGrouped(true);
        }
        root->props()->setShowGroupBorder(true);
        registerElements();
        select({"E"});
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
    GeNode *node(const QString &name) const { return static_cast<GeNode *>(named[name]); }
};

} // namespace

class TestPickUpAhead : public DragWindowTest {
    Q_OBJECT

    struct Seen {
        QImage shown;
        QImage full;
        QImage picture;
        bool ahead = false;
    };

    // Hovers E, presses on it (with the paint that follows), idles or not, runs `meanwhile` (with
    // a paint after it or not), and picks E up by a pixel: what the window shows after the pick-up's paint, what a full render
    // shows then, the drag picture, and whether the pick-up took what was made ahead.
    Seen pickUp(bool idle, const std::function<void()> &meanwhile, bool painted = false)
    {
        Seen seen;
        hoverAt(window, 25, top + 115);
        window->repaint();
        press(QPoint(25, 115));
        window->repaint();
        if (idle)
            runPosted();
        if (meanwhile)
            meanwhile();
        if (painted)
            window->repaint();
        moveHeld(QPoint(26, 115));
        seen.ahead = paintMainCtx()->prepared.armed;
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(26, 115));
            window->repaint();
            seen.shown = windowtest::onScreen(window);
            paintMainCtx()->documentDirty = true;
            window->repaint();
            seen.full = windowtest::onScreen(window);
            // back where it was picked up: nothing moves
            dragEvent(QEvent::Drop, QPoint(25, 115));
        };
        runPosted();
        seen.picture = dragPixmap.toImage();
        settle();
        return seen;
    }

private slots:
    void initTestCase()
    {
        installParts();
        registerPaintMain();
        registerMouseOverMain();
        registerMouseSelect();
        registerMoveNotes();
        com::vorlen::pinwell::AppStart::fire();
        replaceDragRun();
    }
    void cleanupTestCase()
    {
        setExecDragHook(nullptr);
        stopListening();
    }
    void init()
    {
        QVERIFY(openCanvas(0));
        resetDrag();
    }
    void cleanup()
    {
        settle();
        closeCanvas();
    }

    // Each row: what happens between the press and the move, and whether the window paints after
    // it; whether the pick-up takes what was made ahead. Every pick-up shows what one made at the move shows, and what a full render
    // shows.
    void samePixels_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("painted");
        QTest::addColumn<bool>("ahead");
        QTest::newRow("made ahead") << true << "" << false << true;
        QTest::newRow("no idle: made at the move") << false << "" << false << false;
        QTest::newRow("a note's text changed") << true << "text" << false << false;
        QTest::newRow("a note's text changed, painted") << true << "text" << true << false;
        QTest::newRow("a note's text changed, within its marks") << true << "inside" << false << false;
        QTest::newRow("a group member moved") << true << "member" << false << false;
        QTest::newRow("the view moved") << true << "view" << false << false;
        QTest::newRow("the view moved, painted") << true << "view" << true << false;
        QTest::newRow("another note selected too") << true << "select" << false << false;
        QTest::newRow("a paint with nothing to render") << true << "" << true << true;
    }
    void samePixels()
    {
        QFETCH(bool, idle);
        QFETCH(QString, meanwhile);
        QFETCH(bool, painted);
        QFETCH(bool, ahead);
        Scene scene;
        showDocumentAtTop();
        window->repaint();
        // the pick-up made at the move, as the reference
        const Seen atTheMove = pickUp(false, nullptr);
        QVERIFY(!atTheMove.ahead);
        QCOMPARE(atTheMove.shown, atTheMove.full);

        const auto change = [&] {
            auto *e = static_cast<NoteRef *>(scene.node("E"));
            if (meanwhile == "text") {
                updateCanvasNodes(window, {e}, [e] { e->note()->setText("E2"); });
            } else if (meanwhile == "inside") {
                e->note()->setText("E3");
                updateCanvasArea(window, QRectF(0, 100, 50, 30));
            } else if (meanwhile == "member") {
                GeNode *w = scene.node("W");
                updateCanvasNodes(window, {w}, [w] { w->setBound(new Rect(10, 190, 40, 30)); });
            } else if (meanwhile == "view") {
                canvastest::setView(100, 3, top);
                updateCanvas(window);
            } else if (meanwhile == "select") {
                scene.select({"C"});
                updateCanvasArea(window, QRectF(80, 100, 60, 50));
            }
        };
        const Seen seen = pickUp(idle, meanwhile.isEmpty() ? std::function<void()>() : change, painted);
        QCOMPARE(seen.ahead, ahead);
        QCOMPARE(seen.shown, seen.full);
        if (meanwhile.isEmpty()) {
            QCOMPARE(seen.shown, atTheMove.shown);
            QCOMPARE(seen.picture, atTheMove.picture);
        } else {
            // the picture shows what is carried now
            const Seen again = pickUp(false, nullptr);
            QCOMPARE(seen.picture, again.picture);
        }
    }

    // A press released before the window idles prepares nothing; neither does a press that
    // grips nothing, nor one that draws.
    void nothingMadeWithoutAGrip_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("how");
        QTest::newRow("released at once") << QPoint(25, 115) << "release";
        QTest::newRow("on the background") << QPoint(300, 300) << "";
        QTest::newRow("with a drawing tool") << QPoint(25, 115) << "tool";
    }
    void nothingMadeWithoutAGrip()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, how);
        Scene scene;
        showDocumentAtTop();
        window->repaint();
        if (how == "tool")
            canvastest::view()->setCurrentTool(1);
        press(at);
        window->repaint();
        if (how == "release")
            mouse(QEvent::MouseButtonRelease, at.x(), at.y());
        const quint64 changes = paintMainCtx()->canvasChanges;
        runPosted();
        QCOMPARE(paintMainCtx()->prepared.serial, quint64(0));
        QCOMPARE(paintMainCtx()->canvasChanges, changes);
    }
};

QTEST_MAIN(TestPickUpAhead)
#include "tst_pickupahead.moc"
