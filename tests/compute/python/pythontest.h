// Shared by the Python tests: the Python the build puts beside the tests ("py/default/python3",
// Debian's interpreter; never whichever python3 the PATH finds), a fresh configuration that
// points at it, the program's PATH restored after each test, and the boxes a run shows.
#pragma once

#include "compute/python/pythonrunner.h"
#include "docmodel/config/configtestutil.h"
#include "shell/ui/helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

namespace pythontest {

using namespace com::vorlen::pinwell::ui::formula;

// The folder beside the test holding py/default and py/ext.
inline QString buildFolder() { return QCoreApplication::applicationDirPath(); }
inline QString buildPython() { return buildFolder() + QStringLiteral("/py/default"); }
inline QString buildWorkFolder() { return buildFolder() + QStringLiteral("/py/ext"); }

// Collects the boxes shown and answers the questions in turn ("是" while answers last, then "否").
struct Boxes {
    QStringList shown;      // "info: …" and "ask: …"
    QList<bool> answers;

    Boxes()
    {
        setDialogAnswerHook([this](const DialogRequest &r) -> QVariant {
            if (r.kind == DialogRequest::Information) {
                shown << QStringLiteral("info: ") + r.text;
                return QVariant();
            }
            if (r.kind == DialogRequest::YesNo) {
                shown << QStringLiteral("ask: ") + r.text;
                return answers.isEmpty() ? false : answers.takeFirst();
            }
            shown << QStringLiteral("other: ") + r.text;
            return QVariant();
        });
    }
    ~Boxes() { setDialogAnswerHook(nullptr); }
};

// A fresh configuration with the default Python path, the default program folder and time
// limit; the program's PATH as it was before, afterwards.
class Scope {
public:
    Scope() : m_path(qgetenv("PATH"))
    {
        configtest::freshConfig();
        setProgramFolder(QString());
        setPythonTimeLimit(30000);
    }
    ~Scope()
    {
        qputenv("PATH", m_path);
        setProgramFolder(QString());
        setPythonTimeLimit(30000);
    }
    QByteArray originalPath() const { return m_path; }

private:
    const QByteArray m_path;
};

// A program folder of the test's own, so that test programs running side by side never share a
// "__pinwell.py": its "py/ext" is a copy of the built one, its "py/default" a link to the built
// one. Installed as the program folder while it lives.
class WorkArea {
public:
    WorkArea()
    {
        const QString ext = buildWorkFolder();
        for (const QString &name : {QStringLiteral("latex2svg.py"), QStringLiteral("ox/__init__.py"),
                                    QStringLiteral("ox/fig2svg.py")}) {
            QDir().mkpath(QFileInfo(workFolder() + QLatin1Char('/') + name).absolutePath());
            m_ok = m_ok && QFile::copy(ext + QLatin1Char('/') + name, workFolder() + QLatin1Char('/') + name);
        }
        m_ok = m_ok && QFile::link(buildPython(), folder() + QStringLiteral("/py/default"));
        setProgramFolder(folder());
    }
    ~WorkArea() { setProgramFolder(QString()); }

    bool ok() const { return m_ok && m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    QString workFolder() const { return m_dir.path() + QStringLiteral("/py/ext"); }
    QString pythonFolder() const { return m_dir.path() + QStringLiteral("/py/default"); }

private:
    QTemporaryDir m_dir;
    bool m_ok = true;
};

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace pythontest
