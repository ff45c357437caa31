// Arrow keys move the selected notes and shapes, one unit or ten with exactly Ctrl, each press
// that moves something one undo step; links, an empty selection, other keys and in-place editing
// move nothing and record nothing.
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "interaction/keyboardmove.h"
#include "canvas/canvastest.h"

#include <QJsonObject>
#include <QKeyEvent>
#include <QtTest>

using namespace canvastest;
using namespace com::vorlen::pinwell::ui;
using namespace com::vorlen::pinwell::ui::basic;

namespace {

// The event lives on the stack and is valid only while fire runs, so the checks that follow a
// press count on the move being complete when fire returns.
void press(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, m);
    OnMainWinKeyPress::fire(nullptr, &e);
}

// Selection is kept in two places, the root's selected list and the element's own flag. Both are
// set here so that they agree whichever one the code under test reads.
void select(Canvas &c, GraphicElement *e)
{
    c.root->appendToSelectedRefList(e);
    e->setSelected(true);
}

} // namespace

class TestKeyboardMove : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registration comes before the start event is fired, so that anything it hooks to the
        // start is already in place. Without both calls the presses in the tests below could reach
        // no handler.
        registerKeyboardMove();
        com::vorlen::pinwell::AppStart::fire();
    }

    void steps_data()
    {
        QTest::addColumn<int>("key");
        // The modifiers travel as a plain int, a type Qt Test columns take without registration,
        // and steps() turns them back into flags for the press.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPoint>("step");
        QTest::newRow("Right") << int(Qt::Key_Right) << int(Qt::NoModifier) << QPoint(1, 0);
        QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << QPoint(10, 0);
        // Ctrl together with Shift steps by 1, not 10: the modifiers must equal Ctrl exactly, so
        // testing only for the Ctrl bit would fail this row.
        QTest::newRow("Ctrl+Shift+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << QPoint(1, 0);
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << QPoint(1, 0);
        QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier) << QPoint(-1, 0);
        QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << QPoint(0, -10);
        QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << QPoint(0, 1);
        QTest::newRow("Shift+Down") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << QPoint(0, 1);
        // A null step marks a key that must move nothing; steps() derives from it that no undo
        // step is expected.
        QTest::newRow("another key") << int(Qt::Key_Home) << int(Qt::NoModifier) << QPoint(0, 0);
    }
    // A note, a fixed shape and a link selected, an unselected note: the two nodes move together,
    // as one undo step that undo takes back.
    void steps()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPoint, step);
        Canvas c;
        c.layer(2);
        NoteRef *note = c.noteAt(10, 20, 30, 40);
        ShapeRef *shape = c.shapeAt(100, 200, 30, 40);
        // Being fixed does not hold the shape back: it is expected to move by the same step as the
        // note.
        shape->setFixed(true);
        NoteRef *other = c.noteAt(300, 300, 10, 10);
        LinkRef *link = c.join(note, other);
        select(c, note);
        // The link sits between the two nodes in the selection, so a handler that stopped at the
        // first link would leave the shape behind.
        select(c, link);
        select(c, shape);
        registerElementsOf(c);
        // Counted after the setup, so that only what the press records is compared.
        const int undoSteps = c.util.undoList.size();
        press(key, Qt::KeyboardModifiers(modifiers));
        // Only the position changes, the size stays. For Ctrl+Up, step (0, -10), the note goes
        // from 10,20 to 10,10 and the shape from 100,200 to 100,190.
        QCOMPARE(rectText(note->bound()), QString("%1,%2,30,40").arg(10 + step.x()).arg(20 + step.y()));
        QCOMPARE(rectText(shape->bound()), QString("%1,%2,30,40").arg(100 + step.x()).arg(200 + step.y()));
        QCOMPARE(rectText(other->bound()), QString("300,300,10,10"));
        const bool moved = !step.isNull();
        QCOMPARE(c.util.undoList.size(), undoSteps + (moved ? 1 : 0));
        if (!moved)
            return;
        // One undo must bring back both nodes, which shows that the single step holds the whole
        // move.
        c.util.undo();
        QCOMPARE(rectText(note->bound()), QString("10,20,30,40"));
        QCOMPARE(rectText(shape->bound()), QString("100,200,30,40"));
    }

    void nothingMoves_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("only a link selected") << "link";
        // This value matches neither branch of nothingMoves(), so the selection stays empty.
        QTest::newRow("nothing selected") << "none";
        QTest::newRow("a note edited in place") << "editing";
    }
    void nothingMoves()
    {
        QFETCH(QString, condition);
        Canvas c;
        c.layer(2);
        NoteRef *a = c.noteAt(0, 0, 10, 10);
        NoteRef *b = c.noteAt(100, 0, 10, 10);
        LinkRef *link = c.join(a, b);
        if (condition == "link")
            select(c, link);
        if (condition == "editing") {
            // A movable note is selected while the other one is being edited, so it is the editing
            // alone that keeps it in place.
            select(c, a);
            c.root->setEditingNoteRef(b);
        }
        registerElementsOf(c);
        const int undoSteps = c.util.undoList.size();
        press(Qt::Key_Right);
        press(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(rectText(a->bound()), QString("0,0,10,10"));
        QCOMPARE(rectText(b->bound()), QString("100,0,10,10"));
        QCOMPARE(c.util.undoList.size(), undoSteps);
    }

    // Each press is its own step.
    void onePressOneStep()
    {
        Canvas c;
        NoteRef *note = c.noteAt(0, 0, 10, 10);
        select(c, note);
        registerElementsOf(c);
        const int undoSteps = c.util.undoList.size();
        press(Qt::Key_Right);
        press(Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(c.util.undoList.size(), undoSteps + 2);
        c.util.undo();
        // The note went from 0 to 1 and then to 11. Undoing only the second press leaves it at 1;
        // merged presses would give 0.
        QCOMPARE(rectText(note->bound()), QString("1,0,10,10"));
    }

    // Nudges of notes and shapes (one of them fixed, a markup note showing the shape in its box,
    // linked notes carrying an annotation) undone one by one give back the document as the file
    // held it before each, and redone the document each made.
    void undoAndRedoRestoreTheDocument_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("one step") << QStringList{"Right"};
        QTest::newRow("ten units") << QStringList{"Ctrl+Down"};
        QTest::newRow("steps every way") << QStringList{"Left", "Ctrl+Up", "Right", "Down", "Ctrl+Left"};
        QTest::newRow("there and back") << QStringList{"Right", "Left", "Right"};
    }
    void undoAndRedoRestoreTheDocument()
    {
        QFETCH(QStringList, keys);
        Canvas c;
        c.layer(2);
        NoteRef *a = c.noteAt(10, 20, 30, 40, "a");
        NoteRef *b = c.noteAt(200, 20, 30, 40, "b");
        NoteRef *shown = c.noteAt(100, 100, 20, 20, "on the link");
        ShapeRef *shape = c.shapeAt(100, 200, 30, 40);
        shape->setFixed(true);
        // The markup refers to the container by the id "m", which has to match the one set on the
        // box below.
        NoteRef *markup = c.noteAt(300, 300, 80, 40, "\\<inc:\"m\">");
        markup->setTextMode(int(TextMode::OX_TEXT));
        auto *box = c.attached(new Container());
        markup->appendToIncContainerList(box);
        box->setId("m");
        // The box and the shape point at each other, so both directions are set.
        box->setNode(shape);
        shape->setContainer(box);
        c.annotate(c.join(a, b), shown);
        // The casts give the list one element type, which the loop needs. Note b stays unselected,
        // so the link has one end that moves and one that rests.
        for (GraphicElement *e : {static_cast<GraphicElement *>(a), static_cast<GraphicElement *>(shown),
                                  static_cast<GraphicElement *>(shape), static_cast<GraphicElement *>(markup)})
            select(c, e);
        registerElementsOf(c);
        // the reference setters of the wiring record: no step of the test
        c.util.discardTransaction();
        // Each call takes a new snapshot of the whole document, so a difference anywhere in what
        // is saved shows up, not just one in the bounds.
        const auto document = [&c] { return c.util.singleDocToJson(c.root).toObject(); };

        // states[i] is the document after i presses, with the untouched one at index 0, so there
        // is one more state than there are keys.
        QList<QJsonObject> states{document()};
        for (const QString &k : keys) {
            const bool ctrl = k.startsWith("Ctrl+");
            const QString name = ctrl ? k.mid(5) : k;
            const int key = name == "Left" ? Qt::Key_Left : name == "Right" ? Qt::Key_Right
                            : name == "Up" ? Qt::Key_Up : Qt::Key_Down;
            press(key, ctrl ? Qt::ControlModifier : Qt::NoModifier);
            // Each press must change the document, or the undo comparisons would prove nothing.
            // Only the previous state is compared, since "there and back" may return to an earlier
            // one.
            QVERIFY(document() != states.last());
            states << document();
        }
        // The second round undoes steps that have already been redone, so redo must leave the
        // history fit for another undo.
        for (int round = 0; round < 2; ++round) {
            // With five keys the first undo must give states[4] and the last states[0]; the redo
            // loop then climbs from states[1] to states[5].
            for (int i = keys.size() - 1; i >= 0; --i) {
                c.util.undo();
                QCOMPARE(document(), states.at(i));
            }
            for (int i = 1; i <= keys.size(); ++i) {
                c.util.redo();
                QCOMPARE(document(), states.at(i));
            }
        }
    }

private:
    // Ids for the elements, as a read document has them, so that their changes can be undone.
    static void registerElementsOf(Canvas &c)
    {
        // idOf is called for its effect, and its result is dropped. Elements are reached through
        // the z-order list, so call this after the last one is added: a later one would get no id
        // here.
        auto *context = c.util.context;
        context->idOf(c.root);
        for (auto *z : c.root->zOrderRefList()->list()) {
            context->idOf(z);
            context->idOf(z->geRef());
        }
    }
};

QTEST_MAIN(TestKeyboardMove)
#include "tst_keyboardmove.moc"
