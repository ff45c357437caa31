#include "editing/filelistmenu.h"

#include "shell/events/docevents.h"
#include "shell/events/menuevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/menuactions.h"
#include "docmodel/config/configutil.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::pinwell::config;

BuildFileListMenu *buildFileListMenuModule = nullptr;

namespace {

BuildFileListMenuCtx *ctxSingleton = nullptr;
[[maybe_unused]] const bool ctxMade = (loadTimeInstance(ctxSingleton), true);

// Remembers `menu` when given, then refills the remembered submenu with one entry per file of
// `entries`, in list order. An entry reads its file's path when chosen, so a renamed entry opens
// what it names then.
template <class Entry>
void refill(MainWindow *window, QPointer<QMenu> &remembered, QMenu *menu, const QVector<Entry *> &entries)
{
    if (menu)
        remembered = menu;
    if (!remembered)
        return;
    remembered->clear();
    for (Entry *entry : entries) {
        QString text = entry->name();
        // An ampersand in a path is a character of the path, not a mnemonic.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = remembered->addAction(text);
        QPointer<Entry> file(entry);
        connectAction(action, &QAction::triggered, wrapAction([window, file] {
                          if (file)
                              OnOpenDocAction::fire(window, file->name());
                      }));
    }
}

} // namespace

BuildFileListMenuCtx *buildFileListMenuCtx() { return loadTimeInstance(ctxSingleton); }

void registerBuildFileListMenu()
{
    registerModule<AppStart, BuildFileListMenu>(buildFileListMenuModule, [](BuildFileListMenu *) -> GU * {
        return makeSequence({AppStart::create([] {}),
                             makeParallel({makeWhile(always, OnBuildTemplateFileList::create(&fillTemplateMenu)),
                                           makeWhile(always, OnBuildRecentFileList::create(&fillRecentMenu))})});
    });
}

void fillTemplateMenu(MainWindow *window, QMenu *menu)
{
    refill(window, buildFileListMenuCtx()->templateMenu, menu, ConfigUtil::currentConfig()->templateFileList()->list());
}

void fillRecentMenu(MainWindow *window, QMenu *menu)
{
    refill(window, buildFileListMenuCtx()->recentMenu, menu, ConfigUtil::currentConfig()->recentFileList()->list());
}

void setAsTemplate(MainWindow *window)
{
    Config *root = ConfigUtil::currentConfig();
    const QString path = root->props()->lastFile();
    if (path.isEmpty())
        return;
    for (TemplateFile *entry : root->templateFileList()->list()) {
        if (entry->name() == path) {
            root->modifyMoveInTemplateFileList(entry, 0);
            // A move alone tells the change listener nothing; told, it saves the new order.
            ConfigUtil::instance()->notifyMoved(entry);
            OnBuildTemplateFileList::fire(window, nullptr);
            return;
        }
    }
    TemplateFile *entry = ConfigUtil::instance()->createTemplateFile(root);
    root->modifyMoveInTemplateFileList(entry, 0);
    entry->modifyName(path);
    int excess = root->templateFileList()->count() - MaxTemplateFiles;
    const QVector<TemplateFile *> all = root->templateFileList()->list();
    for (int i = all.size() - 1; i >= 0 && excess > 0; --i, --excess)
        all.at(i)->modifyRemoveOnce();
    OnBuildTemplateFileList::fire(window, nullptr);
}

}}}}} // namespace com::vorlen::pinwell::ui::framework
