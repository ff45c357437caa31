// The menus "视图", "操作", "设置" and "帮助": each filled once by a module that answers the
// menu's created event and ends. They hold no keys; the shortcuts their entries show belong to
// other modules. The shapes and run menus are never made (nothing announces them), so their
// modules stay registered and are never built.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QPoint>
#include <QString>
#include <functional>

class MainWindow;
QT_BEGIN_NAMESPACE
class QMenu;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

class BuildViewMenu : public FeatureModule {};
class BuildNotesMenu : public FeatureModule {};
class BuildShapesMenu : public FeatureModule {};
class BuildRunMenu : public FeatureModule {};
class BuildFormatMenu : public FeatureModule {};
class BuildHelpMenu : public FeatureModule {};
extern BuildViewMenu *buildViewMenuModule;
extern BuildNotesMenu *buildNotesMenuModule;
extern BuildShapesMenu *buildShapesMenuModule;
extern BuildRunMenu *buildRunMenuModule;
extern BuildFormatMenu *buildFormatMenuModule;
extern BuildHelpMenu *buildHelpMenuModule;

void registerBuildViewMenu();
void registerBuildNotesMenu();
void registerBuildShapesMenu();
void registerBuildRunMenu();
void registerBuildFormatMenu();
void registerBuildHelpMenu();

// The last-click marker, the output window and the zoom: in and out about the last click point,
// the whole drawing, back to 1:1.
void buildViewMenu(MainWindow *window, QString title, QMenu *menu);
// Stacking, minimum width, distribution, alignment, equal sizes and merging of the selection.
void buildOperationsMenu(MainWindow *window, QString title, QMenu *menu);
// Shared with the canvas context menu: the four zoom entries (in and out about the point the
// function gives in window coordinates, the whole drawing, back to 1:1), and the distribution,
// alignment, equal-size and merge entries.
void addZoomEntries(QMenu *menu, MainWindow *window, std::function<QPoint()> zoomCentre);
void addArrangeEntries(QMenu *menu, MainWindow *window);
// The property viewer, the layer chooser, the Python folder and package checks, the advanced
// settings.
void buildSettingsMenu(MainWindow *window, QString title, QMenu *menu);
// The function reference in the browser, the update window, the About box.
void buildHelpMenu(MainWindow *window, QString title, QMenu *menu);
// Would add nothing, were it ever announced.
void buildShapesMenu(MainWindow *window, QString title, QMenu *menu);
// Would add "运行脚本" (the first selected note run as a script), were it ever announced.
void buildRunMenu(MainWindow *window, QString title, QMenu *menu);

// Asks for the Python folder, starting where the setting points (a setting inside the program's
// folder is stored after it: "/py" for its folder "py"), and stores the answer, or the start
// when cancelled, shortened the same way. The configuration's change listener saves it.
void choosePythonPath();
// The function reference on the program's web site, over https.
QString functionReferenceAddress();

}}}}} // namespace com::vorlen::pinwell::ui::framework
