// The platform layers under the script runtime, apart from any X server: which keys the
// virtual-key table knows, how hotkeys share a combination's grab and split their modifiers,
// and the command process that ends what its command started.
#include "scripttest.h"

#include "tools/script/commandshell.h"
#include "tools/script/globalhotkey.h"
#include "tools/script/inputsynthesis.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/keysym.h>

using namespace scripttest;


// Test slots that share no state of their own. Where hotkeys are needed, a slot builds a
// RecordingHotkeys on its stack, installs it with setHotkeyBackend, drives it with press, and puts
// nullptr back before the backend leaves scope, since the hotkey code keeps a process-wide
// pointer. The two slots about defaults install nothing and so meet the built-in backends. The
// command process slots start real shells and check what becomes of them.
class TestScriptPlatform : public QObject {
    Q_OBJECT

private slots:
    void virtualKeys_data()
    {
        // QTestLib checks each value against its column's type, so the XK_ macros, plain int
        // literals, are cast to uint and the unknown rows write 0u.
        QTest::addColumn<int>("virtualKey");
        QTest::addColumn<uint>("keysym");
        QTest::newRow("0") << 0x30 << uint(XK_0);
        QTest::newRow("9") << 0x39 << uint(XK_9);
        QTest::newRow("A types a") << 0x41 << uint(XK_a);
        QTest::newRow("Z") << 0x5A << uint(XK_z);
        QTest::newRow("space") << 0x20 << uint(XK_space);
        QTest::newRow("Control") << 0x11 << uint(XK_Control_L);
        QTest::newRow("left Shift") << 0xA0 << uint(XK_Shift_L);
        QTest::newRow("Left arrow") << 0x25 << uint(XK_Left);
        QTest::newRow("Right arrow") << 0x27 << uint(XK_Right);
        QTest::newRow("F1") << 0x70 << uint(XK_F1);
        QTest::newRow("F12") << 0x7B << uint(XK_F12);
        QTest::newRow("Return") << 0x0D << uint(XK_Return);
        QTest::newRow("Escape") << 0x1B << uint(XK_Escape);
        QTest::newRow("Delete") << 0x2E << uint(XK_Delete);
        QTest::newRow("V") << 0x56 << uint(XK_v);
        // Qt::Key_F1 is 0x1000030; its low 8 bits are 0x30, the code of the 0 key. In the next row
        // 0x141 is cut to 0x41 in the same way.
        QTest::newRow("Qt's F1 is the 0 key") << int(Qt::Key_F1) << uint(XK_0);
        QTest::newRow("only the low 8 bits") << 0x141 << uint(XK_a);
        // A code the table does not know gives 0, X's NoSymbol, so a caller can tell it from a
        // real key.
        QTest::newRow("unknown 0x07") << 0x07 << 0u;
        QTest::newRow("unknown 0xFF") << 0xFF << 0u;
        QTest::newRow("unknown 0x00") << 0x00 << 0u;
    }
    void virtualKeys()
    {
        QFETCH(int, virtualKey);
        QFETCH(uint, keysym);
        QCOMPARE(uint(keysymOfVirtualKey(virtualKey)), keysym);
    }

    // Away from X the default input does nothing and keeps nothing.
    void theDefaultInputDoesNothingAwayFromX()
    {
        InputBackend *input = inputBackend();
        QVERIFY(input);
        // Makes sure the calls below reach the default backend and not a recording one.
        QVERIFY(!dynamic_cast<RecordingInput *>(input));
        input->key(0x41, true);
        input->key(0x41, false);
        input->moveCursor(5, 5);
        input->leftButton(true);
        input->leftButton(false);
        QCOMPARE(input->cursorPos(), QCursor::pos());
    }

    void theDefaultHotkeysRefuseAwayFromX()
    {
        GlobalHotkey hotkey(Qt::Key_F9);
        QVERIFY(!hotkey.setRegistered(true));
        QVERIFY(!hotkey.isRegistered());
    }

    void modifiersApart()
    {
        // Key and modifiers arrive as one int: 0x1000038 | 0x04000000 | 0x02000000 is 0x7000038,
        // which the hotkey has to take apart again.
        GlobalHotkey hotkey(Qt::Key_F9 | Qt::CTRL | Qt::SHIFT);
        QCOMPARE(hotkey.key(), int(Qt::Key_F9));
        QCOMPARE(hotkey.modifiers(), Qt::ControlModifier | Qt::ShiftModifier);
    }

    void oneGrabPerCombination()
    {
        RecordingHotkeys backend;
        setHotkeyBackend(&backend);
        {
            // The inner scope makes a and c go while the backend is still installed. c is
            // registered to the end, so its destructor has to give up the last grab.
            GlobalHotkey a(Qt::Key_F9);
            // On the heap, so that it can go while a still holds the same combination.
            auto *b = new GlobalHotkey(Qt::Key_F9);
            GlobalHotkey c(Qt::Key_F9 | Qt::ALT);
            QSignalSpy heardA(&a, &GlobalHotkey::activated);
            QSignalSpy heardB(b, &GlobalHotkey::activated);
            QSignalSpy heardC(&c, &GlobalHotkey::activated);
            QVERIFY(a.setRegistered(true));
            QVERIFY(b->setRegistered(true));
            QVERIFY(c.setRegistered(true));
            // Three hotkeys but two combinations: a and b share F9, c has Alt+F9.
            QCOMPARE(backend.grabbed.size(), 2);

            backend.press(Qt::Key_F9);
            // A press is delivered from the event loop, so this check waits. The next two do not:
            // b must have heard the same press by now, and c must not.
            QTRY_COMPARE(heardA.size(), 1);
            QCOMPARE(heardB.size(), 1);
            QCOMPARE(heardC.size(), 0);

            // The grab stays while one hotkey holds the combination.
            delete b;
            QCOMPARE(backend.grabbed.size(), 2);
            QVERIFY(a.setRegistered(false));
            // With its last holder released, F9 goes and Alt+F9 stays. The outer parentheses keep
            // the commas in the template arguments and the braces from splitting the macro's
            // arguments.
            QCOMPARE(backend.grabbed, (QList<QPair<int, int>>{qMakePair(int(Qt::Key_F9), int(Qt::AltModifier))}));
            backend.press(Qt::Key_F9, Qt::AltModifier);
            QTRY_COMPARE(heardC.size(), 1);
            QCOMPARE(heardA.size(), 1);
        }
        QVERIFY(backend.grabbed.isEmpty());
        setHotkeyBackend(nullptr);
    }

    void aPressHeardAfterItsHotkeyWentCallsNothing()
    {
        RecordingHotkeys backend;
        setHotkeyBackend(&backend);
        auto *hotkey = new GlobalHotkey(Qt::Key_F8);
        QVERIFY(hotkey->setRegistered(true));
        int calls = 0;
        connect(hotkey, &GlobalHotkey::activated, [&] { ++calls; });
        backend.press(Qt::Key_F8); // delivered from the event loop, after the delete below
        delete hotkey;
        // Gives the queued press its chance to arrive; without this the count would be 0 whatever
        // the hotkey did.
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
        setHotkeyBackend(nullptr);
    }

    void aRefusedCombination()
    {
        RecordingHotkeys backend;
        backend.refuse = true;
        setHotkeyBackend(&backend);
        GlobalHotkey hotkey(Qt::Key_F9);
        QVERIFY(!hotkey.setRegistered(true));
        // Releasing a hotkey that never got its grab counts as success.
        QVERIFY(hotkey.setRegistered(false));
        setHotkeyBackend(nullptr);
    }

    void theCommandProcessEndsItsGroup()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("child.pid");
        qint64 child = 0;
        {
            CommandProcess process;
            // The sleep is a background child of the shell, so ending the shell alone would leave
            // it running. wait keeps the shell alive until the process object goes.
            process.startCommand("sleep 30 & echo $! > '" + pidFile + "'; wait");
            QVERIFY(process.waitForStarted());
            // The redirection creates the file before echo writes to it, so the wait is for
            // content and not for existence.
            QTRY_VERIFY(QFile(pidFile).size() > 0);
            QFile f(pidFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            child = f.readAll().trimmed().toLongLong();
            QVERIFY(child > 0);
            QVERIFY(!processEnded(child));
        }
        // QTRY_VERIFY gives up after 5 seconds, long before the sleep would end by itself.
        QTRY_VERIFY(processEnded(child));
    }

    void theShellGetsTheTextAsOneArgument()
    {
        CommandProcess process;
        process.startCommand("echo \"$0\" '$1'; echo ok");
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.program(), QString("/bin/sh"));
        QCOMPARE(process.arguments(), (QStringList{"-c", "echo \"$0\" '$1'; echo ok"}));
        // With no argument after the command text, sh puts its own name in $0; the single quotes
        // keep $1 literal.
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), QString("/bin/sh $1\nok\n"));
    }
};

QTEST_MAIN(TestScriptPlatform)
#include "tst_scriptplatform.moc"
