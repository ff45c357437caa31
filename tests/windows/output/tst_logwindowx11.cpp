// The output window on a real X server: it fades while another window has the focus, and
// Escape hides it until the next output shows it again where the user left it.
#include "docmodel/config/configutil.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "support/xsession.h"
#include "windows/output/logwindow.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStyle>
#include <QtTest>

using com::vorlen::pinwell::config::ConfigUtil;

namespace {

QString windowId(QWidget *w) { return QString::number(w->winId()); }

// What the server holds as the window's opacity (the property a compositor reads), as a
// fraction; 1 when the property is not set.
double serverOpacity(QWidget *w)
{
    QProcess p;
    p.setProcessEnvironment(xSession()->environment());
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId(w), QStringLiteral("_NET_WM_WINDOW_OPACITY")});
    p.waitForFinished(30000);
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    const int eq = out.indexOf(QLatin1Char('='));
    if (eq < 0)
        return 1.0;
    return out.mid(eq + 1).trimmed().toDouble() / 4294967295.0;
}

} // namespace

class TestLogWindowX11 : public QObject {
    Q_OBJECT
    MainWindow *m_main = nullptr;

    // The window system gives a window the focus, as a window manager does on a click.
    void focus(QWidget *w) { QVERIFY(xSession()->run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId(w)})); }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_main = new MainWindow;
        setMainWindow(m_main);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
    }

    void cleanupTestCase()
    {
        setMainWindow(nullptr);
        delete m_main;
    }

    void fadesWhileAnotherWindowIsActive()
    {
        LogWindow::showLog(QStringLiteral("x"));
        LogWindow *log = LogWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(log));
        focus(log);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(log));
        QTRY_COMPARE(log->windowOpacity(), 1.0);

        focus(m_main);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(m_main));
        QTRY_COMPARE(log->windowOpacity(), 0.6);
        QTRY_VERIFY(qAbs(serverOpacity(log) - 0.6) < 0.001);

        focus(log);
        QTRY_COMPARE(log->windowOpacity(), 1.0);
        QTRY_VERIFY(qAbs(serverOpacity(log) - 1.0) < 0.001);
    }

    void escapeHidesUntilTheNextOutput()
    {
        ConfigUtil::currentConfig()->props()->setLastLog(false);
        LogWindow::showLog(QStringLiteral("first"));
        LogWindow *log = LogWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(log));
        const QString before = log->log()->toPlainText();

        // The user puts the window somewhere else.
        QVERIFY(xSession()->run({QStringLiteral("windowmove"), QStringLiteral("--sync"), windowId(log),
                                 QStringLiteral("300"), QStringLiteral("200")}));
        QTRY_COMPARE(log->pos(), QPoint(300, 200));

        focus(log);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(log));
        QVERIFY(xSession()->run({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")}));
        QTRY_VERIFY(!log->isVisible());
        QVERIFY(xSession()->windows(QStringLiteral("输出")).isEmpty());

        LogWindow::showLog(QStringLiteral("second"));
        QVERIFY(QTest::qWaitForWindowExposed(log));
        QVERIFY(!xSession()->windows(QStringLiteral("输出")).isEmpty());
        QCOMPARE(log->log()->toPlainText(), before + QStringLiteral("\nsecond"));
        // Back where the user left it; a place read from a window frame comes back below the
        // title bar, which a bare server does not draw.
        const int titleBar = log->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        QTRY_COMPARE(log->x(), 300);
        QVERIFY2(log->y() >= 200 && log->y() <= 200 + titleBar, qPrintable(QString::number(log->y())));
    }
};

PW_XCB_TEST_MAIN(TestLogWindowX11)
#include "tst_logwindowx11.moc"
