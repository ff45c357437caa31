// The real program with the update service of a default build, which reaches nobody: checking at
// start makes and saves the installation's identifier, fails without a word, and the program
// opens its window as usual; not checking asks nothing at all. The help menu's "软件升级", chosen
// as a user chooses it, shows the update window.
#include "support/programrun.h"

#include "storedconfig.h"

#include <QRegularExpression>
#include <QtTest>

using com::vorlen::pinwell::config::Config;

namespace {

// The title "帮助", last on the menu bar, in window coordinates.
const QPoint HelpMenuTitle(227, 15);

} // namespace

class TestUpdateProgram : public QObject {
    Q_OBJECT
    XSession x;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void checkAtStart_data()
    {
        QTest::addColumn<bool>("check");
        QTest::newRow("checks at start") << true;
        QTest::newRow("does not") << false;
    }
    void checkAtStart()
    {
        QFETCH(bool, check);
        ProgramRun run(x);
        QVERIFY(run.install([check](Config *c) { c->options()->setCheckUpdate(check); }));
        run.start();
        // The check runs inside the window's construction; a box would stand before the window.
        QVERIFY(!run.waitForWindow("未命名*").isEmpty());
        QVERIFY(x.windows("提示").isEmpty());
        QVERIFY(x.windows("软件更新").isEmpty());
        const QRegularExpression uuid("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$");
        if (check) {
            QTRY_VERIFY_WITH_TIMEOUT(
                uuid.match(storedValue(run.configPath(), "props", "installationId").toString()).hasMatch(),
                ProgramRun::Timeout);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(storedValue(run.configPath(), "options", "checkUpdate").toBool(), false,
                                      ProgramRun::Timeout);
            QCOMPARE(storedValue(run.configPath(), "props", "installationId").toString(), QString());
        }
        QVERIFY(run.running());
        run.stop();
    }

    void helpMenuShowsTheUpdateWindow()
    {
        ProgramRun run(x);
        // Nothing checked at start: no window of its own, and no address is asked for.
        QVERIFY(run.install([](Config *c) { c->options()->setCheckUpdate(false); }));
        run.start();
        const QString window = run.waitForWindow("未命名*");
        QVERIFY2(!window.isEmpty(), "the program showed no window");
        QVERIFY(x.windows("软件更新").isEmpty());

        // "帮助" clicked; its second entry is "软件升级".
        QVERIFY(x.run({"mousemove", "--window", window, "--sync", QString::number(HelpMenuTitle.x()),
                       QString::number(HelpMenuTitle.y())}));
        QVERIFY(x.run({"click", "1"}));
        QVERIFY(x.run({"key", "--delay", "100", "Down", "Down", "Return"}));
        const QString upgrade = run.waitForWindow("软件更新");
        x.screenshot(run.path("upgrade.png"));
        QVERIFY2(!upgrade.isEmpty(), "no update window");
        QCOMPARE(x.output({"getwindowname", upgrade}).trimmed(), QStringLiteral("软件更新"));
        QCOMPARE(x.windowSize(upgrade), QSize(612, 256));
        QVERIFY(x.windows("提示").isEmpty());
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestUpdateProgram)
#include "tst_updateprogram.moc"
