// The package check in the real program, under Xvfb with a window manager: its Python is a stub
// whose pip lacks sympy and refuses to install ("externally-managed-environment"). "设置" /
// "Python 计算库检测", the install question answered "是": pip's refusal shows in "输出", and the
// message that follows says the installation failed. The message's text is found on the screen as
// this test's own message box draws it on the same server.
#include "docmodel/config/configutil.h"
#include "support/programrun.h"
#include "support/screenpicture.h"
#include "support/xsession.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

namespace {

const char *const stubPython = R"sh(#!/bin/sh
dir=$(dirname "$0")
case "$*" in
"-m pip --version") echo "pip 23.0.1 from $dir/lib/python3.11/site-packages/pip (python 3.11)" ;;
"-m pip list") printf 'matplotlib 3.6.3\nscipy 1.10.1\n' ;;
"-m pip install "*) echo "error: externally-managed-environment" >&2; exit 1 ;;
esac
)sh";

// The picture of a message's text as a message box of this build draws it, and where in the box.
QImage messageText(const QString &text, QPoint *at)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok);
    box.show();
    if (!QTest::qWaitForWindowExposed(&box))
        return QImage();
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return QImage();
    *at = label->geometry().topLeft();
    return box.grab(label->geometry()).toImage();
}

} // namespace

class TestPackageChecksProgram : public QObject {
    Q_OBJECT
    QTemporaryDir python;

    // The box titled "提示" that is not `before`, once one shows; empty when none does.
    static QString otherBox(ProgramRun &run, const QString &before)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ProgramRun::Timeout && run.running()) {
            const QStringList boxes = xSession()->windows(QStringLiteral("提示"));
            if (boxes.size() == 1 && boxes.first() != before)
                return boxes.first();
            QTest::qWait(200);
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QFile stub(python.filePath(QStringLiteral("python3")));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write(stubPython);
        stub.close();
        QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void refusedInstallSaysItFailed()
    {
        XSession &x = *xSession();
        ProgramRun run(x);
        QVERIFY(run.install([this](com::vorlen::pinwell::config::Config *c) {
            c->props()->setPythonPath(python.path());
            c->props()->setLocalPython(false);
        }));
        run.start();
        const QString window = run.waitForWindow("未命名*");
        QVERIFY2(!window.isEmpty(), "the program showed no window");

        // "设置", then its fourth entry "Python 计算库检测"
        QVERIFY(x.clickAt(window, QPoint(187, 15)));
        QVERIFY(x.pressKeys({"Down", "Down", "Down", "Down", "Return"}));
        const QString question = run.waitForWindow("提示");
        QVERIFY2(!question.isEmpty(), "no install question");
        QVERIFY(run.keys(question, {"Return"})); // "是"

        const QString message = otherBox(run, question);
        QVERIFY2(!message.isEmpty(), "no message after the install");
        QVERIFY2(!run.waitForWindow("输出", 10000).isEmpty(), "pip's words are not shown");

        QPoint inBox;
        const QImage failed = messageText(QStringLiteral("安装失败！原因见“输出”窗口，将会再检测一遍是否安装成功"), &inBox);
        QVERIFY(!failed.isNull());
        const QRect box = x.windowRect(message);
        QVERIFY(box.isValid());
        // where the text stands in the box on the screen, give or take a window manager's frame
        const QRect text = QRect(box.topLeft() + inBox, failed.size()).adjusted(-8, -40, 8, 40);
        QVERIFY2(waitForPicture(x, failed, text, 16, 30000).x() >= 0, "the message does not say the install failed");

        // then the check runs again and asks again; "否" ends it
        QVERIFY(run.keys(message, {"Return"}));
        const QString again = otherBox(run, message);
        QVERIFY2(!again.isEmpty(), "no second question");
        QVERIFY(run.keys(again, {"Escape"}));
        QVERIFY(run.waitForNoWindow("提示"));
        QVERIFY(run.running());
        run.stop();
    }
};

PW_XCB_TEST_MAIN_WM(TestPackageChecksProgram)
#include "tst_packagechecks_program.moc"
