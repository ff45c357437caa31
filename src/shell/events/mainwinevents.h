// The main window's own happenings (its Qt events, published with the window
// and the Qt event object) and the state of the current document.
#pragma once

#include "shell/events/eventtypes.h"
#include "shell/flow/event.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui {

// Once per run, after the window is installed as the application's event filter.
PW_EVENT(OnMainWinCreate, MainWindow *);
// Once per run, after the menus are built and before the first document opens.
PW_EVENT(OnMainWinInitComplete, MainWindow *);
// The bool is the document's modified flag.
PW_EVENT_NO_ADD(OnUpdateCurrentDocument, MainWindow *, bool);
PW_EVENT_NO_ADD(OnMainWinDoubleClick, MainWindow *, QMouseEvent *);
PW_EVENT(OnMainWinMouseDown, MainWindow *, QMouseEvent *);
PW_EVENT(OnMainWinMouseMove, MainWindow *, QMouseEvent *);
PW_EVENT_NO_ADD(OnMainWinMouseUp, MainWindow *, QMouseEvent *);
PW_EVENT(OnMainWinWheelEvent, MainWindow *, QWheelEvent *);
PW_EVENT(OnMainWinKeyPress, MainWindow *, QKeyEvent *);
PW_EVENT_NO_ADD(OnMainWinKeyRelease, MainWindow *, QKeyEvent *);
PW_EVENT_NO_ADD(OnMainInputMethod, MainWindow *, QInputMethodEvent *);
PW_FIRE_ONLY_EVENT(OnMainFocusOutEvent, MainWindow *, QFocusEvent *);
PW_EVENT_NO_ADD(OnMainEnterEvent, MainWindow *, QEvent *);
PW_EVENT_NO_ADD(OnMainLeaveEvent, MainWindow *, QEvent *);
// The pointer left the canvas: for the tool bars or the status bar, or out of the window. (The
// window's own leave event tells only of leaving the window as a whole.)
PW_EVENT_NO_ADD(OnCanvasLeave, MainWindow *, QEvent *);
PW_EVENT_NO_ADD(OnMainDragEnterEvent, MainWindow *, QDragEnterEvent *);
PW_EVENT_NO_ADD(OnMainDragMoveEvent, MainWindow *, QDragMoveEvent *);
PW_FIRE_ONLY_EVENT(OnMainDragLeaveEvent, MainWindow *, QDragLeaveEvent *);
PW_EVENT_NO_ADD(OnMainDropEvent, MainWindow *, QDropEvent *);
// A drag the window started has ended, dropped anywhere or cancelled. Qt's drag takes the release
// that ends it: the window never gets that one.
PW_EVENT_NO_ADD(OnMainWinDragEnd, MainWindow *);
PW_EVENT_NO_ADD(OnMainWinPaint, MainWindow *, QPaintEvent *);
// The window's close override does not publish this one, so a flow waiting
// on it waits for good; there is deliberately no fire.
PW_SUBSCRIBE_ONLY_EVENT(OnMainWinClose, MainWindow *, QCloseEvent *);
PW_EVENT_NO_ADD(OnMainWinResizeEvent, MainWindow *, QResizeEvent *);
PW_EVENT_NO_ADD(OnNewDoc);
PW_EVENT(OnDocInit, MainWindow *);

namespace basic {

// Around the painting of the active drawing tool's overlay pixmap. The first comes at the start of
// every paint of the canvas, before anything of the picture is rendered.
PW_EVENT_NO_ADD(OnBeforeDrawToolPaint, MainWindow *, QPaintEvent *);
PW_EVENT_NO_ADD(OnDrawToolPaint, MainWindow *, QPaintEvent *, QPixmap *);

} // namespace basic
}}}} // namespace com::vorlen::pinwell::ui
