// The three selection action lists: entries kept in the order they were added, untouched until
// the first update (Qt's enabled default), then enabled from the notes and shapes of the
// selection; links count for nothing. An entry deleted with its menu drops out of its list.
#include "editing/selectionactions.h"
#include "canvas/canvastest.h"

#include <QAction>
#include <QtTest>

using namespace com::vorlen::pinwell::ui::framework;

// The three lists are global, so the four actions added in initTestCase stay in them through every
// later slot, and a slot sees the enabled states the previous one left. Qt Test runs the slots in
// declaration order, which keeps the check for empty lists ahead of anything that fills them.
class TestSelectionActions : public QObject {
    Q_OBJECT
    QAction *any = nullptr;
    QAction *anyToo = nullptr;
    QAction *notes = nullptr;
    QAction *shapes = nullptr;

    // Gives one digit per action in argument order, so a failed comparison shows the whole pattern
    // at once.
    static QString states(std::initializer_list<QAction *> actions)
    {
        QString s;
        for (QAction *a : actions)
            s += a->isEnabled() ? '1' : '0';
        return s;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(anySelectionActions()->size() + notesOnlyActions()->size() + shapesOnlyActions()->size(), 0);
        any = new QAction("复制");
        anyToo = new QAction("删除");
        notes = new QAction("合并");
        shapes = new QAction("同高");
        QCOMPARE(addToSelectionActions(any), any);
        QCOMPARE(addToSelectionActionGroup(notes, SelectionActionGroup::NotesOnly), notes);
        QCOMPARE(addToSelectionActionGroup(shapes, SelectionActionGroup::ShapesOnly), shapes);
        // Added after the notes and shapes entries, yet expected right behind the first one: the
        // group AnySelection and addToSelectionActions feed the same list.
        QCOMPARE(addToSelectionActionGroup(anyToo, SelectionActionGroup::AnySelection), anyToo);
        QCOMPARE(*anySelectionActions(), SelectionActionList({any, anyToo}));
        QCOMPARE(*notesOnlyActions(), SelectionActionList({notes}));
        QCOMPARE(*shapesOnlyActions(), SelectionActionList({shapes}));
        // nothing changes an entry before the first update
        QCOMPARE(states({any, anyToo, notes, shapes}), QString("1111"));
    }
    // The actions have no parent, so the test owns them and deletes them once the last slot has
    // run.
    void cleanupTestCase() { qDeleteAll(QList<QAction *>{any, anyToo, notes, shapes}); }

    void followTheSelection_data()
    {
        QTest::addColumn<int>("noteCount");
        QTest::addColumn<int>("shapeCount");
        QTest::addColumn<bool>("withLink");
        QTest::addColumn<QString>("enabled"); // any, any, notes only, shapes only
        QTest::newRow("notes") << 2 << 0 << false << "1110";
        QTest::newRow("notes and a link") << 1 << 0 << true << "1110";
        // A mixed selection turns off both narrow lists, because each needs its kind to be present
        // and the other absent.
        QTest::newRow("notes and shapes") << 1 << 2 << false << "1100";
        QTest::newRow("shapes") << 0 << 1 << false << "1101";
        QTest::newRow("links only") << 0 << 0 << true << "0000";
        QTest::newRow("nothing") << 0 << 0 << false << "0000";
    }
    void followTheSelection()
    {
        QFETCH(int, noteCount);
        QFETCH(int, shapeCount);
        QFETCH(bool, withLink);
        QFETCH(QString, enabled);
        // Puts the first list in the opposite of its expected state, so an update that does
        // nothing fails. For "1110" it is disabled beforehand, for "0000" enabled.
        canvastest::Canvas c;
        // what was there before decides nothing
        setActionsEnabled(*anySelectionActions(), !enabled.startsWith('1'));
        // Selection is kept in two places, the list in the document root and a flag on the
        // element, and both are set here.
        const auto select = [&](com::vorlen::pinwell::doc::GraphicElement *e) {
            c.root->appendToSelectedRefList(e);
            e->setSelected(true);
        };
        for (int i = 0; i < noteCount; ++i)
            select(c.noteAt(i * 50, 0, 40, 20));
        for (int i = 0; i < shapeCount; ++i)
            select(c.shapeAt(i * 50, 100, 40, 20));
        if (withLink) {
            c.layer(2);
            // The two end notes are not selected, so in the row "links only" the link is the sole
            // selected element and nothing may be enabled.
            select(c.join(c.noteAt(0, 300, 10, 10), c.noteAt(100, 300, 10, 10)));
        }
        updateSelectionActions();
        QCOMPARE(states({any, anyToo, notes, shapes}), enabled);
    }

    void deletedEntriesDropOut()
    {
        auto *gone = new QAction("暂时");
        addToSelectionActions(gone);
        // Proves that the entry really is in the list before it is deleted, since it is disabled
        // only by way of that list.
        setActionsEnabled(*anySelectionActions(), false);
        QVERIFY(!gone->isEnabled());
        // Both calls that follow walk the list and would use a dangling pointer if the entry were
        // still there.
        delete gone;
        canvastest::Canvas c;
        updateSelectionActions();
        setActionsEnabled(*anySelectionActions(), true);
        QVERIFY(any->isEnabled() && anyToo->isEnabled());
    }
};

QTEST_MAIN(TestSelectionActions)
#include "tst_selectionactions.moc"
