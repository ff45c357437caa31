#include "interaction/rectselect.h"

#include "shell/events/docevents.h"
#include "shell/events/drawevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/drawing/drawtools.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/geometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/functioncheck.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"
#include "interaction/mouseselect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::framework::FunctionCheck;
using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::utils::math;

RectSelect *rectSelectModule = nullptr;

namespace {

RectSelectContext *rectSelectSingleton = nullptr;
[[maybe_unused]] const bool rectSelectMade = loadTimeInstance(rectSelectSingleton) != nullptr;

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }
SingleDoc *document() { return SingleDocUtil::currentDocument(); }

bool selectableShape(const ShapeRef *shape) { return !shape->asBackground() || props()->selectBackgroundGe(); }

// Whether a press at the document point lands on a note or on a shape that can be selected.
bool onNode(int x, int y)
{
    const auto *notes = document()->noteRefList();
    for (int i = 0; i < notes->count(); ++i) {
        if (nodeContainsPoint(notes->at(i), x, y))
            return true;
    }
    const auto *shapes = document()->shapeRefList();
    for (int i = 0; i < shapes->count(); ++i) {
        const ShapeRef *shape = shapes->at(i);
        if (shape && selectableShape(shape) && rectContainsPoint(shape->bound(), x, y))
            return true;
    }
    return false;
}

// The band's colour: mostly the text colour, translucent.
QColor bandColour()
{
    const SingleDocProps *p = document()->props();
    const QColor text = p->textColor() ? *p->textColor() : QColor();
    const QColor background = p->backgroundColor() ? *p->backgroundColor() : QColor();
    const std::unique_ptr<QColor> blend(blendColors(text, 0.8, background, 0.2));
    QColor colour = *blend;
    colour.setAlpha(100);
    return colour;
}

void fillBand(QPainter *painter, const RectSelectContext *ctx)
{
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(ctx->bandX, ctx->bandY, ctx->bandWidth, ctx->bandHeight, bandColour());
}

// Selects what the band touches: links, then shapes, then notes.
void selectTouched(const RectSelectContext *ctx)
{
    SingleDoc *doc = document();
    const int x = ctx->bandX;
    const int y = ctx->bandY;
    const int w = ctx->bandWidth;
    const int h = ctx->bandHeight;
    const auto *links = doc->linkRefList();
    for (int i = 0; i < links->count(); ++i) {
        LinkRef *link = links->at(i);
        if (linkIntersectsRect(link, x, y, w, h))
            selectElement(link);
    }
    const auto *shapes = doc->shapeRefList();
    for (int i = 0; i < shapes->count(); ++i) {
        ShapeRef *shape = shapes->at(i);
        if (shape && rectIntersects(shape->bound(), x, y, w, h))
            selectElement(shape);
    }
    const auto *notes = doc->noteRefList();
    for (int i = 0; i < notes->count(); ++i) {
        NoteRef *note = notes->at(i);
        if (nodeIntersectsRect(note, x, y, w, h))
            selectElement(note);
    }
}

// The frames of the selected nodes and the band, into the emptied overlay.
void paintOverlay(MainWindow *window, const RectSelectContext *ctx)
{
    PaintMainCtx *canvas = paintMainCtx();
    if (!canvas->toolOverlay)
        return;
    canvas->toolOverlay->fill(Qt::transparent);
    QPainter painter(canvas->toolOverlay);
    painter.setTransform(overlayTransform(window));
    const QColor frame = selectionFrameColour();
    const auto *entries = document()->zOrderRefList();
    for (int i = 0; i < entries->count(); ++i) {
        const ZOrderRef *entry = entries->at(i);
        const GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (e && e->selected() && isKindOf(e->typeCode(), TypeGeNode))
            drawSelectionFrame(&painter, static_cast<const GeNode *>(e), frame);
    }
    fillBand(&painter, ctx);
    canvas->toolDirty = true;
}

} // namespace

RectSelectContext *rectSelectContext() { return loadTimeInstance(rectSelectSingleton); }

void beginRectSelect(MainWindow *window, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || props()->currentTool() != 0)
        return;
    const int x = screenToDocumentXRounded(event->x());
    const int y = screenToDocumentYRounded(event->y());
    // a press on a note or shape is a click or the start of a move; links are no obstacle
    if (onNode(x, y))
        return;
    RectSelectContext *ctx = rectSelectContext();
    ctx->startX = x;
    ctx->startY = y;
    ctx->bandX = x;
    ctx->bandY = y;
    ctx->bandWidth = 0;
    ctx->bandHeight = 0;
    ctx->active = true;
    OnFunctionStart::fire(window, QStringLiteral("rect-select"));
    FunctionCheck::beginFunction();
}

void trackRectSelect(MainWindow *window, QMouseEvent *event)
{
    RectSelectContext *ctx = rectSelectContext();
    const qint64 x = screenToDocumentXRounded(event->x());
    const qint64 y = screenToDocumentYRounded(event->y());
    if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))
        return;
    if (event->modifiers() != Qt::ControlModifier) {
        const QVector<GraphicElement *> selected = document()->selectedRefList()->list();
        for (GraphicElement *e : selected)
            deselectElement(e);
    }
    ctx->bandX = int(std::min<qint64>(x, ctx->startX));
    ctx->bandY = int(std::min<qint64>(y, ctx->startY));
    ctx->bandWidth = clampToInt(std::abs(x - ctx->startX));
    ctx->bandHeight = clampToInt(std::abs(y - ctx->startY));
    selectTouched(ctx);
    paintOverlay(window, ctx);
    window->update();
}

void finishRectSelect(MainWindow *window, QMouseEvent *)
{
    RectSelectContext *ctx = rectSelectContext();
    ctx->active = false;
    OnSelectedDocumentElement::fire(window);
    if (QPixmap *overlay = paintMainCtx()->toolOverlay)
        overlay->fill(Qt::transparent);
    updateCanvas(window);
}

void paintRectSelectBand(MainWindow *, QPainter *painter)
{
    if (painter)
        fillBand(painter, rectSelectContext());
}

void registerRectSelect()
{
    registerModule<OnMainWinMouseDown, RectSelect>(rectSelectModule, [](RectSelect *) -> GU * {
        return makeLoopSequence(
            {makeWhile([] { return !rectSelectContext()->active; }, OnMainWinMouseDown::create(&beginRectSelect)),
             makeParallelSequences({makeLoop(OnMainWinMouseMove::create(&trackRectSelect)),
                                    makeLoop(OnAfterDrawAllNote::create(&paintRectSelectBand)),
                                    OnMainWinMouseUp::create(&finishRectSelect)})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
