#include "panels/hostwindows.h"

PropertiesWindow::PropertiesWindow()
{
    setWindowTitle(QStringLiteral("属性查看器"));
    resize(400, 600);
}

ConfigWindow::ConfigWindow()
{
    setWindowTitle(QStringLiteral("高级设置"));
    resize(400, 600);
}

LayerSelectWindow::LayerSelectWindow()
{
    setWindowTitle(QStringLiteral("连线类别选择"));
    resize(300, 400);
}

PropertiesToolPanel::PropertiesToolPanel() { resize(200, 30); }
ConfigToolPanel::ConfigToolPanel() { resize(200, 30); }
ConfigPropPanel::ConfigPropPanel() { resize(200, 30); }
