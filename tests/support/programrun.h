// The real program driven as a user drives it: a copy of the built program in a folder of its
// own, with a "config.json" of this build (so nothing is asked at start, unless a test wants the
// first-start question), started on an XSession and found by its window title.
//
// Only tests whose name contains "program" know where the program is (PINWELL_PROGRAM).
#pragma once

#include "support/xsession.h"

#include "docmodel/config/configutil.h"
#include "shell/ui/helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class ProgramRun {
public:
    // A sanitizer build starts slowly on a busy machine.
    static constexpr int Timeout = 180000;

    explicit ProgramRun(const XSession &session) : m_x(session) {}
    ~ProgramRun() { stop(); }

    // Copies the program into a fresh folder and writes a configuration of this build into it;
    // `configure` may change that configuration first. False when the copy fails.
    bool install(const std::function<void(com::vorlen::pinwell::config::Config *)> &configure = nullptr)
    {
        using com::vorlen::pinwell::config::ConfigUtil;
        if (!m_dir.isValid() || !QFile::copy(QStringLiteral(PINWELL_PROGRAM), program()))
            return false;
        // The Python folder the build puts beside the program goes with the copy. Its work folder
        // is the run's own: the program writes the script it runs there, and runs of other tests
        // at the same time would otherwise run each other's scripts.
        const QString python = QFileInfo(QStringLiteral(PINWELL_PROGRAM)).absolutePath() + QStringLiteral("/py");
        if (QFileInfo::exists(python) && !mirrorPythonFolder(python, m_dir.filePath(QStringLiteral("py"))))
            return false;
        const QString saved = ConfigUtil::filePath();
        ConfigUtil::setFilePath(configPath());
        auto *config = ConfigUtil::currentConfig();
        config->props()->setVersion(buildStamp());
        config->options()->setCheckUpdate(false);
        if (configure)
            configure(config);
        const bool ok = ConfigUtil::instance()->save(configPath());
        ConfigUtil::setFilePath(saved);
        return ok;
    }

    // `to` as a folder of links to what `from` holds, but for its work folder "ext", a folder of
    // its own with copies of the files and links to the folders.
    static bool mirrorPythonFolder(const QString &from, const QString &to)
    {
        if (!QDir().mkpath(to))
            return false;
        const QDir source(from);
        for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
            const QString target = to + QLatin1Char('/') + entry.fileName();
            if (entry.fileName() != QLatin1String("ext")) {
                if (!QFile::link(entry.absoluteFilePath(), target))
                    return false;
                continue;
            }
            if (!QDir().mkpath(target))
                return false;
            const QDir work(entry.absoluteFilePath());
            for (const QFileInfo &inner : work.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
                const QString place = target + QLatin1Char('/') + inner.fileName();
                const bool ok = inner.isDir() ? QFile::link(inner.absoluteFilePath(), place)
                                              : QFile::copy(inner.absoluteFilePath(), place);
                if (!ok)
                    return false;
            }
        }
        return true;
    }

    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString program() const { return m_dir.filePath(QStringLiteral("pinwell")); }
    QString configPath() const { return m_dir.filePath(QStringLiteral("config.json")); }

    // The program ends with the test, whatever way the test ends.
    void start(const QStringList &args = {})
    {
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("PINWELL_AUTOSAVE_HOLD"), holdPath());
        m_x.startProgram(m_process, program(), args, folder(), env);
    }
    // The same as another user (`uid`, `gid`, no other groups): root only.
    void startAs(uint uid, uint gid, const QStringList &args = {})
    {
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("PINWELL_AUTOSAVE_HOLD"), holdPath());
        env.insert(QStringLiteral("HOME"), folder());
        m_x.startProgram(m_process, QStandardPaths::findExecutable(QStringLiteral("setpriv")),
                         QStringList{QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                                     QStringLiteral("--clear-groups"), QStringLiteral("--"), program()}
                             + args,
                         folder(), env);
    }
    void stop() { XSession::stopProgram(m_process); }
    QProcess &process() { return m_process; }

    // Auto-save comes five seconds after the last change, a moment a busy machine can move to
    // anywhere in a test. A test that needs a moment before it holds auto-save and lets it go
    // when that moment has passed: meanwhile a save that falls due waits, as behind a question.
    bool holdAutoSave()
    {
        QFile hold(holdPath());
        return hold.open(QIODevice::WriteOnly);
    }
    bool releaseAutoSave() { return QFile::remove(holdPath()) || !QFile::exists(holdPath()); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // The program's visible windows (a pop-up menu among them once it shows).
    QStringList visibleWindows() const
    {
        return m_x.output({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(m_process.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits until a visible window has exactly this title; its id, or empty when the program
    // ended or the time ran out.
    QString waitForWindow(const QString &title, int timeoutMs = Timeout)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const QStringList found = m_x.windows(title);
            if (!found.isEmpty())
                return found.first();
            if (!running() || clock.elapsed() > timeoutMs)
                return QString();
            QTest::qWait(100);
        }
    }

    // Waits until `done` holds, by the clock (QTRY counts its steps, not the time its checks
    // take, so a slow check stretches its limit many times over); false when the time ran out.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs = Timeout)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QTest::qWait(100);
        }
        return true;
    }

    // Waits until no visible window has this title.
    bool waitForNoWindow(const QString &title, int timeoutMs = Timeout)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_x.windows(title).isEmpty()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QTest::qWait(100);
        }
        return true;
    }

    // Gives a window the keyboard focus and sends it keys (xdotool key names).
    bool keys(const QString &window, const QStringList &names)
    {
        if (!m_x.run({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})
            && !m_x.run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
            return false;
        QStringList args{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                         QStringLiteral("50")};
        return m_x.run(args + names);
    }

    // Types text into the focused window.
    bool type(const QString &text)
    {
        return m_x.run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
    }

    // Reads a JSON file the program wrote; an empty object when it is missing or unreadable.
    static QJsonObject readJson(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    // A file's bytes; empty when it is missing or unreadable.
    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // How many notes a saved document holds.
    static int notesIn(const QString &path)
    {
        return readJson(path).value(QStringLiteral("noteRefList")).toArray().size();
    }

private:
    const XSession &m_x;
    QTemporaryDir m_dir;
    GuardedProcess m_process;

    QString holdPath() const { return m_dir.filePath(QStringLiteral("autosave.hold")); }
};
