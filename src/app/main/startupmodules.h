// The modules that carry the start of the program and its window-level duties: AppInit marks the
// span up to the main window; MainWinInit turns the window's creation into menus, the end of
// initialisation and the first document; MainWinRun keeps the title in step with the document;
// AssistWindowsInit fills the property panels once; FunctionTrace hears canvas functions start.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QString>

class MainWindow;
class QCloseEvent;

namespace com { namespace vorlen { namespace pinwell {

class AppInit : public FeatureModule {};
extern AppInit *appInitModule;
void registerAppInit();

namespace ui {

class MainWinRun : public FeatureModule {};
class MainWinInit : public FeatureModule {};
class AssistWindowsInit : public FeatureModule {};
extern MainWinRun *mainWinRunModule;
extern MainWinInit *mainWinInitModule;
extern AssistWindowsInit *assistWindowsInitModule;

void registerMainWinRun();
void registerMainWinInit();
void registerAssistWindowsInit();

void onMainWindowCreated(MainWindow *window);
// The file name of the configuration's last file, or "未命名", and "*" while modified.
void updateWindowTitle(MainWindow *window, bool modified);
void saveConfigOnClose(MainWindow *window, QCloseEvent *event);
void selectDocumentOnInitComplete(MainWindow *window);

} // namespace ui

namespace trace {

class FunctionTrace : public FeatureModule {};
extern FunctionTrace *functionTraceModule;
void registerFunctionTrace();
void traceFunctionStart(MainWindow *window, QString name);

} // namespace trace

// The first start of a new build: when the stored version is below the build stamp, stores the
// stamp, saves the configuration and asks whether to look for updates at start.
void firstStartOfBuild();
// Qt's own texts (standard buttons, the file dialogs) in Chinese, from Qt's translation
// "qtbase_zh_CN" in Qt's translations folder; said on standard error when it is missing, and Qt
// then speaks English. Needs the application object; true when installed.
bool installQtTranslation();
// Says once on standard error when the program's folder cannot take "config.json" and "fop.json";
// the settings then live in memory only. True when the folder is writable.
bool checkProgramFolderWritable();

}}} // namespace com::vorlen::pinwell
