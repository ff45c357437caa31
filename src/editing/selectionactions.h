// The menu entries whose work needs a particular selection, in three lists that are enabled and
// disabled together from the current selection whenever the user is about to open a menu (a title
// of the menu bar highlighted, the canvas context menu about to open). The lists are only ever
// appended to and do not own their entries (the menus do); an entry deleted with its menu drops
// out of its list.
#pragma once

#include <QList>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QAction;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

using SelectionActionList = QList<QPointer<QAction>>;

// Created empty at load.
// Enabled when the selection holds at least one note or shape placement.
SelectionActionList *anySelectionActions();
// Enabled when it holds note placements and no shape placement.
SelectionActionList *notesOnlyActions();
// Enabled when it holds shape placements and no note placement.
SelectionActionList *shapesOnlyActions();

enum class SelectionActionGroup { AnySelection, NotesOnly, ShapesOnly };

// QAction::setEnabled on every entry of the list, in list order.
void setActionsEnabled(const SelectionActionList &list, bool enabled);
// Appends the entry to anySelectionActions and returns it, so that a builder can write the append
// around its QMenu::addAction call.
QAction *addToSelectionActions(QAction *action);
// Appends the entry to the list of the group and returns it.
QAction *addToSelectionActionGroup(QAction *action, SelectionActionGroup group);
// Enables the three lists from the note (type 12) and shape (type 13) placements of the current
// selection; links, groups and the rest count for nothing.
void updateSelectionActions();

}}}}} // namespace com::vorlen::pinwell::ui::framework
