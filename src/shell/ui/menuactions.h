// How every menu entry runs: its work is a function object that first announces the action
// (OnStartAction, which ends a running in-place edit unless the name lets it go on) and then does
// what the entry stands for. A builder wraps the function, adds the entry to its menu and connects
// the entry's signal to it. Shortcuts are never key sequences of the entries: they are key
// handlers of the modules, so that they work whatever the state of the entry.
#pragma once

#include <QMetaObject>
#include <QString>
#include <functional>

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

// A function that fires OnStartAction with an empty name and then calls fn.
std::function<void()> wrapAction(std::function<void()> fn);
// The same, with `name` fired.
std::function<void()> wrapNamedAction(const QString &name, std::function<void()> fn);
// Connects the signal (QAction::triggered) of the action, directly and for as long as the action
// lives, to fn; the signal's argument is ignored.
QMetaObject::Connection connectAction(QAction *action, void (QAction::*signal)(bool), std::function<void()> fn);

}}}}} // namespace com::vorlen::pinwell::ui::framework
