// Creating elements, in-place note editing, the formula editors' drags and
// drops, running a note as a script and running a formula function.
#pragma once

#include "shell/events/eventtypes.h"
#include "shell/flow/event.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui {

namespace crud {

PW_EVENT_NO_ADD(OnOpenShapeEditor, MainWindow *);
// Nothing sends the shape editor an SVG update: there is no fire.
PW_SUBSCRIBE_ONLY_EVENT(OnShapeEditorSvgUpdate, QString);
PW_EVENT_NO_ADD(OnShapeEditorDropEvent, MainWindow *, QDropEvent *);
PW_EVENT_NO_ADD(OnShapeEditorDragEnterEvent, MainWindow *, QDragEnterEvent *);
// x, y in canvas coordinates; a small link-point note; the text; keep the
// default text instead of the given one.
PW_EVENT(OnNewNote, MainWindow *, double, double, bool, QString, bool);
PW_EVENT(OnNewNoteOnly, MainWindow *, double, double, bool, QString, bool);
PW_EVENT(OnSplitLink, MainWindow *, double, double, doc::LinkRef *);
PW_EVENT_NO_ADD(OnNewShape, MainWindow *, int, int);
// The last argument is the SVG text of the dropped library shape.
PW_EVENT_NO_ADD(OnNewSvgShape, MainWindow *, int, int, QString);
// The bool is true only when the same action has just created the note.
PW_EVENT(OnStartEditNote, MainWindow *, doc::NoteRef *, bool);
PW_EVENT(OnStartEditOxTextNote, MainWindow *, doc::NoteRef *, bool);
// Positions in the note text; the search passes end, start, end of its match.
PW_EVENT_NO_ADD(OnLocateEditNote, MainWindow *, doc::NoteRef *, int, int, int);
PW_EVENT_NO_ADD(OnFinishEditNote, MainWindow *);
PW_EVENT_NO_ADD(OnEditNoteEditTimer, QTimer *);
PW_EVENT_NO_ADD(OnPasteImageToShape, MainWindow *);
PW_EVENT_NO_ADD(OnNewGroup, MainWindow *);
PW_EVENT_NO_ADD(OnRemoveGroup, MainWindow *);
PW_EVENT_NO_ADD(OnDetachFromGroup, MainWindow *);
PW_EVENT_NO_ADD(OnAttachToGroup, MainWindow *);
PW_EVENT_NO_ADD(OnCreateBackgroundAction, MainWindow *);
// Nothing opens the calculator window this way: there is no fire.
PW_SUBSCRIBE_ONLY_EVENT(OnOpenSympyEditor, MainWindow *);
PW_EVENT_NO_ADD(OnSympyEditorDropEvent, MainWindow *, QDropEvent *);
PW_EVENT_NO_ADD(OnSympyEditorDragEnterEvent, MainWindow *, QDragEnterEvent *);

} // namespace crud

namespace run { namespace script {

// Its only firer is the run menu, which is never built.
PW_EVENT_NO_ADD(OnRunScript, MainWindow *);

}} // namespace run::script

namespace formula {

// The formula function chosen in the calculator window.
PW_EVENT_NO_ADD(OnSympyExec, QString);

} // namespace formula
}}}} // namespace com::vorlen::pinwell::ui
