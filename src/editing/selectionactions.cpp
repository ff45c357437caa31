/*
 * Keeps three lists of menu entries and switches each one on or off by what is selected. Builders
 * append entries by group; updateSelectionActions counts the selected note and shape placements
 * and hands setActionsEnabled one condition per list. Appending leaves an entry's enabled state
 * alone, so an entry follows the selection only from the next update on.
 */
#include "editing/selectionactions.h"

#include "shell/modules/singletons.h"
#include "docmodel/diagram/singledocutil.h"

#include <QAction>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

using ::com::vorlen::pinwell::doc::GraphicElement;
using ::com::vorlen::pinwell::doc::SingleDocUtil;
using ::com::vorlen::pinwell::doc::TypeNoteRef;
using ::com::vorlen::pinwell::doc::TypeShapeRef;

namespace {
SelectionActionList *anySingleton = nullptr;
SelectionActionList *notesOnlySingleton = nullptr;
SelectionActionList *shapesOnlySingleton = nullptr;
[[maybe_unused]] const bool listsMade =
    (loadTimeInstance(anySingleton), loadTimeInstance(notesOnlySingleton), loadTimeInstance(shapesOnlySingleton), true);

SelectionActionList *listOf(SelectionActionGroup group)
{
    // There is no default label, so a compiler with switch warnings can point out a group added
    // later; without its own case it would land in the any-selection list.
    switch (group) {
    case SelectionActionGroup::NotesOnly:
        return notesOnlyActions();
    case SelectionActionGroup::ShapesOnly:
        return shapesOnlyActions();
    case SelectionActionGroup::AnySelection:
        break;
    }
    return anySelectionActions();
}
} // namespace

SelectionActionList *anySelectionActions() { return loadTimeInstance(anySingleton); }
SelectionActionList *notesOnlyActions() { return loadTimeInstance(notesOnlySingleton); }
SelectionActionList *shapesOnlyActions() { return loadTimeInstance(shapesOnlySingleton); }

void setActionsEnabled(const SelectionActionList &list, bool enabled)
{
    for (const QPointer<QAction> &action : list) {
        // A deleted entry leaves a null QPointer behind; the list does not shrink.
        if (action)
            action->setEnabled(enabled);
    }
}

QAction *addToSelectionActions(QAction *action) { return addToSelectionActionGroup(action, SelectionActionGroup::AnySelection); }

QAction *addToSelectionActionGroup(QAction *action, SelectionActionGroup group)
{
    // A null action is handed back but not listed.
    if (action)
        listOf(group)->append(action);
    return action;
}

void updateSelectionActions()
{
    int notes = 0;
    int shapes = 0;
    for (const GraphicElement *e : SingleDocUtil::currentDocument()->selectedRefList()->list()) {
        if (!e)
            continue;
        if (e->typeCode() == TypeNoteRef)
            ++notes;
        else if (e->typeCode() == TypeShapeRef)
            ++shapes;
    }
    // Two notes and one shape enable just the first list; an empty selection disables all three.
    setActionsEnabled(*anySelectionActions(), notes > 0 || shapes > 0);
    setActionsEnabled(*notesOnlyActions(), notes > 0 && shapes == 0);
    setActionsEnabled(*shapesOnlyActions(), shapes > 0 && notes == 0);
}

}}}}} // namespace com::vorlen::pinwell::ui::framework
