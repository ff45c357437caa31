#include "canvas/marks/lastclick.h"

#include "shell/events/drawevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/panzoom.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <cstdlib>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::doc::SingleDoc;
using ::com::vorlen::pinwell::doc::SingleDocUtil;
using namespace ::com::vorlen::utils;

RecordLastClick *recordLastClickModule = nullptr;

namespace {

RecordLastClickCtx *lastClickSingleton = nullptr;
[[maybe_unused]] const bool lastClickMade = loadTimeInstance(lastClickSingleton) != nullptr;

// A move this far from the press in x or y still leaves a click.
constexpr int ClickSlack = 10;
// Arm length of the cross, in document units.
constexpr int Arm = 10;

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }

// The cross's place for a click at window point (x, y), with room for the pen.
QRectF crossAreaAt(int x, int y)
{
    const double e = screenToDocumentXRounded(x);
    const double h = screenToDocumentYRounded(y);
    return QRectF(e - Arm - 2, h - Arm - 2, 2 * Arm + 4, 2 * Arm + 4);
}

void startRandomNumbers(MainWindow *)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QDateTime::currentSecsSinceEpoch()));
    QT_WARNING_POP
}

} // namespace

RecordLastClickCtx *recordLastClickCtx() { return loadTimeInstance(lastClickSingleton); }

void recordClickPress(MainWindow *, QMouseEvent *event)
{
    RecordLastClickCtx *ctx = recordLastClickCtx();
    ctx->pressX = event->x();
    ctx->pressY = event->y();
    ctx->dragged = false;
}

void trackClickDrag(MainWindow *, QMouseEvent *event)
{
    RecordLastClickCtx *ctx = recordLastClickCtx();
    if (std::abs(qint64(ctx->pressX) - event->x()) > ClickSlack || std::abs(qint64(ctx->pressY) - event->y()) > ClickSlack)
        ctx->dragged = true;
}

void recordLastClick(MainWindow *window, QMouseEvent *event)
{
    RecordLastClickCtx *ctx = recordLastClickCtx();
    if (ctx->dragged)
        return;
    props()->modifyLastOx(event->x());
    props()->modifyLastOy(event->y());
    // The cross moves at once: its old and its new place are rendered again and shown in the
    // same paint, so that no piece of the old one stays on the screen.
    if (!ctx->crossArea.isNull())
        updateCanvasArea(window, ctx->crossArea);
    if (ConfigUtil::currentConfig()->options()->showLastClick())
        updateCanvasArea(window, crossAreaAt(event->x(), event->y()));
}

void keepCrossInWindow(MainWindow *, QPaintEvent *)
{
    // A pan shows the picture of the view it began at, moved with the pointer, while the cross
    // keeps its place in the window: it goes from where the picture holds it to where that place
    // lies in the picture now.
    RecordLastClickCtx *ctx = recordLastClickCtx();
    if (!coordinatesTranslationCtx()->panning || SingleDocUtil::currentDocument()->editingNoteRef()
        || !ConfigUtil::currentConfig()->options()->showLastClick())
        return;
    const QRectF area = crossAreaAt(props()->lastOx(), props()->lastOy());
    if (area == ctx->crossArea)
        return;
    if (!ctx->crossArea.isNull())
        updateCanvasArea(nullptr, ctx->crossArea);
    updateCanvasArea(nullptr, area);
}

void toggleLastClickMarker(MainWindow *window)
{
    auto *options = ConfigUtil::currentConfig()->options();
    options->modifyShowLastClick(!options->showLastClick());
    updateCanvas(window);
}

void paintLastClickMarker(MainWindow *, QPainter *painter)
{
    if (!painter)
        return;
    SingleDoc *doc = SingleDocUtil::currentDocument();
    QRectF drawn;
    if (!doc->editingNoteRef() && ConfigUtil::currentConfig()->options()->showLastClick()) {
        const QColor *text = doc->props()->textColor();
        const QColor *background = doc->props()->backgroundColor();
        const std::unique_ptr<QColor> colour(
            blendColors(text ? *text : QColor(), 0.6, background ? *background : QColor(), 0.4));
        painter->setPen(QPen(*colour, 1, Qt::SolidLine));
        painter->setRenderHint(QPainter::Antialiasing, true);
        const double e = screenToDocumentXRounded(props()->lastOx());
        const double h = screenToDocumentYRounded(props()->lastOy());
        painter->drawLine(QPointF(e - Arm, h), QPointF(e + Arm, h));
        painter->drawLine(QPointF(e, h - Arm), QPointF(e, h + Arm));
        drawn = crossAreaAt(props()->lastOx(), props()->lastOy());
    }
    recordMarkArea(&recordLastClickCtx()->crossArea, drawn, painter);
}

void registerRecordLastClick()
{
    registerModule<OnMainWinInitComplete, RecordLastClick>(recordLastClickModule, [](RecordLastClick *) -> GU * {
            GU *click = makeLoopSequence(
                {OnMainWinMouseDown::create(&recordClickPress),
                 makeParallel({makeSequenceOfOne(makeLoop(OnMainWinMouseMove::create(&trackClickDrag))),
                               makeSequenceOfOne(OnMainWinMouseUp::create(&recordLastClick)),
                               // Qt's drag took the release: the press is over, and was no click
                               makeSequenceOfOne(OnMainWinDragEnd::create([](MainWindow *) {}))})});
            return makeSequence(
                {OnMainWinInitComplete::create(&startRandomNumbers),
                 makeParallel({makeSequenceOfOne(makeLoop(OnLastClickedAction::create(&toggleLastClickMarker))),
                               makeSequenceOfOne(click),
                               makeSequenceOfOne(makeLoop(OnAfterDrawAll::create(&paintLastClickMarker))),
                               makeSequenceOfOne(makeLoop(OnBeforeDrawToolPaint::create(&keepCrossInWindow)))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
