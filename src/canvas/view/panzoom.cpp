/*
 * Turns right-button drags and plain wheel turns into changes of the configured centre and zoom,
 * then asks for a repaint. A drag goes through startPan, pan and endPan, which share the press
 * point, the starting centre and the panning flag in one context object; the wheel keeps no state
 * between events. The two register functions build the event flows that call these handlers.
 */
#include "canvas/view/panzoom.h"

#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/mainwindow.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::utils::clampCenter;
using namespace ::com::vorlen::utils;

CoordinatesTranslation *coordinatesTranslationModule = nullptr;
CoordinatesZoom *coordinatesZoomModule = nullptr;

namespace {

CoordinatesTranslationCtx *translationSingleton = nullptr;
// Its initialiser has the context made at load; nothing reads the flag itself.
[[maybe_unused]] const bool translationMade = loadTimeInstance(translationSingleton) != nullptr;

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }

} // namespace

CoordinatesTranslationCtx *coordinatesTranslationCtx() { return loadTimeInstance(translationSingleton); }

void startPan(MainWindow *window, QMouseEvent *event)
{
    if (event->button() != Qt::RightButton)
        return;
    CoordinatesTranslationCtx *ctx = coordinatesTranslationCtx();
    ctx->pressX = event->x();
    ctx->pressY = event->y();
    ctx->startCenterX = props()->centerX();
    ctx->startCenterY = props()->centerY();
    // endPan leaves the last offset behind, so without this reset a paint before the first move
    // could see the previous drag's shift.
    ctx->offsetX = 0;
    ctx->offsetY = 0;
    ctx->panning = true;
    // Nothing is rendered here: each paint of the drag renders what of the picture's margins
    // it shows for the first time, at the picture's view, into a picture kept from earlier pans.
}

void pan(MainWindow *window, QMouseEvent *event)
{
    CoordinatesTranslationCtx *ctx = coordinatesTranslationCtx();
    // Measured from the press, not from the previous move, so rounding and clamping do not add up:
    // with a starting centre of (100, 50), a press at (300, 200) and a move to (340, 190) give
    // offset (40, -10) and centre (140, 40).
    ctx->offsetX = event->x() - ctx->pressX;
    ctx->offsetY = event->y() - ctx->pressY;
    // kept inside the range every centre lies in, so later sums cannot overflow
    props()->modifyCenterX(clampCenter(double(ctx->startCenterX) + ctx->offsetX));
    props()->modifyCenterY(clampCenter(double(ctx->startCenterY) + ctx->offsetY));
    updateCanvas(window);
}

void endPan(MainWindow *window, QMouseEvent *event)
{
    // The centre stays where the last move put it; the release position is stored but does not
    // move the view.
    coordinatesTranslationCtx()->panning = false;
    props()->modifyLastOx(event->x());
    props()->modifyLastOy(event->y());
    updateCanvas(window);
}

void wheelZoom(MainWindow *window, QWheelEvent *event)
{
    if (event->modifiers() != Qt::NoModifier)
        return;
    const QPointF at = event->position();
    // the single-axis delta: only its sign counts
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    ::com::vorlen::utils::zoomStepAt(int(at.x()), int(at.y()), delta);
    // zoomStepAt only writes the configuration, so the repaint has to be requested here.
    updateCanvas(window);
}

void registerCoordinatesTranslation()
{
    registerModule<OnMainWinMouseDown, CoordinatesTranslation>(
        coordinatesTranslationModule, [](CoordinatesTranslation *) -> GU * {
            // startPan ignores other buttons and leaves panning false, so the flow keeps waiting
            // until a right-button press.
            auto idle = [] { return !coordinatesTranslationCtx()->panning; };
            return makeWhileSequence(
                always, {makeWhile(idle, OnMainWinMouseDown::create(&startPan)),
                         makeParallel({makeLoopSequence({OnMainWinMouseMove::create(&pan)}),
                                       OnMainWinMouseUp::create(&endPan)})});
        });
}

void registerCoordinatesZoom()
{
    registerModule<OnMainWinWheelEvent, CoordinatesZoom>(coordinatesZoomModule, [](CoordinatesZoom *) -> GU * {
        return makeWhileSequence(always, {OnMainWinWheelEvent::create(&wheelZoom)});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
