// Arrangement commands, the drawing-tool toggle, screen capture and text
// recognition. Only flows wait on these; none takes a permanent handler.
#pragma once

#include "shell/events/eventtypes.h"
#include "shell/flow/event.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

PW_EVENT_NO_ADD(OnStackLeftAction, MainWindow *);
PW_EVENT_NO_ADD(OnStackCenterAction, MainWindow *);
PW_EVENT_NO_ADD(OnStackRightAction, MainWindow *);
PW_EVENT_NO_ADD(OnFitToMinWidthAction, MainWindow *);
PW_EVENT_NO_ADD(OnHorzDistArrangeAction, MainWindow *);
PW_EVENT_NO_ADD(OnVertDistArrangeAction, MainWindow *);
PW_EVENT_NO_ADD(OnHorzCenterArrangeAction, MainWindow *);
PW_EVENT_NO_ADD(OnVertCenterArrangeAction, MainWindow *);
PW_EVENT_NO_ADD(OnAlignTopAction, MainWindow *);
PW_EVENT_NO_ADD(OnAlignVertCenterAction, MainWindow *);
PW_EVENT_NO_ADD(OnAlignBottomAction, MainWindow *);
PW_EVENT_NO_ADD(OnAlignLeftAction, MainWindow *);
PW_EVENT_NO_ADD(OnAlignHorzCenterAction, MainWindow *);
PW_EVENT_NO_ADD(OnAlignRightAction, MainWindow *);
PW_EVENT_NO_ADD(OnMakeSameWidthAction, MainWindow *);
PW_EVENT_NO_ADD(OnMakeSameHeightAction, MainWindow *);
// Nothing fires it; its listener is a loop that does nothing.
PW_EVENT_NO_ADD(OnSplitAction, MainWindow *);
PW_EVENT_NO_ADD(OnMergeAction, MainWindow *);
// Its only firing site is a tool bar that is never created.
PW_FIRE_ONLY_EVENT(OnDrawToolToggled);
// Nothing fires the two capture starts, so the windows behind them never open
// and their own events below never come either.
PW_EVENT_NO_ADD(OnScreenShotAction, MainWindow *);
// True when the capture window was closed with Return.
PW_EVENT_NO_ADD(OnScreenShotSelect, ScreenShotWin *, bool);
PW_EVENT_NO_ADD(OnScreenShotWinMouseDown, ScreenShotWin *, QMouseEvent *);
PW_EVENT_NO_ADD(OnScreenShotWinMouseMove, ScreenShotWin *, QMouseEvent *);
PW_EVENT_NO_ADD(OnOcrExtractionAction, MainWindow *);
// True when the recognition window was closed by its button "生成".
PW_EVENT_NO_ADD(OnOcrExtractionSelect, ::OcrExtractionWin *, bool);

}}}}} // namespace com::vorlen::pinwell::ui::basic
