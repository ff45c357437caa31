/*
 * Fills the main window's menus as each one is created and supplies what some of their entries do.
 * A register function ties a module to the creation event of one menu, and the build function it
 * names adds the entries when that event fires. A click then, for instance, fires an event for
 * another module, calls into MainWindow::parts(), or changes the zoom and repaints. The handlers
 * keep the plain window pointer, so the window has to outlive the entries.
 */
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
#include "windows/dialogs/aboutdialog.h"
#include "windows/output/logwindow.h"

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

// Asked for anew on each call, so that an entry clicked later works with the configuration current
// at that time.
ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }

// Menus filled once: the module is its one subscription and ends with it.
template <class E, class M>
void registerMenuModule(M *&slot, void (*build)(MainWindow *, QString, QMenu *))
{
    // Without makeLoop the build function is not subscribed again after its event, so a menu does
    // not get its entries twice. The event type comes first among the template parameters because
    // callers name it; the module type is deduced from the slot.
    registerModule<E, M>(slot, [build](M *) -> GU * { return E::create(build); });
}

} // namespace

void registerBuildViewMenu() { registerMenuModule<OnViewMenuCreated>(buildViewMenuModule, &buildViewMenu); }
// The builder's name differs from the menu's here: the note menu gets the operations entries, and
// likewise the format menu below gets the settings entries.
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
        // The window may already be open behind others, so it is raised as well as shown.
        LogWindow *log = LogWindow::instance();
        CustomWidget::showAt(log);
        log->raise();
    });
    menu->addSeparator();
    // The menu is away from the canvas: zoom about where the user last released the mouse there.
    addZoomEntries(menu, window, [] { return QPoint(props()->lastOx(), props()->lastOy()); });
}

// The centre is passed as a function because it is needed at the click, not when the menu is
// built: the View menu's version reads the last mouse position from the configuration at that
// moment. Each zoom handler holds its own copy, so the caller's function may go out of scope.
void addZoomEntries(QMenu *menu, MainWindow *window, std::function<QPoint()> zoomCentre)
{
    addMenuEntry(menu, QStringLiteral("放大(滚轮向上)"), [window, zoomCentre] {
        // Asked once per click, so that x and y belong to the same point.
        const QPoint at = zoomCentre();
        zoomStepAt(at.x(), at.y(), 1);
        updateCanvas(window);
    });
    addMenuEntry(menu, QStringLiteral("缩小(滚轮向下)"), [window, zoomCentre] {
        const QPoint at = zoomCentre();
        zoomStepAt(at.x(), at.y(), -1);
        updateCanvas(window);
    });
    // Fitting needs no centre, only the window's size, which is read at the click and so follows
    // any resizing since the menu was built.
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
    const SelectionActionGroup any = SelectionActionGroup::AnySelection;
    // Each row pairs a label with the fire function of its event and the selection group the entry
    // belongs to. The null rows stand between sets of related entries; the last one parts this
    // table from the arrange entries appended next.
    addWindowEventEntries(menu, window,
                          {
                              {"创建联动托盘", &crud::OnCreateBackgroundAction::fire, true, any},
                              {nullptr, nullptr},
                              {"靠左堆叠", &basic::OnStackLeftAction::fire, true, any},
                              {"靠中堆叠", &basic::OnStackCenterAction::fire, true, any},
                              {"靠右堆叠", &basic::OnStackRightAction::fire, true, any},
                              {nullptr, nullptr},
                              {"最小宽度", &basic::OnFitToMinWidthAction::fire, true, SelectionActionGroup::NotesOnly},
                              {nullptr, nullptr},
                          });
    addArrangeEntries(menu, window);
}

void addArrangeEntries(QMenu *menu, MainWindow *window)
{
    const SelectionActionGroup any = SelectionActionGroup::AnySelection;
    // The group follows from what an action can work on. Same height is for shapes alone and
    // merging for notes alone, while the other rows take either kind. With one note and two shapes
    // selected, same width is therefore available and same height is not.
    addWindowEventEntries(menu, window,
                          {
                              {"水平边沿等距排列", &basic::OnHorzDistArrangeAction::fire, true, any},
                              {"垂直边沿等距排列", &basic::OnVertDistArrangeAction::fire, true, any},
                              {"水平中心等距排列", &basic::OnHorzCenterArrangeAction::fire, true, any},
                              {"垂直中心等距排列", &basic::OnVertCenterArrangeAction::fire, true, any},
                              {nullptr, nullptr},
                              {"对齐(靠上)", &basic::OnAlignTopAction::fire, true, any},
                              {"对齐(垂直方向靠中)", &basic::OnAlignVertCenterAction::fire, true, any},
                              {"对齐(靠下)", &basic::OnAlignBottomAction::fire, true, any},
                              {"对齐(靠左)", &basic::OnAlignLeftAction::fire, true, any},
                              {"对齐(水平方向靠中)", &basic::OnAlignHorzCenterAction::fire, true, any},
                              {"对齐(靠右)", &basic::OnAlignRightAction::fire, true, any},
                              {nullptr, nullptr},
                              {"同宽", &basic::OnMakeSameWidthAction::fire, true, any},
                              {"同高", &basic::OnMakeSameHeightAction::fire, true, SelectionActionGroup::ShapesOnly},
                              {nullptr, nullptr},
                              {"合并", &basic::OnMergeAction::fire, true, SelectionActionGroup::NotesOnly},
                          });
}

void buildSettingsMenu(MainWindow *window, QString, QMenu *menu)
{
    // Alt+Z here and Alt+X below are part of the label, set off by spaces. No shortcut is assigned
    // in this function, so changing the text does not change the key.
    addMenuEntry(menu, QStringLiteral("属性                         Alt+Z"),
             [window] { MainWindow::parts()->showPropertiesWindow(window, true); });
    addMenuEntry(menu, QStringLiteral("选择层                     Alt+X"),
             [window] { MainWindow::parts()->showLayerSelect(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("Python 路径"), [] { choosePythonPath(); });
    // MainWindow::parts() is called inside the handlers, so it is looked up at the click and need
    // not be ready while the menu is being built.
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
    // Belongs to the notes-only group: a shape in the selection disables it even when notes are
    // selected too.
    addMenuEntry(menu, QStringLiteral("运行脚本"), SelectionActionGroup::NotesOnly,
             [window] { run::script::OnRunScript::fire(window); });
}

void choosePythonPath()
{
    // With the program in "/opt/app" and "/py" stored, the dialog starts in "/opt/app/py" if that
    // folder exists and "/py" does not. In every other case the stored path is used as it is. An
    // empty stored path starts in the program's folder.
    const QString stored = props()->pythonPath();
    const QString programFolder = QCoreApplication::applicationDirPath();
    // A stored "/py" names the program's folder "py" unless a folder "/py" exists.
    const QString start = !QFileInfo(stored).isDir() && QFileInfo(programFolder + stored).isDir()
                              ? programFolder + stored
                              : stored;
    // The length is compared before the next character is read, because a choice equal to the
    // program's folder has no character at that index. That choice is stored as an empty path.
    QString chosen = chooseDirectory(start);
    // Only a path inside the program's folder is shortened: "/opt/app2/py" is not in "/opt/app".
    if (chosen.startsWith(programFolder)
        && (chosen.size() == programFolder.size() || chosen.at(programFolder.size()) == QLatin1Char('/')))
        chosen = chosen.mid(programFolder.size());
    // "/opt/app/py" is stored as "/py", keeping its leading slash, so that putting the program's
    // folder in front gives the full path again. This keeps the setting valid when the program is
    // moved together with that folder.
    props()->modifyPythonPath(chosen);
}

QString functionReferenceAddress()
{
    // The reference path begins with a slash, so resolving it keeps the host of the web address
    // and replaces its whole path. The scheme is set afterwards and becomes https whatever the web
    // address uses.
    QUrl address = QUrl(AboutDialog::webAddress()).resolved(QUrl(QStringLiteral("/reference/functions/")));
    address.setScheme(QStringLiteral("https"));
    return address.toString();
}

}}}}} // namespace com::vorlen::pinwell::ui::framework
