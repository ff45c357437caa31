// Runs a short Python script of a test with the interpreter the build puts beside the tests
// ("py/default/python3", Debian's; never whichever python3 the PATH finds), isolated from the
// user's site and environment (-I). Used to read written files with independent libraries.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pythonscript {

struct Result {
    bool ran = false;
    QString out;
    QString err;
};

// The script gets `args` as sys.argv[1:]; its standard output comes back as UTF-8.
inline Result run(const QString &script, const QStringList &args = {}, int timeoutMs = 60000)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/py/default/python3"),
            QStringList{QStringLiteral("-I"), QStringLiteral("-c"), script} + args);
    Result r;
    r.ran = p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace pythonscript
