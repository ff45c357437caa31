// The script runtime on a real X server, in-process on xcb: keys and a paste typed through XTest
// reach the focused line edit, a click lands where it was sent, a hotkey grabbed on the root
// window calls its function while the script sleeps and lets the key go when the run ends, and a
// combination another program holds leaves the hotkey silently inactive.
#include "scripttest.h"

#include "support/xsession.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace scripttest;

namespace {

// Another X client holding the F10 key on the root window, as another program would; X's
// headers stay below the test, away from Qt's names.
void *grabF10Elsewhere(const QString &display);
void releaseElsewhere(void *client);

// Counts the F9 presses a widget hears.
class KeyCounter : public QObject {
public:
    int f9 = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F9)
            ++f9;
        return false;
    }
};

} // namespace

class TestScriptX11 : public QObject {
    Q_OBJECT
    QWidget *m_window = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
    KeyCounter m_keys;

    bool xdotool(const QStringList &args) { return xSession()->run(args); }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        configtest::freshConfig();
        m_window = new QWidget;
        auto *layout = new QVBoxLayout(m_window);
        m_edit = new QLineEdit(m_window);
        m_button = new QPushButton("按钮", m_window);
        layout->addWidget(m_edit);
        layout->addWidget(m_button);
        m_window->resize(300, 120);
        m_window->move(100, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_edit->installEventFilter(&m_keys);
    }

    void cleanupTestCase() { delete m_window; }

    void init()
    {
        hideAndClearLog();
        QVERIFY(xdotool({"windowfocus", "--sync", QString::number(m_window->winId())}));
        QTRY_COMPARE(QApplication::activeWindow(), m_window);
        m_edit->setFocus();
        m_edit->clear();
        QTRY_VERIFY(m_edit->hasFocus());
    }

    void keysReachTheFocusedLineEdit()
    {
        evaluateScript("util.inputKey(Key_A)");
        QTRY_COMPARE(m_edit->text(), QString("a"));
        evaluateScript("util.inputKey(Key_1); util.inputKey(Key_Space); util.pressKey(0xA0); util.inputKey(0x42);"
                       " util.releaseKey(0xA0)");
        QTRY_COMPARE(m_edit->text(), QString("a1 B"));
        // F1's code types the 0 key.
        evaluateScript("util.inputKey(Key_F1)");
        QTRY_COMPARE(m_edit->text(), QString("a1 B0"));
    }

    void aPasteTypesTheText()
    {
        evaluateScript("util.pasteInput('你好')");
        QTRY_COMPARE(m_edit->text(), QString("你好"));
    }

    void selectBackSelectsTheTextBeforeTheCaret()
    {
        m_edit->setText("abcd");
        m_edit->end(false);
        evaluateScript("util.selectBack('cd')");
        QTRY_COMPARE(m_edit->selectedText(), QString("cd"));
        evaluateScript("util.inputKey(0x24); util.selectForward('a')"); // Home, then one right
        QTRY_COMPARE(m_edit->selectedText(), QString("a"));
    }

    void aClickLandsWhereItIsSent()
    {
        int clicks = 0;
        connect(m_button, &QPushButton::clicked, this, [&] { ++clicks; });
        const QPoint centre = m_button->mapToGlobal(m_button->rect().center());
        setLastLog(true);
        evaluateScript(QString("util.click(%1, %2); var p = {}; util.getCursorPos(p); log(p.x + ',' + p.y)")
                           .arg(centre.x())
                           .arg(centre.y()));
        QCOMPARE(logText(), QString("%1,%2").arg(centre.x()).arg(centre.y()));
        QTRY_COMPARE(clicks, 1);
        // In place: the pointer stays where it is. (The output window the run showed would
        // take the click.)
        hideAndClearLog();
        evaluateScript("util.click(-1, 5)");
        QTRY_COMPARE(clicks, 2);
        QCOMPARE(QCursor::pos(), centre);
        disconnect(m_button, nullptr, this, nullptr);
    }

    void aHotkeyWhileTheScriptSleepsAndNotAfter()
    {
        QTimer::singleShot(0, [this] { QVERIFY(xdotool({"key", "F9"})); });
        setLastLog(true);
        evaluateScript("var n = 0;\n"
                       "util.registerHotkey(Key_F9, function() { n++ });\n"
                       "for (var i = 0; i < 500 && n == 0; i++) util.sleep(20);\n"
                       "util.sleep(200);\n"
                       "log('calls ' + n)");
        QCOMPARE(logText(), QString("calls 1"));
        // The press went to the hotkey, not to the line edit.
        QCOMPARE(m_keys.f9, 0);

        // After the run F9 is an ordinary key again; the z after it shows that it was handled.
        hideAndClearLog();
        QVERIFY(xdotool({"key", "F9", "key", "z"}));
        QTRY_COMPARE(m_edit->text(), QString("z"));
        QCOMPARE(m_keys.f9, 1);
        QVERIFY(!LogWindow::instance()->isVisible());
    }

    void aCombinationAnotherProgramHoldsIsRefused()
    {
        void *other = grabF10Elsewhere(xSession()->display());
        QVERIFY(other);

        GlobalHotkey hotkey(Qt::Key_F10);
        QVERIFY(!hotkey.setRegistered(true));
        setLastLog(false);
        evaluateScript("util.registerHotkey(Key_F10, function() { log('hot') }); log('on')");
        QCOMPARE(logText(), QString("on"));

        releaseElsewhere(other);
        // Free again: the grab can be had.
        QTRY_VERIFY(hotkey.setRegistered(true));
        QVERIFY(hotkey.setRegistered(false));
    }

    void aHotkeyWithModifiers()
    {
        QTimer::singleShot(0, [this] { QVERIFY(xdotool({"key", "F7", "key", "ctrl+F7"})); });
        setLastLog(false);
        evaluateScript("var plain = 0, ctrl = 0;\n"
                       "util.registerHotkey(Key_F7, function() { plain++ });\n"
                       "util.registerHotkey(Key_F7 | 0x04000000, function() { ctrl++ });\n"
                       "for (var i = 0; i < 500 && ctrl == 0; i++) util.sleep(20);\n"
                       "log(plain + ' ' + ctrl)");
        QCOMPARE(logText(), QString("1 1"));
    }
};

PW_XCB_TEST_MAIN(TestScriptX11)
#include "tst_scriptx11.moc"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

void *grabF10Elsewhere(const QString &display)
{
    Display *other = XOpenDisplay(display.toLocal8Bit().constData());
    if (!other)
        return nullptr;
    XGrabKey(other, XKeysymToKeycode(other, XK_F10), 0, DefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    return other;
}

void releaseElsewhere(void *client) { XCloseDisplay(static_cast<Display *>(client)); }

} // namespace
