#include "compute/python/packagechecks.h"

#include "compute/python/pythonrunner.h"
#include "docmodel/config/configutil.h"
#include "shell/ui/helpers.h"
#include "windows/output/logwindow.h"

#include <QRegularExpression>
#include <QTextCodec>
#include <QTextDecoder>
#include <QThread>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using config::ConfigUtil;

namespace {

int &settleTime()
{
    static int milliseconds = 1000;
    return milliseconds;
}

const QStringList &pip()
{
    static const QStringList arguments{QStringLiteral("-m"), QStringLiteral("pip")};
    return arguments;
}

// Runs the interpreter with the arguments to its end (or the time limit) and returns what it
// printed on standard output; empty when it cannot start.
QString outputOf(const PythonSetup &setup, const QString &workingFolder, const QStringList &arguments)
{
    PythonChild child(setup, workingFolder);
    if (!child.start(arguments))
        return QString();
    child.finish();
    return fromPythonOutput(child.process.readAllStandardOutput());
}

// Runs the install, showing what it prints in the output window as it comes, until it ends or
// stays silent for the time limit. True when it ran to its end and said it succeeded: pip
// refusing (a system Python), not finding a package or stopped while silent is a failure.
bool install(const PythonSetup &setup, const QStringList &arguments)
{
    PythonChild child(setup, setup.pythonFolder);
    // Its errors too: pip says there why nothing was installed.
    child.process.setProcessChannelMode(QProcess::MergedChannels);
    bool finished = false;
    QObject::connect(&child.process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     [&finished](int, QProcess::ExitStatus) { finished = true; });
    if (!child.start(arguments))
        return false;
    // Output arrives in pieces that may split a character.
    std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForName("UTF-8")->makeDecoder());
    // the first piece begins a new output, the others go on from where the last one ended
    bool first = true;
    const auto show = [&] {
        const QByteArray piece = child.process.readAll();
        if (piece.isEmpty())
            return;
        if (first)
            LogWindow::showNewText(decoder->toUnicode(piece));
        else
            LogWindow::showText(decoder->toUnicode(piece));
        first = false;
    };
    if (child.process.waitForReadyRead(pythonTimeLimit())) {
        while (!finished) {
            show();
            if (!child.process.waitForReadyRead(pythonTimeLimit()))
                break;
        }
    }
    show();
    // still running after the silence: stopped unfinished when the child goes
    if (child.process.state() != QProcess::NotRunning)
        return false;
    return child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0;
}

} // namespace

PackageCheck mathPackages()
{
    return {{QStringLiteral("matplotlib"), QStringLiteral("sympy"), QStringLiteral("scipy")},
            QStringLiteral("安装计算库？"),
            pip() + QStringList{QStringLiteral("install"), QStringLiteral("matplotlib"), QStringLiteral("sympy"),
                                QStringLiteral("scipy")}};
}

PackageCheck torchPackages()
{
    return {{QStringLiteral("torch"), QStringLiteral("torchvision"), QStringLiteral("torchaudio")},
            QStringLiteral("安装torch机器学习库？"),
            pip() + QStringList{QStringLiteral("install"), QStringLiteral("torch"), QStringLiteral("torchvision"),
                                QStringLiteral("torchaudio")}};
}

bool isOwnPip(const QString &versionOutput, const QString &pythonFolder)
{
    const int from = versionOutput.indexOf(QLatin1String("from"));
    const int paren = versionOutput.lastIndexOf(QLatin1Char('('));
    if (from < 0 || paren < from + 4)
        return false;
    const QString location = versionOutput.mid(from + 4, paren - from - 4).trimmed();
    const QRegularExpression own(QLatin1Char('^') +
                                 QRegularExpression::escape(pythonFolder + QStringLiteral("/lib/python3.")) +
                                 QStringLiteral("[0-9]+") +
                                 QRegularExpression::escape(QStringLiteral("/site-packages/pip")) +
                                 QLatin1Char('$'));
    return own.match(location).hasMatch();
}

void setInstallSettleTime(int milliseconds) { settleTime() = milliseconds; }

void checkPythonPackages(const PackageCheck &check)
{
    // Again after every install, until the packages are there, the user declines, or Python is gone.
    for (;;) {
        PythonSetup setup;
        if (!findPythonFolder(&setup.pythonFolder))
            return;
        setup.localPython = ConfigUtil::currentConfig()->props()->localPython();

        const QString version = outputOf(setup, QString(), pip() + QStringList{QStringLiteral("--version")});
        if (!isOwnPip(version, setup.pythonFolder))
            outputOf(setup, setup.pythonFolder, {QStringLiteral("get-pip.py")});
        const QString list = outputOf(setup, setup.pythonFolder, pip() + QStringList{QStringLiteral("list")});

        bool found = true;
        for (const QString &package : check.packages) {
            if (!list.contains(package)) {
                found = false;
                break;
            }
        }
        if (found) {
            showInformation(QStringLiteral("已安装成功"));
            return;
        }
        if (!askYesNo(check.question))
            return;
        const bool installed = install(setup, check.install);
        QThread::msleep(settleTime());
        // pip's own words, errors included, are in the output window already
        showInformation(installed ? QStringLiteral("安装完成！将会再检测一遍是否安装成功")
                                  : QStringLiteral("安装失败！原因见“输出”窗口，将会再检测一遍是否安装成功"));
    }
}

void checkMathLibraries() { checkPythonPackages(mathPackages()); }

void checkTorchLibraries() { checkPythonPackages(torchPackages()); }

}}}}} // namespace com::vorlen::pinwell::ui::formula
