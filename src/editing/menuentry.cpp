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

bool ctrlKey(QKeyEvent *event, int key) { return event->key() == key && event->modifiers() == Qt::ControlModifier; }

}}}}} // namespace com::vorlen::pinwell::ui::framework
