// The file menu's submenus "打开模板" and "打开最近文件": one entry per file of the configuration's
// template and recent-file lists, most recent first; an entry opens its file. A submenu is built
// again whenever its list may have changed. "设为模板" puts the current document's file at the top
// of the template list, which keeps at most ten files.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

// The two submenus, remembered on their first build; the context owns neither (a submenu gone
// with its window is forgotten).
class BuildFileListMenuCtx : public QObject {
public:
    QPointer<QMenu> templateMenu;
    QPointer<QMenu> recentMenu;
};

// Created at load.
BuildFileListMenuCtx *buildFileListMenuCtx();

class BuildFileListMenu : public FeatureModule {};
extern BuildFileListMenu *buildFileListMenuModule;

// Built at start; lives for the whole run.
void registerBuildFileListMenu();

// Remembers `menu` when given, then fills the remembered submenu from its list. A request before
// any submenu was remembered does nothing.
void fillTemplateMenu(MainWindow *window, QMenu *menu);
void fillRecentMenu(MainWindow *window, QMenu *menu);

// The current document's file to the top of the template list (case-sensitive paths), at most ten
// kept; nothing for a document that has no file. Recorded in the configuration, which the change
// listener saves; no undo step of its own.
void setAsTemplate(MainWindow *window);

// Most entries the template list keeps.
constexpr int MaxTemplateFiles = 10;

}}}}} // namespace com::vorlen::pinwell::ui::framework
