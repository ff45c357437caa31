// Click selection on a real (offscreen) main window: what a press and its release select, with
// and without Ctrl; the topmost element under the pointer wins and background shapes are passed
// by the setting; the selection commands on keys and action events (announced as actions on keys,
// nothing while a note is edited in place); and the marks painted on selected notes, shapes and
// links.
#include "shell/events/actionevents.h"
#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/menuevents.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/state/movenotescontext.h"
#include "interaction/mouseselect.h"
#include "interaction/selectiontest.h"

#include <QKeyEvent>

using namespace selectiontest;
using namespace windowtest;
using namespace com::vorlen::pinwell::ui::framework;

namespace {

// Notes A and B overlapping (B on top), a shape S, a note C under a background shape G, notes L
// and R joined by a link LR, a note M under the link and a note N on top of it.
struct Scene : NamedScene {
    // The order of the calls is the paint order, which the tests rely on: M is placed before the
    // link and N after it, so LR covers M but lies under N. In the same way G is made after C and
    // covers it, and B covers A where they overlap, from x 80 to 100 and y 20 to 50. Moving a line
    // here changes what the rows below must expect, including the order of names in commands().
    Scene()
    {
        layer(4);
        named["A"] = placed(0, 0, 100, 50, "A");
        named["B"] = placed(80, 20, 100, 50, "B");
        named["S"] = shapeAt(300, 0, 60, 60);
        named["C"] = placed(0, 200, 50, 30, "C");
        // G spans 0 to 100 across and 190 to 290 down, so it holds all of C and leaves an area of
        // its own. A press at (10, 210) meets both, one at (80, 280) meets G alone.
        auto *g = shapeAt(0, 190, 100, 100);
        g->setAsBackground(true);
        named["G"] = g;
        auto *l = placed(300, 200, 20, 20, "L");
        auto *r = placed(500, 200, 20, 20, "R");
        named["L"] = l;
        named["R"] = r;
        // M reaches from y 190 to 230 while the link runs along y 210, which leaves room beside
        // the link where a press still meets M.
        named["M"] = placed(400, 190, 30, 40, "M");
        named["LR"] = join(l, r);
        named["N"] = placed(450, 195, 20, 30, "N");
        registerElements();
    }
};

} // namespace

// Drives the selection code through window events and direct event calls, then compares the names
// of the selected elements and the count of announcements. The steps of the table tests are small
// strings, so a new case is normally one more row. The data functions and their tests must agree
// on column names and types, because QFETCH looks them up by name.
class TestMouseSelect : public SelectionWindowTest {
    Q_OBJECT

    void press(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, x, y, m, b);
    }
    void release(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonRelease, x, y, m, b);
    }
    // Both halves carry the same modifiers, since a Ctrl selection is finished by the release and
    // not by the press.
    void click(int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(x, y, m);
        release(x, y, m);
    }
    // Fires the key event directly at its listeners, so the result does not depend on which widget
    // has the keyboard focus. The event lives on the stack and the callers check the outcome as
    // soon as this returns.
    void key(int k, Qt::KeyboardModifiers m)
    {
        QKeyEvent e(QEvent::KeyPress, k, m);
        OnMainWinKeyPress::fire(window, &e);
    }

private slots:
    void initTestCase()
    {
        installParts();
        registerPaintMain();
        registerMouseSelect();
        com::vorlen::pinwell::AppStart::fire();
        // Writes each started action into the log, where commands() expects it ahead of the
        // selection announcement. The lambda holds this, and cleanupTestCase() ends the listening.
        listen(com::vorlen::utils::makeLoop(OnStartAction::create([this](QString name) { log << "start:" + name; })));
    }
    void cleanupTestCase() { stopListening(); }
    // Qt Test runs this before every row of a table, not just once for each function, so each row
    // gets a canvas opened anew. If the QVERIFY fails, the row itself is not run.
    void init()
    {
        QVERIFY(openCanvas(0));
        // nodeFrame() leaves this flag set at its end, and selection frames are not painted while
        // it is set. Without the reset the next rows and the later picture tests would find no
        // frames.
        moveNotesContext()->dragging = false;
    }
    void cleanup() { closeCanvas(); }

    // Each row: the selection before, then presses ("p") and releases ("r") at document points,
    // with "c" for Ctrl (exactly) or "cs" for Ctrl+Shift; the selection after and how often it
    // was announced.
    void clicks_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("announcements");
        QTest::newRow("press on an unselected note replaces, once")
            << QStringList{"B", "S"} << "p 10 10" << "A" << 1;
        // The release is 3 pixels away in x and 4 in y, near enough to count as a click, yet A was
        // already selected and announced by the press, so the count stays at 1.
        QTest::newRow("its release near the press changes nothing more")
            << QStringList{"S"} << "p 10 10; r 13 14" << "A" << 1;
        // The press must not reduce the selection to S, as a plain press on an unselected element
        // would. Nothing changes, so nothing is announced.
        QTest::newRow("press on one of several selected keeps them")
            << QStringList{"A", "S"} << "p 330 30; r 330 30" << "A S" << 0;
        QTest::newRow("Ctrl press only stores, the release adds")
            << QStringList{"A"} << "p 330 30 c" << "A" << 0;
        // Compare with the row before: the same press without a release leaves A alone. The single
        // announcement therefore belongs to the release.
        QTest::newRow("Ctrl+click adds on the release")
            << QStringList{"A"} << "p 330 30 c; r 331 30 c" << "A S" << 1;
        // Taking out a note and taking out a link differ in their announcements: 0 for A here, 1
        // for LR in the next row. Code that merges the two paths would break one of these rows.
        QTest::newRow("Ctrl+click on a selected note removes it silently")
            << QStringList{"A", "S"} << "p 10 10 c; r 10 10 c" << "S" << 0;
        QTest::newRow("Ctrl+click on a selected link removes it, announced")
            << QStringList{"LR", "S"} << "p 350 210 c; r 350 210 c" << "S" << 1;
        QTest::newRow("Ctrl+Shift press selects at once, adding")
            << QStringList{"A"} << "p 330 30 cs" << "A S" << 1;
        // The clearing is done by the press and stays silent. The next row shows that the
        // announcement of the empty selection comes with the release.
        QTest::newRow("plain press on empty canvas clears silently")
            << QStringList{"A", "LR"} << "p 250 150" << "" << 0;
        // The limit holds for each axis by itself: 4 pixels in x together with 4 in y still count,
        // although the straight distance is more than 5. The two rows after it break the limit in
        // one axis each.
        QTest::newRow("its release within 4 pixels announces the empty selection")
            << QStringList{"A"} << "p 250 150; r 254 146" << "" << 1;
        QTest::newRow("a release 5 pixels away in x does nothing")
            << QStringList{"A"} << "p 250 150; r 255 150" << "" << 0;
        QTest::newRow("a release 5 pixels away in y does nothing")
            << QStringList{"A"} << "p 250 150; r 250 145" << "" << 0;
        QTest::newRow("Ctrl on empty canvas changes nothing")
            << QStringList{"A"} << "p 250 150 c; r 250 150 c" << "A" << 0;
        // The press at x 296 misses S, whose left edge is at 300, and the release lands exactly on
        // that edge. So the element is looked up at the release point, and the left edge counts as
        // inside.
        QTest::newRow("release 4 pixels from a Ctrl press selects there")
            << QStringList{} << "p 296 30 c; r 300 30 c" << "S" << 1;
        QTest::newRow("release 5 pixels from a Ctrl press selects nothing")
            << QStringList{} << "p 295 30 c; r 300 30 c" << "" << 0;
        QTest::newRow("overlap: the later note") << QStringList{} << "p 90 30" << "B" << 1;
        // B starts at (80, 20) and is 100 by 50, so (180, 70) is its far corner: the right and
        // bottom edges belong to the note as well.
        QTest::newRow("right edge inside") << QStringList{} << "p 180 70" << "B" << 1;
        QTest::newRow("a link over a note") << QStringList{} << "p 410 210" << "LR" << 1;
        QTest::newRow("a note over a link") << QStringList{} << "p 460 210" << "N" << 1;
        // At y 225 the press is 15 units below the link's line at 210 but still above M's lower
        // edge at 230.
        QTest::newRow("beside the link: the note under it") << QStringList{} << "p 410 225" << "M" << 1;
        QTest::newRow("background shape passed") << QStringList{} << "p 10 210" << "C" << 1;
        // The point lies in G and outside C. With G passed over it counts as empty canvas, so the
        // press clears A without an announcement.
        QTest::newRow("background shape passed, miss below it") << QStringList{"A"} << "p 80 280" << "" << 0;
        // Capital letters stand for the right button; the selection stays as it was.
        QTest::newRow("a right press stores only") << QStringList{"A"} << "P 330 30; R 330 30" << "A" << 0;
    }
    void clicks()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, steps);
        QFETCH(QString, after);
        QFETCH(int, announcements);
        Scene scene;
        showDocumentAtTop();
        // Selecting the starting elements must not add to the count, since rows that begin with a
        // selection may expect 0 announcements.
        scene.select(before);
        for (const QString &step : steps.split(';')) {
            // simplified() drops the blank left after each semicolon, so "p 10 10; r 13 14" gives
            // the words p, 10, 10 and then r, 13, 14. Without it the second step would start with
            // an empty word.
            const QStringList w = step.simplified().split(' ');
            // A fourth word is optional: "c" means Ctrl and any other word there is read as
            // Ctrl+Shift.
            const Qt::KeyboardModifiers m = w.size() < 4 ? Qt::NoModifier
                                            : w[3] == "c" ? Qt::KeyboardModifiers(Qt::ControlModifier)
                                                          : Qt::ControlModifier | Qt::ShiftModifier;
            // A lower-case letter equals its own lower-case form and gives the left button; "P"
            // and "R" do not and give the right one.
            const Qt::MouseButton b = w[0].toLower() == w[0] ? Qt::LeftButton : Qt::RightButton;
            if (w[0].toLower() == "p")
                press(w[1].toInt(), w[2].toInt(), m, b);
            else
                release(w[1].toInt(), w[2].toInt(), m, b);
        }
        QCOMPARE(scene.selection(), after);
        QCOMPARE(announced, announcements);
        const MouseSelectState *st = mouseSelectState();
        const QStringList last = steps.split(';').last().simplified().split(' ');
        // A press stores its point in document units even when it selects nothing: "p 330 30 c"
        // must leave 330 and 30. Rows that end with a release are not checked for this.
        if (last[0].toLower() == "p") {
            QCOMPARE(st->clickX, last[1].toInt());
            QCOMPARE(st->clickY, last[2].toInt());
        }
    }

    // At every zoom, a press anywhere selects what a search from the top of the paint order
    // finds under the press: overlapping notes and shapes, a background shape, links of a thin
    // and a wide layer over notes and out beyond the window.
    void pressPicksTheTopmost_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("40") << 40;
        QTest::newRow("100") << 100;
        QTest::newRow("250") << 250;
    }
    // Scans the window in a grid and compares each click with a plain backward walk through the
    // z-order list. The walk serves as the reference, so it should stay simple and not borrow the
    // lookup used by the selection code.
    void pressPicksTheTopmost()
    {
        QFETCH(int, zoom);
        NamedScene scene;
        QVector<GraphicElement *> order;
        // The notes step 37 units across in four columns and 23 units down each time, while each
        // is 60 by 30. Neighbours therefore overlap, and many points have more than one candidate.
        // Some coordinates are negative on purpose: note 0 sits at (-40, -30).
        for (int i = 0; i < 12; ++i)
            order << scene.placed(-40 + 37 * (i % 4), -30 + 23 * i, 60, 30, QString::number(i));
        order << scene.shapeAt(30, 40, 70, 90);
        auto *ground = scene.shapeAt(-60, 60, 200, 120);
        ground->setAsBackground(true);
        order << ground;
        scene.layer(1);
        scene.layer(14);
        order << scene.join(static_cast<GeNode *>(order[0]), static_cast<GeNode *>(order[11]), 0);
        // The far note at (3000, 2500) lies outside the scanned area at all three zooms, so this
        // link leaves the window. The note is not in the order list, and a failure message that
        // had to name it would print -1.
        order << scene.join(static_cast<GeNode *>(order[3]), scene.placed(3000, 2500, 20, 20, "far"), 1);
        order << scene.placed(20, 100, 40, 40, "top");
        // The document's origin goes to window point (150, top + 120), which brings the elements
        // with negative coordinates into the scanned area.
        canvastest::setView(zoom, 150, top + 120);
        updateCanvas(window);
        window->grab();
        const auto *entries = scene.root->zOrderRefList();
        int hits = 0;
        // The steps give 52 rows of 56 points, 2912 clicks for each zoom.
        for (int wy = top + 40; wy < top + 400; wy += 7) {
            for (int wx = 10; wx < 400; wx += 7) {
                // Selection is kept in two places, a flag on the element and the list at the root,
                // and both must be cleared together. Otherwise a click on an element still marked
                // as selected would keep the old selection instead of making a new one.
                for (GraphicElement *e : scene.root->selectedRefList()->list())
                    e->setSelected(false);
                scene.root->selectedRefList()->clear();
                windowtest::sendMouse(window, QEvent::MouseButtonPress, wx, wy, Qt::LeftButton, Qt::LeftButton);
                windowtest::sendMouse(window, QEvent::MouseButtonRelease, wx, wy, Qt::LeftButton, Qt::NoButton);
                // The point is read back from the code under test, already turned into document
                // units. Converting wx and wy here could round differently at 40 or 250 percent
                // and give false failures along the edges.
                const int x = mouseSelectState()->clickX;
                const int y = mouseSelectState()->clickY;
                GraphicElement *expected = nullptr;
                // The last entry is painted last and so lies on top; the loop stops at the first
                // match from that end. Links are tested against their line, while nodes are tested
                // against their area after unselectable backgrounds have been ruled out.
                for (int i = entries->count() - 1; i >= 0 && !expected; --i) {
                    GraphicElement *e = entries->at(i)->geRef();
                    if (e->typeCode() == TypeLinkRef ? com::vorlen::utils::hitTestLink(static_cast<LinkRef *>(e), x, y)
                                                     : !com::vorlen::utils::unselectableBackground(e)
                                                           && com::vorlen::utils::nodeContainsPoint(static_cast<GeNode *>(e), x, y))
                        expected = e;
                }
                const QVector<GraphicElement *> selected = scene.root->selectedRefList()->list();
                const QVector<GraphicElement *> wanted = expected ? QVector<GraphicElement *>{expected} : QVector<GraphicElement *>{};
                if (selected != wanted)
                    QFAIL(qPrintable(QString("at (%1, %2): %3 selected, %4 under it")
                                         .arg(x)
                                         .arg(y)
                                         .arg(selected.isEmpty() ? "nothing" : QString::number(order.indexOf(selected[0])))
                                         .arg(expected ? QString::number(order.indexOf(expected)) : "nothing")));
                // Without this count the test could pass with every click on empty canvas, where
                // nothing is both selected and expected.
                hits += expected ? 1 : 0;
            }
        }
        // the points meet notes, shapes and links
        QVERIFY(hits > 100);
    }

    // A click renders again only where selection marks came or went, and the window shows what a
    // render of the whole picture shows: frames of notes and shapes of their own border, a link's
    // squares on a wide layer, at 1:1 and zoomed, with the z-order numbers shown.
    void clickShowsWhatAWholeRenderShows_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("numbers");
        QTest::newRow("a note replaces a note and a link") << QStringList{"B", "LR"} << "p 10 10; r 10 10" << 100 << false;
        QTest::newRow("a link replaces notes") << QStringList{"A", "S"} << "p 350 210; r 350 210" << 100 << false;
        QTest::newRow("Ctrl adds a shape") << QStringList{"A"} << "p 330 30 c; r 330 30 c" << 100 << false;
        QTest::newRow("Ctrl takes a link out") << QStringList{"LR", "N"} << "p 350 210 c; r 350 210 c" << 100 << false;
        QTest::newRow("empty canvas clears") << QStringList{"A", "B", "S", "LR", "M"} << "p 250 150; r 250 150" << 100 << false;
        QTest::newRow("a selected note keeps the selection") << QStringList{"A", "S"} << "p 10 10; r 10 10" << 100 << false;
        QTest::newRow("zoomed in") << QStringList{"B", "LR"} << "p 10 10; r 10 10" << 170 << false;
        QTest::newRow("zoomed out, a link") << QStringList{"A", "N"} << "p 350 210; r 350 210" << 60 << false;
        QTest::newRow("z-order numbers") << QStringList{"B", "LR"} << "p 460 210; r 460 210" << 100 << true;
    }
    // Takes one picture after the clicks, then forces a full update and takes another. A mark left
    // behind, or one not drawn because the refreshed area was too small, shows up as a difference
    // between the two.
    void clickShowsWhatAWholeRenderShows()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, steps);
        QFETCH(int, zoom);
        QFETCH(bool, numbers);
        Scene scene;
        // B stops using the document's style and takes a border of 4, which pushes its selection
        // frame further out than the frames of the other notes.
        static_cast<NoteRef *>(scene.named["B"])->setUseDefaultStyle(false);
        static_cast<NoteRef *>(scene.named["B"])->setBorder(4);
        // With a layer width of 9 the link's squares are int(9 * 1.2 + 4) = 14 units wide, so they
        // reach well past the line itself.
        scene.root->layerList()->at(0)->setWidth(9);
        canvastest::view()->setShowZOrder(numbers);
        canvastest::setView(zoom, 20, top + 20);
        scene.select(before);
        updateCanvas(window);
        window->grab();
        // Read only after the first grab, so that the full render needed to show the scene is not
        // counted against the clicks.
        const quint64 renders = paintMainCtx()->documentRenders;
        const double s = zoom / 100.0;
        for (const QString &step : steps.split(';')) {
            const QStringList w = step.simplified().split(' ');
            const Qt::KeyboardModifiers m = w.size() < 4 ? Qt::NoModifier : Qt::KeyboardModifiers(Qt::ControlModifier);
            // Turns a document point into a window point by hand, matching the origin given to
            // setView. At zoom 170 the point (10, 10) becomes x 20 + 17 = 37 and y top + 37.
            const int x = 20 + qRound(w[1].toInt() * s);
            const int y = top + 20 + qRound(w[2].toInt() * s);
            const bool down = w[0] == "p";
            windowtest::sendMouse(window, down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, x, y,
                                  Qt::LeftButton, down ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton, m);
        }
        // This grab has to come before the next updateCanvas, which would repaint everything and
        // hide whatever the partial rendering had missed.
        const QImage shown = window->grab().toImage();
        // only parts were rendered
        QCOMPARE(paintMainCtx()->documentRenders, renders);
        updateCanvas(window);
        const QImage whole = window->grab().toImage();
        canvastest::view()->setShowZOrder(false);
        // An empty rectangle means that no pixel differs between the two pictures.
        QCOMPARE(inkBox(shown, whole), QRect());
    }

    // With the setting on, the point that gives C in clicks() gives G, because G is painted over
    // C.
    void backgroundShapeWhenSelectable()
    {
        Scene scene;
        showDocumentAtTop();
        canvastest::view()->setSelectBackgroundGe(true);
        click(10, 210);
        QCOMPARE(scene.selection(), QString("G"));
    }

    // With this tool chosen a click on S must not select it, and a click on empty canvas must not
    // clear A.
    void noSelectionWithADrawingTool()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"A"});
        canvastest::view()->setCurrentTool(3);
        click(330, 30);
        click(250, 150);
        QCOMPARE(scene.selection(), QString("A"));
        QCOMPARE(announced, 0);
    }

    // The event named for deselecting in fact inverts the selection. The two notes come back in
    // the order they were made, with flags and list in agreement, and the whole change is
    // announced once.
    void invertKeepsPaintOrder()
    {
        canvastest::Canvas c;
        auto *first = c.noteAt(0, 0, 10, 10);
        auto *second = c.shapeAt(20, 0, 10, 10);
        auto *third = c.noteAt(40, 0, 10, 10);
        c.root->appendToSelectedRefList(second);
        second->setSelected(true);
        OnDeselectAllAction::fire(window);
        QCOMPARE(c.root->selectedRefList()->list(), (QVector<GraphicElement *>{first, third}));
        QVERIFY(first->selected() && !second->selected() && third->selected());
        QCOMPARE(announced, 1);
    }

    // The keys and the action events: which command, announced as an action on keys only.
    void commands_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("announcedAsAction");
        // L comes first because it was selected beforehand; the others are added behind it in
        // paint order. G is absent as an unselectable background.
        QTest::newRow("Ctrl+A") << "Ctrl+A" << "L A B S C R M LR N" << true;
        QTest::newRow("Ctrl+Shift+A is no key") << "Ctrl+Shift+A" << "L" << false;
        // The link was joined from L to R, so starting at L the linked and the directed command
        // reach the same elements. These rows tell apart the triggers, not the two commands.
        QTest::newRow("Alt+S") << "Alt+S" << "L LR R" << true;
        QTest::newRow("Alt+D") << "Alt+D" << "L LR R" << true;
        QTest::newRow("select all action") << "OnSelectAllAction" << "L A B S C R M LR N" << false;
        QTest::newRow("linked action") << "OnSelectLinkedAllAction" << "L LR R" << false;
        QTest::newRow("directed action") << "OnSelectLinkedDirectionAllAction" << "L LR R" << false;
        QTest::newRow("invert action") << "OnDeselectAllAction" << "A B S C R M LR N" << false;
    }
    void commands()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, after);
        QFETCH(bool, announcedAsAction);
        // Each trigger runs twice, the second time with a note being edited. That note is C while
        // L is selected, so the edit alone blocks the commands, whichever note is selected.
        for (bool editing : {false, true}) {
            Scene scene;
            scene.select({"L"});
            if (editing)
                scene.root->setEditingNoteRef(static_cast<NoteRef *>(scene.named["C"]));
            log.clear();
            announced = 0;
            if (trigger == "Ctrl+A")
                key(Qt::Key_A, Qt::ControlModifier);
            else if (trigger == "Ctrl+Shift+A")
                key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
            else if (trigger == "Alt+S")
                key(Qt::Key_S, Qt::AltModifier);
            else if (trigger == "Alt+D")
                key(Qt::Key_D, Qt::AltModifier);
            else if (trigger == "OnSelectAllAction")
                OnSelectAllAction::fire(window);
            else if (trigger == "OnSelectLinkedAllAction")
                OnSelectLinkedAllAction::fire(window);
            else if (trigger == "OnSelectLinkedDirectionAllAction")
                OnSelectLinkedDirectionAllAction::fire(window);
            else
                OnDeselectAllAction::fire(window);
            if (editing) {
                QCOMPARE(scene.selection(), QString("L"));
                // The empty log shows that the command stopped before the action was started, not
                // merely before the selection changed.
                QCOMPARE(log, QStringList());
                continue;
            }
            QCOMPARE(scene.selection(), after);
            // A selection left at L is taken to mean that no command ran. A new row whose command
            // runs but ends with just L would be judged wrongly here.
            const bool ran = after != "L";
            QCOMPARE(log, ran ? (announcedAsAction ? QStringList{"start:", "announced"} : QStringList{"announced"})
                              : QStringList());
        }
    }

    // Background shapes stay out of the commands unless the setting lets them in.
    void selectAllPassesBackgrounds()
    {
        Scene scene;
        canvastest::view()->setSelectBackgroundGe(true);
        OnSelectAllAction::fire(window);
        QCOMPARE(scene.selection(), QString("A B S C G L R M LR N"));
    }

    // The frame of a selected node: the document's text colour blended into its background,
    // channels rotated and stretched onto 80 to 160; 3 wide, 2 units beyond the border.
    void nodeFrame_data()
    {
        QTest::addColumn<bool>("defaultStyle");
        QTest::addColumn<int>("documentBorder");
        QTest::addColumn<int>("ownBorder");
        // The unused border differs from the one that counts, here 5 against 0, so that reading
        // the wrong one changes the size of the frame.
        QTest::newRow("document border 0") << true << 0 << 5;
        QTest::newRow("document border 3") << true << 3 << 0;
        QTest::newRow("own border 4") << false << 1 << 4;
    }
    void nodeFrame()
    {
        QFETCH(bool, defaultStyle);
        QFETCH(int, documentBorder);
        QFETCH(int, ownBorder);
        Styled s;
        s.root->props()->setBorder(documentBorder);
        NoteRef *n = s.placed(50, 40, 100, 60, "");
        n->setUseDefaultStyle(defaultStyle);
        n->setBorder(ownBorder);
        QCOMPARE(selectionFrameColour(), QColor(160, 80, 80));
        const auto frame = [&] {
            return picture([&](QPainter *p, const QFontMetrics *) { paintSelectionFrame(nullptr, p, n); });
        };
        // The note is not selected yet, so the picture must stay blank.
        QCOMPARE(inkBox(frame()), QRect());
        n->setSelected(true);
        const QImage image = frame();
        // For an own border of 4 the rectangle starts at (44, 34) and is 112 by 72; with the pen
        // the ink covers (43, 33) to a size of 115 by 75.
        const int b = defaultStyle ? documentBorder : ownBorder;
        // the pen's 3 pixels straddle the rectangle's edges
        QCOMPARE(inkBox(image), QRect(50 - b - 2 - 1, 40 - b - 2 - 1, 100 + 2 * b + 4 + 3, 60 + 2 * b + 4 + 3));
        QCOMPARE(image.pixelColor(50 - b - 2, 70), QColor(160, 80, 80));
        // The middle of the note stays white: the frame is an outline without a fill.
        QCOMPARE(image.pixelColor(100, 70), QColor(Qt::white));
        moveNotesContext()->dragging = true;
        QCOMPARE(inkBox(frame()), QRect());
    }

    // The marks of a selected link: squares of the layer's colour, int(width * 1.2 + 4) wide, at
    // both ends and the integer midpoint; dashed when the link has no direction; none on a layer
    // the document does not have.
    void linkMarks_data()
    {
        QTest::addColumn<int>("layerWidth");
        QTest::addColumn<int>("layerIndex");
        QTest::addColumn<bool>("directed");
        QTest::addColumn<int>("side");
        QTest::newRow("width 10: 16 units") << 10 << 0 << true << 16;
        QTest::newRow("width 3: 7 units") << 3 << 0 << true << 7;
        QTest::newRow("undirected: dashed") << 10 << 0 << false << 16;
        QTest::newRow("layer outside the list") << 10 << 5 << true << 0;
        QTest::newRow("negative layer") << 10 << -1 << true << 0;
    }
    void linkMarks()
    {
        QFETCH(int, layerWidth);
        QFETCH(int, layerIndex);
        QFETCH(bool, directed);
        QFETCH(int, side);
        canvastest::Canvas c;
        Layer *l = c.layer(layerWidth);
        l->setColor(new QColor(200, 0, 0));
        // The notes only serve to make a link. The marks are painted at the end points handed to
        // the call, not at the notes' own positions.
        LinkRef *link = c.join(c.noteAt(0, 0, 10, 10), c.noteAt(100, 0, 10, 10), layerIndex);
        link->link()->setDirection(directed);
        link->setSelected(true);
        const QImage image = picture([&](QPainter *p, const QFontMetrics *) {
            // The x values add up to 301, so the midpoint 150.5 must be cut to 150. An even sum
            // would not show the integer division.
            paintLinkSelectionFrame(nullptr, p, link, 51, 101, 250, 151);
        }, QSize(400, 300));
        if (side == 0) {
            QCOMPARE(inkBox(image), QRect());
            return;
        }
        // Halves are cut down as well: side 16 gives 8 and side 7 gives 3, so a square of odd
        // width is not centred exactly on its point.
        const int h = side / 2;
        // a one-pixel outline covers side + 1 pixels; the midpoint (150, 126)
        QCOMPARE(inkBox(image), QRect(51 - h, 101 - h, 250 - 51 + side + 1, 151 - 101 + side + 1));
        // Cuts out the surroundings of the midpoint with 10 pixels of margin, which keeps the end
        // squares out of the picture. The middle square must then start at (10, 10) in the
        // cut-out.
        QCOMPARE(inkBox(image.copy(140 - h, 116 - h, 20 + side + 1, 20 + side + 1)),
                 QRect(10, 10, side + 1, side + 1));
        QCOMPARE(image.pixelColor(51 - h, 101 - h), QColor(200, 0, 0));
        // the top edge of the first square: whole when solid, with gaps when dashed
        int inked = 0;
        for (int x = 51 - h; x <= 51 - h + side; ++x)
            inked += image.pixelColor(x, 101 - h) != QColor(Qt::white);
        // All side + 1 pixels are inked when the outline is solid; a single gap is enough to count
        // as dashed.
        QCOMPARE(inked == side + 1, directed);
        link->setSelected(false);
        QCOMPARE(inkBox(picture([&](QPainter *p, const QFontMetrics *) {
            paintLinkSelectionFrame(nullptr, p, link, 51, 101, 250, 151);
        })), QRect());
    }

    // The marks reach the canvas through the document painter's hooks.
    void marksOnTheCanvas()
    {
        Scene scene;
        // clear of the tool bars, which cover the rows above the canvas
        top += 50;
        showDocumentAtTop();
        // Makes the next grab render the document, so that the plain picture shows the scene
        // before the click.
        paintMainCtx()->documentDirty = true;
        const QImage plain = window->grab().toImage();
        click(330, 30);
        QCOMPARE(scene.selection(), QString("S"));
        // No update is asked for between the click and this grab: the click itself has to cause
        // the repainting.
        const QImage marked = window->grab().toImage();
        // the frame (298, -2) 64 x 64, its pen 3 wide; antialiased when an element before it left
        // antialiasing on
        const QRect ink = inkBox(marked, plain);
        QVERIFY2(near(ink, QRect(298 - 1, -2 - 1 + top, 64 + 3, 64 + 3), 1),
                 qPrintable(QString("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        // S spans y 0 to 60, so this pixel lies halfway down the left side of its frame, away from
        // the corners.
        QCOMPARE(marked.pixelColor(298, 30 + top), QColor(160, 80, 80));
    }
};

QTEST_MAIN(TestMouseSelect)
#include "tst_mouseselect.moc"
