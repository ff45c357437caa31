// Moving by dragging on a real (offscreen) main window, with Qt's drag replaced by a run that
// sends the drag's events itself: when a press and a move start a drag (a pixel of movement, a
// selected node off its side bands, not the edited note, no tool, no resize band); what the drag
// carries (groups, magnetic trays and what rests on them, transitively); the picture; and what the
// drop does: the move as one undo step (fixed elements, annotations, containers), nothing over the
// tool bars, nothing when a listener took the drop, the Ctrl variants, drops by the mouse while the
// drag is on, cancellations, nothing left of a drag that ended elsewhere, and no render during
// the drag's moves.
#include "shell/events/interactionevents.h"
#include "interaction/dragnoteedge.h"
#include "interaction/dragtest.h"
#include "interaction/movenotes.h"
#include "canvas/geometry/selection.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <limits>

using namespace dragtest;

namespace {

// Separate clusters:
// - notes A, B and a fixed F in one group; a note E alone, and a fixed note FX alone;
// - a magnetic tray T with a note Q below it in the paint order and a note P above it, a magnetic
//   T2 resting on T and reaching beyond it, a note R resting on T2 only, a background shape BG on
//   T, and a note Z far away;
// - a magnetic TG grouped with GM, with ON resting on it;
// - a magnetic TF that says it is grouped while no group holds it, with OF resting on it;
// - a markup note K whose container shows a magnetic TM, with OM resting on TM;
// - notes X and Y joined by a link XY that a note AN annotates.
struct Scene : NamedScene {
    Scene()
    {
        root->props()->setHalfDragNoteEdgeWidth(2);
        layer(4);
        named["A"] = placed(0, 0, 50, 30, "A");
        named["B"] = placed(60, 0, 50, 30, "B");
        named["F"] = placed(120, 0, 50, 30, "F");
        named["E"] = placed(0, 100, 50, 30, "E");
        named["FX"] = placed(200, 100, 50, 30, "FX");
        node("FX")->setFixed(true);
        group({"A", "B", "F"});
        node("F")->setFixed(true);

        named["Q"] = placed(20, 220, 40, 30, "Q");
        named["T"] = magnetic(0, 200, 300, 200);
        named["P"] = placed(20, 250, 40, 30, "P");
        named["T2"] = magnetic(250, 300, 150, 100);
        named["R"] = placed(350, 350, 40, 30, "R");
        auto *bg = shapeAt(30, 300, 30, 30);
        bg->setAsBackground(true);
        named["BG"] = bg;
        named["Z"] = placed(500, 300, 30, 30, "Z");

        named["TG"] = magnetic(600, 0, 100, 100);
        named["GM"] = placed(720, 0, 30, 30, "GM");
        named["ON"] = placed(610, 10, 30, 30, "ON");
        group({"TG", "GM"});

        named["TF"] = magnetic(600, 200, 100, 100);
        node("TF")->setGrouped(true);
        named["OF"] = placed(610, 210, 30, 30, "OF");

        auto *k = placed(600, 400, 60, 40, "\\<inc:\"m\">");
        k->setTextMode(int(TextMode::OX_TEXT));
        named["K"] = k;
        named["TM"] = magnetic(800, 400, 100, 100);
        auto *c = attached(new Container());
        k->appendToIncContainerList(c);
        c->setId("m");
        c->setNode(node("TM"));
        node("TM")->setContainer(c);
        container = c;
        named["OM"] = placed(810, 410, 30, 30, "OM");

        named["X"] = placed(0, 500, 30, 30, "X");
        named["Y"] = placed(300, 500, 30, 30, "Y");
        auto *xy = join(node("X"), node("Y"));
        named["XY"] = xy;
        named["AN"] = placed(150, 500, 30, 30, "AN");
        annotate(xy, node("AN"))->setAnnotationRatio(0.5);

        registerElements();
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
    GeNode *node(const QString &name) const { return static_cast<GeNode *>(named[name]); }
    ShapeRef *magnetic(int left, int top, int width, int height)
    {
        ShapeRef *s = shapeAt(left, top, width, height);
        s->setMagnetic(true);
        return s;
    }
    void group(const QStringList &names)
    {
        auto *g = attached(new Group());
        root->appendToGroupList(g);
        for (const QString &n : names) {
            g->appendToMemberList(named[n]);
            node(n)->setGrouped(true);
        }
    }
    QString bounds(const QStringList &names) const
    {
        QStringList out;
        for (const QString &n : names)
            out << n + ":" + rectText(node(n)->bound());
        return out.join(' ');
    }
    Container *container = nullptr;
};

} // namespace

class TestMoveNotes : public DragWindowTest {
    Q_OBJECT

    // Whether a listener of the drop takes it (ends the canvas function).
    bool takeDrop = false;

    // E alone selected, pressed inside and moved a pixel: the drag starts.
    void pickUpE(Scene &scene)
    {
        scene.select({"E"});
        press(QPoint(25, 115));
        moveHeld(QPoint(26, 115));
    }

    QString carriedNames(const Scene &scene) const
    {
        QStringList names;
        for (const auto &p : moveNotesContext()->draggedElements)
            names << scene.nameOf(p.data());
        return names.join(' ');
    }

private slots:
    void initTestCase()
    {
        installParts();
        registerPaintMain();
        registerMoveNotes();
        com::vorlen::pinwell::AppStart::fire();
        listen(com::vorlen::utils::makeLoop(OnFunctionStart::create([this](MainWindow *, QString name) {
            if (name != "other")
                log << "start:" + name;
        })));
        listen(com::vorlen::utils::makeLoop(OnStartMoveNotes::create([this](MainWindow *, int x, int y) {
            log << QString("started %1 %2 %3").arg(x).arg(y).arg(FunctionCheck::inFunction());
        })));
        listen(com::vorlen::utils::makeLoop(OnEndMoveDrop::create([this](MainWindow *, QDropEvent *) {
            log << "drop";
            if (takeDrop)
                FunctionCheck::endFunction();
        })));
        listen(com::vorlen::utils::makeLoop(OnEndMouseMoveDrop::create([this](MainWindow *, QMouseEvent *) {
            log << "mouse drop";
            if (takeDrop)
                FunctionCheck::endFunction();
        })));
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
        takeDrop = false;
        dragNoteEdgeState()->element = nullptr;
    }
    void cleanup()
    {
        settle();
        closeCanvas();
    }

    // Each row: the half band width, a setting, the press and the first move (document points,
    // the press on note A or elsewhere); whether a drag starts.
    void start_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("pressAt");
        QTest::addColumn<QString>("moveTo");
        QTest::addColumn<bool>("starts");
        QTest::newRow("a pixel right starts") << 2 << "" << "25,15" << "26,15" << true;
        QTest::newRow("a pixel down starts") << 2 << "" << "25,15" << "25,16" << true;
        QTest::newRow("a pixel up and left starts") << 2 << "" << "25,15" << "24,14" << true;
        QTest::newRow("the press pixel itself does not") << 2 << "" << "25,15" << "25,15" << false;
        QTest::newRow("3 right of the left edge: nothing") << 2 << "" << "3,15" << "10,15" << false;
        QTest::newRow("5 right of it: a drag") << 2 << "" << "5,15" << "10,15" << true;
        QTest::newRow("on the left edge: nothing") << 2 << "" << "0,15" << "10,15" << false;
        QTest::newRow("4 left of the right edge: nothing") << 2 << "" << "46,15" << "40,15" << false;
        QTest::newRow("5 left of it: a drag") << 2 << "" << "45,15" << "40,15" << true;
        QTest::newRow("a wider band: 12 in is on it") << 6 << "" << "12,15" << "20,15" << false;
        QTest::newRow("a wider band: 13 in is off") << 6 << "" << "13,15" << "20,15" << true;
        QTest::newRow("the largest band width: nothing") << std::numeric_limits<int>::max() << "" << "25,15" << "30,15"
                                                        << false;
        QTest::newRow("a negative band width: even the edge") << -3 << "" << "0,15" << "10,15" << true;
        QTest::newRow("the bottom edge counts") << 2 << "" << "25,30" << "26,30" << true;
        QTest::newRow("below the note: nothing") << 2 << "" << "25,31" << "26,31" << false;
        QTest::newRow("an unselected note: nothing") << 2 << "" << "85,15" << "90,15" << false;
        QTest::newRow("the note edited in place: nothing") << 2 << "editing" << "25,15" << "30,15" << false;
        QTest::newRow("a drawing tool: nothing") << 2 << "tool" << "25,15" << "30,15" << false;
        QTest::newRow("a resize band under the pointer: nothing") << 2 << "band" << "25,15" << "30,15" << false;
        QTest::newRow("a right press: nothing") << 2 << "right" << "25,15" << "30,15" << false;
        QTest::newRow("selected in the list only: nothing") << 2 << "flag off" << "25,15" << "30,15" << false;
    }
    void start()
    {
        QFETCH(int, band);
        QFETCH(QString, setting);
        QFETCH(QString, pressAt);
        QFETCH(QString, moveTo);
        QFETCH(bool, starts);
        Scene scene;
        showDocumentAtTop();
        scene.root->props()->setHalfDragNoteEdgeWidth(band);
        scene.select({"A"});
        if (setting == "editing")
            scene.root->setEditingNoteRef(static_cast<NoteRef *>(scene.named["A"]));
        else if (setting == "tool")
            canvastest::view()->setCurrentTool(4);
        else if (setting == "band")
            dragNoteEdgeState()->element = scene.node("B");
        else if (setting == "flag off")
            scene.named["A"]->setSelected(false);
        const Qt::MouseButton button = setting == "right" ? Qt::RightButton : Qt::LeftButton;
        const QPoint from = pointOf(pressAt);
        press(from, button);
        moveHeld(pointOf(moveTo), button);
        MoveNotesContext *ctx = moveNotesContext();
        QCOMPARE(ctx->dragging, starts);
        runPosted();
        QCOMPARE(dragRuns, starts ? 1 : 0);
        if (!starts) {
            QCOMPARE(log, QStringList());
            QVERIFY(!FunctionCheck::inFunction());
            scene.root->setEditingNoteRef(nullptr);
            return;
        }
        QCOMPARE(log, (QStringList{"start:move", QString("started %1 %2 1").arg(from.x()).arg(from.y())}));
        QCOMPARE(ctx->startX, from.x());
        QCOMPARE(ctx->startY, from.y());
        QVERIFY(FunctionCheck::inFunction());
        // the picture keeps its place under the pointer: the box of A and its group, (0, 0) to
        // (170, 30), both edges counted
        QCOMPARE(dragPixmap.size(), QSize(172, 32));
        QCOMPARE(dragHotSpot, from);
    }

    // Each row: the selection; what the drag carries, in order.
    void carried_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("carried");
        QTest::newRow("a group's members, fixed ones too") << QStringList{"A"} << "A B F";
        QTest::newRow("selected members once") << QStringList{"B", "A"} << "B A F";
        QTest::newRow("selection first, then the groups") << QStringList{"A", "E"} << "A E B F";
        QTest::newRow("a tray: above it, not below, and in a chain") << QStringList{"T"} << "T P T2 R";
        QTest::newRow("a shape on the tray carries only its own") << QStringList{"T2"} << "T2 R";
        QTest::newRow("a note on the tray alone") << QStringList{"P"} << "P";
        QTest::newRow("a grouped magnetic shape is no tray") << QStringList{"TG"} << "TG GM";
        QTest::newRow("grouped without a group: a tray") << QStringList{"TF"} << "TF OF";
        QTest::newRow("a markup note's magnetic shape carries") << QStringList{"K"} << "K OM";
        QTest::newRow("links are not carried") << QStringList{"XY", "X"} << "X";
    }
    void carried()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, carried);
        Scene scene;
        showDocumentAtTop();
        scene.select(selection);
        collectDraggedElements();
        QCOMPARE(carriedNames(scene), carried);
    }

    // Each row: the selection, the press, the drag's path (the last point is the drop); the
    // bounds of the named elements after the drop and how many undo steps it made.
    void drop_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("steps");
        QTest::newRow("a group moves, its fixed member stays")
            << QStringList{"A"} << "25,15" << "40,30; 55,55" << QStringList{"A", "B", "F", "E"}
            << "A:30,40,50,30 B:90,40,50,30 F:120,0,50,30 E:0,100,50,30" << 1;
        QTest::newRow("a tray and what rests on it")
            << QStringList{"T"} << "150,350" << "160,360" << QStringList{"T", "P", "T2", "R", "Q", "BG"}
            << "T:10,210,300,200 P:30,260,40,30 T2:260,310,150,100 R:360,360,40,30 Q:20,220,40,30 BG:30,300,30,30"
            << 1;
        QTest::newRow("back at the press point: nothing")
            << QStringList{"A"} << "25,15" << "60,60; 25,15" << QStringList{"A", "B"}
            << "A:0,0,50,30 B:60,0,50,30" << 0;
        QTest::newRow("only fixed elements: nothing") << QStringList{"FX"} << "225,115" << "300,200"
                                                     << QStringList{"FX"} << "FX:200,100,50,30" << 0;
    }
    void drop()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, from);
        QFETCH(QString, path);
        QFETCH(QStringList, names);
        QFETCH(QString, after);
        QFETCH(int, steps);
        Scene scene;
        showDocumentAtTop();
        scene.select(selection);
        dragAlong(pointOf(from), path);
        QCOMPARE(scene.bounds(names), after);
        QCOMPARE(undoSteps(), steps);
        QVERIFY(!moveNotesContext()->dragging);
        QVERIFY(!FunctionCheck::inFunction());
        QCOMPARE(log.filter("drop"), QStringList{"drop"});
        QVERIFY(enterAccepted);
        if (steps) {
            SingleDocUtil::instance()->undo();
            QVERIFY(scene.bounds(names) != after);
        }
    }

    // The drop's keys: exactly Ctrl duplicates, Ctrl with Alt makes a connection point (neither
    // moves what was carried); anything else moves. Each is one undo step.
    void dropKeys_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<QString>("made");
        QTest::newRow("none") << int(Qt::NoModifier) << true << "";
        QTest::newRow("Ctrl") << int(Qt::ControlModifier) << false << "E:10,110,50,30";
        QTest::newRow("Ctrl+Alt") << int(Qt::ControlModifier | Qt::AltModifier) << false << "连接点:31,121,20,20";
        QTest::newRow("Ctrl+Alt+Shift") << int(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) << false
                                        << "连接点:31,121,20,20";
        QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << true << "";
        QTest::newRow("Alt") << int(Qt::AltModifier) << true << "";
        QTest::newRow("Shift") << int(Qt::ShiftModifier) << true << "";
    }
    void dropKeys()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, moves);
        QFETCH(QString, made);
        Scene scene;
        showDocumentAtTop();
        scene.root->props()->setSelectedLayer(0);
        scene.root->props()->setEdgeWidth(4);
        scene.select({"E"});
        const int before = scene.root->noteRefList()->count();
        dragAlong(QPoint(25, 115), "35,125", Qt::KeyboardModifiers(modifiers));
        QCOMPARE(rectText(scene.node("E")->bound()), QString(moves ? "10,110,50,30" : "0,100,50,30"));
        QVERIFY(!FunctionCheck::inFunction());
        QCOMPARE(undoSteps(), 1);
        QCOMPARE(scene.root->noteRefList()->count(), before + (made.isEmpty() ? 0 : 1));
        if (made.isEmpty())
            return;
        // the new one is the only one selected
        NoteRef *n = scene.root->noteRefList()->list().last();
        QCOMPARE(n->note()->text() + ":" + rectText(n->bound()), made);
        QCOMPARE(scene.root->selectedRefList()->list(), QVector<GraphicElement *>{n});
        QVERIFY(!scene.node("E")->selected());
    }

    // Ctrl-drag duplicates only when the drop went both across and up or down; the copies land
    // displaced by the drag, selected and out of every group, with the links between them, their
    // texts with CR LF breaks; the carried elements stay where they were.
    void duplicates_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("grip");
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<int>("links");
        QTest::newRow("one note by (30, 20)") << QStringList{"E"} << "25,115" << "55,135" << "E:30,120,50,30" << 0;
        QTest::newRow("only sideways") << QStringList{"E"} << "25,115" << "65,115" << "" << 0;
        QTest::newRow("only down") << QStringList{"E"} << "25,115" << "25,155" << "" << 0;
        QTest::newRow("linked notes, the link too; the annotation's link not")
            << QStringList{"X", "Y"} << "15,515" << "25,525" << "X:10,510,30,30 Y:310,510,30,30" << 1;
        QTest::newRow("a link to an unselected note stays out")
            << QStringList{"X", "AN"} << "15,515" << "25,525" << "X:10,510,30,30 AN:160,510,30,30" << 0;
        QTest::newRow("a group member: the copy is in no group")
            << QStringList{"A"} << "25,15" << "35,35" << "A:10,20,50,30" << 0;
    }
    void duplicates()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, grip);
        QFETCH(QString, drop);
        QFETCH(QString, copies);
        QFETCH(int, links);
        Scene scene;
        showDocumentAtTop();
        scene.select(selection);
        static_cast<NoteRef *>(scene.node(selection.first()))->note()->setText(selection.first() + "\n");
        QMap<const NoteRef *, QString> before;
        for (NoteRef *n : scene.root->noteRefList()->list())
            before.insert(n, rectText(n->bound()));
        const int linksBefore = scene.root->linkRefList()->count();
        const QString selectedBefore = scene.selection();
        dragAlong(pointOf(grip), drop, Qt::ControlModifier);
        QVERIFY(!FunctionCheck::inFunction());
        QStringList made;
        for (NoteRef *n : scene.root->noteRefList()->list()) {
            if (before.contains(n)) {
                QCOMPARE(rectText(n->bound()), before.value(n));
                continue;
            }
            QVERIFY(n->selected() && !n->grouped());
            QVERIFY(!n->note()->text().contains(QRegularExpression("\r(?!\n)|(?<!\r)\n")));
            made << n->note()->text().remove("\r\n") + ":" + rectText(n->bound());
        }
        QCOMPARE(made.join(' '), copies);
        QCOMPARE(scene.root->linkRefList()->count() - linksBefore, links);
        if (copies.isEmpty()) {
            QCOMPARE(scene.selection(), selectedBefore);
            QCOMPARE(undoSteps(), 0);
            return;
        }
        QCOMPARE(scene.root->selectedRefList()->count(), made.size());
        QCOMPARE(undoSteps(), 1);
        SingleDocUtil::instance()->undo();
        QCOMPARE(scene.root->noteRefList()->count(), before.size());
    }

    // Ctrl+Alt with two notes: one connection point, square of side 5 x edge width (at least 20),
    // its corner an edge width up and left of the drop, two directed links to it on the chosen
    // layer, only it selected. On a chosen layer the document lacks nothing is made.
    void connectionPoint_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("edge");
        QTest::addColumn<QString>("point");
        QTest::newRow("edge 6") << 0 << 6 << "连接点:19,519,30,30 1";
        QTest::newRow("edge 2: at least 20") << 0 << 2 << "连接点:23,523,20,20 1";
        QTest::newRow("a layer the document lacks") << 3 << 6 << "";
    }
    void connectionPoint()
    {
        QFETCH(int, layer);
        QFETCH(int, edge);
        QFETCH(QString, point);
        Scene scene;
        showDocumentAtTop();
        scene.root->props()->setSelectedLayer(layer);
        scene.root->props()->setEdgeWidth(edge);
        scene.select({"X", "E"});
        const int notes = scene.root->noteRefList()->count();
        const int links = scene.root->linkRefList()->count();
        dragAlong(QPoint(15, 515), "25,525", Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!FunctionCheck::inFunction());
        QCOMPARE(rectText(scene.node("X")->bound()), QString("0,500,30,30"));
        if (point.isEmpty()) {
            QCOMPARE(scene.root->noteRefList()->count(), notes);
            QCOMPARE(undoSteps(), 0);
            return;
        }
        QCOMPARE(scene.root->noteRefList()->count(), notes + 1);
        NoteRef *n = scene.root->noteRefList()->list().last();
        QCOMPARE(QString("%1:%2 %3").arg(n->note()->text(), rectText(n->bound())).arg(n->connector()), point);
        QCOMPARE(n->outline(), 3);
        QCOMPARE(scene.root->selectedRefList()->list(), QVector<GraphicElement *>{n});
        QCOMPARE(scene.root->linkRefList()->count(), links + 2);
        QStringList ends;
        for (LinkRef *r : n->inGeList()->list()) {
            QVERIFY(r->link()->direction());
            QCOMPARE(r->link()->layer(), layer);
            QCOMPARE(r->toNoteRef(), n);
            QVERIFY(r->fromNoteRef()->outGeList()->contains(r));
            ends << scene.nameOf(r->fromNoteRef());
        }
        QCOMPARE(ends.join(' '), QString("X E"));
        QCOMPARE(undoSteps(), 1);
    }

    // A drop with the pointer over the tool bars does nothing at all: the drag's end unmarks the
    // drag, and the function stays open.
    void dropOverTheToolBars()
    {
        Scene scene;
        showDocumentAtTop();
        QVERIFY(window->toolBarsHeight() > 0);
        pickUpE(scene);
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(26, 115));
            dragEvent(QEvent::DragMove, QPoint(40, -top + 5));
            dragEvent(QEvent::Drop, QPoint(40, -top + 5));
        };
        runPosted();
        QCOMPARE(rectText(scene.node("E")->bound()), QString("0,100,50,30"));
        QVERIFY(!moveNotesContext()->dragging);
        QVERIFY(FunctionCheck::inFunction());
        QCOMPARE(log.filter("drop"), QStringList());
        QCOMPARE(undoSteps(), 0);
        hoverAt(window, 40, top + 200);
        QCOMPARE(rectText(scene.node("E")->bound()), QString("0,100,50,30"));
    }

    // A feature that takes the drop (ends the canvas function while it is announced) leaves the
    // elements where they were.
    void aListenerTakesTheDrop()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"E"});
        takeDrop = true;
        dragAlong(QPoint(25, 115), "45,135");
        QCOMPARE(log.filter("drop"), QStringList{"drop"});
        QCOMPARE(rectText(scene.node("E")->bound()), QString("0,100,50,30"));
        QVERIFY(!moveNotesContext()->dragging);
        QCOMPARE(undoSteps(), 0);
    }

    // A mouse release or move the window gets while the drag is on drops there; re-entering the
    // window first, or another function starting, cancels the drag.
    void mouseWhileDragging_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("moves");
        QTest::newRow("a release drops") << "release" << true;
        QTest::newRow("a move drops") << "move" << true;
        QTest::newRow("entering the window cancels") << "enter" << false;
        QTest::newRow("another function cancels") << "function" << false;
    }
    void mouseWhileDragging()
    {
        QFETCH(QString, first);
        QFETCH(bool, moves);
        Scene scene;
        showDocumentAtTop();
        pickUpE(scene);
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(26, 115));
            dragEvent(QEvent::DragMove, QPoint(36, 135));
            QVERIFY(moveNotesContext()->dragging);
            if (first == "enter") {
                QEvent enter(QEvent::Enter);
                OnMainEnterEvent::fire(window, &enter);
            } else if (first == "function") {
                OnFunctionStart::fire(window, QStringLiteral("resize"));
            }
            if (first == "move")
                hoverAt(window, 200, top + 200);
            else
                mouse(QEvent::MouseButtonRelease, 200, 200);
        };
        runPosted();
        QCOMPARE(log.filter("drop"), moves ? QStringList{"mouse drop"} : QStringList());
        // the move goes by the last drag position
        QCOMPARE(rectText(scene.node("E")->bound()), QString(moves ? "11,120,50,30" : "0,100,50,30"));
        QVERIFY(!moveNotesContext()->dragging);
    }

    // A drag that ended without a drop on the canvas (on another window, as the shape library's,
    // or cancelled) leaves nothing behind: what comes next, even another drag dropped on the
    // window (an icon from the library), moves nothing.
    void nothingLeftOfADragThatEndedElsewhere_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("a drop from elsewhere") << "drop";
        QTest::newRow("a release") << "release";
        QTest::newRow("a move") << "move";
    }
    void nothingLeftOfADragThatEndedElsewhere()
    {
        QFETCH(QString, next);
        Scene scene;
        showDocumentAtTop();
        pickUpE(scene);
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(26, 115));
            dragEvent(QEvent::DragMove, QPoint(36, 135));
        };
        runPosted();
        if (next == "drop") {
            dragEvent(QEvent::DragEnter, QPoint(300, 300));
            dragEvent(QEvent::DragMove, QPoint(310, 320));
            dragEvent(QEvent::Drop, QPoint(310, 320));
        } else if (next == "release") {
            mouse(QEvent::MouseButtonRelease, 200, 200);
        } else {
            hoverAt(window, 200, top + 200);
        }
        QCOMPARE(log.filter("drop"), QStringList());
        QCOMPARE(rectText(scene.node("E")->bound()), QString("0,100,50,30"));
        QCOMPARE(undoSteps(), 0);
        QVERIFY(!moveNotesContext()->dragging);
    }

    // The drag's moves render nothing: nothing of the document picture depends on them.
    void dragMovesRenderNothing()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"E"});
        window->repaint();
        PaintMainCtx *canvas = paintMainCtx();
        press(QPoint(25, 115));
        moveHeld(QPoint(26, 115));
        quint64 before = 0;
        quint64 after = 0;
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(26, 115));
            window->repaint(); // the start hides the selection marks: one render
            before = canvas->documentRenders;
            for (int i = 0; i < 20; ++i) {
                QVERIFY(dragEvent(QEvent::DragMove, QPoint(30 + 7 * i, 120 + 3 * i)));
                window->repaint();
            }
            after = canvas->documentRenders;
            dragEvent(QEvent::Drop, QPoint(163, 177));
        };
        runPosted();
        QVERIFY(before > 0);
        QCOMPARE(after, before);
        QCOMPARE(rectText(scene.node("E")->bound()), QString("138,162,50,30"));
    }

    // An annotating note dropped without both ends of its link leaves the link; dropped with them
    // it stays, placed on the link again.
    void annotations_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("kept");
        QTest::newRow("alone: detached") << QStringList{"AN"} << false;
        QTest::newRow("with both ends: kept") << QStringList{"X", "Y", "AN"} << true;
        QTest::newRow("with one end: detached") << QStringList{"X", "AN"} << false;
    }
    void annotations()
    {
        QFETCH(QStringList, selection);
        QFETCH(bool, kept);
        Scene scene;
        showDocumentAtTop();
        scene.select(selection);
        auto *link = static_cast<LinkRef *>(scene.named["XY"]);
        dragAlong(QPoint(165, 515), "175,545");
        QCOMPARE(link->annotationList()->count(), kept ? 1 : 0);
        QCOMPARE(scene.node("AN")->linkToAnnotation(), kept ? link : nullptr);
        // moved with the drag; kept, it is placed again half way between the borders of X and Y,
        // which the drag moved by as much
        QCOMPARE(rectText(scene.node("AN")->bound()), QString("160,530,30,30"));
    }

    // A drop is one step: undone, the document is as the file held it before the drag (the
    // annotations and containers the drop took away are back); redone, as the drop left it.
    void undoAndRedoOfADropRestoreTheDocument_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("a group with a fixed member") << QStringList{"A"} << "25,15" << "55,55";
        QTest::newRow("a tray and what rests on it") << QStringList{"T"} << "150,350" << "160,360";
        QTest::newRow("an annotation leaving its link") << QStringList{"AN"} << "165,515" << "175,545";
        QTest::newRow("a link with its annotation") << QStringList{"X", "Y", "AN"} << "165,515" << "175,545";
        QTest::newRow("a shape leaving a markup box") << QStringList{"TM"} << "850,450" << "870,450";
    }
    void undoAndRedoOfADropRestoreTheDocument()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, from);
        QFETCH(QString, to);
        Scene scene;
        showDocumentAtTop();
        scene.select(selection);
        SingleDocUtil *u = SingleDocUtil::instance();
        const auto document = [u] { return u->singleDocToJson(SingleDocUtil::currentDocument()).toObject(); };
        const QJsonObject before = document();
        dragAlong(pointOf(from), to);
        QCOMPARE(undoSteps(), 1);
        const QJsonObject after = document();
        QVERIFY(after != before);
        for (int round = 0; round < 2; ++round) {
            u->undo();
            QCOMPARE(document(), before);
            u->redo();
            QCOMPARE(document(), after);
        }
    }

    // A selected element shown in a markup note's container leaves it when moved.
    void leavesItsContainer()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"TM"});
        dragAlong(QPoint(850, 450), "870,450");
        QCOMPARE(scene.container->node(), nullptr);
        QCOMPARE(scene.node("TM")->container(), nullptr);
        QCOMPARE(undoSteps(), 1);
    }

    // What the last drag carried went with its document: a new or opened document finds the
    // context holding none of it (a watcher of each of thousands of carried elements would keep
    // small blocks, and with them pages, of the old document's memory).
    void anotherDocumentLetsTheCarriedGo()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"A", "T"});
        dragAlong(QPoint(25, 15), "35,15");
        QCOMPARE(carriedNames(scene), QString("A T B F P T2 R"));
        SingleDocUtil::instance()->newDocument();
        com::vorlen::pinwell::ui::OnDocInit::fire(window);
        QCOMPARE(moveNotesContext()->draggedElements.size(), 0);
        QCOMPARE(moveNotesContext()->draggedGroups.size(), 0);
        QCOMPARE(moveNotesContext()->magneticAnchors.size(), 0);
    }

    // A carried element removed during the drag is passed over at the drop.
    void removedDuringTheDrag()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"A"});
        press(QPoint(25, 15));
        moveHeld(QPoint(26, 15));
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(26, 15));
            scene.named["B"]->removeOnce();
            dragEvent(QEvent::DragMove, QPoint(35, 15));
            dragEvent(QEvent::Drop, QPoint(35, 15));
        };
        runPosted();
        QCOMPARE(rectText(scene.node("A")->bound()), QString("10,0,50,30"));
        QCOMPARE(carriedNames(scene), QString("A none F"));
    }

    // The picture: the carried elements at 170/255 of their opacity.
    void pictureIsTranslucent()
    {
        Scene scene;
        showDocumentAtTop();
        NoteRef *e = static_cast<NoteRef *>(scene.named["E"]);
        e->setUseDefaultStyle(false);
        e->setBackgroundColor(new QColor(Qt::black));
        pickUpE(scene);
        runPosted();
        QCOMPARE(dragPixmap.size(), QSize(52, 32));
        const QImage image = dragPixmap.toImage();
        int translucent = 0;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                QVERIFY(qAlpha(image.pixel(x, y)) <= 170);
                translucent += qAlpha(image.pixel(x, y)) == 170;
            }
        }
        QVERIFY(translucent > 50 * 30 / 2);
    }

    // Each picture shows what its drag carries alone, also when it is painted into the picture
    // of an earlier drag that has let it go: E (black) and FX (clear but for its text and
    // border) have the same size.
    void laterPicturesShowTheirOwnElements()
    {
        Scene scene;
        showDocumentAtTop();
        NoteRef *e = static_cast<NoteRef *>(scene.named["E"]);
        e->setUseDefaultStyle(false);
        e->setBackgroundColor(new QColor(Qt::black));
        NoteRef *fx = static_cast<NoteRef *>(scene.named["FX"]);
        fx->setUseDefaultStyle(false);
        fx->setBackgroundColor(new QColor(Qt::transparent));
        const auto pictureOf = [&](const QString &name, const QPoint &grip) {
            com::vorlen::utils::deselectAll();
            scene.select({name});
            press(grip);
            moveHeld(grip + QPoint(1, 0));
            runPosted();
            settle();
            const QImage image = dragPixmap.toImage();
            // the drag and the copy here let the picture go
            dragPixmap = QPixmap();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return image;
        };
        const QImage plain = pictureOf("FX", QPoint(225, 115));
        const QImage black = pictureOf("E", QPoint(25, 115));
        QCOMPARE(black.size(), plain.size());
        QVERIFY(black != plain);
        QCOMPARE(pictureOf("FX", QPoint(225, 115)), plain);
        QCOMPARE(pictureOf("E", QPoint(25, 115)), black);
    }

    // A picture is cut a window size beyond the window on every side; its hot spot stays under
    // the pointer.
    void largePictureIsCut()
    {
        Scene scene;
        showDocumentAtTop();
        scene.named["wide"] = scene.placed(-100000, 700, 200000, 30, "wide");
        registerElements();
        scene.select({"wide"});
        press(QPoint(25, 715));
        moveHeld(QPoint(26, 715));
        runPosted();
        QCOMPARE(dragPixmap.width(), 3 * window->width());
        QCOMPARE(dragPixmap.height(), 32);
        QCOMPARE(dragHotSpot, QPoint(25 + window->width(), 15));
    }
};

QTEST_MAIN(TestMoveNotes)
#include "tst_movenotes.moc"
