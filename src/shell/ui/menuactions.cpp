/*
 * Puts the announcement of an action before its work; an empty function is tolerated, so the event
 * still fires when there is nothing to call.
 */
#include "shell/ui/menuactions.h"

#include "shell/events/menuevents.h"

#include <QAction>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

std::function<void()> wrapAction(std::function<void()> fn) { return wrapNamedAction(QString(), std::move(fn)); }

std::function<void()> wrapNamedAction(const QString &name, std::function<void()> fn)
{
    // The closure holds its own name and function, so it may outlive the caller's arguments.
    return [name, fn = std::move(fn)] {
        OnStartAction::fire(name);
        if (fn)
            fn();
    };
}

QMetaObject::Connection connectAction(QAction *action, void (QAction::*signal)(bool), std::function<void()> fn)
{
    return QObject::connect(
        action, signal, action, [fn = std::move(fn)](bool) {
            if (fn)
                fn();
        },
        Qt::DirectConnection);
}

}}}}} // namespace com::vorlen::pinwell::ui::framework
