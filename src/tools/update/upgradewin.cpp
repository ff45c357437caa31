#include "tools/update/upgradewin.h"

UpgradeWin::UpgradeWin(QWidget *parent) : CustomWidget(parent)
{
    setObjectName(QStringLiteral("UpgradeWin"));
    setWindowTitle(QStringLiteral("软件更新"));
    resize(612, 256);
    setWindowFlags(windowFlags() | Qt::Tool);
    closeOnEscape = true;
}

void UpgradeWin::checkVersion() {}
