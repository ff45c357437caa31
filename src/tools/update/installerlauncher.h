// Hands the unpacked update over to the batch file "upgrade.bat" in the program's folder. The
// one place that knows how a script is started on this system: "/bin/sh upgrade.bat", detached,
// with the program's folder as working directory.
#pragma once

#include <QString>

namespace com { namespace vorlen { namespace pinwell { namespace update {

// False, starting nothing, when "upgrade.bat" is not a file in `folder` or the shell does not
// start.
bool startInstaller(const QString &folder);

}}}} // namespace com::vorlen::pinwell::update
