/*
 * Builds the main window's menu bar, fills its file and edit menus and answers their shortcut
 * keys. Each register function installs a flow that waits for an event: the first runs
 * buildMenuBar, whose created events set off buildFileMenu and buildEditMenu, and those two flows
 * then go on to key presses. Entries and keys go through the same wrappers to the same events, so
 * both routes end in the same work. The last click and the selection are read when an entry is
 * triggered, not when the menu is built.
 */
#include "editing/menubar.h"

#include "editing/filelistmenu.h"
#include "editing/menuentry.h"
#include "shell/events/actionevents.h"
#include "shell/events/arrangeevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuactions.h"
#include "canvas/geometry/selection.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/docactions.h"
#include "docmodel/diagram/singledocutil.h"
#include "windows/dialogs/extradialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigUtil;
namespace crud = ::com::vorlen::pinwell::ui::crud;
namespace basic = ::com::vorlen::pinwell::ui::basic;

BuildMainMenu *buildMainMenuModule = nullptr;
BuildFileMenu *buildFileMenuModule = nullptr;
BuildEditMenu *buildEditMenuModule = nullptr;

namespace {

// A static inside the function is made on the first call, so it is ready whatever the order in
// which globals are initialised. The reference lets setProgramLauncher assign to the very object
// startNewWindow reads.
std::function<void(const QString &)> &programLauncher()
{
    static std::function<void(const QString &)> launcher;
    return launcher;
}


// Window coordinates, looked up when an entry is triggered; createNoteAt and placeShape convert
// them to document coordinates.
int lastOx() { return ConfigUtil::currentConfig()->props()->lastOx(); }
int lastOy() { return ConfigUtil::currentConfig()->props()->lastOy(); }

// The first element of the selection, or null when nothing is selected.
GraphicElement *firstSelected()
{
    const QVector<GraphicElement *> selected = SingleDocUtil::currentDocument()->selectedRefList()->list();
    return selected.isEmpty() ? nullptr : selected.first();
}

} // namespace

void registerBuildMainMenu()
{
    registerModule<OnBuildMainMenu, BuildMainMenu>(buildMainMenuModule, [](BuildMainMenu *) -> GU * {
        return OnBuildMainMenu::create(&buildMenuBar);
    });
}

void registerBuildFileMenu()
{
    // The sequence puts the created event before the key presses, so Ctrl+S is not answered until
    // the menu has been filled. The while on always takes up the next key press after each one
    // handled.
    registerModule<OnFileMenuCreated, BuildFileMenu>(buildFileMenuModule, [](BuildFileMenu *) -> GU * {
        return makeSequence({OnFileMenuCreated::create(&buildFileMenu),
                             makeParallel({makeWhile(always, OnMainWinKeyPress::create(&fileMenuKeys))})});
    });
}

void registerBuildEditMenu()
{
    registerModule<OnEditMenuCreated, BuildEditMenu>(buildEditMenuModule, [](BuildEditMenu *) -> GU * {
        return makeSequence({OnEditMenuCreated::create(&buildEditMenu),
                             makeParallel({makeWhile(always, OnMainWinKeyPress::create(&editMenuKeys))})});
    });
}

void buildMenuBar(MainWindow *window)
{
    QMenuBar *bar = window->mainMenuBar();
    // The direct connection runs the update inside the signal itself, before the bar carries on.
    // With the bar as context object the connection ends when the bar is destroyed.
    QObject::connect(bar, &QMenuBar::hovered, bar, [](QAction *) { updateSelectionActions(); }, Qt::DirectConnection);
    using Announce = void (*)(MainWindow *, QString, QMenu *);
    // The order of the rows is the order on the bar. Each fire function must have the Announce
    // signature to fit in the table.
    const struct {
        const char *title;
        Announce announce;
    } menus[] = {
        {"文件", &OnFileMenuCreated::fire},   {"编辑", &OnEditMenuCreated::fire},
        {"视图", &OnViewMenuCreated::fire},   {"操作", &OnNoteMenuCreated::fire},
        {"设置", &OnFormatMenuCreated::fire}, {"帮助", &OnHelpMenuCreated::fire},
    };
    for (const auto &m : menus) {
        const QString title = QString::fromUtf8(m.title);
        // The bar owns its menus, so they go with the window.
        auto *menu = new QMenu(title, bar);
        bar->addMenu(menu);
        // The menu is already on the bar but still empty; buildFileMenu and buildEditMenu fill
        // theirs in answer to this call.
        m.announce(window, title, menu);
    }
}

// The entries capture the window as a plain pointer. That holds because the menu belongs to the
// window's bar and its entries do not outlive it.
void buildFileMenu(MainWindow *window, QString, QMenu *menu)
{
    addMenuEntry(menu, QStringLiteral("新建"), [window] { OnNewDocAction::fire(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("新开窗口"), [] { startNewWindow(); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("打开"), [window] { OnOpenDocAction::fire(window, QString()); });
    // The window goes on answering while the document is written.
    addMenuEntry(menu, QStringLiteral("保存                    Ctrl+S"), [window] {
        // Must be a named local: an unnamed temporary would be destroyed at the end of its own
        // statement, before the save is fired.
        const SaveWithoutWaiting scope;
        OnSaveDocAction::fire(window);
    });
    addMenuEntry(menu, QStringLiteral("另存"), [window] {
        const SaveWithoutWaiting scope;
        OnSaveAsDocAction::fire(window);
    });
    addMenuEntry(menu, QStringLiteral("设为模板"), [window] { setAsTemplate(window); });
    menu->addSeparator();
    QMenu *templates = menu->addMenu(QStringLiteral("打开模板"));
    // The empty submenu travels with the event, and whoever answers it adds the files; no entry is
    // added to it here.
    OnBuildTemplateFileList::fire(window, templates);
    QMenu *recent = menu->addMenu(QStringLiteral("打开最近文件"));
    OnBuildRecentFileList::fire(window, recent);
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("导出 png"), [window] { OnExportPngAction::fire(window); });
    addMenuEntry(menu, QStringLiteral("导出 jpg"), [window] { OnExportJpgAction::fire(window); });
    addMenuEntry(menu, QStringLiteral("导出 bmp"), [window] { OnExportBmpAction::fire(window); });
    menu->addSeparator();
    // The window's close asks about unsaved changes.
    addMenuEntry(menu, QStringLiteral("退出"), [window] { window->close(); });
}

void buildEditMenu(MainWindow *window, QString, QMenu *menu)
{
    // Entries given this group follow the selection. The others stay enabled with nothing
    // selected, so their work has to cope with that itself, as editFirstSelectedNote does by
    // checking for null.
    const SelectionActionGroup any = SelectionActionGroup::AnySelection;
    // The flags ask for an ordinary note (false) that keeps its default text (true), so
    // createNoteAt does not use the text argument.
    addMenuEntry(menu, QStringLiteral("新建(记录)"),
             [window] { crud::OnNewNote::fire(window, lastOx(), lastOy(), false, QString(), true); });
    // Chosen twice with the same last point, this makes one shape: the first covers its own
    // centre, and placeShape makes nothing on a covered point.
    addMenuEntry(menu, QStringLiteral("新建(图形)"), [window] { crud::OnNewShape::fire(window, lastOx(), lastOy()); });
    menu->addSeparator();
    // For a connection point (true) createNoteAt reads neither the text nor the last flag.
    addMenuEntry(menu, QStringLiteral("新建(连接点)"),
             [window] { crud::OnNewNote::fire(window, lastOx(), lastOy(), true, QString(), false); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("创建组合"), any, [window] { crud::OnNewGroup::fire(window); });
    addMenuEntry(menu, QStringLiteral("解除x组合"), any, [window] { crud::OnRemoveGroup::fire(window); });
    addMenuEntry(menu, QStringLiteral("分离<-组合"), any, [window] { crud::OnDetachFromGroup::fire(window); });
    addMenuEntry(menu, QStringLiteral("加入->组合"), any, [window] { crud::OnAttachToGroup::fire(window); });
    addMenuEntry(menu, QStringLiteral("选中(组合)"), any, [window] { basic::OnSelectGroup::fire(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("分割记录          Ctrl+K"), [window] { OnSplitNoteAction::fire(window); });
    // The bisection cuts the note being edited at its caret, so its announcement lets the edit go on.
    addNamedMenuEntry(menu, QStringLiteral("二分记录          Ctrl+B"), QStringLiteral("BisectionNote"),
                      [window] { OnBisectionNoteAction::fire(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("重做              Ctrl+Y"), [window] { OnRedoAction::fire(window); });
    addMenuEntry(menu, QStringLiteral("撤销              Ctrl+Z"), [window] { OnUndoAction::fire(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("编辑          (选中双击)"), [window] { editFirstSelectedNote(window); });
    addMenuEntry(menu, QStringLiteral("附加属性       Ctrl+E"), [window] { editExtraProperties(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("查找              Ctrl+F"), [window] { OnSearchAction::fire(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("全选              Ctrl+A"), [window] { OnSelectAllAction::fire(window); });
    addMenuEntry(menu, QStringLiteral("关联选择          Alt+S"), [window] { OnSelectLinkedAllAction::fire(window); });
    addMenuEntry(menu, QStringLiteral("定向关联选择      Alt+D"),
             [window] { OnSelectLinkedDirectionAllAction::fire(window); });
    // Its handler inverts the selection.
    addMenuEntry(menu, QStringLiteral("反向选择"), [window] { OnDeselectAllAction::fire(window); });
    addMenuEntry(menu, QStringLiteral("复制              Ctrl+C"), any, [window] { OnCopyAction::fire(window); });
    addMenuEntry(menu, QStringLiteral("剪切              Ctrl+X"), any, [window] { OnCutAction::fire(window); });
    addMenuEntry(menu, QStringLiteral("粘贴              Ctrl+V"), [window] { OnPasteAction::fire(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("删除              Del"), any, [window] { OnDeleteAction::fire(window); });
    menu->addSeparator();
    addMenuEntry(menu, QStringLiteral("移到前面"), any, [window] { OnBringToFrontAction::fire(window); });
    addMenuEntry(menu, QStringLiteral("移到后面"), any, [window] { OnBringToBackAction::fire(window); });
}

void fileMenuKeys(MainWindow *window, QKeyEvent *event)
{
    if (ctrlKey(event, Qt::Key_S)) {
        // wrapAction returns a function and the trailing parentheses run it at once, so the key
        // announces itself just as the menu entry does.
        wrapAction([window] {
            const SaveWithoutWaiting scope;
            OnSaveDocAction::fire(window);
        })();
    }
}

void editMenuKeys(MainWindow *window, QKeyEvent *event)
{
    // Stays empty unless one of the combinations below matches. Ctrl+Z, for instance, matches
    // none, so the test after the chain fails and the key press passes through with nothing run
    // and the event left as it was.
    std::function<void()> action;
    if (ctrlKey(event, Qt::Key_K))
        action = wrapAction([window] { OnSplitNoteAction::fire(window); });
    else if (ctrlKey(event, Qt::Key_B))
        action = wrapNamedAction(QStringLiteral("BisectionNote"), [window] { OnBisectionNoteAction::fire(window); });
    else if (ctrlKey(event, Qt::Key_F))
        action = wrapAction([window] { OnSearchAction::fire(window); });
    else if (ctrlKey(event, Qt::Key_Equal))
        action = wrapAction([window] { OnBringToFrontOneUnitAction::fire(window); });
    else if (ctrlKey(event, Qt::Key_Minus))
        action = wrapAction([window] { OnBringToBackOneUnitAction::fire(window); });
    else if (ctrlKey(event, Qt::Key_E))
        action = wrapAction([window] { editExtraProperties(window); });
    if (action)
        action();
}

void editFirstSelectedNote(MainWindow *window)
{
    // Only the head of the selection counts: with a shape first and a note second, nothing is
    // opened. The type code is checked before the cast because static_cast does no check of its
    // own.
    GraphicElement *first = firstSelected();
    if (first && first->typeCode() == TypeNoteRef)
        crud::OnStartEditNote::fire(window, static_cast<NoteRef *>(first), false);
}

void editExtraProperties(MainWindow *)
{
    GraphicElement *first = firstSelected();
    // Keeps out links and other elements, which the cast to GeNode below must not be given.
    if (!first || (first->typeCode() != TypeNoteRef && first->typeCode() != TypeShapeRef))
        return;
    PdeNode *content = ::com::vorlen::utils::elementOfRef(static_cast<GeNode *>(first));
    if (!content)
        return;
    const QString before = content->extra();
    // Without a parent no other object deletes the dialog, so it is deleted here once its result
    // is held in a string of its own.
    auto *dialog = new ExtraDialog(nullptr);
    const QString after = dialog->editJson(before);
    delete dialog;
    // Leaving before the commit keeps a look at the properties without a change from adding an
    // undo step.
    if (after == before)
        return;
    content->modifyExtra(after);
    SingleDocUtil::instance()->commit();
}

void startNewWindow()
{
    const QString program = QCoreApplication::applicationFilePath();
    // Calling an empty std::function throws, so it is tested first. The detached process in the
    // other branch keeps running when this one quits.
    if (programLauncher())
        programLauncher()(program);
    else
        QProcess::startDetached(program, QStringList());
}

void setProgramLauncher(std::function<void(const QString &)> launcher) { programLauncher() = std::move(launcher); }

}}}}} // namespace com::vorlen::pinwell::ui::framework
