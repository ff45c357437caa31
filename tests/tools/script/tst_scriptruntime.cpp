// The script runtime: what a run shows in the output window (logs, uncaught exceptions), what it
// defines and what does not outlive it, util.exec through the shell, the text files, the
// synthesised input as the recording backend keeps it, hotkeys during a run, and sleep's
// counter across its wrap.
#include "scripttest.h"

#include "docmodel/config/configtestutil.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "tools/script/commandshell.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QScriptEngine>
#include <QScriptValueIterator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

using namespace scripttest;

namespace {

// A call of util's operations from C++, with the engine of a run of its own.
struct Runtime {
    QScriptEngine engine;
    // Members are initialised in the order they are declared, so engine has to stay above util,
    // which is given its address.
    PUtil *util = new PUtil(&engine);
    // QtOwnership keeps the engine's garbage collector from deleting util; the destructor does
    // that.
    Runtime() { engine.globalObject().setProperty("util", engine.newQObject(util, QScriptEngine::QtOwnership)); }
    // A destructor's body runs before its members go, so util is deleted while its engine still
    // exists.
    ~Runtime() { delete util; }
    QScriptValue eval(const QString &script) { return engine.evaluate(script); }
};

} // namespace

// Scripts run here in two ways. evaluateScript and runLogged make a whole run, whose outcome is
// read from the shared LogWindow; Runtime calls util directly where the returned value matters.
// Keys, clicks and hotkeys go to a RecordedDesktop, which has to exist before the script starts,
// and sleep's time comes from a SteppedClock. init and cleanup undo what is process-wide between
// slots: the configuration, the output window and the command shell.
class TestScriptRuntime : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        configtest::freshConfig();
        // LogWindow is a single instance, so its text and visibility would otherwise carry over
        // from one slot or data row to the next.
        hideAndClearLog();
    }

    // The shell setting is process-wide. QTestLib calls cleanup after a failed slot too, so a
    // shell that cannot start does not reach the later exec tests.
    void cleanup() { setCommandShell(QString()); }

    // --- what a run shows ----------------------------------------------------------------

    void logShowsTheOutputWindow()
    {
        QVERIFY(!LogWindow::instance()->isVisible());
        QCOMPARE(evaluateScript("log('done')"), QString());
        QVERIFY(LogWindow::instance()->isVisible());
        QCOMPARE(LogWindow::instance()->windowTitle(), QString("输出"));
        QCOMPARE(logText(), QString("done"));
        // One block means that no empty line stands before or after the text.
        QCOMPARE(LogWindow::instance()->log()->document()->blockCount(), 1);
    }

    void twoLogs_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("lastLog");
        QTest::addColumn<QString>("shown");
        QTest::newRow("last only") << "log('one'); log('two')" << true << "two";
        QTest::newRow("both kept") << "log('one'); log('two')" << false << "one\ntwo";
        QTest::newRow("util.log the same") << "util.log('one'); util.log('two')" << true << "two";
        // The doubled backslashes leave the escapes to the script, whose string then holds CR LF;
        // the window shows that as one line break, not two.
        QTest::newRow("lines of one log") << "log('a\\r\\nb')" << true << "a\nb";
        QTest::newRow("a number") << "log(6 * 7)" << true << "42";
    }
    void twoLogs()
    {
        QFETCH(QString, script);
        QFETCH(bool, lastLog);
        QFETCH(QString, shown);
        // With true a later log replaces the earlier one; with false each is added as a further
        // line.
        setLastLog(lastLog);
        QCOMPARE(runLogged(script), shown);
    }

    void uncaughtExceptions_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("shown");
        QTest::newRow("syntax error, line 3") << "var a = 1;\n\nvar b = ;" << "3   SyntaxError: Parse error";
        // With the last log only, the exception's text takes the place of 'before', just as
        // another log would.
        QTest::newRow("thrown") << "log('before')\nthrow new Error('boom')" << "2   Error: boom";
        QTest::newRow("unknown name") << "nothing.here()" << "1   ReferenceError: Can't find variable: nothing";
    }
    void uncaughtExceptions()
    {
        QFETCH(QString, script);
        QFETCH(QString, shown);
        setLastLog(true);
        // The returned text is as empty as after a run that succeeds; the exception appears in the
        // window alone.
        QCOMPARE(evaluateScript(script), QString());
        QVERIFY(LogWindow::instance()->isVisible());
        QCOMPARE(logText(), shown);
    }

    void theWindowShowsAfterARunWithoutLog()
    {
        QCOMPARE(evaluateScript("var x = 1 + 1;"), QString());
        QVERIFY(LogWindow::instance()->isVisible());
        QCOMPARE(logText(), QString());
    }

    // --- what a run defines --------------------------------------------------------------

    void keyConstants_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::newRow("F1") << "Key_F1" << 0x1000030;
        QTest::newRow("F12") << "Key_F12" << 0x100003b;
        QTest::newRow("Control") << "Key_Control" << 0x1000021;
        QTest::newRow("Alt") << "Key_Alt" << 0x1000023;
        QTest::newRow("Shift") << "Key_Shift" << 0x1000020;
        QTest::newRow("0") << "Key_0" << 0x30;
        QTest::newRow("9") << "Key_9" << 0x39;
        QTest::newRow("A") << "Key_A" << 0x41;
        QTest::newRow("Z") << "Key_Z" << 0x5a;
        QTest::newRow("Escape") << "Key_Escape" << 0x1000000;
        QTest::newRow("Enter, the keypad's") << "Key_Enter" << 0x1000005;
        QTest::newRow("Space") << "Key_Space" << 0x20;
        QTest::newRow("AsciiTilde") << "Key_AsciiTilde" << 0x7e;
        QTest::newRow("PageDown") << "Key_PageDown" << 0x1000017;
    }
    void keyConstants()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        // log writes numbers in decimal, so Key_F1, 0x1000030, is expected as 16777264.
        QCOMPARE(runLogged("log(" + name + ")"), QString::number(value));
    }

    void seventySixKeysInTheirOrder()
    {
        QStringList expected;
        for (int i = 1; i <= 12; ++i)
            expected << QString("Key_F%1").arg(i);
        expected << "Key_Control" << "Key_Alt" << "Key_Shift";
        for (int i = 1; i <= 9; ++i)
            expected << QString("Key_%1").arg(i);
        // The 0 comes after the 9, as on the keyboard's number row, so the loop above starts at 1.
        expected << "Key_0";
        for (char c = 'A'; c <= 'Z'; ++c)
            expected << QString("Key_") + QChar(c);
        expected << "Key_Escape" << "Key_CapsLock" << "Key_Tab" << "Key_Menu" << "Key_Help" << "Key_Enter"
                 << "Key_Space" << "Key_Backspace" << "Key_Minus" << "Key_Equal" << "Key_Slash" << "Key_AsciiTilde"
                 << "Key_BracketLeft" << "Key_Backslash" << "Key_BracketRight" << "Key_Exclam" << "Key_Comma"
                 << "Key_Period" << "Key_Print" << "Key_Insert" << "Key_Delete" << "Key_Home" << "Key_End"
                 << "Key_PageUp" << "Key_PageDown";
        // Checks the list above before it is used: 12 function keys, 3 modifiers, 10 digits, 26
        // letters and 25 others.
        QCOMPARE(expected.size(), 76);
        QScriptEngine engine;
        defineScriptKeys(&engine);
        QStringList defined;
        QScriptValueIterator it(engine.globalObject());
        while (it.hasNext()) {
            it.next();
            // The global object also holds the language's own names; the prefix leaves those out
            // while keeping the order of the constants.
            if (it.name().startsWith("Key_"))
                defined << it.name();
        }
        QCOMPARE(defined, expected);
        // Key_Enter is the keypad's key, and the main Return key has no constant. Looking up a
        // missing property gives an invalid value.
        QVERIFY(!engine.globalObject().property("Key_Return").isValid());
    }

    void nothingOutlivesARun_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a key constant overwritten") << "Key_A = 5; log(Key_A)" << "log(Key_A)" << "65";
        QTest::newRow("a variable") << "var x = 1" << "log(typeof x)" << "undefined";
        // If the replacement outlived its run, the second script would show xy.
        QTest::newRow("log replaced") << "log = function(t) { util.log('x' + t) }" << "log('y')" << "y";
        QTest::newRow("a property on util") << "util.mark = 3" << "log(typeof util.mark)" << "undefined";
    }
    void nothingOutlivesARun()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, shown);
        // Keeps only the last log, so that what the first script logged, such as the 5 of the
        // first row, is not part of the compared text.
        setLastLog(true);
        evaluateScript(first);
        QCOMPARE(runLogged(second), shown);
    }

    // An assignment that was ignored would give 66, as Key_A starts at 65.
    void anOverwrittenKeyLastsItsRun() { QCOMPARE(runLogged("Key_A = 5; log(Key_A + 1)"), QString("6")); }

    void dormantOperationsGiveUndefined_data()
    {
        QTest::addColumn<QString>("call");
        // "import" is a reserved word of the language: only the bracket form reaches it.
        QTest::newRow("import") << "util['import']('m')";
        QTest::newRow("newNote") << "util.newNote('a', 1, 2)";
        QTest::newRow("newShape") << "util.newShape(1, 2, 3, 4)";
        QTest::newRow("newLink") << "util.newLink(0, null, null, 1)";
        QTest::newRow("select") << "util.select([])";
        QTest::newRow("onGlobalMouse") << "util.onGlobalMouse(1, function() {})";
        QTest::newRow("onGlobalKeyboard") << "util.onGlobalKeyboard(1, 2, function() {})";
    }
    void dormantOperationsGiveUndefined()
    {
        QFETCH(QString, call);
        setLastLog(true);
        // The call binds tighter than typeof, so the operation really runs. If it did not exist,
        // the call would throw and the window would show an exception instead of this word.
        QCOMPARE(runLogged("log(typeof " + call + ")"), QString("undefined"));
    }

    void theSlotsAreNotOperations()
    {
        // exec is asked in the same line to show that util itself is there and has its operations.
        QCOMPARE(runLogged("log(typeof util.onReadyReadStandardOutput + ' ' + typeof util.onReadyReadStandardError"
                           " + ' ' + typeof util.exec)"),
                 QString("undefined undefined function"));
    }

    void minimizeMainWin()
    {
        MainWindow window;
        setMainWindow(&window);
        window.show();
        evaluateScript("util.minimizeMainWin()");
        // The window lives on this slot's stack, so the process-wide pointer is cleared before it
        // goes.
        setMainWindow(nullptr);
        QVERIFY(window.windowState() & Qt::WindowMinimized);
        // Without a window nothing happens.
        evaluateScript("util.minimizeMainWin()");
    }

    // --- exec ----------------------------------------------------------------------------

    void execRunsTheShell_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("echo") << "echo hi" << "hi\n" << "";
        // printf repeats its format for each argument, giving a;b| then c d| then 3|. The quoted
        // semicolon stays text while the bare ones separate commands, so the shell must get the
        // line unchanged.
        QTest::newRow("quotes and ; as written")
            << "printf '%s|' \"a;b\" 'c d' \"$((1+2))\"; echo; echo 'e'" << "a;b|c d|3|\ne\n" << "";
        QTest::newRow("chinese") << "echo 你好" << "你好\n" << "";
        QTest::newRow("nothing written") << "true" << "" << "";
        // cat reads until its input ends; with an input left open it would wait and exec would not
        // return.
        QTest::newRow("input ends at once") << "cat; echo after" << "after\n" << "";
    }
    void execRunsTheShell()
    {
        QFETCH(QString, command);
        QFETCH(QString, output);
        QFETCH(QString, error);
        Runtime r;
        // Handed over as a property and not pasted into the script's text, so the command's quotes
        // need no second escaping.
        r.engine.globalObject().setProperty("cmd", command);
        const QScriptValue result = r.eval("util.exec(cmd)");
        QVERIFY(result.isObject());
        QCOMPARE(result.property("output").toString(), output);
        QCOMPARE(result.property("error").toString(), error);
    }

    void execRunsInTheProgramFolder()
    {
        Runtime r;
        const QString cwd = QDir::currentPath();
        // Moves the current folder away from the program's, so that the result shows which of the
        // two exec uses.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const QString out = r.eval("util.exec('pwd -P').output").toString();
        // Put back before the comparison, because a failing QCOMPARE returns from the slot and the
        // current folder is process-wide.
        QVERIFY(QDir::setCurrent(cwd));
        // pwd -P resolves symbolic links, hence the canonical path on this side.
        QCOMPARE(out, QDir(QCoreApplication::applicationDirPath()).canonicalPath() + "\n");
    }

    void execEndsAtTheFirstErrorAndEndsTheCommand()
    {
        const QString pidFile = m_dir.filePath("sleep.pid");
        Runtime r;
        // The pid is written before anything goes to standard error, so the file is complete when
        // exec returns. The wait would otherwise hold the shell for the 30 seconds of the sleep.
        r.engine.globalObject().setProperty("cmd", "sleep 30 & echo $! > '" + pidFile + "'; echo x >&2; wait");
        const QScriptValue result = r.eval("util.exec(cmd)");
        QCOMPARE(result.property("error").toString(), QString("x\n"));
        // Nothing went to standard output. The property must still be an empty string, as an
        // undefined one would convert to the text undefined.
        QCOMPARE(result.property("output").toString(), QString());
        const qint64 sleeper = readText(pidFile).trimmed().toLongLong();
        QVERIFY(sleeper > 0);
        // The sleep is a child of the shell, so exec has to end more than the process it started
        // itself.
        QTRY_VERIFY(processEnded(sleeper));
    }

    void execWithAShellThatCannotStart()
    {
        setCommandShell(m_dir.filePath("no-such-shell"));
        Runtime r;
        const QScriptValue result = r.eval("util.exec('echo hi')");
        QCOMPARE(result.property("output").toString(), QString());
        // A failed start throws nothing: the result keeps its usual shape, with the message in
        // error. Only the fixed beginning is compared.
        QVERIFY2(result.property("error").toString().startsWith("命令无法启动："),
                 qPrintable(result.property("error").toString()));
    }

    // --- files ---------------------------------------------------------------------------

    void textFiles()
    {
        Runtime r;
        const QString path = m_dir.filePath("t.txt");
        r.engine.globalObject().setProperty("path", path);
        QVERIFY(r.eval("util.saveUtf8(path, '你好\\nworld')").toBool());
        // Twelve bytes: three for each Chinese character, one for the line break and five for
        // world. An exact match rules out a byte order mark and a CR LF.
        QCOMPARE(QFile(path).size(), qint64(QString("你好\nworld").toUtf8().size()));
        QCOMPARE(r.eval("util.loadUtf8(path)").toString(), QString("你好\nworld"));
        // An existing file is replaced.
        QVERIFY(r.eval("util.saveUtf8(path, 'x')").toBool());
        // One byte written over twelve: without truncation the rest of the old text would follow
        // the x.
        QCOMPARE(r.eval("util.loadUtf8(path)").toString(), QString("x"));

        r.engine.globalObject().setProperty("missing", m_dir.filePath("missing.txt"));
        // A file that cannot be read gives an empty text, not undefined, and throws nothing.
        QCOMPARE(r.eval("util.loadUtf8(missing)").toString(), QString());
        r.engine.globalObject().setProperty("folder", m_dir.path());
        QCOMPARE(r.eval("util.saveUtf8(folder, 'x')").toBool(), false);
        QCOMPARE(r.eval("util.loadUtf8(folder)").toString(), QString());
    }

    void aFullDiskIsNoSuccess()
    {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full");
        Runtime r;
        // The device opens like any file but refuses the data. A single x fits in a write buffer,
        // so the failure may come only when that is flushed, and saveUtf8 has to notice it before
        // it answers.
        QCOMPARE(r.eval("util.saveUtf8('/dev/full', 'x')").toBool(), false);
    }

    // --- synthesised input ---------------------------------------------------------------

    void recordedInput_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("events");
        // 0x11 is Control and 0x56 is V. The modifier goes down first and comes up last, so that
        // the letter is struck while it is held.
        const QStringList ctrlV{"key 0x11 down", "key 0x56 down", "key 0x56 up", "key 0x11 up"};
        QTest::newRow("pasteInput") << "util.pasteInput('粘贴')" << ctrlV;
        // Left Shift, 0xA0, is held around one Left arrow, 0x25, for each character of the text:
        // three strokes for abc.
        QTest::newRow("selectBack")
            << "util.selectBack('abc')"
            << QStringList{"key 0xa0 down", "key 0x25 down", "key 0x25 up", "key 0x25 down", "key 0x25 up",
                           "key 0x25 down", "key 0x25 up", "key 0xa0 up"};
        // The pair is one visible character but two UTF-16 units, so the Right arrow, 0x27, is
        // struck twice.
        QTest::newRow("selectForward, UTF-16 units")
            << "util.selectForward('\\ud83d\\ude00')"
            << QStringList{"key 0xa0 down", "key 0x27 down", "key 0x27 up", "key 0x27 down", "key 0x27 up",
                           "key 0xa0 up"};
        // An empty text strikes no arrow, but Shift still comes up again.
        QTest::newRow("selectBack of nothing") << "util.selectBack('')" << QStringList{"key 0xa0 down", "key 0xa0 up"};
        QTest::newRow("inputKey A") << "util.inputKey(Key_A)" << QStringList{"key 0x41 down", "key 0x41 up"};
        // Key_F1 is 0x1000030 and only its low 8 bits are used, which leaves 0x30.
        QTest::newRow("inputKey F1 is the 0 key") << "util.inputKey(Key_F1)" << QStringList{"key 0x30 down", "key 0x30 up"};
        QTest::newRow("inputCtrlKey") << "util.inputCtrlKey(0x43)"
                                      << QStringList{"key 0x11 down", "key 0x43 down", "key 0x43 up", "key 0x11 up"};
        // 0x1A0 is cut to 0xA0, so both calls name the same Shift key.
        QTest::newRow("pressKey, releaseKey") << "util.pressKey(0x1A0); util.releaseKey(0xA0)"
                                              << QStringList{"key 0xa0 down", "key 0xa0 up"};
        QTest::newRow("click in place") << "util.click(-1, 5)" << QStringList{"left down", "left up"};
        // One negative coordinate is enough to click without moving, even when the other is valid.
        QTest::newRow("click in place, y below 0") << "util.click(5, -1)" << QStringList{"left down", "left up"};
        QTest::newRow("click at a point") << "util.click(3, 4)" << QStringList{"move 3 4", "left down", "left up"};
        // Zero is a real coordinate: the origin gets its move.
        QTest::newRow("click at the origin") << "util.click(0, 0)" << QStringList{"move 0 0", "left down", "left up"};
        // The pointer moves once, and the two clicks follow at the same place.
        QTest::newRow("dblclick")
            << "util.dblclick(7, 8)" << QStringList{"move 7 8", "left down", "left up", "left down", "left up"};
    }
    void recordedInput()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, events);
        RecordedDesktop desktop;
        evaluateScript(script);
        QCOMPARE(desktop.input.events, events);
    }

    void pasteInputSetsTheClipboardFirst()
    {
        RecordedDesktop desktop;
        // A known other text, so that the comparison below cannot pass on something left over from
        // an earlier row.
        QApplication::clipboard()->setText("before");
        evaluateScript("util.pasteInput('粘贴')");
        // The synthesised keys are only Ctrl+V, so the text itself travels by the clipboard, and
        // it stays there after the run.
        QCOMPARE(QApplication::clipboard()->text(QClipboard::Clipboard), QString("粘贴"));
    }

    void getCursorPos()
    {
        RecordedDesktop desktop;
        desktop.input.cursor = QPoint(12, 34);
        // The script passes an object of its own, and the operation fills in its x and y.
        QCOMPARE(runLogged("var p = {}; util.getCursorPos(p); log(p.x + ',' + p.y)"), QString("12,34"));
        // Anything but an object is left alone.
        QCOMPARE(runLogged("util.getCursorPos(5); log('ok')"), QString("ok"));
    }

    // --- hotkeys -------------------------------------------------------------------------

    void aHotkeyCallsItsFunctionWhileTheScriptSleeps()
    {
        RecordedDesktop desktop;
        // Fires when events are next handled, which the script does in util.sleep, after both
        // hotkeys are registered.
        QTimer::singleShot(0, [&] { desktop.hotkeys.press(Qt::Key_F9); });
        setLastLog(false);
        const QString shown = runLogged("var n = 0;\n"
                                        "util.registerHotkey(Key_F9, function() { n++; log('hot ' + (this === undefined)) });\n"
                                        "util.registerHotkey(Key_F9 | 0x04000000, function() { log('ctrl') });\n"
                                        "while (n == 0) util.sleep(10);\n"
                                        "log('calls ' + n)");
        // The press carries no modifier, so the second hotkey, whose 0x04000000 is Qt's Ctrl bit,
        // stays silent; its log would show here because both logs are kept.
        QCOMPARE(shown, QString("hot false\ncalls 1"));
        // The run took its hotkeys with it.
        QVERIFY(desktop.hotkeys.grabbed.isEmpty());
    }

    void aHotkeyAfterItsRunCallsNothing()
    {
        RecordedDesktop desktop;
        evaluateScript("util.registerHotkey(Key_F9, function() { log('late') })");
        QVERIFY(desktop.hotkeys.grabbed.isEmpty());
        // The run itself showed the window; hidden again, it can serve as the sign of a late call.
        hideAndClearLog();
        desktop.hotkeys.grabbed << qMakePair(int(Qt::Key_F9), 0); // as if the system still delivered it
        desktop.hotkeys.press(Qt::Key_F9);
        // A press waits in the event loop, so it has to be delivered before its absence means
        // anything.
        QCoreApplication::processEvents();
        QVERIFY(!LogWindow::instance()->isVisible());
    }

    void aRefusedHotkeyIsSilentlyInactive()
    {
        RecordedDesktop desktop;
        desktop.hotkeys.refuse = true;
        setLastLog(false);
        // A refusal throws nothing, so the script goes on to its log.
        QCOMPARE(runLogged("util.registerHotkey(Key_F9, function() { log('hot') }); log('on')"), QString("on"));
        QVERIFY(desktop.hotkeys.grabbed.isEmpty());
    }

    void aHotkeyWithoutAFunctionIsNone()
    {
        RecordedDesktop desktop;
        // The second argument is no function, so nothing is grabbed, and the script is not stopped
        // either.
        QCOMPARE(runLogged("util.registerHotkey(Key_F9, 5); log('on')"), QString("on"));
        QVERIFY(desktop.hotkeys.grabbed.isEmpty());
    }

    void aHotkeyHandlersExceptionLetsTheScriptGoOn()
    {
        RecordedDesktop desktop;
        QTimer::singleShot(0, [&] { desktop.hotkeys.press(Qt::Key_F9); });
        setLastLog(false);
        const QString shown = runLogged("var n = 0;\n"
                                        "util.registerHotkey(Key_F9, function() {\n"
                                        "  n++; throw new Error('in handler') });\n"
                                        "while (n == 0) util.sleep(10);\n"
                                        "log('after')");
        QCOMPARE(shown, QString("3   Error: in handler\nafter"));
    }

    // --- sleep ---------------------------------------------------------------------------

    void sleepCountsAcrossTheWrap_data()
    {
        QTest::addColumn<uint>("start");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("reads");
        // One reading for the start, then one per look until 1000 have passed.
        QTest::newRow("plain") << 1000u << 1000 << 11;
        // The start is 256 below the wrap, so three steps of 100 give 0x2C. Unsigned subtraction
        // still makes that 300 elapsed, where comparing the readings themselves would go wrong.
        QTest::newRow("across the wrap") << 0xFFFFFF00u << 1000 << 11;
        // The start is 2^32 - 1000, so the end falls exactly on 0; waiting for a reading above a
        // computed end would misjudge this.
        QTest::newRow("ends at the wrap") << 0xFFFFFC18u << 1000 << 11;
        // Nothing to wait for, so the clock is not read even once.
        QTest::newRow("zero") << 5u << 0 << 0;
        // Taken as unsigned, -5 would be a wait of almost 50 days; it has to return at once,
        // without a reading.
        QTest::newRow("negative") << 0xFFFFFFF0u << -5 << 0;
    }
    void sleepCountsAcrossTheWrap()
    {
        QFETCH(uint, start);
        QFETCH(int, ms);
        QFETCH(int, reads);
        // Each reading moves the clock on by 100, so 1000 ms take ten looks after the first
        // reading and no real time.
        SteppedClock clock(start, 100);
        waitProcessingEvents(ms);
        QCOMPARE(clock.reads, reads);
    }

    void sleepHandlesEvents()
    {
        SteppedClock clock;
        bool fired = false;
        QTimer::singleShot(0, [&] {
            fired = true;
            // The jump exceeds the 2000 asked for, so the sleep can end once it has let this timer
            // run.
            clock.now += 5000;
        });
        evaluateScript("util.sleep(2000)");
        QVERIFY(fired);
    }
};

QTEST_MAIN(TestScriptRuntime)
#include "tst_scriptruntime.moc"
