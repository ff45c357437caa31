// A move's drop, the steps of a resize by a border, and the undo and redo of a step on a real
// (offscreen) main window: what they render of the document picture (only what changed, when the
// step changes nothing but placed nodes) and that the picture then is the one a full render gives.
#include "shell/events/actionevents.h"
#include "editing/groups.h"
#include "editing/undoredo.h"
#include "interaction/dragnoteedge.h"
#include "interaction/dragtest.h"
#include "interaction/linknotes.h"
#include "interaction/movenotes.h"
#include "canvas/view/canvasframe.h"

using namespace dragtest;
using com::vorlen::pinwell::ui::framework::OnRedoAction;
using com::vorlen::pinwell::ui::framework::OnUndoAction;

namespace {

// Notes E alone, A and B in a group (a dashed border), G1 and G2 in a group far apart, X and Y
// joined by a link XY that AN annotates, a hierarchy U over L, and a markup note K whose
// container shows a shape TM.
struct Scene : NamedScene {
    Scene()
    {
        layer(4);
        root->props()->setShowGroupBorder(true);
        named["E"] = placed(0, 100, 50, 30, "E");
        named["A"] = placed(0, 0, 50, 30, "A");
        named["B"] = placed(60, 0, 50, 30, "B");
        named["G1"] = placed(560, 0, 40, 30, "G1");
        named["G2"] = placed(560, 250, 40, 30, "G2");
        for (const QStringList &members : {QStringList{"A", "B"}, QStringList{"G1", "G2"}}) {
            auto *g = attached(new Group());
            root->appendToGroupList(g);
            for (const QString &n : members) {
                g->appendToMemberList(named[n]);
                node(n)->setGrouped(true);
            }
        }
        named["X"] = placed(0, 200, 30, 30, "X");
        named["Y"] = placed(300, 200, 30, 30, "Y");
        auto *xy = join(node("X"), node("Y"));
        named["AN"] = placed(65, 115, 200, 200, "AN");
        auto *a = attached(new Annotation());
        a->setAnnotationNoteRef(node("AN"));
        a->setAnnotationRatio(0.5);
        xy->appendToAnnotationList(a);
        node("AN")->setLinkToAnnotation(xy);
        named["U"] = placed(400, 0, 40, 30, "U");
        named["L"] = placed(400, 100, 40, 30, "L");
        node("U")->setLowerArrangement(int(MindArrangement::TopAndBottom));
        node("U")->appendToLowerNodeList(node("L"));
        node("L")->appendToUpperNodeList(node("U"));
        auto *k = placed(0, 300, 60, 40, "\\<inc:\"m\">");
        k->setTextMode(int(TextMode::OX_TEXT));
        named["TM"] = shapeAt(200, 300, 60, 60);
        auto *c = attached(new Container());
        k->appendToIncContainerList(c);
        c->setId("m");
        c->setNode(node("TM"));
        node("TM")->setContainer(c);
        registerElements();
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
    GeNode *node(const QString &name) const { return static_cast<GeNode *>(named[name]); }
};

} // namespace

class TestUndoRedo : public DragWindowTest {
    Q_OBJECT

    PaintMainCtx *canvas() const { return com::vorlen::pinwell::ui::basic::paintMainCtx(); }
    // The picture's window part as it is, and whether a full render gives the same (it is one
    // afterwards).
    bool pictureIsAFullRender(QImage *held)
    {
        window->repaint();
        *held = windowPicture(window);
        updateCanvas(window);
        window->repaint();
        return windowPicture(window) == *held;
    }

private slots:
    void initTestCase()
    {
        installParts();
        registerPaintMain();
        registerMoveNotes();
        registerDragNoteEdge();
        com::vorlen::pinwell::ui::crud::registerLinkNotes();
        registerUndoMenu();
        registerRedoMenu();
        com::vorlen::pinwell::ui::crud::registerDrawGroupBox();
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

    // Each row: what is selected and dragged from where to where; whether the drop, and the undo
    // and redo of it, render the whole picture.
    void dropUndoRedo_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("wholeDrop");
        QTest::addColumn<bool>("wholeSteps");
        QTest::newRow("a note alone") << QStringList{"E"} << "25,115" << "125,480" << false << false;
        QTest::newRow("a group under its border") << QStringList{"A"} << "25,15" << "45,95" << false << false;
        QTest::newRow("a link and its annotation") << QStringList{"X", "Y"} << "15,215" << "25,265" << false << false;
        QTest::newRow("an end placing the annotation again") << QStringList{"X"} << "15,215" << "25,265" << false << false;
        QTest::newRow("an annotation leaving its link") << QStringList{"AN"} << "165,290" << "165,340" << false << true;
        QTest::newRow("a node below another") << QStringList{"L"} << "420,115" << "470,135" << false << false;
        QTest::newRow("a shape leaving a markup box") << QStringList{"TM"} << "230,330" << "250,330" << true << true;
        // the drop makes a link; its undo takes the link away, its redo makes it again
        QTest::newRow("a link made by a drop onto a note") << QStringList{"E"} << "25,115" << "580,265" << false << false;
        QTest::newRow("a link made onto a group member") << QStringList{"E"} << "25,115" << "85,15" << false << false;
    }
    void dropUndoRedo()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, wholeDrop);
        QFETCH(bool, wholeSteps);
        Scene scene;
        showDocumentAtTop();
        scene.select(selection);
        window->repaint();
        QImage held;
        quint64 renders = canvas()->documentRenders;
        dragAlong(pointOf(from), to);
        QCOMPARE(undoSteps(), 1);
        QVERIFY(pictureIsAFullRender(&held));
        // the full render of the check is one
        QCOMPARE(canvas()->documentRenders - renders, quint64(wholeDrop ? 2 : 1));
        for (auto *step : {&OnUndoAction::fire, &OnRedoAction::fire}) {
            renders = canvas()->documentRenders;
            step(window);
            QVERIFY(pictureIsAFullRender(&held));
            QCOMPARE(canvas()->documentRenders - renders, quint64(wholeSteps ? 2 : 1));
            QCOMPARE(SingleDocUtil::currentDocument()->selectedRefList()->count(), 0);
            for (ZOrderRef *z : SingleDocUtil::currentDocument()->zOrderRefList()->list())
                QVERIFY(!z->geRef()->selected());
        }
    }

    // Each row: what is selected ("-" hides the group borders), a point on an element's right
    // border and two steps of its drag (document points), and whether a step renders the whole picture; after each step, the
    // release and the undo the picture is the one a full render gives (an undo leaves nothing
    // selected: a selected group member's frames go from the other members too).
    void resizeSteps_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("whole");
        QTest::newRow("a note alone") << QStringList{} << "48,115" << "90,115; 70,115" << false;
        QTest::newRow("a note under its group's border") << QStringList{} << "48,15" << "56,15; 40,15" << false;
        QTest::newRow("a selected group member") << QStringList{"A"} << "48,15" << "56,15; 40,15" << false;
        QTest::newRow("a selected member of a group far apart")
            << QStringList{"G1"} << "598,15" << "620,15; 610,15" << false;
        QTest::newRow("a note, a member of a group far apart selected")
            << QStringList{"G2", "-"} << "48,115" << "90,115; 70,115" << false;
        QTest::newRow("a link's end with its annotation") << QStringList{} << "28,215" << "80,215; 60,215" << false;
        QTest::newRow("a node below another") << QStringList{} << "438,115" << "470,115; 450,115" << false;
        QTest::newRow("a shape in a markup box") << QStringList{} << "258,330" << "280,330; 270,330" << true;
    }
    void resizeSteps()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, from);
        QFETCH(QString, steps);
        QFETCH(bool, whole);
        Scene scene;
        scene.root->props()->setShowGroupBorder(!selection.removeAll("-"));
        scene.select(selection);
        scene.root->props()->setHalfDragNoteEdgeWidth(2);
        showDocumentAtTop();
        window->repaint();
        QImage held;
        const QPoint start = pointOf(from);
        hoverAt(window, start.x(), start.y() + top);
        press(start);
        QVERIFY(dragNoteEdgeState()->resizing);
        for (const QString &step : steps.split(';')) {
            const quint64 renders = canvas()->documentRenders;
            const quint64 parts = canvas()->partRenders;
            moveHeld(pointOf(step));
            QVERIFY(pictureIsAFullRender(&held));
            // the full render of the check is one
            QCOMPARE(canvas()->documentRenders - renders, quint64(whole ? 2 : 1));
            QCOMPARE(canvas()->partRenders > parts, !whole);
        }
        mouse(QEvent::MouseButtonRelease, pointOf(steps.split(';').last()).x(), pointOf(steps.split(';').last()).y());
        QCOMPARE(undoSteps(), 1);
        QVERIFY(pictureIsAFullRender(&held));
        OnUndoAction::fire(window);
        QVERIFY(pictureIsAFullRender(&held));
    }
};

QTEST_MAIN(TestUndoRedo)
#include "tst_undoredo.moc"
