/*
 * Connects mouse, key and paint events to the five drawing tools. Each tool is a flow built by
 * toolFlow: a press fills the tool's context, the drag updates it, and a finishing step runs the
 * final script, while a parallel loop paints the overlay. Rectangle, ellipse, polyline and
 * smoothed path place an empty shape at the press and rewrite it from a script at each preview;
 * finishPlacement then commits it or takes it back. Free hand paints its segments straight into
 * the overlay and creates a shape only at the end. Handlers share state through the context alone,
 * and its drawing flag decides whether a press leads to a drag.
 */
#include "canvas/drawing/drawtools.h"

#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/rect.h"
#include "canvas/view/canvasframe.h"
#include "canvas/paint/shapepainter.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTransform>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::graphic::Rect;
using ::com::vorlen::utils::screenToDocumentXRounded;
using ::com::vorlen::utils::screenToDocumentYRounded;
using config::ConfigProps;
using config::ConfigUtil;
using doc::SingleDocUtil;
using namespace ::com::vorlen::utils;

// These stay null until registerTool, at the end, hands them to registerModule as the slots for
// the modules.
DrawAnywhere *drawAnywhereModule = nullptr;
DrawLineSegments *drawLineSegmentsModule = nullptr;
DrawRect *drawRectModule = nullptr;
DrawEllipse *drawEllipseModule = nullptr;
DrawBezier *drawBezierModule = nullptr;

namespace {

// Looked up on each use, so a handler sees the configuration that is current at that moment.
ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }

// Contexts and scripts hold document coordinates, so every mouse position is converted here first.
int docX(QMouseEvent *event) { return screenToDocumentXRounded(event->x()); }
int docY(QMouseEvent *event) { return screenToDocumentYRounded(event->y()); }

// A pointer move of a drawing: the overlay is repainted on the next paint.
void requestOverlayRepaint(MainWindow *window)
{
    paintMainCtx()->toolDirty = true;
    window->update();
}

// The placement being drawn, painted into the emptied overlay after the preview script ran; the
// overlay belongs to the current tool's module alone.
template <class Ctx>
void paintPlacementPreview(MainWindow *window, int tool, Ctx *ctx, QString (*preview)())
{
    // Each tool has its own paint loop, so without this test an inactive tool would wipe the
    // overlay of the active one.
    if (props()->currentTool() != tool)
        return;
    // Clearing comes before the placement test, so that the last preview also disappears once
    // finishPlacement has dropped the placement.
    clearToolOverlay();
    if (!ctx->shapeRef)
        return;
    // The preview is not a separate picture: the run rewrites the SVG and bound of the real
    // placement, still uncommitted, which is then painted.
    ctx->run(preview());
    // One function serves both to find the area that the painting needs and to do the painting, so
    // the two cannot drift apart.
    const auto paint = [window, ctx](QPainter *painter) { paintShape(window, painter, ctx->shapeRef, false); };
    if (const auto painter = overlayPainter(window, overlayAreaOf(window, paint)))
        paint(painter.get());
}

// Ends a drawing of a placement tool: the final run joins the open transaction, which is then
// committed as one step. A drawing whose points all coincide (a click) would be a shape that
// nobody can see or select: it is taken back instead.
template <class Ctx>
void finishPlacement(Ctx *ctx, const QString &script)
{
    // The final run must come before the test, since coincident still holds the result of the last
    // preview until then.
    ctx->run(script);
    // Without a placement there is nothing to take back, so that case goes to the commit.
    if (ctx->coincident && ctx->shapeRef)
        takeBackDrawing(ctx->start);
    else
        SingleDocUtil::instance()->commit();
    // From here on the preview paints nothing and endLine writes nowhere until the next press sets
    // a new placement.
    ctx->shapeRef = nullptr;
}

// The module flow shared by the five tools: after the start event, an endless input loop (press,
// then the drag and the step after it while a drawing started) beside an endless paint loop.
GU *toolFlow(GU *press, std::function<bool()> drawing, QVector<GU *> *drag, std::function<void()> finish, GU *paint)
{
    // The drawing condition comes after the press in the loop, so it sees what that press decided.
    // A refused press takes the empty branch, and the loop waits for the next one.
    return makeSequence(
        {AppStart::create([] {}),
         makeParallel({makeLoopSequence({press, makeIfElse(std::move(drawing),
                                                           makeSequence({makeParallel(drag), makeAction(std::move(finish))}),
                                                           makeAction([] {}))}),
                       makeSequenceOfOne(makeLoop(paint))})});
}

} // namespace

// Writes one call as a line of script: lineTo with 3 and -4 becomes "lineTo(3, -4)" and a line
// break. Results can be appended to each other as they are.
QString scriptCall(const QString &name, std::initializer_list<int> args)
{
    QStringList texts;
    for (int a : args)
        texts << QString::number(a);
    return name + QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QStringLiteral(")\r\n");
}

// The contexts run complete programs, so collected calls have to be wrapped in main before they go
// to run.
QString mainScript(const QString &body) { return QStringLiteral("fun main() {\r\n") + body + QStringLiteral("\r\n}"); }

// ---------------------------------------------------------------------------------------------

template <class Ctx, Ctx *(*Context)()>
void DrawPlacementModule<Ctx, Context>::mouseMove(MainWindow *window, QMouseEvent *event)
{
    Ctx *ctx = Context();
    // Only the pointer position is stored; the script runs when the overlay is painted. Qt merges
    // pending updates, so several quick moves may share one preview run.
    ctx->currentX = docX(event);
    ctx->currentY = docY(event);
    requestOverlayRepaint(window);
}

template <class Ctx, Ctx *(*Context)()>
void DrawPlacementModule<Ctx, Context>::mouseUp(MainWindow *window, QMouseEvent *)
{
    // The release only redraws the canvas. The final script and the commit belong to the finish
    // step that follows the drag in the flow.
    updateCanvas(window);
}

// The member bodies are in this source file, so each combination used elsewhere has to be
// instantiated here or it will not link.
template class DrawPlacementModule<DrawRectCtx, &drawRectCtx>;
template class DrawPlacementModule<DrawEllipseCtx, &drawEllipseCtx>;
template class DrawPlacementModule<DrawLineSegmentsCtx, &drawLineSegmentsCtx>;
template class DrawPlacementModule<DrawBezierCtx, &drawBezierCtx>;

// ---------------------------------------------------------------------------------------------
// Rectangle and ellipse

template <class Ctx, int Tool, Ctx *(*Context)()>
void DrawBoxModule<Ctx, Tool, Context>::mouseDown(MainWindow *, QMouseEvent *event)
{
    Ctx *ctx = Context();
    // Cleared before any test, because the flow reads it right after the press; a leftover true
    // would start a drag for a refused press.
    ctx->drawing = false;
    if (event->button() != Qt::LeftButton || props()->currentTool() != Tool)
        return;
    const int x = docX(event);
    const int y = docY(event);
    // The current corner starts equal to the first one, so a click without movement yields
    // coinciding corners and is taken back.
    ctx->currentX = ctx->startX = x;
    ctx->currentY = ctx->startY = y;
    ctx->drawing = true;
    // Taken before the placement exists, so that reverting to this mark removes the placement as
    // well.
    ctx->start = drawingStart();
    // The empty SVG and the 1 by 1 bound are only provisional: the first script run replaces both.
    ctx->shapeRef = placeDrawing(QString(), new Rect(x, y, 1, 1));
}

template <class Ctx, int Tool, Ctx *(*Context)()>
QString DrawBoxModule<Ctx, Tool, Context>::script()
{
    Ctx *ctx = Context();
    // Built anew from the two corners, for example "rect(10, 20, 60, 80)", and used for both
    // preview and final run. It needs no endLine, because the box native writes at once.
    return mainScript(scriptCall(ctx->boxNative, {ctx->startX, ctx->startY, ctx->currentX, ctx->currentY}));
}

template <class Ctx, int Tool, Ctx *(*Context)()>
void DrawBoxModule<Ctx, Tool, Context>::finish()
{
    finishPlacement(Context(), script());
}

template <class Ctx, int Tool, Ctx *(*Context)()>
void DrawBoxModule<Ctx, Tool, Context>::paintPreview(MainWindow *window, QPaintEvent *, QPixmap *)
{
    paintPlacementPreview(window, Tool, Context(), &script);
}

template <class Ctx, int Tool, Ctx *(*Context)()>
GU *DrawBoxModule<Ctx, Tool, Context>::buildFlow()
{
    // The condition needs no capture, as the context function is a template argument. The move
    // loop runs beside the wait for the release.
    return toolFlow(OnMainWinMouseDown::create(&mouseDown), [] { return Context()->drawing; },
                    new QVector<GU *>{makeLoop(OnMainWinMouseMove::create(&Base::mouseMove)), OnMainWinMouseUp::create(&Base::mouseUp)},
                    &finish, OnDrawToolPaint::create(&paintPreview));
}

// The numbers are the values that currentTool must have for the module to accept a press or paint;
// they have to differ between the tools.
template class DrawBoxModule<DrawRectCtx, 3, &drawRectCtx>;
template class DrawBoxModule<DrawEllipseCtx, 4, &drawEllipseCtx>;

// ---------------------------------------------------------------------------------------------
// Polyline and smoothed path

template <class Ctx, int Tool, Ctx *(*Context)()>
void DrawPathModule<Ctx, Tool, Context>::mouseDown(MainWindow *, QMouseEvent *event)
{
    Ctx *ctx = Context();
    ctx->drawing = false;
    ctx->vertexAdded = false;
    // Reset here because lineToZ only sets the flag and a run does not clear it; otherwise the
    // next figure would be closed as well.
    ctx->closed = false;
    if (event->button() != Qt::LeftButton || props()->currentTool() != Tool)
        return;
    const int x = docX(event);
    const int y = docY(event);
    ctx->currentX = ctx->lastX = x;
    ctx->currentY = ctx->lastY = y;
    // The script begins with goto, which empties the point list, so the growing text can be
    // replayed in full for every preview.
    ctx->script = scriptCall(QStringLiteral("goto"), {x, y});
    ctx->drawing = true;
    ctx->start = drawingStart();
    ctx->shapeRef = placeDrawing(QString(), new Rect(x, y, 1, 1));
}

template <class Ctx, int Tool, Ctx *(*Context)()>
void DrawPathModule<Ctx, Tool, Context>::keyPress(MainWindow *window, QKeyEvent *event)
{
    Ctx *ctx = Context();
    // Any key, Return included, fixes a vertex at the pointer. A press at (0, 0), a key at (10, 0)
    // and Return at (10, 10) give a closed triangle.
    ctx->script += scriptCall(QStringLiteral("lineTo"), {ctx->currentX, ctx->currentY});
    // Return closes only after an earlier vertex, so a closed figure has three points at least.
    if (ctx->vertexAdded && event->key() == Qt::Key_Return) {
        ctx->script += QStringLiteral("lineToZ()\r\n");
        // This makes the condition of the key loop false, so no further vertices are taken for
        // this figure.
        ctx->drawing = false;
        updateCanvas(window);
    }
    requestOverlayRepaint(window);
    ctx->lastX = ctx->currentX;
    ctx->lastY = ctx->currentY;
    // Set last, so that the Return test above sees only earlier key presses; a Return as the first
    // key just adds a vertex.
    ctx->vertexAdded = true;
}

template <class Ctx, int Tool, Ctx *(*Context)()>
QString DrawPathModule<Ctx, Tool, Context>::previewScript()
{
    Ctx *ctx = Context();
    // The pointer is added as a provisional last vertex to a copy of the script, so the stored one
    // keeps only the fixed vertices.
    return mainScript(ctx->script + scriptCall(QStringLiteral("lineTo"), {ctx->currentX, ctx->currentY})
                      + QStringLiteral("\r\nendLine()"));
}

template <class Ctx, int Tool, Ctx *(*Context)()>
QString DrawPathModule<Ctx, Tool, Context>::finalScript()
{
    Ctx *ctx = Context();
    QString body = ctx->script;
    // Without keys the figure is the segment from the press to the pointer.
    if (!ctx->vertexAdded)
        body += scriptCall(QStringLiteral("lineTo"), {ctx->currentX, ctx->currentY});
    // Once a vertex was fixed, the release position is left out: a press at (0, 0), a key at (10,
    // 0) and a release at (30, 30) give the single segment to (10, 0).
    return mainScript(body + QStringLiteral("\r\nendLine()"));
}

template <class Ctx, int Tool, Ctx *(*Context)()>
void DrawPathModule<Ctx, Tool, Context>::finish()
{
    finishPlacement(Context(), finalScript());
}

template <class Ctx, int Tool, Ctx *(*Context)()>
void DrawPathModule<Ctx, Tool, Context>::paintPreview(MainWindow *window, QPaintEvent *, QPixmap *)
{
    paintPlacementPreview(window, Tool, Context(), &previewScript);
}

template <class Ctx, int Tool, Ctx *(*Context)()>
GU *DrawPathModule<Ctx, Tool, Context>::buildFlow()
{
    auto drawing = [] { return Context()->drawing; };
    // Moves, keys and the release are handled side by side, so that vertices can be fixed while
    // the button is held. The same condition guards the drag and the key loop.
    return toolFlow(OnMainWinMouseDown::create(&mouseDown), drawing,
                    new QVector<GU *>{makeLoop(OnMainWinMouseMove::create(&Base::mouseMove)),
                                      makeWhile(drawing, OnMainWinKeyPress::create(&keyPress)),
                                      OnMainWinMouseUp::create(&Base::mouseUp)},
                    &finish, OnDrawToolPaint::create(&paintPreview));
}

template class DrawPathModule<DrawLineSegmentsCtx, 2, &drawLineSegmentsCtx>;
template class DrawPathModule<DrawBezierCtx, 5, &drawBezierCtx>;

// ---------------------------------------------------------------------------------------------
// Free hand

void DrawAnywhere::mouseDown(MainWindow *, QMouseEvent *event)
{
    // No placement is made and no start recorded here, as the shape comes into being only in the
    // context's endLine.
    DrawAnywhereCtx *ctx = drawAnywhereCtx();
    ctx->drawing = false;
    if (event->button() != Qt::LeftButton || props()->currentTool() != int(config::DrawTool::DrawLine))
        return;
    const int x = docX(event);
    const int y = docY(event);
    ctx->lastX = x;
    ctx->lastY = y;
    ctx->script = scriptCall(QStringLiteral("goto"), {x, y});
    ctx->drawing = true;
}

void DrawAnywhere::mouseMove(MainWindow *window, QMouseEvent *event)
{
    DrawAnywhereCtx *ctx = drawAnywhereCtx();
    const int x = docX(event);
    const int y = docY(event);
    // Recorded outside the window test, so the stroke stays complete even when there is nothing to
    // paint on.
    ctx->script += scriptCall(QStringLiteral("lineTo"), {x, y});

    if (window) {
        QPen pen;
        if (const QColor *colour = props()->penColor())
            pen = QPen(*colour, props()->penWidth());
        // a pen of no width is a pixel wide at any zoom, which the area's margin holds
        const QRectF segment = QRectF(QPointF(ctx->lastX, ctx->lastY), QPointF(x, y)).normalized();
        // Only the newest segment is painted onto what the overlay already holds, so the cost of a
        // move does not grow with the stroke.
        if (const auto painter = overlayPainter(window, overlayArea(window, segment, std::abs(pen.widthF())))) {
            painter->setPen(pen);
            painter->drawLine(ctx->lastX, ctx->lastY, x, y);
        }
        paintMainCtx()->toolDirty = true;
        // The segment's window rectangle, grown enough to hold the pen at any zoom shown.
        const int px = event->x();
        const int py = event->y();
        const int qx = documentToScreenXRounded(ctx->lastX);
        const int qy = documentToScreenYRounded(ctx->lastY);
        // The margin is 50 pixels on each side: with the pointer at 200 and the last point at 180,
        // the area starts at 130 and is 121 wide, so it ends at 250.
        window->update(std::min(px, qx) - 50, std::min(py, qy) - 50, std::abs(px - qx) + 101, std::abs(py - qy) + 101);
    }
    // Moved on only after painting, because the segment above starts at the previous point.
    ctx->lastX = x;
    ctx->lastY = y;
}

void DrawAnywhere::mouseUp()
{
    DrawAnywhereCtx *ctx = drawAnywhereCtx();
    // The release adds no point of its own. After a click the script holds just goto and endLine,
    // so its single point counts as coinciding and no shape is made.
    ctx->script += QStringLiteral("endLine()\r\n");
    ctx->run(mainScript(ctx->script));
    // Has to be false before the next overlay paint, since paintOverlay leaves a stroke in
    // progress alone.
    ctx->drawing = false;
    if (MainWindow *window = mainWindow())
        updateCanvas(window);
}

void DrawAnywhere::paintOverlay(MainWindow *, QPaintEvent *, QPixmap *)
{
    // The overlay is the only picture of an unfinished stroke and is not rebuilt from the script,
    // so clearing it during a drag would lose the earlier segments.
    if (props()->currentTool() == int(config::DrawTool::DrawLine) && !drawAnywhereCtx()->drawing)
        clearToolOverlay();
}

GU *DrawAnywhere::buildFlow()
{
    // The release handler is empty because the work is done by mouseUp, passed as the finish step
    // that follows the drag.
    return toolFlow(OnMainWinMouseDown::create(&mouseDown), [] { return drawAnywhereCtx()->drawing; },
                    new QVector<GU *>{makeLoop(OnMainWinMouseMove::create(&mouseMove)),
                                      OnMainWinMouseUp::create([](MainWindow *, QMouseEvent *) {})},
                    &mouseUp, OnDrawToolPaint::create(&paintOverlay));
}

// ---------------------------------------------------------------------------------------------

namespace {
// The module is built in the start event; its context is made with it.
template <class M, class Ctx>
void registerTool(M *&slot, Ctx *(*context)())
{
    registerModule<AppStart, M>(slot, [context](M *) -> GU * {
        context();
        return M::buildFlow();
    });
}
} // namespace

// The type of the slot selects the module class whose buildFlow is used, so each slot must be
// paired with the context of the same tool.
void registerDrawAnywhere() { registerTool(drawAnywhereModule, &drawAnywhereCtx); }
void registerDrawLineSegments() { registerTool(drawLineSegmentsModule, &drawLineSegmentsCtx); }
void registerDrawRect() { registerTool(drawRectModule, &drawRectCtx); }
void registerDrawEllipse() { registerTool(drawEllipseModule, &drawEllipseCtx); }
void registerDrawBezier() { registerTool(drawBezierModule, &drawBezierCtx); }

}}}}} // namespace com::vorlen::pinwell::ui::basic
