// How a menu builder adds one entry: the entry's work wrapped so that it announces itself first
// (OnStartAction), the entry added to the menu, put into a selection action list when its work
// needs a selection, and its trigger connected to the wrapped work.
#pragma once

#include "editing/selectionactions.h"

#include <QString>
#include <functional>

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

}}}}} // namespace com::vorlen::pinwell::ui::framework
