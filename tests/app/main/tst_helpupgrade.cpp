// The help menu's "软件升级" as the program assembles it, on a real X server: the update window
// comes up titled "软件更新", 612 x 256, over the main window.
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "app/main/mainwindowassembly.h"
#include "assembledwindow.h"
#include "shell/ui/helpers.h"
#include "docmodel/config/configutil.h"
#include "support/xsession.h"
#include "tools/update/upgradewin.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace com::vorlen::pinwell;
using config::ConfigUtil;

class TestHelpUpgrade : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        window = startAssembledWindow(dir.filePath("config.json"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() { stopAssembledWindow(window); }

    void showsTheUpdateWindow()
    {
        // Nothing was checked at start, so nothing showed it.
        QVERIFY(xSession()->windows("软件更新").isEmpty());
        MainWindowAssembly::instance()->showUpgrade(window.get());
        QStringList found;
        QTRY_VERIFY((found = xSession()->windows("软件更新")).size() == 1);
        QCOMPARE(xSession()->windowSize(found.first()), QSize(612, 256));
        UpgradeWin *upgrade = window->upgradeWin();
        QVERIFY(upgrade->isVisible());
        QCOMPARE(upgrade->state, 0);
        QVERIFY(upgrade->form()->pbCheck->isEnabled());
        QTRY_VERIFY(upgrade->isActiveWindow());
        const QString shot = qEnvironmentVariable("PINWELL_SHOT");
        if (!shot.isEmpty())
            xSession()->screenshot(shot);

        // Closing hides it; the menu shows the same window again.
        upgrade->close();
        QTRY_VERIFY(!upgrade->isVisible());
        MainWindowAssembly::instance()->showUpgrade(window.get());
        QTRY_VERIFY(upgrade->isVisible());
        QCOMPARE(window->upgradeWin(), upgrade);
    }
};

PW_XCB_TEST_MAIN(TestHelpUpgrade)
#include "tst_helpupgrade.moc"
