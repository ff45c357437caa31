// The real program with the update service of a default build, which reaches nobody: checking at
// start makes and saves the installation's identifier, fails without a word, and the program
// opens its window as usual; not checking asks nothing at all.
#include "support/programrun.h"

#include "storedconfig.h"

#include <QRegularExpression>
#include <QtTest>

using com::vorlen::pinwell::config::Config;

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
};

QTEST_MAIN(TestUpdateProgram)
#include "tst_updateprogram.moc"
