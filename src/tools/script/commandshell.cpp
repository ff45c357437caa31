#include "tools/script/commandshell.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

namespace {

QString &shellOverride()
{
    static QString program;
    return program;
}

// How long a terminated command may take to end before it is killed.
constexpr int terminateGraceMs = 2000;

} // namespace

QString commandShell() { return shellOverride().isEmpty() ? QStringLiteral("/bin/sh") : shellOverride(); }

void setCommandShell(const QString &program) { shellOverride() = program; }

CommandProcess::CommandProcess(QObject *parent) : QProcess(parent) {}

CommandProcess::~CommandProcess() { endCommand(); }

void CommandProcess::startCommand(const QString &command)
{
    start(commandShell(), {QStringLiteral("-c"), command}, QIODevice::ReadWrite);
}

void CommandProcess::setupChildProcess()
{
    // In the child, before the shell runs: the leader of a new process group.
    ::setpgid(0, 0);
}

void CommandProcess::endCommand()
{
    if (state() == QProcess::NotRunning)
        return;
    // The group is the shell's pid; it cannot go to another process while the shell, alive or
    // not yet reaped, is in it.
    const pid_t group = pid_t(processId());
    if (group > 0)
        ::kill(-group, SIGTERM);
    if (waitForFinished(terminateGraceMs))
        return;
    if (group > 0)
        ::kill(-group, SIGKILL);
    kill();
    waitForFinished(-1);
}

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
