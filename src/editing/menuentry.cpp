/*
 * Turns a piece of work into a menu entry by wrapping it, adding the action and connecting its
 * trigger to the wrapped function. The plain form goes through the named one, the grouped form
 * also joins a selection list, and addWindowEventEntries picks between plain and grouped for each
 * row of a table.
 */
#include "editing/menuentry.h"

#include "shell/ui/menuactions.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

QAction *addMenuEntry(QMenu *menu, const QString &text, std::function<void()> work)
{
    return addNamedMenuEntry(menu, text, QString(), std::move(work));
}

QAction *addMenuEntry(QMenu *menu, const QString &text, SelectionActionGroup group, std::function<void()> work)
{
    std::function<void()> wrapped = wrapAction(std::move(work));
    QAction *action = addToSelectionActionGroup(menu->addAction(text), group);
    connectAction(action, &QAction::triggered, std::move(wrapped));
    return action;
}

QAction *addNamedMenuEntry(QMenu *menu, const QString &text, const QString &name, std::function<void()> work)
{
    std::function<void()> wrapped = wrapNamedAction(name, std::move(work));
    QAction *action = menu->addAction(text);
    connectAction(action, &QAction::triggered, std::move(wrapped));
    return action;
}

void addWindowEventEntries(QMenu *menu, MainWindow *window, std::initializer_list<WindowEventEntry> entries)
{
    for (const WindowEventEntry &e : entries) {
        if (!e.text) {
            menu->addSeparator();
            continue;
        }
        // Copied out of the row because the lambda runs long after this call, when the initializer
        // list's array is gone.
        void (*fire)(MainWindow *) = e.fire;
        const QString text = QString::fromUtf8(e.text);
        if (e.listed)
            addMenuEntry(menu, text, e.group, [window, fire] { fire(window); });
        else
            addMenuEntry(menu, text, [window, fire] { fire(window); });
    }
}

// Compares the whole modifier set instead of testing one bit, so Ctrl+Shift+S does not count as
// Ctrl+S.
bool ctrlKey(QKeyEvent *event, int key) { return event->key() == key && event->modifiers() == Qt::ControlModifier; }

}}}}} // namespace com::vorlen::pinwell::ui::framework
