// Building the menu bar and its menus, the announcement that an action is
// about to run, and the file actions.
#pragma once

#include "shell/events/eventtypes.h"
#include "shell/flow/event.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

PW_EVENT(OnBuildMainMenu, MainWindow *);
// Each menu is already on the menu bar when its event comes: title, menu.
PW_EVENT(OnFileMenuCreated, MainWindow *, QString, QMenu *);
PW_EVENT(OnEditMenuCreated, MainWindow *, QString, QMenu *);
PW_EVENT(OnViewMenuCreated, MainWindow *, QString, QMenu *);
PW_EVENT(OnNoteMenuCreated, MainWindow *, QString, QMenu *);
// The menu bar has neither a shapes nor a run menu, so these two never come.
PW_EVENT(OnShapeMenuCreated, MainWindow *, QString, QMenu *);
PW_EVENT(OnRunMenuCreated, MainWindow *, QString, QMenu *);
PW_EVENT(OnFormatMenuCreated, MainWindow *, QString, QMenu *);
PW_EVENT(OnHelpMenuCreated, MainWindow *, QString, QMenu *);
// Fired just before a wrapped action runs; the name is empty except "BisectionNote".
PW_EVENT_NO_ADD(OnStartAction, QString);
PW_EVENT(OnNewDocAction, MainWindow *);
// An empty path makes the loader ask for the file.
PW_EVENT(OnOpenDocAction, MainWindow *, QString);
PW_EVENT(OnSaveDocAction, MainWindow *);
PW_EVENT(OnSaveAsDocAction, MainWindow *);
// A submenu to remember and fill, or null to refill the remembered one.
PW_EVENT_NO_ADD(OnBuildTemplateFileList, MainWindow *, QMenu *);
PW_EVENT_NO_ADD(OnBuildRecentFileList, MainWindow *, QMenu *);
PW_EVENT_NO_ADD(OnExportPngAction, MainWindow *);
PW_EVENT_NO_ADD(OnExportJpgAction, MainWindow *);
PW_EVENT_NO_ADD(OnExportBmpAction, MainWindow *);

}}}}} // namespace com::vorlen::pinwell::ui::framework
