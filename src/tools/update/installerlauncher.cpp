#include "tools/update/installerlauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace com { namespace vorlen { namespace pinwell { namespace update {

bool startInstaller(const QString &folder)
{
    const QString script = QStringLiteral("upgrade.bat");
    // A missing script would let the program quit with nothing to take over.
    if (!QFileInfo(QDir(folder).filePath(script)).isFile())
        return false;
    return QProcess::startDetached(QStringLiteral("/bin/sh"), {script}, folder);
}

}}}} // namespace com::vorlen::pinwell::update
