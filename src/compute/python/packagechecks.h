// The checks behind "Python 计算库检测" and "Python 机器学习库检测": does the configured Python have
// pip and the packages that the generated scripts need, and, on request, install what is missing
// through pip and check again. All feedback goes to message boxes and the output window.
#pragma once

#include <QString>
#include <QStringList>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

struct PackageCheck {
    QStringList packages;   // looked for in "pip list", in this order (plain substring tests)
    QString question;       // asked before installing
    QStringList install;    // the pip arguments that install them
};

// matplotlib, sympy, scipy.
PackageCheck mathPackages();
// torch, torchvision, torchaudio.
PackageCheck torchPackages();

void checkPythonPackages(const PackageCheck &check);
void checkMathLibraries();
void checkTorchLibraries();

// Whether a "pip --version" output names the pip of this Python folder (in
// "lib/python3.N/site-packages/pip" below it).
bool isOwnPip(const QString &versionOutput, const QString &pythonFolder);

// The pause after an install before checking again, in milliseconds (1000; tests lower it).
void setInstallSettleTime(int milliseconds);

}}}}} // namespace com::vorlen::pinwell::ui::formula
