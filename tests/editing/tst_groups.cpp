// Groups: made of the selected placements at the first one's corner, dissolved, left and joined,
// each change one undo step that undo takes back whole; a command that does not apply changes and
// commits nothing. A detached member no longer travels with a drag. The dotted frame marks every
// member of a group while any member is selected.
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/drawevents.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/movenotescontext.h"
#include "editing/groups.h"
#include "interaction/arrangetest.h"
#include "interaction/movenotes.h"

using namespace arrangetest;
using namespace com::vorlen::pinwell::ui::crud;

namespace {

// Notes A to F, a shape S, links L from A to B and L2 from B to C, a group {D, E}; F says it
// is grouped while no group holds it.
struct Board : Scene {
    Board()
    {
        addNote("A", 10, 20, 30, 40);
        addNote("B", 100, 20, 30, 40);
        addNote("C", 200, 20, 30, 40);
        addNote("D", 10, 200, 30, 40);
        addNote("E", 100, 200, 30, 40);
        addNote("F", 200, 200, 30, 40);
        addShape("S", 300, 20, 30, 40);
        addLink("L", "A", "B");
        addLink("L2", "B", "C");
        auto *g = attached(new Group());
        root->appendToGroupList(g);
        for (const char *n : {"D", "E"}) {
            g->appendToMemberList(named[n]);
            node(n)->setGrouped(true);
        }
        node("F")->setGrouped(true);
        done();
    }
    // "D E|A B" : the groups' members by name, in group-list and member order.
    QString groups() const
    {
        QStringList out;
        for (Group *g : root->groupList()->list()) {
            QStringList names;
            for (GraphicElement *m : g->memberList()->list())
                names << nameOf(m);
            out << names.join(' ');
        }
        return out.join('|');
    }
    // The names of the placements whose grouped flag is set.
    QString flagged() const
    {
        QStringList out;
        for (const char *n : {"A", "B", "C", "D", "E", "F", "S"}) {
            if (node(n)->grouped())
                out << n;
        }
        return out.join(' ');
    }
};

void fire(const QString &command)
{
    if (command == "create")
        OnNewGroup::fire(nullptr);
    else if (command == "remove")
        OnRemoveGroup::fire(nullptr);
    else if (command == "detach")
        OnDetachFromGroup::fire(nullptr);
    else
        OnAttachToGroup::fire(nullptr);
}

} // namespace

class TestGroups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerNewGroup();
        registerRemoveGroup();
        registerDetachFromGroup();
        registerAttachToGroup();
        registerDrawGroupBox();
        com::vorlen::pinwell::ui::basic::registerMoveNotes();
        QVERIFY(!newGroupModule && !removeGroupModule && !detachFromGroupModule && !attachToGroupModule
                && !drawGroupBoxModule);
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(newGroupModule && removeGroupModule && detachFromGroupModule && attachToGroupModule
                && drawGroupBoxModule);
    }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("flagged");
        QTest::newRow("create of three") << "create" << QStringList{"B", "A", "C"} << "D E|B A C" << "A B C D E F";
        QTest::newRow("create: a note and a link make a group of one")
            << "create" << QStringList{"L", "A"} << "D E|A" << "A D E F";
        QTest::newRow("create with a shape") << "create" << QStringList{"S", "C"} << "D E|S C" << "C D E F S";
        QTest::newRow("create: a flagged placement in no group may join")
            << "create" << QStringList{"F", "C"} << "D E|F C" << "C D E F";
        QTest::newRow("create: one already grouped stops it") << "create" << QStringList{"A", "D"} << "D E" << "D E F";
        QTest::newRow("create: one selected") << "create" << QStringList{"A"} << "D E" << "D E F";
        QTest::newRow("create: links only") << "create" << QStringList{"L", "L2"} << "D E" << "D E F";
        QTest::newRow("remove, both members selected") << "remove" << QStringList{"E", "D"} << "" << "F";
        QTest::newRow("remove, nothing grouped selected") << "remove" << QStringList{"A", "F"} << "D E" << "D E F";
        QTest::newRow("detach one") << "detach" << QStringList{"E"} << "D" << "D F";
        QTest::newRow("detach the first") << "detach" << QStringList{"D"} << "E" << "E F";
        QTest::newRow("detach both: the group stays, empty") << "detach" << QStringList{"D", "E"} << "" << "F";
        QTest::newRow("detach: a link and an ungrouped note") << "detach" << QStringList{"L", "A"} << "D E" << "D E F";
        QTest::newRow("attach to the first member's group")
            << "attach" << QStringList{"A", "E", "L", "C"} << "D E A C" << "A C D E F";
        QTest::newRow("attach: a flagged placement in no group joins")
            << "attach" << QStringList{"D", "F"} << "D E F" << "D E F";
        QTest::newRow("attach: no group among the selection") << "attach" << QStringList{"A", "C"} << "D E" << "D E F";
    }
    // A change is one undo step, taken back whole by undo (the members in their order); no change
    // commits nothing.
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, selection);
        QFETCH(QString, groups);
        QFETCH(QString, flagged);
        Board b;
        b.select(selection);
        b.leaveAChangeOpen();
        const QString groupsBefore = b.groups();
        fire(command);
        QCOMPARE(b.groups(), groups);
        QCOMPARE(b.flagged(), flagged);
        const bool changed = groups != groupsBefore || flagged != "D E F";
        QCOMPARE(b.undoSteps(), changed ? 1 : 0);
        QCOMPARE(b.selection(), selection.join(' '));
        if (!changed)
            return;
        b.util.undo();
        QCOMPARE(b.groups(), groupsBefore);
        QCOMPARE(b.flagged(), QString("D E F"));
    }

    // The new group sits at the corner of the first selected placement.
    void createdAtFirstCorner()
    {
        Board b;
        b.select({"L", "C", "A"});
        fire("create");
        Group *g = b.root->groupList()->list().last();
        QCOMPARE(QPoint(g->gX(), g->gY()), QPoint(200, 20));
    }

    // After a detach, dragging another member carries only what is still grouped with it; the
    // detached one can join another group.
    void detachedMemberStaysBehind()
    {
        Board b;
        b.select({"E"});
        fire("detach");
        com::vorlen::utils::deselectAll();
        b.select({"D"});
        com::vorlen::pinwell::ui::basic::collectDraggedElements();
        QStringList carried;
        for (GeNode *n : com::vorlen::pinwell::ui::basic::moveNotesContext()->draggedElements)
            carried << b.nameOf(n);
        QCOMPARE(carried.join(' '), QString("D"));

        com::vorlen::utils::deselectAll();
        b.select({"E", "A"});
        fire("create");
        QCOMPARE(b.groups(), QString("D|E A"));
    }

    void groupFrame_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("painted");
        QTest::addColumn<QString>("framed");
        QTest::newRow("a member selected: every member framed") << QStringList{"D"} << "E" << "E";
        QTest::newRow("the member itself selected") << QStringList{"E"} << "E" << "E";
        QTest::newRow("no member selected") << QStringList{"A"} << "E" << "";
        QTest::newRow("not grouped") << QStringList{"A"} << "A" << "";
        QTest::newRow("flagged, in no group") << QStringList{"F"} << "F" << "";
    }
    // The frame: dotted, in the document's border colour, just inside the placement.
    void groupFrame()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, painted);
        QFETCH(QString, framed);
        Board b;
        b.select(selection);
        const QImage image = painttest::picture([&](QPainter *p, const QFontMetrics *) {
            OnAfterDrawOneNote::fire(nullptr, p, static_cast<NoteRef *>(b.node(painted)));
        }, QSize(300, 300));
        const QRect ink = painttest::inkBox(image);
        if (framed.isEmpty()) {
            QVERIFY(ink.isNull());
            return;
        }
        const Rect *r = b.node(painted)->bound();
        QVERIFY2(painttest::near(ink, QRect(r->left + 1, r->top + 1, r->width - 1, r->height - 1), 1),
                 qPrintable(QString("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        QSet<QRgb> colours;
        for (int x = ink.left(); x <= ink.right(); ++x)
            colours << image.pixel(x, ink.top());
        QCOMPARE(colours, (QSet<QRgb>{qRgb(255, 255, 255), qRgb(0, 128, 0)}));
    }
};

QTEST_MAIN(TestGroups)
#include "tst_groups.moc"
