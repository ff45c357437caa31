// The file menu's submenus "打开模板" and "打开最近文件" follow the configuration's lists, most
// recent first; an entry opens the path its file has when chosen. "设为模板" puts the current
// file at the top of the template list (moving a listed one, case-sensitive), keeps ten, and
// neither commits nor saves; a document without a file changes nothing.
#include "menutest.h"

#include "docmodel/config/configtestutil.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace menutest;
using namespace com::vorlen::pinwell::config;

namespace {

// Fills the list in the given order, first path on top, then drops the record of these changes
// while keeping their result. The open transaction thus starts empty, and a later commit and undo
// goes back to this list, not to an empty one.
void setTemplates(const QStringList &paths)
{
    Config *root = ConfigUtil::currentConfig();
    for (const QString &p : paths)
        ConfigUtil::instance()->createTemplateFile(root)->setName(p);
    ConfigUtil::instance()->discardTransaction();
}

QStringList templates()
{
    QStringList out;
    for (TemplateFile *t : ConfigUtil::currentConfig()->templateFileList()->list())
        out << t->name();
    return out;
}

// The paths run from the top of the list down: numbered("t", 3) gives /d/t0.draft, /d/t1.draft,
// /d/t2.draft. A smaller count with the same stem is therefore the same list with its last entries
// cut off.
QStringList numbered(const QString &stem, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString("/d/%1%2.draft").arg(stem).arg(i);
    return out;
}

} // namespace

// The menu is built once and shared by the test functions; init() resets the configuration, both
// submenus and the log between them.
class TestFileListMenu : public QObject {
    Q_OBJECT
    MenuFixture f;
    QTemporaryDir dir;

    QMenu *templateMenu() const { return f.entry("文件", "打开模板")->menu(); }
    QMenu *recentMenu() const { return f.entry("文件", "打开最近文件")->menu(); }
    // The action texts in menu order, so that a submenu can be compared directly with a list of
    // paths.
    QStringList entries(QMenu *menu) const
    {
        QStringList out;
        for (QAction *a : menu->actions())
            out << a->text();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Set before the configuration is made, so that the tests work on a path in the temporary
        // directory. setAsTemplate() also relies on no file being there yet.
        ConfigUtil::setFilePath(dir.filePath("config.json"));
        configtest::freshConfig();
        f.build();
        QVERIFY(templateMenu() && recentMenu());
        // The context must hold the very menus found by their labels, since the build events are
        // expected to fill those.
        QCOMPARE(buildFileListMenuCtx()->templateMenu, templateMenu());
        QCOMPARE(buildFileListMenuCtx()->recentMenu, recentMenu());
    }
    void cleanupTestCase() { f.tearDown(); }
    // Qt Test runs this before each test function and again before each data row. Both submenus
    // are built anew from the fresh configuration, so no entry of an earlier row remains; the log
    // is cleared last, to hold only what the test itself causes.
    void init()
    {
        configtest::freshConfig();
        OnBuildTemplateFileList::fire(f.window, nullptr);
        OnBuildRecentFileList::fire(f.window, nullptr);
        f.log.clear();
    }

    void emptyListsGiveEmptySubmenus()
    {
        QVERIFY(templateMenu()->actions().isEmpty());
        QVERIFY(recentMenu()->actions().isEmpty());
    }

    void setAsTemplate_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("never saved") << QStringList({"/d/a.draft", "/d/b.draft"}) << ""
                                     << QStringList({"/d/a.draft", "/d/b.draft"});
        QTest::newRow("listed moves up") << QStringList({"/d/a.draft", "/d/b.draft", "/d/c.draft"}) << "/d/c.draft"
                                         << QStringList({"/d/c.draft", "/d/a.draft", "/d/b.draft"});
        QTest::newRow("first stays") << QStringList({"/d/a.draft", "/d/b.draft"}) << "/d/a.draft"
                                     << QStringList({"/d/a.draft", "/d/b.draft"});
        QTest::newRow("new on top") << QStringList({"/d/a.draft"}) << "/d/n.draft"
                                    << QStringList({"/d/n.draft", "/d/a.draft"});
        QTest::newRow("empty list") << QStringList() << "/d/n.draft" << QStringList({"/d/n.draft"});
        // With t0 to t9 listed, x on top makes eleven, so t9 at the bottom goes and x, t0 to t8
        // remain.
        QTest::newRow("eleventh pushes out the oldest")
            << numbered("t", 10) << "/d/x.draft" << QStringList({"/d/x.draft"}) + numbered("t", 9);
        QTest::newRow("case counts") << QStringList({"/d/A.draft"}) << "/d/a.draft"
                                     << QStringList({"/d/a.draft", "/d/A.draft"});
    }
    void setAsTemplate()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, current);
        QFETCH(QStringList, after);
        setTemplates(listed);
        ConfigUtil::currentConfig()->props()->setLastFile(current);
        // Brings the submenu to the starting list, so that the comparison after the trigger shows
        // a change made by the command.
        OnBuildTemplateFileList::fire(f.window, nullptr);
        QCOMPARE(entries(templateMenu()), listed);
        const int steps = ConfigUtil::instance()->undoList.size();

        f.entry("文件", "设为模板")->trigger();
        // Choosing a list entry logs an OnOpenDocAction after "start:"; here nothing may follow
        // it.
        QCOMPARE(f.log, QStringList({"start:"}));
        QCOMPARE(templates(), after);
        QCOMPARE(entries(templateMenu()), after);
        // recorded, not committed, and nothing written
        QCOMPARE(ConfigUtil::instance()->undoList.size(), steps);
        QVERIFY(!QFile::exists(ConfigUtil::filePath()));
        // the change stays in the configuration's open transaction: undone, the list is back
        if (listed != after) {
            ConfigUtil::instance()->commit();
            ConfigUtil::instance()->undo();
            QCOMPARE(templates(), listed);
        }
    }

    // An entry opens the path its file has when it is chosen.
    void entriesOpenTheirFile()
    {
        // In a Qt action's text "&" marks a mnemonic, so this name shows that the path opened
        // keeps its "&" whatever the menu displays.
        setTemplates({"/d/a.draft", "/d/R&D.draft"});
        OnBuildTemplateFileList::fire(f.window, nullptr);
        QCOMPARE(templateMenu()->actions().size(), 2);
        templateMenu()->actions().at(1)->trigger();
        QCOMPARE(f.log, QStringList({"start:", "OnOpenDocAction(/d/R&D.draft)"}));

        f.log.clear();
        // No build event is fired after the renaming: the entry already in the menu must find the
        // new name.
        ConfigUtil::currentConfig()->templateFileList()->list().first()->setName("/d/renamed.draft");
        templateMenu()->actions().at(0)->trigger();
        QCOMPARE(f.log, QStringList({"start:", "OnOpenDocAction(/d/renamed.draft)"}));
    }

    // Each open or save puts its file at the top of the recent list, and the submenu follows.
    void recentFilesFollowOpensAndSaves()
    {
        ConfigProps *props = ConfigUtil::currentConfig()->props();
        // The list goes from one to two, one and then to one, two: the repeated path moves up and
        // is not listed twice. The test fires no build event, so addRecentFile() itself has to
        // refresh the submenu.
        for (const char *path : {"/d/one.draft", "/d/two.draft", "/d/one.draft"}) {
            props->setLastFile(path);
            ConfigUtil::addRecentFile(f.window);
        }
        QCOMPARE(entries(recentMenu()), QStringList({"/d/one.draft", "/d/two.draft"}));
        QVERIFY(templateMenu()->actions().isEmpty());
        recentMenu()->actions().at(1)->trigger();
        QCOMPARE(f.log, QStringList({"start:", "OnOpenDocAction(/d/two.draft)"}));
    }
};

QTEST_MAIN(TestFileListMenu)
#include "tst_filelistmenu.moc"
