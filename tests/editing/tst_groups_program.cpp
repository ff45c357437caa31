// Groups in the real program, under Xvfb with a window manager and driven by xdotool: a group of
// three notes is dissolved from the context menu ("组合" / "解除x组合") and the auto-saved file has
// no group; Ctrl+Z brings it back, and the next auto-save has its members in their first order.
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// Every group of the saved document as its members' texts in member order, "|" between groups;
// "unreadable" when the file cannot be read.
QString savedGroups(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return QStringLiteral("unreadable");
    QStringList groups;
    for (Group *g : SingleDocUtil::currentDocument()->groupList()->list()) {
        QStringList members;
        for (GraphicElement *m : g->memberList()->list()) {
            auto *n = dynamic_cast<NoteRef *>(m);
            members << (n && n->note() ? n->note()->text() : QStringLiteral("?"));
        }
        groups << members.join(' ');
    }
    return groups.join('|');
}

} // namespace

class TestGroupsProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void undoOfUngroupKeepsTheMemberOrder()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("group.draft");
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            auto *g = c.attached(new Group());
            c.root->appendToGroupList(g);
            int left = 0;
            for (const char *text : {"一", "二", "三"}) {
                NoteRef *n = c.noteAt(left, 50, 80, 40, QString::fromUtf8(text));
                n->setUseDefaultStyle(true);
                n->setGrouped(true);
                g->appendToMemberList(n);
                left += 150;
            }
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QCOMPARE(savedGroups(path), QString::fromUtf8("一 二 三"));

        run.start({path});
        const QString window = run.waitForWindow("group.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // the middle member selected, then "组合" (the seventh entry) / "解除x组合" (its second)
        QVERIFY(pointTo(x, window, 190, 70));
        QVERIFY(xdo({"click", "1"}));
        const int windowsBefore = run.visibleWindows().size();
        QVERIFY(xdo({"click", "3"}));
        QVERIFY(ProgramRun::waitUntil([&] { return run.visibleWindows().size() > windowsBefore; }));
        QVERIFY(x.pressKeys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right", "Down"}));
        x.screenshot(run.path("menu.png"));
        QVERIFY(x.pressKeys({"Return"}));
        QString groups;
        QVERIFY2(ProgramRun::waitUntil([&] { return (groups = savedGroups(path)).isEmpty(); }),
                 qPrintable("saved: " + groups));

        QVERIFY(run.keys(window, {"ctrl+z"}));
        QVERIFY2(ProgramRun::waitUntil([&] { return !(groups = savedGroups(path)).isEmpty(); }),
                 "no group saved after the undo");
        QCOMPARE(groups, QString::fromUtf8("一 二 三"));
        run.stop();
    }
};

QTEST_MAIN(TestGroupsProgram)
#include "tst_groups_program.moc"
