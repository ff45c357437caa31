// The actions of the edit menu and the canvas context menu: undo and redo,
// find, selection, delete and the clipboard, z-order moves, splitting and
// bisecting a note, and the style-scheme actions.
#pragma once

#include "shell/events/eventtypes.h"
#include "shell/flow/event.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

PW_EVENT(OnRedoAction, MainWindow *);
PW_EVENT(OnUndoAction, MainWindow *);
PW_EVENT(OnSearchAction, MainWindow *);
PW_EVENT_NO_ADD(OnSelectAllAction, MainWindow *);
PW_EVENT_NO_ADD(OnSelectLinkedAllAction, MainWindow *);
PW_EVENT_NO_ADD(OnSelectLinkedDirectionAllAction, MainWindow *);
// Inverts the selection, despite the name.
PW_EVENT_NO_ADD(OnDeselectAllAction, MainWindow *);
PW_EVENT_NO_ADD(OnDeleteAction, MainWindow *);
PW_EVENT_NO_ADD(OnCopyAction, MainWindow *);
PW_EVENT_NO_ADD(OnCutAction, MainWindow *);
PW_EVENT_NO_ADD(OnPasteAction, MainWindow *);
PW_EVENT(OnBringToFrontAction, MainWindow *);
PW_EVENT(OnBringToBackAction, MainWindow *);
PW_EVENT(OnBringToFrontOneUnitAction, MainWindow *);
PW_EVENT(OnBringToBackOneUnitAction, MainWindow *);
PW_EVENT_NO_ADD(OnSplitNoteAction, MainWindow *);
PW_EVENT_NO_ADD(OnBisectionNoteAction, MainWindow *);
// The scheme actions have no menu item, key or button: nothing fires them.
PW_EVENT_NO_ADD(OnSaveSchema, MainWindow *);
PW_EVENT_NO_ADD(OnSaveAsSchema, MainWindow *);
PW_EVENT_NO_ADD(OnDeleteSchema, MainWindow *);
PW_EVENT_NO_ADD(OnSelectSchema, MainWindow *);
PW_EVENT_NO_ADD(OnUseSchema, MainWindow *);

}}}}} // namespace com::vorlen::pinwell::ui::framework
