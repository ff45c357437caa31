// The command processor behind a script's util.exec: "/bin/sh -c" with the whole command text as
// its one argument, so the text reaches the shell as written and is never pasted into other
// text. The shell leads a process group of its own, so that ending a command that is still
// running ends what it started too.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

class CommandProcess : public QProcess {
public:
    explicit CommandProcess(QObject *parent = nullptr);
    // Ends a command that still runs, with everything it started.
    ~CommandProcess() override;

    // Starts the shell on the command text, in read-write mode.
    void startCommand(const QString &command);
    // Terminates the command's process group, then kills what is left; returns once the shell
    // has ended.
    void endCommand();

protected:
    void setupChildProcess() override;
};

// The shell program; tests replace it (an empty text restores "/bin/sh").
QString commandShell();
void setCommandShell(const QString &program);

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
