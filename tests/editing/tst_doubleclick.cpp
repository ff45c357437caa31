// The left double click on the canvas, as the window publishes it to both modules: what the top-
// most element under the pointer, the modifiers, the settings' double-click action and drawing
// tool make of it (a split link, a new note or shape, an edited note, or nothing), and which note
// opens where notes overlap or the pointer is near a note's side.
#include "editing/doubleclick.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "canvas/state/editnotestate.h"
#include "editingtest.h"

#include <QMouseEvent>
#include <QtTest>

using namespace canvastest;
using namespace editingtest;
using namespace com::vorlen::pinwell::ui::crud;
using com::vorlen::pinwell::ui::OnMainWinDoubleClick;

namespace {

// Gives "?" for a null placement or one that carries no note, so a listener handed such an element
// still logs a readable entry and the row fails on the text comparison instead of crashing.
QString textOf(NoteRef *n) { return n && n->note() ? n->note()->text() : "?"; }

} // namespace

// Each row of dispatch_data() builds a drawing, publishes one double click and compares the whole
// log with the events it expects. The listeners set up in initTestCase() write one line per event,
// so an unexpected extra event fails a row just as a missing one does. An empty list means that
// none of the five watched events may fire.
class TestDoubleClick : public QObject {
    Q_OBJECT
    QStringList log;
    // The listeners write into log through a raw pointer, so cleanupTestCase() clears them while
    // this object still exists.
    Subscriptions events;

private slots:
    // The two modules are registered before the start events are fired, and their pointers are
    // checked after both events. The watching listeners are added last, once the modules are known
    // to be there.
    void initTestCase()
    {
        registerNewGraphicElement();
        registerCheckMainWinDoubleClick();
        com::vorlen::pinwell::AppStart::fire();
        com::vorlen::pinwell::ui::OnMainWinInitComplete::fire(nullptr);
        QVERIFY(newGraphicElementModule && checkMainWinDoubleClickModule);
        QStringList *l = &log;
        // The three last parts are joined without separators and a false flag leaves nothing
        // behind. With x 400, y 300, point false, no text and keep true the entry reads "new note
        // 400,300 keep", which is the form the rows expect.
        events.listen(OnNewNote::create([l](MainWindow *, double x, double y, bool point, QString text, bool keep) {
            *l << QString("new note %1,%2 %3%4%5").arg(x).arg(y).arg(point ? "point" : "").arg(text).arg(keep ? "keep" : "");
        }));
        events.listen(
            OnNewShape::create([l](MainWindow *, int x, int y) { *l << QString("new shape %1,%2").arg(x).arg(y); }));
        events.listen(OnStartEditNote::create(
            [l](MainWindow *, NoteRef *n, bool all) { *l << QString("edit %1%2").arg(textOf(n)).arg(all ? " all" : ""); }));
        events.listen(OnStartEditOxTextNote::create(
            [l](MainWindow *, NoteRef *n, bool all) { *l << QString("markup %1%2").arg(textOf(n)).arg(all ? " all" : ""); }));
        // The link is named by the note it starts from. The static cast holds because the rows of
        // this test join notes and not shapes.
        events.listen(OnSplitLink::create([l](MainWindow *, double x, double y, LinkRef *link) {
            *l << QString("split %1,%2 %3").arg(x).arg(y).arg(link ? textOf(static_cast<NoteRef *>(link->fromNoteRef())) : "?");
        }));
    }
    void cleanupTestCase() { events.clear(); }
    void init()
    {
        // QtTest calls init() before each row, so entries of one row can't leak into the next. The
        // editing flag is reset here too, because a failed comparison in
        // theEditedNoteStaysInItsEditor() returns before that test has cleared it.
        log.clear();
        editNoteState()->editing = false;
    }

    void dispatch_data()
    {
        // Buttons and modifiers travel as plain int and are cast back to Qt types in dispatch().
        // With action 0 a click on empty canvas asks for a note, with action 1 for a shape. Tool 0
        // lets a note open, while tool 3 stops that.
        QTest::addColumn<BuildDrawing>("build");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("tool");
        QTest::addColumn<QStringList>("fired");
        const int none = Qt::NoModifier;
        const int left = Qt::LeftButton;
        // A note "n" at (100, 100, 200, 40); half the resize band 3, so 6 of each side is off limits.
        const BuildDrawing note = [](Canvas &c) { c.noteAt(100, 100, 200, 40, "n"); };
        const BuildDrawing empty = [](Canvas &) {};
        QTest::newRow("empty canvas") << empty << QPoint(400, 300) << left << none << 0 << 0
                                      << QStringList({"new note 400,300 keep"});
        QTest::newRow("empty canvas, shape action") << empty << QPoint(400, 300) << left << none << 1 << 0
                                                    << QStringList({"new shape 400,300"});
        // Each modifier yields a pair of rows: it stops creation on empty canvas but doesn't stop
        // a note from being edited. The value goes into the row name in hexadecimal, Shift giving
        // 2000000, to keep the names distinct.
        for (const int mod : {int(Qt::ShiftModifier), int(Qt::ControlModifier), int(Qt::AltModifier)}) {
            QTest::newRow(qPrintable(QString("empty canvas, modifier %1").arg(mod, 0, 16)))
                << empty << QPoint(400, 300) << left << mod << 0 << 0 << QStringList();
            QTest::newRow(qPrintable(QString("note, modifier %1").arg(mod, 0, 16)))
                << note << QPoint(150, 120) << left << mod << 0 << 0 << QStringList({"edit n"});
        }
        QTest::newRow("right button") << empty << QPoint(400, 300) << int(Qt::RightButton) << none << 0 << 0
                                      << QStringList();
        QTest::newRow("note") << note << QPoint(150, 120) << left << none << 0 << 0 << QStringList({"edit n"});
        // The band applies to the left and right sides alone: y 100 lies exactly on the top border
        // and the note still opens.
        QTest::newRow("note's top edge") << note << QPoint(150, 100) << left << none << 0 << 0 << QStringList({"edit n"});
        // The note's left is 100, so x 105 is 5 inside and falls in the band of 6, while x 106 is
        // the first that opens the note. On the other side x 295 is 5 short of the right border at
        // 300 and is refused again.
        QTest::newRow("note, within the left band") << note << QPoint(105, 120) << left << none << 0 << 0 << QStringList();
        QTest::newRow("note, left band's end") << note << QPoint(106, 120) << left << none << 0 << 0 << QStringList({"edit n"});
        QTest::newRow("note, within the right band") << note << QPoint(295, 120) << left << none << 0 << 0 << QStringList();
        // Text mode 1 sends the note to the other edit event, which logs "markup" in place of
        // "edit".
        QTest::newRow("markup note") << BuildDrawing([](Canvas &c) { c.noteAt(100, 100, 200, 40, "m")->setTextMode(1); })
                                     << QPoint(150, 120) << left << none << 0 << 0 << QStringList({"markup m"});
        QTest::newRow("note, drawing tool") << note << QPoint(150, 120) << left << none << 0 << 3 << QStringList();
        QTest::newRow("empty canvas, drawing tool") << empty << QPoint(400, 300) << left << none << 0 << 3
                                                    << QStringList({"new note 400,300 keep"});
        // A shape doesn't count as occupied ground. The click at (150, 150) is well inside it, yet
        // the settings' action decides between a new note and a new shape just as on empty canvas.
        const BuildDrawing shape = [](Canvas &c) { c.shapeAt(100, 100, 200, 100); };
        QTest::newRow("shape, note action") << shape << QPoint(150, 150) << left << none << 0 << 0
                                            << QStringList({"new note 150,150 keep"});
        QTest::newRow("shape, shape action") << shape << QPoint(150, 150) << left << none << 1 << 0
                                             << QStringList({"new shape 150,150"});
        // The earlier of two overlapping notes in the note list opens, though the later lies on top.
        QTest::newRow("overlapping notes") << BuildDrawing([](Canvas &c) {
            // The click at (150, 120) is 50 inside the first note and 30 inside the second, clear
            // of the side bands of both, so nothing but the choice between the two decides the
            // result.
            c.noteAt(100, 100, 200, 40, "first");
            c.noteAt(120, 110, 200, 40, "second");
        }) << QPoint(150, 120) << left << none << 0 << 0 << QStringList({"edit first"});
        QTest::newRow("overlapping notes, first on top") << BuildDrawing([](Canvas &c) {
            // The same boxes, with the first note taken out of the order and put back after the
            // second was added. The result is unchanged, so together with the row before it shows
            // that stacking doesn't pick the note that opens.
            NoteRef *first = c.noteAt(100, 100, 200, 40, "first");
            c.noteAt(120, 110, 200, 40, "second");
            c.unplace(first);
            c.zOrder(first);
        }) << QPoint(150, 120) << left << none << 0 << 0 << QStringList({"edit first"});
        // A link from "a" (0, 0, 10, 10) to "b" (100, 0, 10, 10), 4 wide: y 5 from x 10 to 100.
        const BuildDrawing link = [](Canvas &c) {
            c.layer(4);
            c.join(c.noteAt(0, 0, 10, 10, "a"), c.noteAt(100, 0, 10, 10, "b"));
        };
        // With the middle at y 5 and a width of 4 the link covers y 3 to 7. The clicks at y 6 and
        // y 4 are 1 off the middle and hit it; y 20 is 15 off and counts as empty canvas. The
        // double-click action plays no part on a link.
        QTest::newRow("link") << link << QPoint(50, 6) << left << none << 0 << 0 << QStringList({"split 50,6 a"});
        QTest::newRow("link, shape action") << link << QPoint(50, 4) << left << none << 1 << 0 << QStringList({"split 50,4 a"});
        QTest::newRow("beside the link") << link << QPoint(50, 20) << left << none << 0 << 0
                                         << QStringList({"new note 50,20 keep"});
        QTest::newRow("link with Ctrl") << link << QPoint(50, 6) << left << int(Qt::ControlModifier) << 0 << 0 << QStringList();
        QTest::newRow("link under a note") << BuildDrawing([](Canvas &c) {
            c.layer(4);
            c.join(c.noteAt(0, 0, 10, 10, "a"), c.noteAt(100, 0, 10, 10, "b"));
            // This note covers x 40 to 70 and y 0 to 20, so the click lies on it 10 from its left
            // side, outside the band. It is on top and wins over the link.
            c.noteAt(40, 0, 30, 20, "over");
        }) << QPoint(50, 6) << left << none << 0 << 0 << QStringList({"edit over"});
        // Notes whose borders touch: their link has no length and is never split.
        QTest::newRow("link between touching notes") << BuildDrawing([](Canvas &c) {
            c.layer(4);
            // The click falls on the shared border. A note 10 wide lies wholly within its two side
            // bands of 6, so neither note opens either and the log stays empty.
            c.join(c.noteAt(0, 0, 10, 10, "a"), c.noteAt(10, 0, 10, 10, "b"));
        }) << QPoint(10, 5) << left << none << 0 << 0 << QStringList();
        // The hyperlink badge left of a node: x from left - 25 to left - 5, y from top to top + 20.
        const BuildDrawing linked = [](Canvas &c) {
            // For a node at (100, 100) the badge spans x 75 to 95 and y 100 to 120. The corner
            // (75, 120) still belongs to it; x 74 is one step outside and makes a new note.
            c.noteAt(100, 100, 50, 20, "h")->note()->setHyperlink("https://example.org");
        };
        QTest::newRow("hyperlink badge") << linked << QPoint(85, 110) << left << none << 0 << 0 << QStringList();
        QTest::newRow("hyperlink badge's corner") << linked << QPoint(75, 120) << left << none << 0 << 0 << QStringList();
        QTest::newRow("left of the badge") << linked << QPoint(74, 110) << left << none << 0 << 0
                                           << QStringList({"new note 74,110 keep"});
        QTest::newRow("no hyperlink, no badge") << note << QPoint(85, 110) << left << none << 0 << 0
                                                << QStringList({"new note 85,110 keep"});
        QTest::newRow("shape's hyperlink badge") << BuildDrawing([](Canvas &c) {
            c.shapeAt(100, 100, 50, 20)->shape()->setHyperlink("https://example.org");
        }) << QPoint(85, 110) << left << none << 0 << 0 << QStringList();
    }
    void dispatch()
    {
        // The click is published with a null window, so what it triggers has to work from the
        // event, the view and the document alone.
        QFETCH(BuildDrawing, build);
        QFETCH(QPoint, at);
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, action);
        QFETCH(int, tool);
        QFETCH(QStringList, fired);
        Canvas c;
        // This width of 3 is what gives the side bands of 6 that the note rows count on. The view
        // is set to 100 with no offset, so a row's point is the same on the screen and in the
        // document.
        c.root->props()->setHalfDragNoteEdgeWidth(3);
        setView(100, 0, 0);
        view()->setDblclkAction(action);
        view()->setCurrentTool(tool);
        build(c);
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(at), Qt::MouseButton(button), Qt::MouseButtons(button),
                      Qt::KeyboardModifiers(modifiers));
        OnMainWinDoubleClick::fire(nullptr, &e);
        QCOMPARE(log, fired);
        // An in-place edit also has to record where the button went down. The "markup" entries and
        // the creations aren't held to that.
        if (fired.size() == 1 && fired.first().startsWith("edit"))
            QCOMPARE(QPoint(editNoteState()->pressX, editNoteState()->pressY), at);
    }

    // The note being edited is left to its editor; another note under the pointer would open.
    void theEditedNoteStaysInItsEditor()
    {
        Canvas c;
        NoteRef *n = c.noteAt(100, 100, 200, 40, "n");
        // Both the document's editing note and the state's flag are set, as they are during a real
        // edit.
        c.root->setEditingNoteRef(n);
        editNoteState()->editing = true;
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(150, 120), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        setView(100, 0, 0);
        OnMainWinDoubleClick::fire(nullptr, &e);
        QCOMPARE(log, QStringList());
        // Just the flag is cleared; the document still names the note as the one being edited.
        // That the same event now opens it shows that the flag is needed to hold the click back.
        editNoteState()->editing = false;
        OnMainWinDoubleClick::fire(nullptr, &e);
        QCOMPARE(log, QStringList({"edit n"}));
    }
};

// The test class is defined in this .cpp, so its moc output has to be included after it, or its
// meta-object code would be missing at link time.
QTEST_MAIN(TestDoubleClick)
#include "tst_doubleclick.moc"
