// The menu bar of the main window and its file and edit menus. One module makes the six empty
// menus and announces each before making the next; one module per menu fills it. Every entry first
// announces itself (OnStartAction) and then fires the event of its work, which a feature module
// answers. The shortcuts written in the entries are plain text: the keys are handlers on the
// window's key presses, so a key works whatever the state of its entry, also while a note is
// edited in place (the announcement ends that edit first, except for the bisection).
#pragma once

#include "shell/modules/featuremodule.h"

#include <QString>
#include <functional>

class MainWindow;
QT_BEGIN_NAMESPACE
class QKeyEvent;
class QMenu;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

class BuildMainMenu : public FeatureModule {};
class BuildFileMenu : public FeatureModule {};
class BuildEditMenu : public FeatureModule {};
extern BuildMainMenu *buildMainMenuModule;
extern BuildFileMenu *buildFileMenuModule;
extern BuildEditMenu *buildEditMenuModule;

// The bar is built once, while the window is made; its module ends with that. The file and edit
// modules stay for their keys.
void registerBuildMainMenu();
void registerBuildFileMenu();
void registerBuildEditMenu();

// The six menus "文件", "编辑", "视图", "操作", "设置", "帮助" on the window's menu bar, each
// announced by its created event before the next is made; a title highlighted on the bar enables
// the selection action lists.
void buildMenuBar(MainWindow *window);
void buildFileMenu(MainWindow *window, QString title, QMenu *menu);
void buildEditMenu(MainWindow *window, QString title, QMenu *menu);

// Exactly Ctrl+S: save.
void fileMenuKeys(MainWindow *window, QKeyEvent *event);
// Exactly Ctrl with K (split), B (bisect), F (find), = and - (one z-order step), E (extra
// properties).
void editMenuKeys(MainWindow *window, QKeyEvent *event);

// The plain in-place editor on the first selected element when it is a note placement.
void editFirstSelectedNote(MainWindow *window);

// The key/value dialog on the first selected element when it is a note or shape placement; a
// changed text is stored as one undo step.
void editExtraProperties(MainWindow *window);

// Starts the program once more, detached and without arguments ("新开窗口"). Tests replace how
// it is started; an empty launcher restores the real one.
void startNewWindow();
void setProgramLauncher(std::function<void(const QString &program)> launcher);

}}}}} // namespace com::vorlen::pinwell::ui::framework
