// Shared by the script tests: runs of a script whose output window text is read afterwards, the
// recording input and hotkey backends put in for a test's span, and a counter that the test
// advances in place of the real clock.
#pragma once

#include "docmodel/config/configtestutil.h"
#include "windows/output/logwindow.h"
#include "tools/script/globalhotkey.h"
#include "tools/script/inputsynthesis.h"
#include "tools/script/scriptclock.h"
#include "tools/script/scriptruntime.h"

#include <QFile>
#include <QPlainTextEdit>

namespace scripttest {

using namespace com::vorlen::pinwell::ui::run::script;

inline QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Whether the process is gone (or only a zombie waiting for its parent).
inline bool processEnded(qint64 pid)
{
    if (pid <= 0)
        return false;
    const QString stat = readText(QString("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return true;
    const int close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 2, 1) == "Z";
}

inline QString logText() { return LogWindow::instance()->log()->toPlainText(); }

inline void hideAndClearLog()
{
    LogWindow::instance()->hide();
    LogWindow::instance()->log()->clear();
}

inline void setLastLog(bool on) { com::vorlen::pinwell::config::ConfigUtil::currentConfig()->props()->setLastLog(on); }

// Runs the script on a hidden, empty output window; what the window shows afterwards.
inline QString runLogged(const QString &script)
{
    hideAndClearLog();
    evaluateScript(script);
    return logText();
}

// Recording backends for input and hotkeys while it lives.
struct RecordedDesktop {
    RecordingInput input;
    RecordingHotkeys hotkeys;
    RecordedDesktop()
    {
        setInputBackend(&input);
        setHotkeyBackend(&hotkeys);
    }
    ~RecordedDesktop()
    {
        setInputBackend(nullptr);
        setHotkeyBackend(nullptr);
    }
};

// A counter in place of the clock: it moves only when the test says so, or by `step` at each
// reading; `reads` counts the readings.
struct SteppedClock {
    quint32 now;
    quint32 step;
    int reads = 0;
    explicit SteppedClock(quint32 start = 0, quint32 step = 0) : now(start), step(step)
    {
        setScriptMillisecondClock([this] {
            ++reads;
            const quint32 t = now;
            now += this->step;
            return t;
        });
    }
    ~SteppedClock() { setScriptMillisecondClock(nullptr); }
};

} // namespace scripttest
