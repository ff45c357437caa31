// Group selection: every member of every group of a selected node joins the selection as one
// undo step; nothing to add commits nothing. Links start nothing, a placement flagged grouped
// that no group holds takes nothing along, and an unselectable background member counts as a
// change on every firing.
#include "shell/events/docevents.h"
#include "interaction/arrangetest.h"
#include "interaction/groupselect.h"

using namespace arrangetest;

namespace {

// Groups {A, B, C} and {D, E}, a note F alone, a note G flagged grouped without a group, a
// background shape S0 in the group {H, S0}, and a link L in the first group's member list (as a
// file may have it) between F and G.
struct Groups : Scene {
    Groups()
    {
        for (const char *n : {"A", "B", "C", "D", "E", "F", "G", "H"})
            addNote(n, 0, 0, 10, 10);
        addShape("S0", 0, 0, 50, 50)->setAsBackground(true);
        addLink("L", "F", "G");
        group({"A", "B", "C", "L"});
        group({"D", "E"});
        group({"H", "S0"});
        node("G")->setGrouped(true);
        done();
    }
    void group(const QStringList &names)
    {
        auto *g = attached(new Group());
        root->appendToGroupList(g);
        for (const QString &n : names) {
            g->appendToMemberList(named[n]);
            if (n != "L")
                node(n)->setGrouped(true);
        }
    }
};

} // namespace

class TestGroupSelect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerSelectGroup();
        QVERIFY(!selectGroupModule);
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(selectGroupModule);
    }
    void cleanup() { canvastest::view()->setSelectBackgroundGe(false); }

    void selectMembers_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("backgroundSelectable");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("commits");
        QTest::newRow("one member of three") << QStringList{"B"} << false << "B A C L" << true;
        QTest::newRow("members of two groups") << QStringList{"E", "A"} << false << "E A D B C L" << true;
        QTest::newRow("the whole group already") << QStringList{"A", "C", "B", "L"} << false << "A C B L" << false;
        QTest::newRow("nothing grouped") << QStringList{"F"} << false << "F" << false;
        QTest::newRow("nothing selected") << QStringList{} << false << "" << false;
        QTest::newRow("a link of a group starts nothing") << QStringList{"L"} << false << "L" << false;
        QTest::newRow("flagged grouped, in no group") << QStringList{"G", "F"} << false << "G F" << false;
        QTest::newRow("an unselectable background member") << QStringList{"H"} << false << "H" << true;
        QTest::newRow("a selectable background member") << QStringList{"H"} << true << "H S0" << true;
    }
    void selectMembers()
    {
        QFETCH(QStringList, selection);
        QFETCH(bool, backgroundSelectable);
        QFETCH(QString, after);
        QFETCH(bool, commits);
        Groups s;
        canvastest::view()->setSelectBackgroundGe(backgroundSelectable);
        s.select(selection);
        s.leaveAChangeOpen();
        OnSelectGroup::fire(nullptr);
        QCOMPARE(s.selection(), after);
        QCOMPARE(s.undoSteps(), commits ? 1 : 0);
    }

    // Once the group is selected, a second firing has nothing to add.
    void secondFiringChangesNothing()
    {
        Groups s;
        s.select({"B"});
        s.leaveAChangeOpen();
        OnSelectGroup::fire(nullptr);
        QCOMPARE(s.undoSteps(), 1);
        s.leaveAChangeOpen("again");
        OnSelectGroup::fire(nullptr);
        QCOMPARE(s.selection(), QString("B A C L"));
        QCOMPARE(s.undoSteps(), 1);
    }
};

QTEST_MAIN(TestGroupSelect)
#include "tst_groupselect.moc"
