#include "compute/python/pythonrunner.h"

#include "docmodel/config/configutil.h"
#include "shell/ui/helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using config::ConfigUtil;

namespace {

int &timeLimit()
{
    static int limit = 30000;
    return limit;
}

QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

bool holdsInterpreter(const QString &folder)
{
    return QFileInfo::exists(folder + QLatin1Char('/') + python::interpreter());
}

QString currentPath() { return QString::fromLocal8Bit(qgetenv("PATH")); }

// Writes text as UTF-8, replacing the file; false after "无法写入" and the path when that fails.
bool writeWorkFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 ||
        !file.flush()) {
        showInformation(QStringLiteral("无法写入") + QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace

QString programFolder()
{
    const QString &folder = programFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void setProgramFolder(const QString &folder) { programFolderOverride() = folder; }

QString PythonSetup::program() const
{
    return localPython ? python::interpreter() : pythonFolder + QLatin1Char('/') + python::interpreter();
}

bool findPythonFolder(QString *folder)
{
    QString candidate = ConfigUtil::currentConfig()->props()->pythonPath();
    if (!holdsInterpreter(candidate)) {
        candidate = programFolder() + candidate;
        if (!holdsInterpreter(candidate)) {
            showInformation(QStringLiteral("缺少python.exe, 请检查 设置——Python 路径！"));
            return false;
        }
    }
    *folder = candidate;
    return true;
}

QString findWorkFolder()
{
    QStringList roots = currentPath().split(QLatin1Char(python::pathSeparator), Qt::KeepEmptyParts);
    roots.prepend(programFolder());
    for (const QString &root : roots) {
        const QFileInfo script(root.trimmed() + python::workSuffix() + QStringLiteral("/latex2svg.py"));
        if (script.isFile())
            return QDir::cleanPath(script.absolutePath());
    }
    return QString();
}

QString pythonPathPrefix(const QString &folder)
{
    const QChar separator = QLatin1Char(python::pathSeparator);
    return folder + separator + folder + python::commandsFolder() + separator;
}

bool locatePython(PythonSetup *setup)
{
    if (!findPythonFolder(&setup->pythonFolder))
        return false;
    setup->workFolder = findWorkFolder();
    setup->localPython = ConfigUtil::currentConfig()->props()->localPython();
    if (!setup->localPython && setup->pythonFolder.isEmpty()) {
        showInformation(QStringLiteral("缺少python, 请重新安装！"));
        return false;
    }
    // Without it the script would be written to, and run in, whatever folder the program
    // happens to be in.
    if (setup->workFolder.isEmpty()) {
        showInformation(QStringLiteral("缺少py/ext/latex2svg.py, 请重新安装！"));
        return false;
    }
    return true;
}

void preparePythonProcess(QProcess *process, const PythonSetup &setup, const QString &workingFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!setup.localPython) {
        QString path = env.value(QStringLiteral("PATH"));
        const QString prefix = pythonPathPrefix(setup.pythonFolder);
        if (!path.contains(prefix))
            path = prefix + path;
        // The program's own PATH too: later runs find the prefix there and add nothing.
        qputenv("PATH", path.toLocal8Bit());
        env.insert(QStringLiteral("PATH"), path);
    }
    // What we read is UTF-8 whatever the locale; a figure must never open a window (show() would
    // wait on it); what a script printed before the time limit must reach us, not a buffer.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    env.insert(QStringLiteral("MPLBACKEND"), QStringLiteral("Agg"));
    env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    process->setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
}

int pythonTimeLimit() { return timeLimit(); }

void setPythonTimeLimit(int milliseconds) { timeLimit() = milliseconds; }

QString fromPythonOutput(const QByteArray &bytes) { return QString::fromUtf8(bytes); }

PythonChild::PythonChild(const PythonSetup &setup, const QString &workingFolder) : m_program(setup.program())
{
    preparePythonProcess(&process, setup, workingFolder);
}

PythonChild::~PythonChild()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

bool PythonChild::start(const QStringList &arguments)
{
    process.start(m_program, arguments, QIODevice::ReadWrite);
    return process.waitForStarted(-1);
}

void PythonChild::finish()
{
    if (process.waitForFinished(pythonTimeLimit()) || process.state() == QProcess::NotRunning)
        return;
    process.kill();
    // Reads what is still in the pipes, up to the end the kill brings.
    process.waitForFinished(10000);
}

bool runScript(const QString &script, QString *out, QString *err)
{
    PythonSetup setup;
    if (!locatePython(&setup))
        return false;
    // Otherwise the previous script would run and answer for this one.
    if (!writeWorkFile(setup.workFolder + QStringLiteral("/__pinwell.py"), script))
        return false;
    PythonChild child(setup, setup.workFolder);
    if (!child.start({QStringLiteral("__pinwell.py")}))
        return false;
    child.finish();
    *err = fromPythonOutput(child.process.readAllStandardError());
    *out = fromPythonOutput(child.process.readAllStandardOutput());
    return true;
}

QString runPython(const QString &script)
{
    QString out;
    QString err;
    if (!runScript(script, &out, &err))
        return QString();
    return err.isEmpty() ? out : err;
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
