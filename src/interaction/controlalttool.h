// The link tool of Ctrl and Alt: while both are held (Shift not) and no drawing tool is chosen,
// the pointer is a translucent disc as wide as the links' pick tolerance. In that mode a wheel
// step over a link shifts it sideways by 2 (its offset; towards the user less, away more), and a
// press on a link, with any button, deletes it. Each change is one undo step.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>
#include <memory>

class MainWindow;
QT_BEGIN_NAMESPACE
class QCursor;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class ControlAltToolCtx : public QObject {
public:
    ControlAltToolCtx();
    ~ControlAltToolCtx() override;
    bool linkToolMode = false;
    // The disc cursor last made; the cursor utility shows it a moment after it was handed over.
    std::unique_ptr<QCursor> circleCursor;
};

// Created at load.
ControlAltToolCtx *controlAltToolCtx();

class ControlAltTool : public FeatureModule {};
extern ControlAltTool *controlAltToolModule;

// Built at start; lives for the whole run.
void registerControlAltTool();

// Window pixels, and document units for the disc: the radius of the disc cursor.
constexpr int HitTolerance = 5;

// A key event with Ctrl and Alt held, Shift not, and no drawing tool: the mode starts.
void checkLinkToolKey(MainWindow *window, QKeyEvent *event);
// Any key while the mode is on: the tool's cursor comes back and the mode ends.
void leaveLinkTool(MainWindow *window, QKeyEvent *event);
// A move with Ctrl and Alt (Shift not) keeps the mode and makes the disc again at the current
// zoom; any other move ends it.
void checkLinkToolMove(MainWindow *window, QMouseEvent *event);
// The disc: 2 x HitTolerance document units across at the current scale (plus one pixel), in the
// document's text colour at alpha 100, hot spot in its middle. The previous disc goes.
void setCircleCursor(MainWindow *window);
// At document point (x, y): the last link of the document's list that a click there would pick
// (near its drawn segment, not beyond its ends); nothing when the point lies in a note or in a
// shape a click selects. The wheel passes over links ending at a connection point.
void wheelLinkOffset(MainWindow *window, double x, double y, int delta);
void clickLink(MainWindow *window, double x, double y);

}}}}} // namespace com::vorlen::pinwell::ui::crud
