/*
 * Runs a user script in a fresh Qt Script engine and gives it an object through which it logs,
 * runs commands, handles files, sends input and listens for hotkeys. evaluateScript sets up the
 * engine, binds the object and the constants, runs the text, then collects the result and any
 * error. Input operations end in the current input backend as single key, button or pointer
 * events. sleep and exec handle events while they wait, so a hotkey handler can enter the same
 * engine in the middle of the script and even start another exec; the list of waiting commands
 * keeps such nested calls apart. The object must be destroyed before the engine, since it and its
 * hotkey handlers hold a plain pointer to it.
 */
#include "tools/script/scriptruntime.h"

#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "windows/output/logwindow.h"
#include "tools/script/commandshell.h"
#include "tools/script/globalhotkey.h"
#include "tools/script/inputsynthesis.h"
#include "tools/script/scriptclock.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScriptEngine>

using namespace ::com::vorlen::pinwell::ui::run::script;

namespace {

// Virtual-key codes of the keys the operations type themselves.
constexpr int vkControl = 0x11;
constexpr int vkLeftShift = 0xA0;
constexpr int vkLeft = 0x25;
constexpr int vkRight = 0x27;
constexpr int vkV = 0x56;

// How long exec waits for the shell to start.
constexpr int startTimeoutMs = 30000;

// A hotkey handler's uncaught exception goes to the output window and no further: the script it
// interrupted goes on.
void reportUncaughtException(QScriptEngine *engine)
{
    if (!engine->hasUncaughtException())
        return;
    // The text has to be taken before the exceptions are cleared, since clearing discards it.
    const QString text = uncaughtExceptionText(engine);
    engine->clearExceptions();
    showLogWindow();
    LogWindow::appendLog(text);
}

} // namespace

// The buffer works directly on m_result, which is declared before it and is therefore constructed
// first. The stream encodes as UTF-8 to match the decoding in resultText.
PUtil::PUtil(QScriptEngine *engine, QObject *parent)
    : QObject(parent), m_resultBuffer(&m_result), m_engine(engine)
{
    m_resultBuffer.open(QIODevice::ReadWrite);
    m_resultStream.setDevice(&m_resultBuffer);
    m_resultStream.setCodec("UTF-8");
}

// The hotkeys are children and go with the object, before the engine they call.
PUtil::~PUtil() = default;

QString PUtil::resultText()
{
    // The stream holds written text back in its own buffer; without the flush m_result could lack
    // the end of it.
    m_resultStream.flush();
    return QString::fromUtf8(m_result);
}

// Finds the exec call that a signal belongs to. With nested calls several commands can be waiting
// at once, and each must fill its own texts; null means that the process is not in the list.
PUtil::CommandWait *PUtil::waitOf(QObject *process) const
{
    for (CommandWait *w : m_waits) {
        if (w->process == process)
            return w;
    }
    return nullptr;
}

void PUtil::onReadyReadStandardOutput()
{
    // sender() is meaningful only while the slot runs from a signal, so the lookup happens here
    // and not later.
    if (CommandWait *w = waitOf(sender()); w && w->outputCallback)
        w->outputCallback();
}

void PUtil::onReadyReadStandardError()
{
    if (CommandWait *w = waitOf(sender()); w && w->errorCallback)
        w->errorCallback();
}

void PUtil::log(const QString &txt)
{
    // Only the first call shows the window; if the user closes it during the run, later log lines
    // do not bring it back, though evaluateScript shows it again at the end.
    if (m_firstLog) {
        m_firstLog = false;
        showLogWindow();
    }
    LogWindow::appendLog(txt);
}

QScriptValue PUtil::import(const QScriptValue &) { return QScriptValue(); }

QScriptValue PUtil::exec(const QString &cmd)
{
    QString output;
    QString error;
    // The loop is declared before the process and so outlives it: a finished signal sent while the
    // process is being destroyed still meets a live loop, which is no longer running.
    QEventLoop loop;
    CommandProcess process;
    process.setWorkingDirectory(QCoreApplication::applicationDirPath());
    CommandWait wait{&process, nullptr, nullptr};
    wait.outputCallback = [&] { output += QString::fromLocal8Bit(process.readAllStandardOutput()); };
    // The first error output ends the wait even though the command may still be running. The loop
    // is told to quit only while it runs.
    wait.errorCallback = [&] {
        error += QString::fromLocal8Bit(process.readAllStandardError());
        if (loop.isRunning())
            loop.quit();
    };
    connect(&process, &QProcess::readyReadStandardOutput, this, &PUtil::onReadyReadStandardOutput);
    connect(&process, &QProcess::readyReadStandardError, this, &PUtil::onReadyReadStandardError);
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [&loop] {
        if (loop.isRunning())
            loop.quit();
    });
    process.startCommand(cmd);
    if (!process.waitForStarted(startTimeoutMs)) {
        // Without this the wait below would last for ever: no command runs to end it.
        error = QStringLiteral("命令无法启动：") + process.errorString();
    } else {
        // Nothing can write to the command: what reads its input sees the end at once.
        process.closeWriteChannel();
        // The entry points to a local variable whose callbacks refer to other locals, so it must
        // leave the list before exec returns.
        m_waits.append(&wait);
        // A short command may have ended during waitForStarted, with its finished signal already
        // sent; entering the loop then would leave nothing to end it.
        if (process.state() != QProcess::NotRunning)
            loop.exec();
        m_waits.removeOne(&wait);
        // Picks up what arrived after the last callback. When error output cut the wait short and
        // the command still runs, this read is skipped and the texts stay as the callbacks left
        // them.
        if (process.state() == QProcess::NotRunning) {
            output += QString::fromLocal8Bit(process.readAllStandardOutput());
            error += QString::fromLocal8Bit(process.readAllStandardError());
        }
    }
    // From here on, output signals sent while the process is shut down no longer reach the slots.
    disconnect(&process, nullptr, this, nullptr);
    QScriptValue result = m_engine->newObject();
    result.setProperty(QStringLiteral("error"), error);
    result.setProperty(QStringLiteral("output"), output);
    return result;
    // The process ends here, and with it a command that still runs.
}

QString PUtil::loadUtf8(const QString &filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool PUtil::saveUtf8(const QString &filename, const QString &content)
{
    QFile file(filename);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = content.toUtf8();
    // Compares byte counts, not characters: "é" is one character but two bytes in UTF-8.
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // QFile buffers its writes, so a full disk may show only when close flushes them; the error
    // state is therefore read after closing.
    return written && file.error() == QFileDevice::NoError;
}

void PUtil::minimizeMainWin()
{
    if (MainWindow *window = mainWindow())
        window->setWindowState(Qt::WindowMinimized);
}

// Hotkey handlers that fire meanwhile run inside this call, and the script resumes only after they
// return.
void PUtil::sleep(int ms) { waitProcessingEvents(ms); }

void PUtil::keyDown(int key) { inputBackend()->key(key & 0xFF, true); }

void PUtil::keyUp(int key) { inputBackend()->key(key & 0xFF, false); }

void PUtil::clickOnce()
{
    inputBackend()->leftButton(true);
    inputBackend()->leftButton(false);
}

// A negative value in either coordinate means clicking where the pointer already is: click(-1, 5)
// does not move it, while click(0, 0) goes to the corner first.
void PUtil::click(int x, int y)
{
    if (x >= 0 && y >= 0)
        inputBackend()->moveCursor(x, y);
    clickOnce();
}

// Moves at most once, then sends both clicks back to back with no wait between them.
void PUtil::dblclick(int x, int y)
{
    if (x >= 0 && y >= 0)
        inputBackend()->moveCursor(x, y);
    clickOnce();
    clickOnce();
}

void PUtil::pasteInput(const QString &txt)
{
    // The clipboard is filled before the keys are sent, because the receiving window reads it in
    // answer to Ctrl+V. Its former content is replaced and not restored.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(txt, QClipboard::Clipboard);
    keyDown(vkControl);
    keyDown(vkV);
    keyUp(vkV);
    keyUp(vkControl);
}

// Shift stays down across the whole series, so the selection grows instead of starting anew. For
// "abc", selectBack sends Shift down, three Left presses with their releases, then Shift up; an
// empty text sends just Shift down and up.
void PUtil::shiftedArrows(int arrow, int count)
{
    keyDown(vkLeftShift);
    for (int i = 0; i < count; ++i) {
        keyDown(arrow);
        keyUp(arrow);
    }
    keyUp(vkLeftShift);
}

void PUtil::selectBack(const QString &txt) { shiftedArrows(vkLeft, txt.size()); }

void PUtil::selectForward(const QString &txt) { shiftedArrows(vkRight, txt.size()); }

void PUtil::inputKey(int key)
{
    keyDown(key);
    keyUp(key);
}

// The key's events are nested inside Control's; releasing Control first could make the target see
// a plain key.
void PUtil::inputCtrlKey(int key)
{
    keyDown(vkControl);
    keyDown(key);
    keyUp(key);
    keyUp(vkControl);
}

// The key stays down until releaseKey is called, which lets a script hold it over other
// operations.
void PUtil::pressKey(int key) { keyDown(key); }

void PUtil::releaseKey(int key) { keyUp(key); }

// The parameter is a handle to the script's own object, so the properties set here are visible to
// the caller; anything but an object is ignored.
void PUtil::getCursorPos(QScriptValue pt)
{
    if (!pt.isObject())
        return;
    const QPoint p = inputBackend()->cursorPos();
    pt.setProperty(QStringLiteral("x"), p.x());
    pt.setProperty(QStringLiteral("y"), p.y());
}

void PUtil::registerHotkey(int key, QScriptValue func)
{
    if (!func.isFunction())
        return;
    // The code is passed on whole, not cut to 8 bits, because the modifier flags lie in its high
    // bits. The hotkey is a child of this object and so stays until the run ends.
    auto *hotkey = new GlobalHotkey(key, this);
    QScriptEngine *engine = m_engine;
    // Connected before registering, so that no press is missed. The handler keeps its own handle
    // to the function, which holds it against garbage collection, and runs only when events are
    // handled, as in sleep or exec.
    connect(hotkey, &GlobalHotkey::activated, this, [engine, func]() mutable {
        func.call(QScriptValue());
        reportUncaughtException(engine);
    });
    hotkey->setRegistered(true);
}

void PUtil::onGlobalMouse(int, QScriptValue) {}
void PUtil::onGlobalKeyboard(int, int, QScriptValue) {}
QScriptValue PUtil::newNote(const QString &, int, int) { return QScriptValue(); }
QScriptValue PUtil::newShape(int, int, int, int) { return QScriptValue(); }
QScriptValue PUtil::newLink(int, QScriptValue, QScriptValue, int) { return QScriptValue(); }
void PUtil::annotate(QScriptValue, QScriptValue) {}
void PUtil::deleteNote(QScriptValue) {}
void PUtil::deleteShape(QScriptValue) {}
void PUtil::deleteLink(QScriptValue) {}
void PUtil::updateAll() {}
void PUtil::select(QScriptValue) {}
void PUtil::moveTo(int, int) {}
void PUtil::setText(const QString &) {}
void PUtil::grabToShape(QScriptValue) {}

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

QString uncaughtExceptionText(QScriptEngine *engine)
{
    return QString::number(engine->uncaughtExceptionLineNumber()) + QStringLiteral("   ")
        + engine->uncaughtException().toString();
}

// These are Qt key codes, meant for registerHotkey. Digits and letters have the same values as
// virtual-key codes, but others do not: Key_F1 is 0x01000030, whose low 8 bits would name the
// digit 0 in inputKey.
void defineScriptKeys(QScriptEngine *engine)
{
    static const std::pair<const char *, int> keys[] = {
        {"Key_F1", Qt::Key_F1}, {"Key_F2", Qt::Key_F2}, {"Key_F3", Qt::Key_F3}, {"Key_F4", Qt::Key_F4},
        {"Key_F5", Qt::Key_F5}, {"Key_F6", Qt::Key_F6}, {"Key_F7", Qt::Key_F7}, {"Key_F8", Qt::Key_F8},
        {"Key_F9", Qt::Key_F9}, {"Key_F10", Qt::Key_F10}, {"Key_F11", Qt::Key_F11}, {"Key_F12", Qt::Key_F12},
        {"Key_Control", Qt::Key_Control}, {"Key_Alt", Qt::Key_Alt}, {"Key_Shift", Qt::Key_Shift},
        {"Key_1", Qt::Key_1}, {"Key_2", Qt::Key_2}, {"Key_3", Qt::Key_3}, {"Key_4", Qt::Key_4},
        {"Key_5", Qt::Key_5}, {"Key_6", Qt::Key_6}, {"Key_7", Qt::Key_7}, {"Key_8", Qt::Key_8},
        {"Key_9", Qt::Key_9}, {"Key_0", Qt::Key_0},
        {"Key_A", Qt::Key_A}, {"Key_B", Qt::Key_B}, {"Key_C", Qt::Key_C}, {"Key_D", Qt::Key_D},
        {"Key_E", Qt::Key_E}, {"Key_F", Qt::Key_F}, {"Key_G", Qt::Key_G}, {"Key_H", Qt::Key_H},
        {"Key_I", Qt::Key_I}, {"Key_J", Qt::Key_J}, {"Key_K", Qt::Key_K}, {"Key_L", Qt::Key_L},
        {"Key_M", Qt::Key_M}, {"Key_N", Qt::Key_N}, {"Key_O", Qt::Key_O}, {"Key_P", Qt::Key_P},
        {"Key_Q", Qt::Key_Q}, {"Key_R", Qt::Key_R}, {"Key_S", Qt::Key_S}, {"Key_T", Qt::Key_T},
        {"Key_U", Qt::Key_U}, {"Key_V", Qt::Key_V}, {"Key_W", Qt::Key_W}, {"Key_X", Qt::Key_X},
        {"Key_Y", Qt::Key_Y}, {"Key_Z", Qt::Key_Z},
        {"Key_Escape", Qt::Key_Escape}, {"Key_CapsLock", Qt::Key_CapsLock}, {"Key_Tab", Qt::Key_Tab},
        {"Key_Menu", Qt::Key_Menu}, {"Key_Help", Qt::Key_Help}, {"Key_Enter", Qt::Key_Enter},
        {"Key_Space", Qt::Key_Space}, {"Key_Backspace", Qt::Key_Backspace}, {"Key_Minus", Qt::Key_Minus},
        {"Key_Equal", Qt::Key_Equal}, {"Key_Slash", Qt::Key_Slash}, {"Key_AsciiTilde", Qt::Key_AsciiTilde},
        {"Key_BracketLeft", Qt::Key_BracketLeft}, {"Key_Backslash", Qt::Key_Backslash},
        {"Key_BracketRight", Qt::Key_BracketRight}, {"Key_Exclam", Qt::Key_Exclam}, {"Key_Comma", Qt::Key_Comma},
        {"Key_Period", Qt::Key_Period}, {"Key_Print", Qt::Key_Print}, {"Key_Insert", Qt::Key_Insert},
        {"Key_Delete", Qt::Key_Delete}, {"Key_Home", Qt::Key_Home}, {"Key_End", Qt::Key_End},
        {"Key_PageUp", Qt::Key_PageUp}, {"Key_PageDown", Qt::Key_PageDown},
    };
    QScriptValue global = engine->globalObject();
    for (const auto &k : keys)
        global.setProperty(QString::fromLatin1(k.first), k.second);
}

QString evaluateScript(const QString &code)
{
    QScriptEngine engine;
    QString result;
    {
        // Lives on the stack, hence QtOwnership below: the engine's garbage collector must not
        // delete it.
        PUtil util(&engine);
        engine.globalObject().setProperty(QStringLiteral("util"),
                                          engine.newQObject(&util, QScriptEngine::QtOwnership));
        // Evaluated separately from the user's text, so that line numbers in error messages count
        // from the script's own first line.
        engine.evaluate(QStringLiteral("log = function(txt) { util.log(txt) }"), QString(), 1);
        defineScriptKeys(&engine);
        engine.evaluate(code, QString(), 1);
        // Both the error and the result are copied into strings while the engine and the object
        // still exist.
        const QString error = engine.hasUncaughtException() ? uncaughtExceptionText(&engine) : QString();
        result = util.resultText();
        // Shown even when the script logged nothing; an error is appended after whatever the
        // script logged.
        showLogWindow();
        if (!error.isEmpty())
            LogWindow::appendLog(error);
        // The automation object goes first, and its hotkeys with it; then the engine.
    }
    return result;
}

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
