#include "editing/viewmenus.h"

#include "editing/menuentry.h"
#include "shell/events/arrangeevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuactions.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "tools/dialogs/aboutdialog.h"
#include "tools/output/logwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
namespace basic = ::com::vorlen::pinwell::ui::basic;

BuildViewMenu *buildViewMenuModule = nullptr;
BuildNotesMenu *buildNotesMenuModule = nullptr;
BuildShapesMenu *buildShapesMenuModule = nullptr;
BuildRunMenu *buildRunMenuModule = nullptr;
BuildFormatMenu *buildFormatMenuModule = nullptr;
BuildHelpMenu *buildHelpMenuModule = nullptr;

namespace {

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }

using WindowEvent = void (*)(MainWindow *);

// Menus filled once: the module is its one subscription and ends with it.
template <class E, class M>
void registerMenuModule(M *&slot, void (*build)(MainWindow *, QString, QMenu *))
{
    registerModule<E, M>(slot, [build](M *) -> GU * { return E::create(build); });
}

} // namespace

void registerBuildViewMenu() { registerMenuModule<OnViewMenuCreated>(buildViewMenuModule, &buildViewMenu); }
void registerBuildNotesMenu() { registerMenuModule<OnNoteMenuCreated>(buildNotesMenuModule, &buildOperationsMenu); }
void registerBuildShapesMenu() { registerMenuModule<OnShapeMenuCreated>(buildShapesMenuModule, &buildShapesMenu); }
void registerBuildRunMenu() { registerMenuModule<OnRunMenuCreated>(buildRunMenuModule, &buildRunMenu); }
void registerBuildFormatMenu() { registerMenuModule<OnFormatMenuCreated>(buildFormatMenuModule, &buildSettingsMenu); }
void registerBuildHelpMenu() { registerMenuModule<OnHelpMenuCreated>(buildHelpMenuModule, &buildHelpMenu); }

void buildViewMenu(MainWindow *window, QString, QMenu *menu)
{
    addMenuEntry(menu, QStringLiteral("当前点击位置"), [window] { basic::OnLastClickedAction::fire(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("输出"), [] {
        LogWindow *log = LogWindow::instance();
        CustomWidget::showAt(log);
        log->raise();
    });
    menu->addSeparator();
    // The menu is away from the canvas: zoom about where the user last released the mouse there.
    addMenuEntry(menu, QStringLiteral("放大(滚轮向上)"), [window] {
        zoomStepAt(props()->lastOx(), props()->lastOy(), 1);
        updateCanvas(window);
    });
    addMenuEntry(menu, QStringLiteral("缩小(滚轮向下)"), [window] {
        zoomStepAt(props()->lastOx(), props()->lastOy(), -1);
        updateCanvas(window);
    });
    addMenuEntry(menu, QStringLiteral("看全图"), [window] {
        zoomToFit(window->width(), window->height());
        updateCanvas(window);
    });
    addMenuEntry(menu, QStringLiteral("恢复正常"), [window] {
        resetZoom(window->width(), window->height());
        updateCanvas(window);
    });
}

void buildOperationsMenu(MainWindow *window, QString, QMenu *menu)
{
    using G = SelectionActionGroup;
    const struct Entry {
        const char *text; // null for a separator
        G group;
        WindowEvent fire;
    } entries[] = {
        {"创建联动托盘", G::AnySelection, &crud::OnCreateBackgroundAction::fire},
        {nullptr, G::AnySelection, nullptr},
        {"靠左堆叠", G::AnySelection, &basic::OnStackLeftAction::fire},
        {"靠中堆叠", G::AnySelection, &basic::OnStackCenterAction::fire},
        {"靠右堆叠", G::AnySelection, &basic::OnStackRightAction::fire},
        {nullptr, G::AnySelection, nullptr},
        {"最小宽度", G::NotesOnly, &basic::OnFitToMinWidthAction::fire},
        {nullptr, G::AnySelection, nullptr},
        {"水平边沿等距排列", G::AnySelection, &basic::OnHorzDistArrangeAction::fire},
        {"垂直边沿等距排列", G::AnySelection, &basic::OnVertDistArrangeAction::fire},
        {"水平中心等距排列", G::AnySelection, &basic::OnHorzCenterArrangeAction::fire},
        {"垂直中心等距排列", G::AnySelection, &basic::OnVertCenterArrangeAction::fire},
        {nullptr, G::AnySelection, nullptr},
        {"对齐(靠上)", G::AnySelection, &basic::OnAlignTopAction::fire},
        {"对齐(垂直方向靠中)", G::AnySelection, &basic::OnAlignVertCenterAction::fire},
        {"对齐(靠下)", G::AnySelection, &basic::OnAlignBottomAction::fire},
        {"对齐(靠左)", G::AnySelection, &basic::OnAlignLeftAction::fire},
        {"对齐(水平方向靠中)", G::AnySelection, &basic::OnAlignHorzCenterAction::fire},
        {"对齐(靠右)", G::AnySelection, &basic::OnAlignRightAction::fire},
        {nullptr, G::AnySelection, nullptr},
        {"同宽", G::AnySelection, &basic::OnMakeSameWidthAction::fire},
        {"同高", G::ShapesOnly, &basic::OnMakeSameHeightAction::fire},
        {nullptr, G::AnySelection, nullptr},
        {"合并", G::NotesOnly, &basic::OnMergeAction::fire},
    };
    for (const Entry &e : entries) {
        if (!e.text) {
            menu->addSeparator();
            continue;
        }
        const WindowEvent fire = e.fire;
        addMenuEntry(menu, QString::fromUtf8(e.text), e.group, [window, fire] { fire(window); });
    }
}

void buildSettingsMenu(MainWindow *window, QString, QMenu *menu)
{
    addMenuEntry(menu, QStringLiteral("属性                         Alt+Z"),
             [window] { MainWindow::parts()->showPropertiesWindow(window, true); });
    addMenuEntry(menu, QStringLiteral("选择层                     Alt+X"),
             [window] { MainWindow::parts()->showLayerSelect(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("Python 路径"), [] { choosePythonPath(); });
    addMenuEntry(menu, QStringLiteral("Python 计算库检测"), [window] { MainWindow::parts()->checkMathLibraries(window); });
    addMenuEntry(menu, QStringLiteral("Python 机器学习库检测"),
             [window] { MainWindow::parts()->checkTorchLibraries(window); });
    addMenuEntry(menu, QStringLiteral("高级"), [window] { MainWindow::parts()->showConfigWindow(window); });
}

void buildHelpMenu(MainWindow *window, QString, QMenu *menu)
{
    addMenuEntry(menu, QStringLiteral("帮助"), [] { openUrl(functionReferenceAddress()); });
    addMenuEntry(menu, QStringLiteral("软件升级"), [window] { MainWindow::parts()->showUpgrade(window); });
    addMenuEntry(menu, QStringLiteral("关于"), [window] { MainWindow::parts()->showAbout(window); });
}

void buildShapesMenu(MainWindow *, QString, QMenu *) {}

void buildRunMenu(MainWindow *window, QString, QMenu *menu)
{
    addMenuEntry(menu, QStringLiteral("运行脚本"), SelectionActionGroup::NotesOnly,
             [window] { run::script::OnRunScript::fire(window); });
}

void choosePythonPath()
{
    const QString stored = props()->pythonPath();
    const QString programFolder = QCoreApplication::applicationDirPath();
    // A stored "/py" names the program's folder "py" unless a folder "/py" exists.
    const QString start = !QFileInfo(stored).isDir() && QFileInfo(programFolder + stored).isDir()
                              ? programFolder + stored
                              : stored;
    QString chosen = chooseDirectory(start);
    // Only a path inside the program's folder is shortened: "/opt/app2/py" is not in "/opt/app".
    if (chosen.startsWith(programFolder)
        && (chosen.size() == programFolder.size() || chosen.at(programFolder.size()) == QLatin1Char('/')))
        chosen = chosen.mid(programFolder.size());
    props()->modifyPythonPath(chosen);
}

QString functionReferenceAddress()
{
    QUrl address = QUrl(AboutDialog::webAddress()).resolved(QUrl(QStringLiteral("/reference/functions/")));
    address.setScheme(QStringLiteral("https"));
    return address.toString();
}

}}}}} // namespace com::vorlen::pinwell::ui::framework
