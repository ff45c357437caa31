// How a menu builder adds one entry: the entry's work wrapped so that it announces itself first
// (OnStartAction), the entry added to the menu, put into a selection action list when its work
// needs a selection, and its trigger connected to the wrapped work.
#pragma once

#include "editing/selectionactions.h"

#include <QString>
#include <functional>
#include <initializer_list>

class MainWindow;
QT_BEGIN_NAMESPACE
class QAction;
class QKeyEvent;
class QMenu;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

// Always enabled.
QAction *addMenuEntry(QMenu *menu, const QString &text, std::function<void()> work);
// Enabled with its selection list.
QAction *addMenuEntry(QMenu *menu, const QString &text, SelectionActionGroup group, std::function<void()> work);
// Always enabled, announced under `name`.
QAction *addNamedMenuEntry(QMenu *menu, const QString &text, const QString &name, std::function<void()> work);
// A shortcut's key with exactly Ctrl held: Ctrl with Shift or Alt is another key.
bool ctrlKey(QKeyEvent *event, int key);

// A row of a menu whose entries each fire one window event: a null text is a separator; an entry
// whose work needs a selection names its list.
struct WindowEventEntry {
    const char *text;
    void (*fire)(MainWindow *);
    bool listed = false;
    SelectionActionGroup group = SelectionActionGroup::AnySelection;
};
// Appends the rows in order, each entry firing its event with the window.
void addWindowEventEntries(QMenu *menu, MainWindow *window, std::initializer_list<WindowEventEntry> entries);

}}}}} // namespace com::vorlen::pinwell::ui::framework
