// Find and replace, selection commands, the last-click marker, edge dragging
// and the move-and-drop machinery. Only flows wait on these; no module is
// built by them, so none takes a permanent handler.
#pragma once

#include "shell/events/eventtypes.h"
#include "shell/flow/event.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

PW_EVENT_NO_ADD(OnLastClickedAction, MainWindow *);
PW_EVENT_NO_ADD(OnFindNext, MainWindow *);
PW_EVENT_NO_ADD(OnFindPrev, MainWindow *);
PW_EVENT_NO_ADD(OnReplace, MainWindow *);
PW_EVENT_NO_ADD(OnFindAndReplace, MainWindow *);
PW_EVENT_NO_ADD(OnReplaceAll, MainWindow *);
PW_EVENT_NO_ADD(OnSelectFoundAll, MainWindow *);
// May come twice for one closing of the search window (its first close is deferred).
PW_EVENT_NO_ADD(OnFinishSearch, MainWindow *);
// Nothing fires the next two; their waiting units simply never complete.
PW_EVENT_NO_ADD(OnSelectedNoteRef, MainWindow *);
PW_EVENT_NO_ADD(OnSelectedShapeRef, MainWindow *);
PW_EVENT_NO_ADD(OnSelectedDocument, MainWindow *);
PW_EVENT_NO_ADD(OnSelectedDocumentElement, MainWindow *);
PW_EVENT_NO_ADD(OnSelectGroup, MainWindow *);
// The note whose left or right edge is being dragged, after its width changed.
PW_EVENT_NO_ADD(OnDragNoteEdgeWidthChanged, MainWindow *, doc::NoteRef *);
// The press point where the drag began, in document coordinates.
PW_EVENT_NO_ADD(OnStartMoveNotes, MainWindow *, int, int);
PW_EVENT_NO_ADD(OnEndMoveDrop, MainWindow *, QDropEvent *);
PW_EVENT_NO_ADD(OnEndMouseMoveDrop, MainWindow *, QMouseEvent *);
// Never fired. A listener reads the Ctrl state, then the Alt state; the third flag is unused.
PW_EVENT_NO_ADD(OnEndLinkDrop, MainWindow *, bool, bool, bool);

}}}}} // namespace com::vorlen::pinwell::ui::basic
