// The real program under Xvfb: the feedback button of the tool bar opens the About box, and
// Return closes it again.
#include "support/programrun.h"
#include "support/screenpicture.h"
#include "support/xsession.h"

#include <QImage>
#include <QtTest>

class TestAboutProgram : public QObject {
    Q_OBJECT
    XSession x;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }

    void cleanupTestCase() { x.stop(); }

    void feedbackButtonOpensAbout()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        run.start();
        const QString main = run.waitForWindow(QStringLiteral("未命名*"));
        QVERIFY2(!main.isEmpty(), "the program showed no window");

        // The button shows the feedback picture, in the tool bar at the top of the window.
        const QImage button(QStringLiteral(":/cursor/icon/feedback.jpg"));
        QVERIFY(!button.isNull());
        const QPoint at = waitForPicture(x, button, QRect(0, 0, 1600, 120), 16, ProgramRun::Timeout);
        QVERIFY2(at.x() >= 0, "no feedback button on the screen");
        QVERIFY(x.run({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
        QVERIFY(x.run({QStringLiteral("click"), QStringLiteral("1")}));

        const QString about = run.waitForWindow(QStringLiteral("关于"));
        QVERIFY2(!about.isEmpty(), "no About box");
        QTRY_COMPARE_WITH_TIMEOUT(x.windowSize(about), QSize(1032, 605), ProgramRun::Timeout);

        QVERIFY(run.keys(about, {QStringLiteral("Return")}));
        QVERIFY(run.waitForNoWindow(QStringLiteral("关于")));
        QVERIFY(run.running());
        QVERIFY(!x.windows(QStringLiteral("未命名*")).isEmpty());
    }
};

QTEST_MAIN(TestAboutProgram)
#include "tst_aboutprogram.moc"
