// Shared ground of the menu tests: the menu modules registered and started once per program, a
// window whose menu bar they fill, and a log of what the entries fire (each action event by
// name, OnStartAction as "start:" and its name, the window parts' calls as "parts:" and theirs).
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include "shell/events/actionevents.h"
#include "shell/events/arrangeevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/mainwindow.h"
#include "editing/filelistmenu.h"
#include "editing/menubar.h"
#include "editing/selectionactions.h"
#include "editing/viewmenus.h"

namespace menutest {

using namespace com::vorlen::pinwell;
using namespace com::vorlen::pinwell::ui;
using namespace com::vorlen::pinwell::ui::framework;
using com::vorlen::utils::GU;

// The window parts the menus reach, each call logged.
struct LoggingParts : MainWindowParts {
    // Not owned. It has to be set before the first call, since each method writes through it
    // without a check; build() does that before it hands the parts to the window class.
    QStringList *log = nullptr;
    void showAbout(MainWindow *) override { *log << "parts:showAbout"; }
    void showLayerSelect(MainWindow *) override { *log << "parts:showLayerSelect"; }
    void showUpgrade(MainWindow *) override { *log << "parts:showUpgrade"; }
    // The flag shows in the entry: "parts:showPropertiesWindow(activate)" when set,
    // "parts:showPropertiesWindow()" when not.
    void showPropertiesWindow(MainWindow *, bool activate) override
    {
        *log << QString("parts:showPropertiesWindow(%1)").arg(activate ? "activate" : "");
    }
    void showConfigWindow(MainWindow *) override { *log << "parts:showConfigWindow"; }
    void checkMathLibraries(MainWindow *) override { *log << "parts:checkMathLibraries"; }
    void checkTorchLibraries(MainWindow *) override { *log << "parts:checkTorchLibraries"; }
    void requestFullRedraw() override { *log << "parts:requestFullRedraw"; }
};

// Call build() first, then look up entries with menu() or entry(), trigger them and read the log,
// and call tearDown() at the end. The parts and the listeners keep pointers to this object's log,
// so the fixture must stay where it is in between. tearDown() ends the listeners and the window
// but not the registered modules, so build() is meant for one call per program.
class MenuFixture {
public:
    QStringList log;
    LoggingParts parts;
    MainWindow *window = nullptr;

    // Registers the menu modules, starts what starts with the program and builds the bar on a new
    // window, as the window's creation does.
    void build()
    {
        parts.log = &log;
        MainWindow::setParts(&parts);
        // All modules are registered before AppStart is fired, as that event is what starts them.
        registerBuildMainMenu();
        registerBuildFileMenu();
        registerBuildEditMenu();
        registerBuildNotesMenu();
        registerBuildShapesMenu();
        registerBuildViewMenu();
        registerBuildRunMenu();
        registerBuildFormatMenu();
        registerBuildHelpMenu();
        registerBuildFileListMenu();
        AppStart::fire();
        // The listeners run before the window exists, so an action fired while the bar is being
        // built would show in the log too.
        listenToActions();
        window = new MainWindow;
        // Fills the bar of the window passed to it, so the modules must be started and the window
        // made by now.
        OnBuildMainMenu::fire(window);
    }
    void tearDown()
    {
        // The listeners end before the window does, so events fired by its destruction are not
        // logged. The parts stay set until the window is gone.
        for (GU *unit : m_listeners)
            com::vorlen::utils::deleteFlow(unit);
        m_listeners.clear();
        delete window;
        // With the pointer null and the list of listeners empty, a second tearDown() finds nothing
        // to delete.
        window = nullptr;
        MainWindow::setParts(nullptr);
    }

    // Looks only at the top level of the bar and needs the window from build(). The title must
    // match the action's text in full, including any & that marks a shortcut letter. Null means
    // that no entry has this title, or that the entry has no menu.
    QMenu *menu(const QString &title) const
    {
        for (QAction *a : window->mainMenuBar()->actions()) {
            if (a->text() == title)
                return a->menu();
        }
        return nullptr;
    }
    // The entry with exactly this text in a menu or one of its submenus.
    static QAction *entryIn(QMenu *menu, const QString &text)
    {
        // Lets entry() pass on the result of menu() unchecked: an unknown title ends as null.
        if (!menu)
            return nullptr;
        // Goes depth first: a submenu is searched before the entries that follow it, and its own
        // title is compared before its contents. If a text occurs twice, the first one met this
        // way is returned.
        for (QAction *a : menu->actions()) {
            if (a->text() == text)
                return a;
            if (QAction *inner = a->menu() ? entryIn(a->menu(), text) : nullptr)
                return inner;
        }
        return nullptr;
    }
    // Null stands for a missing menu as well as for a missing entry.
    QAction *entry(const QString &title, const QString &text) const { return entryIn(menu(title), text); }
    // Every entry's text in order, "—" for a separator, a submenu as its title and ">".
    static QStringList texts(QMenu *menu)
    {
        // An entry "Open", a separator and a submenu "Recent" give "Open", "—", "Recent>". The
        // contents of submenus are not listed, and the menu must not be null, unlike in entryIn().
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QString("—") : a->menu() ? a->text() + ">" : a->text());
        return out;
    }

private:
    // The running loops, kept from listen() until tearDown() deletes them.
    QVector<GU *> m_listeners;

    void listen(GU *unit)
    {
        unit->start();
        m_listeners << unit;
    }
    // Logs only that the event came. The lambda takes any arguments and drops them, so events of
    // every signature fit. The name is given by hand and captured by value, since the reference
    // parameter is gone by the time the event fires.
    template <class E>
    void record(const QString &name)
    {
        QStringList *l = &log;
        listen(com::vorlen::utils::makeLoop(E::create([l, name](auto &&...) { *l << name; })));
    }

    // Events whose arguments the tests can tell apart get a lambda of their own; the others go
    // through record().
    void listenToActions()
    {
        QStringList *l = &log;
        listen(com::vorlen::utils::makeLoop(OnStartAction::create([l](QString name) { *l << "start:" + name; })));
        listen(com::vorlen::utils::makeLoop(
            OnOpenDocAction::create([l](MainWindow *, QString path) { *l << "OnOpenDocAction(" + path + ")"; })));
        // A call with x 10, y 20, point set, the text "a" and keep not set is logged as
        // "OnNewNote(10,20,point,a,)".
        listen(com::vorlen::utils::makeLoop(
            crud::OnNewNote::create([l](MainWindow *, double x, double y, bool point, QString text, bool keep) {
                *l << QString("OnNewNote(%1,%2,%3,%4,%5)")
                          .arg(x)
                          .arg(y)
                          .arg(point ? "point" : "note")
                          .arg(text)
                          .arg(keep ? "keep" : "");
            })));
        listen(com::vorlen::utils::makeLoop(
            crud::OnNewShape::create([l](MainWindow *, int x, int y) { *l << QString("OnNewShape(%1,%2)").arg(x).arg(y); })));
        // Only the flag is logged; which note was passed does not show.
        listen(com::vorlen::utils::makeLoop(crud::OnStartEditNote::create(
            [l](MainWindow *, com::vorlen::pinwell::doc::NoteRef *, bool all) {
                *l << QString("OnStartEditNote(%1)").arg(all ? "all" : "");
            })));
        // An event that is not listed here leaves no trace, so a menu entry that fires a new one
        // needs its line as well. The names are logged without their namespace, crud::OnNewGroup
        // as "OnNewGroup".
        record<OnNewDocAction>("OnNewDocAction");
        record<OnSaveDocAction>("OnSaveDocAction");
        record<OnSaveAsDocAction>("OnSaveAsDocAction");
        record<OnExportPngAction>("OnExportPngAction");
        record<OnExportJpgAction>("OnExportJpgAction");
        record<OnExportBmpAction>("OnExportBmpAction");
        record<crud::OnNewGroup>("OnNewGroup");
        record<crud::OnRemoveGroup>("OnRemoveGroup");
        record<crud::OnDetachFromGroup>("OnDetachFromGroup");
        record<crud::OnAttachToGroup>("OnAttachToGroup");
        record<crud::OnCreateBackgroundAction>("OnCreateBackgroundAction");
        record<run::script::OnRunScript>("OnRunScript");
        record<basic::OnSelectGroup>("OnSelectGroup");
        record<basic::OnLastClickedAction>("OnLastClickedAction");
        record<OnSplitNoteAction>("OnSplitNoteAction");
        record<OnBisectionNoteAction>("OnBisectionNoteAction");
        record<OnRedoAction>("OnRedoAction");
        record<OnUndoAction>("OnUndoAction");
        record<OnSearchAction>("OnSearchAction");
        record<OnSelectAllAction>("OnSelectAllAction");
        record<OnSelectLinkedAllAction>("OnSelectLinkedAllAction");
        record<OnSelectLinkedDirectionAllAction>("OnSelectLinkedDirectionAllAction");
        record<OnDeselectAllAction>("OnDeselectAllAction");
        record<OnCopyAction>("OnCopyAction");
        record<OnCutAction>("OnCutAction");
        record<OnPasteAction>("OnPasteAction");
        record<OnDeleteAction>("OnDeleteAction");
        record<OnBringToFrontAction>("OnBringToFrontAction");
        record<OnBringToBackAction>("OnBringToBackAction");
        record<OnBringToFrontOneUnitAction>("OnBringToFrontOneUnitAction");
        record<OnBringToBackOneUnitAction>("OnBringToBackOneUnitAction");
        record<basic::OnStackLeftAction>("OnStackLeftAction");
        record<basic::OnStackCenterAction>("OnStackCenterAction");
        record<basic::OnStackRightAction>("OnStackRightAction");
        record<basic::OnFitToMinWidthAction>("OnFitToMinWidthAction");
        record<basic::OnHorzDistArrangeAction>("OnHorzDistArrangeAction");
        record<basic::OnVertDistArrangeAction>("OnVertDistArrangeAction");
        record<basic::OnHorzCenterArrangeAction>("OnHorzCenterArrangeAction");
        record<basic::OnVertCenterArrangeAction>("OnVertCenterArrangeAction");
        record<basic::OnAlignTopAction>("OnAlignTopAction");
        record<basic::OnAlignVertCenterAction>("OnAlignVertCenterAction");
        record<basic::OnAlignBottomAction>("OnAlignBottomAction");
        record<basic::OnAlignLeftAction>("OnAlignLeftAction");
        record<basic::OnAlignHorzCenterAction>("OnAlignHorzCenterAction");
        record<basic::OnAlignRightAction>("OnAlignRightAction");
        record<basic::OnMakeSameWidthAction>("OnMakeSameWidthAction");
        record<basic::OnMakeSameHeightAction>("OnMakeSameHeightAction");
        record<basic::OnMergeAction>("OnMergeAction");
    }
};

} // namespace menutest
