#include "canvas/view/canvasframe.h"

#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/mainwindow.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/paint/paintindex.h"
#include "canvas/view/panzoom.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::doc::Layer;
using ::com::vorlen::pinwell::doc::SingleDoc;
using ::com::vorlen::pinwell::doc::SingleDocUtil;
using namespace ::com::vorlen::utils;

PaintMain *paintMainModule = nullptr;

namespace {

PaintMainCtx *paintMainSingleton = nullptr;
[[maybe_unused]] const bool paintMainMade = loadTimeInstance(paintMainSingleton) != nullptr;

// A transparent picture of the given size in `slot`: the one there when it has that size (its
// content cleared), else a new one.
void clearedPicture(QPixmap *&slot, const QSize &size)
{
    if (!slot || slot->size() != size) {
        delete slot;
        slot = new QPixmap(size);
    }
    slot->fill(Qt::transparent);
}

// Whole-picture pixels of documentCache written: the shown copy takes them at the next paint.
void pictureWritten(PaintMainCtx *ctx, const QRect &part)
{
    if (!ctx->shownCopyCurrent)
        return;
    ctx->shownStale += part;
    // many small parts are copied as the box around them
    if (ctx->shownStale.rectCount() > 32)
        ctx->shownStale = ctx->shownStale.boundingRect();
}

// Renders the document into documentCache at the view of the last render: the whole picture,
// or only its part `part` (whole-picture pixels; elsewhere anything may be drawn), or, with a
// clip, only the pixels of `clip` (whole-picture pixels).
void renderDocument(MainWindow *window, PaintMainCtx *ctx, const QRect &part = QRect(), const QRegion &clip = QRegion())
{
    ++ctx->canvasChanges;
    QPainter cache(ctx->documentCache);
    // documentCache may hold a part of the whole picture only
    const QRect device = (part.isEmpty() ? ctx->keptPart() : part).translated(-ctx->cacheOrigin);
    pictureWritten(ctx, device.translated(ctx->cacheOrigin));
    if (!clip.isEmpty())
        cache.setClipRegion(clip.translated(-ctx->cacheOrigin));
    // what the last render left goes; the picture already has its alpha channel
    cache.setCompositionMode(QPainter::CompositionMode_Source);
    cache.fillRect(device, Qt::transparent);
    cache.setCompositionMode(QPainter::CompositionMode_SourceOver);
    cache.translate(ctx->renderedDx - ctx->cacheOrigin.x(), ctx->renderedDy - ctx->cacheOrigin.y());
    cache.scale(ctx->renderedScale, ctx->renderedScale);
    paintIndexedDocument(window, &cache, QRectF(device));
}

// How far next to the edge of a clip lines come out otherwise than unclipped: a few pixels, and
// a dash of the widest pen that draws dashes (links, group borders: a dash and its gap are six
// pen widths at most).
int clipEdgeReach(const PaintMainCtx *ctx)
{
    const SingleDoc *doc = SingleDocUtil::currentDocument();
    double pen = std::abs(double(doc->props()->border()));
    for (const Layer *layer : doc->layerList()->list()) {
        if (layer)
            pen = std::max(pen, std::abs(double(layer->width())));
    }
    // beyond the picture it changes nothing more
    return int(std::min(std::ceil(8 + 6 * pen * ctx->renderedScale), 1e6));
}

// The largest part render whose kept ring is held for the next one, in pixels (a megabyte).
constexpr qint64 heldRingPixels = 512 * 512;

// Renders a part of documentCache again and keeps every pixel outside it, with the pixels a
// render of the whole picture gives there. Dashes crossing the edge of a clip come out a little
// differently next to it, so the render is clipped further out and that ring is put back as it
// was. And the clip is kept from being a rectangle (a pixel of the ring is left out): a
// rectangular clip cuts thin lines before they are rasterised, which moves their pixels all
// along them; another clip is applied to the pixels only.
void renderPart(MainWindow *window, PaintMainCtx *ctx, const QRect &part)
{
    const int reach = clipEdgeReach(ctx);
    const QRect around = part.adjusted(-reach, -reach, reach, reach) & ctx->keptPart();
    // the ring's pixels as they are, into the top left of a picture held for the small parts
    // (grown when too small); a large part's is made for it alone
    std::unique_ptr<QPixmap> own;
    QPixmap *ring = ctx->partRing;
    if (qint64(around.width()) * around.height() > heldRingPixels) {
        own = std::make_unique<QPixmap>(around.size());
        ring = own.get();
        ring->fill(Qt::transparent);
    } else if (!ring || ring->width() < around.width() || ring->height() < around.height()) {
        const QSize grown = ring ? ring->size().expandedTo(around.size()) : around.size();
        delete ctx->partRing;
        ring = ctx->partRing = new QPixmap(grown);
        // the document picture's format (with alpha), so that its pixels are copied as they are
        ring->fill(Qt::transparent);
    }
    {
        QPainter keep(ring);
        keep.setCompositionMode(QPainter::CompositionMode_Source);
        keep.drawPixmap(QPoint(0, 0), *ctx->documentCache, around.translated(-ctx->cacheOrigin));
    }
    QRegion clip(around);
    for (const QPoint &corner : {around.topLeft(), around.topRight(), around.bottomLeft(), around.bottomRight()}) {
        if (!part.contains(corner)) {
            clip -= QRegion(corner.x(), corner.y(), 1, 1);
            break;
        }
    }
    renderDocument(window, ctx, around, clip);
    QPainter cache(ctx->documentCache);
    cache.translate(-ctx->cacheOrigin);
    cache.setClipRegion(QRegion(around).subtracted(QRegion(part)));
    cache.setCompositionMode(QPainter::CompositionMode_Source);
    cache.drawPixmap(around.topLeft(), *ring, QRect(QPoint(0, 0), around.size()));
}

// documentCache as the part `kept` of the whole picture: the picture there when it has that
// size, else a new one.
void keepPart(PaintMainCtx *ctx, const QRect &kept)
{
    if (!ctx->documentCache || ctx->documentCache->size() != kept.size()) {
        clearedPicture(ctx->documentCache, kept.size());
        ctx->shownCopyCurrent = false;
    }
    ctx->cacheOrigin = kept.topLeft();
}

// Adds a part to the stale ones, joined with those it meets; many scattered parts become one.
void addStalePart(PaintMainCtx *ctx, QRect part)
{
    QVector<QRect> &parts = ctx->staleParts;
    for (int i = 0; i < parts.size();) {
        if (parts[i].intersects(part)) {
            part |= parts[i];
            parts.removeAt(i);
            i = 0;
        } else {
            ++i;
        }
    }
    parts.append(part);
    if (parts.size() > 16) {
        QRect all;
        for (const QRect &r : parts)
            all |= r;
        parts = {all};
    }
}

// The whole picture, in its own pixels, for the window's current size.
QRect wholePicture(const MainWindow *window)
{
    return QRect(0, 0, 3 * (window->width() + 1), 3 * (window->height() + 1));
}

// The picture's pixels that a drawing within `box` (picture pixels) touches.
QRect pictureArea(const QRectF &box, const QRect &picture)
{
    // held near the picture before rounding, so that far document points cannot overflow an int;
    // what lies wholly outside it ends as nothing
    const QRectF near = QRectF(picture).adjusted(-4, -4, 4, 4);
    const auto held = [](double v, double low, double high) { return std::min(std::max(v, low), high); };
    const QRectF kept(QPointF(held(box.left(), near.left(), near.right()), held(box.top(), near.top(), near.bottom())),
                      QPointF(held(box.right(), near.left(), near.right()), held(box.bottom(), near.top(), near.bottom())));
    // antialiased edges reach into the next pixel
    return kept.toAlignedRect().adjusted(-2, -2, 2, 2) & picture;
}

void dropToolOverlay(PaintMainCtx *ctx)
{
    delete ctx->toolOverlay;
    ctx->toolOverlay = nullptr;
    ctx->overlayInk = QRect();
}

} // namespace

PaintMainCtx::~PaintMainCtx()
{
    delete documentCache;
    delete shownCopy;
    delete toolOverlay;
    delete background;
    delete partRing;
}

PaintMainCtx *paintMainCtx() { return loadTimeInstance(paintMainSingleton); }

namespace {

// The shown copy of `windowPart` of the whole picture, brought up to date.
const QPixmap *shownCopy(PaintMainCtx *ctx, const QRect &windowPart)
{
    if (!ctx->shownCopy || ctx->shownCopy->size() != windowPart.size()) {
        delete ctx->shownCopy;
        ctx->shownCopy = new QPixmap(windowPart.size());
        // the whole picture's format, so that its pixels are copied as they are
        ctx->shownCopy->fill(Qt::transparent);
        ctx->shownCopyCurrent = false;
    }
    const QRegion stale = ctx->shownCopyCurrent ? ctx->shownStale & windowPart : QRegion(windowPart);
    if (!stale.isEmpty()) {
        QPainter copy(ctx->shownCopy);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &part : stale)
            copy.drawPixmap(part.topLeft() - windowPart.topLeft(), *ctx->documentCache, part);
    }
    ctx->shownCopyCurrent = true;
    ctx->shownStale = QRegion();
    return ctx->shownCopy;
}

} // namespace

void paintCanvas(MainWindow *window, QPaintEvent *event)
{
    PaintMainCtx *ctx = paintMainCtx();
    const CoordinatesTranslationCtx *pan = coordinatesTranslationCtx();
    OnBeforeDrawToolPaint::fire(window, event);

    QPainter painter(window);
    const int W1 = window->width() + 1;
    const int H1 = window->height() + 1;
    const int B = window->toolBarsHeight();
    const QSize cacheSize(3 * W1, 3 * H1);

    const QColor *docBackground = SingleDocUtil::currentDocument()->props()->backgroundColor();
    const QColor colour = docBackground ? *docBackground : QColor();
    // an opaque colour is filled in (the same pixels as a picture of it drawn, without reading one)
    const bool solid = colour.isValid() && colour.alpha() == 255;
    if (solid) {
        delete ctx->background;
        ctx->background = nullptr;
    } else if (!ctx->background || ctx->background->size() != QSize(W1, H1) || ctx->backgroundColour != colour) {
        delete ctx->background;
        ctx->background = new QPixmap(W1, H1);
        ctx->background->fill(colour);
        ctx->backgroundColour = colour;
    }
    const ConfigProps *config = ConfigUtil::currentConfig()->props();
    // The overlay is held while something drawn into it is left (a band, or a tool's drawing
    // until a tool clears it), and only at the size it was drawn for.
    if (ctx->toolOverlay && (ctx->overlayInk.isEmpty() || ctx->overlaySize != cacheSize))
        dropToolOverlay(ctx);

    if (!ctx->documentCache || (ctx->documentDirty && !pan->panning)) {
        const ConfigProps *view = config;
        // document point p lands in the window at (centerX + s p.x, centerY + s p.y)
        ctx->renderedDx = double(view->centerX()) + W1;
        ctx->renderedDy = double(view->centerY()) - B + H1;
        ctx->renderedScale = ::com::vorlen::utils::currentScale();
        // Only a pan shows the margins; a pan in progress gets the whole picture at once.
        const QRect windowPart(W1, H1 - B, W1 - 1, H1 - 1);
        const QRect whole(QPoint(0, 0), cacheSize);
        const bool windowOnly = !pan->panning && !windowPart.isEmpty();
        ctx->pictureSize = cacheSize;
        // a whole picture held for the pans is kept, only its window part rendered
        const bool holdsWhole = ctx->documentCache && ctx->documentCache->size() == cacheSize;
        if (!holdsWhole)
            keepPart(ctx, windowOnly ? windowPart : whole);
        else
            ctx->cacheOrigin = QPoint(0, 0);
        ++ctx->documentRenders;
        ctx->renderingDocument = true;
        renderDocument(window, ctx, windowOnly ? windowPart : QRect());
        ctx->renderingDocument = false;
        ctx->renderedPart = QRegion(windowOnly ? windowPart : whole);
        ctx->staleParts.clear();
        ctx->prepared = PaintMainCtx::PreparedParts();
    } else if (pan->panning) {
        // what the displaced picture shows in the window: the canvas, from the tool bars down
        const QRect shown(W1 - pan->offsetX, H1 - pan->offsetY, window->width(), window->height() - B);
        completeDocumentCache(window, shown);
    } else {
        const QVector<QRect> parts = ctx->staleParts;
        ctx->staleParts.clear();
        PaintMainCtx::PreparedParts &ready = ctx->prepared;
        if (parts.isEmpty()) {
            // nothing rendered: a preparation still holds
        } else if (ready.armed && ready.armedChanges == ctx->canvasChanges && ready.parts == parts) {
            ++ctx->canvasChanges;
            QPainter cache(ctx->documentCache);
            cache.setCompositionMode(QPainter::CompositionMode_Source);
            for (int i = 0; i < parts.size(); ++i) {
                cache.drawPixmap(parts[i].topLeft() - ctx->cacheOrigin, ready.pixels[i]);
                pictureWritten(ctx, parts[i]);
                ++ctx->partRenders;
            }
            ready = PaintMainCtx::PreparedParts();
        } else {
            ready = PaintMainCtx::PreparedParts();
            for (const QRect &part : parts) {
                renderPart(window, ctx, part);
                ++ctx->partRenders;
            }
        }
    }

    const bool shifted = pan->panning;
    const int x = shifted ? pan->offsetX - W1 : -W1;
    const int y = shifted ? B + pan->offsetY - H1 : B - H1;
    if (solid)
        painter.fillRect(QRect(0, B, W1, H1), colour);
    else
        painter.drawPixmap(0, B, *ctx->background);
    // the window's pixels of the whole picture (outside a pan the window shows its window part)
    const QRect windowPart(W1, H1 - B, W1 - 1, H1 - 1);
    if (!shifted && ctx->cacheOrigin.isNull() && ctx->documentCache->size() == cacheSize) {
        const QPixmap *shown = shownCopy(ctx, windowPart);
        painter.drawPixmap(x + windowPart.x(), y + windowPart.y(), *shown);
    } else {
        painter.drawPixmap(x + ctx->cacheOrigin.x(), y + ctx->cacheOrigin.y(), *ctx->documentCache);
    }
    if ((ctx->documentDirty || ctx->toolDirty) && !pan->panning)
        OnDrawToolPaint::fire(window, event, ctx->toolOverlay);
    // elsewhere the overlay is transparent
    if (ctx->toolOverlay && !ctx->overlayInk.isEmpty()) {
        const QRect ink = ctx->overlayInk & ctx->overlayPart();
        painter.drawPixmap(QPoint(x, y) + ink.topLeft(), *ctx->toolOverlay, ink.translated(-ctx->overlayOrigin));
    }
    painter.end();
    ctx->documentDirty = false;
    ctx->toolDirty = false;
}

QTransform overlayTransform(MainWindow *window)
{
    const ConfigProps *view = ConfigUtil::currentConfig()->props();
    const double s = currentScale();
    QTransform t;
    t.translate(double(window->width()) + view->centerX() + 1,
                double(window->height()) + view->centerY() - window->toolBarsHeight() + 1);
    t.scale(s, s);
    return t;
}

QRect overlayArea(MainWindow *window, const QRectF &area, double reach)
{
    const QRectF box = area.normalized().adjusted(-reach, -reach, reach, reach);
    return pictureArea(overlayTransform(window).mapRect(box), wholePicture(window));
}

QRect overlayAreaOf(MainWindow *window, const std::function<void(QPainter *)> &paint)
{
    const QRect picture = wholePicture(window);
    const QRectF box = paintedBox(overlayTransform(window), picture, paint);
    return box.isNull() ? QRect() : pictureArea(box, picture);
}

std::unique_ptr<QPainter> overlayPainter(MainWindow *window, const QRect &wanted)
{
    PaintMainCtx *ctx = paintMainCtx();
    if (!window)
        return nullptr;
    const QRect picture = wholePicture(window);
    const QRect area = wanted & picture;
    if (area.isEmpty())
        return nullptr;
    if (ctx->toolOverlay && ctx->overlaySize != picture.size())
        dropToolOverlay(ctx);
    ctx->overlaySize = picture.size();
    const QRect held = ctx->overlayPart();
    const QSize room = held.size();
    const bool holds = held.contains(area);
    if (!holds && ctx->overlayInk.isEmpty() && room.width() >= area.width() && room.height() >= area.height()) {
        // an emptied overlay is transparent all over: it serves anywhere, as it is
        ctx->overlayOrigin = area.center() - QPoint(room.width() / 2, room.height() / 2);
    } else if (!holds) {
        // grown with room to spare, so that a drawing that grows step by step (a band, a stroke)
        // makes a new picture only now and then
        const QRect needed = ctx->overlayInk.isEmpty() ? area : held | area;
        const int dx = std::max(needed.width() / 2, 64);
        const int dy = std::max(needed.height() / 2, 64);
        const QRect part = needed.adjusted(-dx, -dy, dx, dy) & picture;
        auto *grown = new QPixmap(part.size());
        grown->fill(Qt::transparent);
        if (!ctx->overlayInk.isEmpty()) {
            QPainter copy(grown);
            copy.setCompositionMode(QPainter::CompositionMode_Source);
            const QRect ink = ctx->overlayInk & held;
            copy.drawPixmap(ink.topLeft() - part.topLeft(), *ctx->toolOverlay, ink.translated(-held.topLeft()));
        }
        delete ctx->toolOverlay;
        ctx->toolOverlay = grown;
        ctx->overlayOrigin = part.topLeft();
    }
    ctx->overlayInk |= area;
    auto painter = std::make_unique<QPainter>(ctx->toolOverlay);
    painter->setClipRect(area.translated(-ctx->overlayOrigin));
    // the document transform, then the part's place in the whole picture
    painter->setTransform(overlayTransform(window) * QTransform::fromTranslate(-ctx->overlayOrigin.x(), -ctx->overlayOrigin.y()));
    return painter;
}

void clearToolOverlay()
{
    PaintMainCtx *ctx = paintMainCtx();
    if (ctx->toolOverlay && !ctx->overlayInk.isEmpty()) {
        QPainter clear(ctx->toolOverlay);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect((ctx->overlayInk & ctx->overlayPart()).translated(-ctx->overlayOrigin), Qt::transparent);
    }
    ctx->overlayInk = QRect();
}

void updateToolOverlay(MainWindow *window, const QRect &before)
{
    const PaintMainCtx *ctx = paintMainCtx();
    // a pan shows the overlay displaced
    if (coordinatesTranslationCtx()->panning) {
        window->update();
        return;
    }
    const QPoint shift(-(window->width() + 1), window->toolBarsHeight() - (window->height() + 1));
    QRegion changed;
    changed += before.translated(shift);
    changed += ctx->overlayInk.translated(shift);
    window->update(changed);
}

QImage toolOverlayImage(MainWindow *window)
{
    const PaintMainCtx *ctx = paintMainCtx();
    QImage whole(wholePicture(window).size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    if (ctx->toolOverlay && !ctx->overlayInk.isEmpty()) {
        QPainter painter(&whole);
        const QRect ink = ctx->overlayInk & ctx->overlayPart();
        painter.drawPixmap(ink.topLeft(), *ctx->toolOverlay, ink.translated(-ctx->overlayOrigin));
    }
    return whole;
}

void completeDocumentCache(MainWindow *window, const QRect &needed)
{
    PaintMainCtx *ctx = paintMainCtx();
    if (!ctx->documentCache)
        return;
    const QRect whole(QPoint(0, 0), ctx->pictureSize);
    const QRect wanted = needed.isNull() ? whole : needed & whole;
    if (QRegion(wanted).subtracted(ctx->renderedPart).isEmpty())
        return;
    if (ctx->documentCache->size() != ctx->pictureSize) {
        // From now on the whole picture is held. What the window part held was rendered on a
        // picture of the window's size, whose edges cut long thin lines otherwise than the whole
        // picture's do: it is rendered again here, as the rest, where it shows.
        delete ctx->documentCache;
        ctx->documentCache = new QPixmap(ctx->pictureSize);
        ctx->documentCache->fill(Qt::transparent);
        ctx->cacheOrigin = QPoint(0, 0);
        ctx->renderedPart = QRegion();
        ctx->shownCopyCurrent = false;
    }
    const QRegion missing = QRegion(wanted).subtracted(ctx->renderedPart);
    for (const QRect &part : missing)
        renderPart(window, ctx, part);
    ctx->renderedPart += missing;
    ++ctx->marginRenders;
}

void updateCanvasArea(MainWindow *window, const QRectF &area)
{
    PaintMainCtx *ctx = paintMainCtx();
    ++ctx->canvasChanges;
    // with no picture yet or a full render due, the next paint renders everything
    if (!ctx->documentCache || ctx->documentDirty)
        return;
    const QRectF box = area.normalized();
    const double s = ctx->renderedScale;
    const QRectF picture(ctx->keptPart());
    // held near the picture before rounding, so that far document points cannot overflow an int
    const QRectF mapped = QRectF(box.left() * s + ctx->renderedDx, box.top() * s + ctx->renderedDy,
                                 box.width() * s, box.height() * s)
                              .intersected(picture.adjusted(-4, -4, 4, 4));
    if (mapped.isNull())
        return;
    // antialiased edges reach into the next pixel; what no render holds yet waits for one
    const QRect part = mapped.toAlignedRect().adjusted(-2, -2, 2, 2) & ctx->keptPart() & ctx->renderedPart.boundingRect();
    if (part.isEmpty())
        return;
    addStalePart(ctx, part);
    if (window && !coordinatesTranslationCtx()->panning) {
        const int W1 = window->width() + 1;
        const int H1 = window->height() + 1;
        window->update(part.translated(-W1, window->toolBarsHeight() - H1));
    }
}

namespace {

void updateCanvasAreas(MainWindow *window, const QVector<QRectF> &areas)
{
    for (const QRectF &area : areas) {
        if (!area.isNull())
            updateCanvasArea(window, area);
    }
}

} // namespace

quint64 prepareCanvasAreas(MainWindow *window, const QVector<QRectF> &areas, const std::function<void()> &enter,
                           const std::function<void()> &leave)
{
    PaintMainCtx *ctx = paintMainCtx();
    static quint64 serials = 0;
    ctx->prepared = PaintMainCtx::PreparedParts();
    if (!window || !ctx->documentCache || ctx->documentDirty || !ctx->staleParts.isEmpty()
        || coordinatesTranslationCtx()->panning)
        return 0;
    // the parts as marking the areas out of date makes them, then left as they were
    updateCanvasAreas(nullptr, areas);
    PaintMainCtx::PreparedParts ready;
    ready.serial = ++serials;
    ready.areas = areas;
    ready.parts = ctx->staleParts;
    ctx->staleParts.clear();
    // each part rendered as a paint renders it after the change, its pixels taken, the old put back
    QVector<QPixmap> before;
    for (const QRect &part : qAsConst(ready.parts))
        before << ctx->documentCache->copy(part.translated(-ctx->cacheOrigin));
    enter();
    for (const QRect &part : qAsConst(ready.parts)) {
        renderPart(window, ctx, part);
        ready.pixels << ctx->documentCache->copy(part.translated(-ctx->cacheOrigin));
    }
    leave();
    {
        QPainter cache(ctx->documentCache);
        cache.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = 0; i < ready.parts.size(); ++i)
            cache.drawPixmap(ready.parts[i].topLeft() - ctx->cacheOrigin, before[i]);
    }
    ready.changes = ctx->canvasChanges;
    ctx->prepared = ready;
    return ready.serial;
}

bool canvasPreparationHolds(quint64 serial)
{
    const PaintMainCtx *ctx = paintMainCtx();
    const PaintMainCtx::PreparedParts &ready = ctx->prepared;
    if (!serial || ready.serial != serial || ctx->documentDirty || coordinatesTranslationCtx()->panning)
        return false;
    return ready.armed ? ready.armedChanges == ctx->canvasChanges
                       : ready.changes == ctx->canvasChanges && ctx->staleParts.isEmpty();
}

void updatePreparedCanvasAreas(MainWindow *window, const QVector<QRectF> &areas, quint64 serial)
{
    PaintMainCtx *ctx = paintMainCtx();
    PaintMainCtx::PreparedParts &ready = ctx->prepared;
    const bool holds = canvasPreparationHolds(serial) && !ready.armed && ready.areas == areas;
    updateCanvasAreas(window, areas);
    if (holds && ctx->staleParts == ready.parts) {
        ready.armed = true;
        ready.armedChanges = ctx->canvasChanges;
    } else if (ready.serial == serial) {
        ready = PaintMainCtx::PreparedParts();
    }
}

void updateCanvasNode(MainWindow *window, doc::GeNode *node, const NodeFootprint &before)
{
    PaintMainCtx *ctx = paintMainCtx();
    if (!ctx->documentCache || ctx->documentDirty) {
        updateCanvas(window);
        return;
    }
    const NodeFootprint after = nodeFootprint(window, node);
    // what an element leaves on the painter decides how everything after it is drawn
    if (!before.bounded || !after.bounded || before.elements != after.elements
        || before.antialiasing != after.antialiasing) {
        updateCanvas(window);
        return;
    }
    for (const QVector<QRectF> *areas : {&before.areas, &after.areas}) {
        for (const QRectF &area : *areas)
            updateCanvasArea(window, area);
    }
    // a border is one dotted path: from the first edge that moved on, the dots fall elsewhere
    for (int g = 0; g < after.borders.size() && g < before.borders.size(); ++g) {
        const QPolygonF &was = before.borders[g];
        const QPolygonF &is = after.borders[g];
        int same = 0;
        while (same < was.size() && same < is.size() && was[same] == is[same])
            ++same;
        for (const QPolygonF *border : {&was, &is}) {
            const double d = after.borderReach;
            for (int i = std::max(same - 1, 0); i + 1 < border->size(); ++i)
                updateCanvasArea(window, QRectF((*border)[i], (*border)[i + 1]).normalized().adjusted(-d, -d, d, d));
        }
    }
}

void updateCanvasNodes(MainWindow *window, const QVector<doc::GeNode *> &nodes, const std::function<void()> &change)
{
    // Beyond a few nodes the footprints cost more than they save, and their parts join anyway.
    constexpr int mostFootprinted = 16;
    const PaintMainCtx *ctx = paintMainCtx();
    QVector<doc::GeNode *> distinct;
    for (doc::GeNode *node : nodes) {
        if (node && !distinct.contains(node))
            distinct << node;
    }
    const bool footprinted = distinct.size() <= mostFootprinted && ctx->documentCache && !ctx->documentDirty;
    QVector<NodeFootprint> before;
    if (footprinted) {
        for (doc::GeNode *node : qAsConst(distinct))
            before << nodeFootprint(window, node);
    }
    change();
    if (!footprinted) {
        updateCanvas(window);
        return;
    }
    for (int i = 0; i < distinct.size(); ++i)
        updateCanvasNode(window, distinct[i], before[i]);
}

const DocumentWalk *paintedWalk() { return &PaintIndex::instance().walk(); }

void recordMarkArea(QRectF *record, const QRectF &drawn, const QPainter *painter)
{
    // only the renders of a part clip
    if (!drawn.isNull() || !painter->hasClipping())
        *record = drawn;
}

void resizeCanvas(MainWindow *window, QResizeEvent *)
{
    PaintMainCtx *ctx = paintMainCtx();
    // what was drawn belongs to the old size; the tools draw again at the next paint
    dropToolOverlay(ctx);
    ctx->documentDirty = true;
    ctx->toolDirty = true;
    updateCanvas(window);
}

void registerPaintMain()
{
    registerModule<AppStart, PaintMain>(paintMainModule, [](PaintMain *) -> GU * {
        return makeSequence({AppStart::create([] {}),
                             makeParallel({makeWhile(always, OnMainWinPaint::create(&paintCanvas)),
                                           makeWhile(always, OnMainWinResizeEvent::create(&resizeCanvas))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
