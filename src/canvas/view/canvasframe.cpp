#include "canvas/view/canvasframe.h"

#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/paint/paintindex.h"
#include "canvas/view/panzoom.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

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

// Pixels that the system hands out zeroed as they are first touched, given back with the picture.
struct ZeroedPixels {
    void *data;
    size_t bytes;
};

void releaseZeroedPixels(void *info)
{
    auto *pixels = static_cast<ZeroedPixels *>(info);
#ifdef Q_OS_LINUX
    munmap(pixels->data, pixels->bytes);
#else
    std::free(pixels->data);
#endif
    delete pixels;
}

// A transparent picture whose memory is taken only where it is drawn into: transparent pixels
// are zero bytes, as the system hands memory out.
QPixmap *transparentPicture(const QSize &size)
{
    const size_t bytesPerLine = size_t(std::max(size.width(), 0)) * 4;
    const size_t bytes = bytesPerLine * size_t(std::max(size.height(), 0));
    void *data = nullptr;
    if (bytes > 0 && bytesPerLine <= size_t(std::numeric_limits<int>::max())) {
#ifdef Q_OS_LINUX
        data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            data = nullptr;
        else // a huge page would be taken whole at its first pixel
            madvise(data, bytes, MADV_NOHUGEPAGE);
#else
        data = std::calloc(bytes, 1);
#endif
    }
    if (!data) {
        auto *picture = new QPixmap(size);
        picture->fill(Qt::transparent);
        return picture;
    }
    QImage pixels(static_cast<uchar *>(data), size.width(), size.height(), int(bytesPerLine),
                  QImage::Format_ARGB32_Premultiplied, &releaseZeroedPixels, new ZeroedPixels{data, bytes});
    // the picture takes the pixels over as they are
    return new QPixmap(QPixmap::fromImage(std::move(pixels), Qt::NoOpaqueDetection));
}

// The whole picture, in its own pixels, as documentCache holds it.
QRect pictureRect(const PaintMainCtx *ctx)
{
    return ctx->documentCache ? QRect(QPoint(0, 0), ctx->documentCache->size()) : QRect();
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
void renderDocument(MainWindow *window, PaintMainCtx *ctx, const QRect &part = QRect(), const QRegion &clip = QRegion(),
                    bool counted = true)
{
    if (counted)
        ++ctx->canvasChanges;
    QPainter cache(ctx->documentCache);
    const QRect device = part.isEmpty() ? pictureRect(ctx) : part;
    pictureWritten(ctx, device);
    if (!clip.isEmpty())
        cache.setClipRegion(clip);
    // what the last render left goes; the picture already has its alpha channel
    cache.setCompositionMode(QPainter::CompositionMode_Source);
    cache.fillRect(device, Qt::transparent);
    cache.setCompositionMode(QPainter::CompositionMode_SourceOver);
    cache.translate(ctx->renderedDx, ctx->renderedDy);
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
void renderPart(MainWindow *window, PaintMainCtx *ctx, const QRect &part, bool counted = true)
{
    const int reach = clipEdgeReach(ctx);
    const QRect around = part.adjusted(-reach, -reach, reach, reach) & pictureRect(ctx);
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
        keep.drawPixmap(QPoint(0, 0), *ctx->documentCache, around);
    }
    QRegion clip(around);
    for (const QPoint &corner : {around.topLeft(), around.topRight(), around.bottomLeft(), around.bottomRight()}) {
        if (!part.contains(corner)) {
            clip -= QRegion(corner.x(), corner.y(), 1, 1);
            break;
        }
    }
    renderDocument(window, ctx, around, clip, counted);
    QPainter cache(ctx->documentCache);
    cache.setClipRegion(QRegion(around).subtracted(QRegion(part)));
    cache.setCompositionMode(QPainter::CompositionMode_Source);
    cache.drawPixmap(around.topLeft(), *ring, QRect(QPoint(0, 0), around.size()));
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

// The most pixels of an emptied overlay kept for the next one (4 MB).
constexpr qint64 heldOverlayPixels = 1024 * 1024;

void dropToolOverlay(PaintMainCtx *ctx, bool emptied = false)
{
    const bool keep = emptied && ctx->toolOverlay && ctx->overlayInk.isEmpty()
                      && qint64(ctx->toolOverlay->width()) * ctx->toolOverlay->height() <= heldOverlayPixels;
    if (keep) {
        delete ctx->overlaySpare;
        ctx->overlaySpare = ctx->toolOverlay;
    } else {
        delete ctx->toolOverlay;
    }
    ctx->toolOverlay = nullptr;
    ctx->overlayInk = QRect();
}

} // namespace

PaintMainCtx::~PaintMainCtx()
{
    delete documentCache;
    delete shownCopy;
    delete standIn;
    delete spare;
    delete toolOverlay;
    delete overlaySpare;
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

// From the stand-in's pixels to the picture's: a document point shows at the same place in both.
QTransform standInTransform(const PaintMainCtx *ctx)
{
    const double k = ctx->renderedScale / ctx->standInScale;
    return QTransform(k, 0, 0, k, ctx->renderedDx - k * ctx->standInDx, ctx->renderedDy - k * ctx->standInDy);
}

// The stand-in is no longer shown: it is kept as the picture the next render in slices draws
// into, while it has the picture's size.
void retireStandIn(PaintMainCtx *ctx)
{
    if (!ctx->standIn)
        return;
    if (ctx->standIn->size() == ctx->pictureSize) {
        delete ctx->spare;
        ctx->spare = ctx->standIn;
    } else {
        delete ctx->standIn;
    }
    ctx->standIn = nullptr;
    ctx->standInPart = QRegion();
}

// A picture of `size` for a new render: the spare when it has that size (its memory taken
// already: the system's first touch of a page costs more than drawing it), else a new one.
QPixmap *freshPicture(PaintMainCtx *ctx, const QSize &size)
{
    const bool spare = ctx->spare && ctx->spare->size() == size;
    QPixmap *picture = spare ? ctx->spare : transparentPicture(size);
    if (!spare)
        delete ctx->spare;
    ctx->spare = nullptr;
    ctx->slicing.blank = !spare;
    return picture;
}

// The whole picture's window part for the window's size (all of the window, the band under the
// tool bars included).
QRect windowPartOf(const MainWindow *window)
{
    const int W1 = window->width() + 1;
    const int H1 = window->height() + 1;
    return QRect(W1, H1 - window->toolBarsHeight(), W1 - 1, H1 - 1);
}

// Paints a slice of the render under way into the picture's window part, for about `nanos` (one
// entry at least). Once the closing hooks are painted the picture is done there, and the
// stand-in goes.
void renderSlice(MainWindow *window, PaintMainCtx *ctx, qint64 nanos)
{
    PaintMainCtx::Slicing &slicing = ctx->slicing;
    const QRect part = ctx->pendingPart.boundingRect();
    const int count = slicing.entries.size();
    const int most = slicing.mostEntries > 0 ? slicing.mostEntries : count + 1;
    ++ctx->canvasChanges;
    ctx->renderingDocument = true;
    {
        QPainter cache(ctx->documentCache);
        if (slicing.painted == 0 && !slicing.blank) {
            // what the last render left goes, as in a render at once (a new picture is blank: its
            // pages are taken as the slices draw)
            cache.setCompositionMode(QPainter::CompositionMode_Source);
            cache.fillRect(part, Qt::transparent);
            cache.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        cache.translate(ctx->renderedDx, ctx->renderedDy);
        cache.scale(ctx->renderedScale, ctx->renderedScale);
        slicing.painted =
            paintIndexedSlice(window, &cache, QRectF(part), slicing.entries, slicing.painted, most, nanos);
    }
    ctx->renderingDocument = false;
    ++ctx->sliceRenders;
    if (slicing.painted >= count) {
        ctx->pendingPart = QRegion();
        ctx->renderedPart = QRegion(part);
        slicing.entries.clear();
        pictureWritten(ctx, part);
        retireStandIn(ctx);
    }
}

void scheduleCanvasWork(MainWindow *window, int delay = 1);

// How many entries of the paint order may paint in the picture's pixels `part`, at the view of
// the last render.
int entriesPaintedIn(const PaintMainCtx *ctx, const QRect &part)
{
    const double s = ctx->renderedScale;
    const QRectF area((part.left() - ctx->renderedDx) / s, (part.top() - ctx->renderedDy) / s, part.width() / s,
                      part.height() / s);
    PaintIndex &index = PaintIndex::instance();
    index.refresh();
    QVector<int> found;
    index.entriesIn(area, &found);
    return found.size();
}

// A piece of the margins to render ahead in one go, from the start of `missing`: within the size
// whose ring the held picture keeps, and painted by few enough entries to take a moment.
QRect aheadPiece(const PaintMainCtx *ctx, const QRegion &missing)
{
    constexpr int side = 448;
    constexpr int fewEntries = 150;
    QRect piece = *missing.begin();
    const int reach = clipEdgeReach(ctx);
    for (;;) {
        const bool large = piece.width() > side || piece.height() > side;
        if (!large && (piece.width() * piece.height() <= 64
                       || entriesPaintedIn(ctx, piece.adjusted(-reach, -reach, reach, reach)) <= fewEntries))
            return piece;
        if (piece.width() >= piece.height())
            piece.setWidth((piece.width() + 1) / 2);
        else
            piece.setHeight((piece.height() + 1) / 2);
    }
}

// Renders, while the window idles, the margins this close around the window part, a piece at a
// time, so that a pan's first steps find them: only once the picture is done, while no button is
// held (a gesture is under way) and no render is due. False when there is nothing left to do.
bool renderAhead(MainWindow *window, PaintMainCtx *ctx)
{
    const int m = ctx->aheadMargin;
    if (m <= 0 || !ctx->documentCache || ctx->documentDirty || !ctx->pendingPart.isEmpty()
        || ctx->pictureSize != QSize(3 * (window->width() + 1), 3 * (window->height() + 1)))
        return false;
    const QRect wanted = windowPartOf(window).adjusted(-m, -m, m, m) & pictureRect(ctx);
    const QRegion missing = QRegion(wanted).subtracted(ctx->renderedPart);
    if (missing.isEmpty())
        return false;
    if (coordinatesTranslationCtx()->panning || QGuiApplication::mouseButtons() != Qt::NoButton) {
        scheduleCanvasWork(window, 50);
        return false;
    }
    // a part renders only its own pixels, outside what the picture holds a render of: a
    // preparation still holds
    const QRect piece = aheadPiece(ctx, missing);
    renderPart(window, ctx, piece, false);
    ctx->renderedPart += piece;
    ++ctx->aheadRenders;
    return true;
}

// The window's work between events: the slices of a render under way, then the margins ahead.
void continueCanvasWork(MainWindow *window)
{
    PaintMainCtx *ctx = paintMainCtx();
    if (!ctx->pendingPart.isEmpty()) {
        // a render due anyway starts over at the next paint, and one of a changed paint order too
        if (ctx->documentDirty && !coordinatesTranslationCtx()->panning)
            return;
        if (SingleDocUtil::currentDocument()->zOrderRefList()->count() != ctx->slicing.orderCount) {
            updateCanvas(window);
            return;
        }
        renderSlice(window, ctx, ctx->slicing.nanos);
        if (ctx->pendingPart.isEmpty())
            window->update();
        scheduleCanvasWork(window);
        return;
    }
    if (renderAhead(window, ctx))
        scheduleCanvasWork(window);
}

// The work goes on after the window has taken what input came meanwhile.
void scheduleCanvasWork(MainWindow *window, int delay)
{
    PaintMainCtx *ctx = paintMainCtx();
    // (a call posted to a window that went has gone with it)
    if (ctx->slicing.posted && ctx->slicing.postedFor == window)
        return;
    ctx->slicing.posted = true;
    ctx->slicing.postedFor = window;
    const QPointer<MainWindow> target(window);
    // after a moment's wait: the event loop looks for input once it has nothing else to do
    postToMainWindow(
        [target] {
            PaintMainCtx *ctx = paintMainCtx();
            if (ctx->slicing.postedFor != target)
                return;
            ctx->slicing.posted = false;
            if (target)
                continueCanvasWork(target);
        },
        delay);
}

// Renders the document at the current view into a picture of `size`: its window part at once,
// or, when that would hold the window long, in slices of the paint order between events (the
// first ones now), the last picture standing in meanwhile.
void renderView(MainWindow *window, PaintMainCtx *ctx, const QSize &size, const QRect &windowPart)
{
    const ConfigProps *view = ConfigUtil::currentConfig()->props();
    const int W1 = window->width() + 1;
    const int H1 = window->height() + 1;
    const int B = window->toolBarsHeight();
    const double wasDx = ctx->renderedDx;
    const double wasDy = ctx->renderedDy;
    const double wasScale = ctx->renderedScale;
    // document point p lands in the window at (centerX + s p.x, centerY + s p.y)
    ctx->renderedDx = double(view->centerX()) + W1;
    ctx->renderedDy = double(view->centerY()) - B + H1;
    ctx->renderedScale = ::com::vorlen::utils::currentScale();
    const bool madeAfresh = !ctx->documentCache || ctx->documentCache->size() != size;
    if (madeAfresh) {
        if (ctx->pendingPart.isEmpty() && ctx->documentCache && !ctx->renderedPart.isEmpty()) {
            // kept as the stand-in should this render go in slices
            retireStandIn(ctx);
            ctx->standIn = ctx->documentCache;
            ctx->standInPart = ctx->renderedPart;
            ctx->standInDx = wasDx;
            ctx->standInDy = wasDy;
            ctx->standInScale = wasScale;
        } else {
            delete ctx->documentCache;
        }
        ctx->documentCache = freshPicture(ctx, size);
        ctx->shownCopyCurrent = false;
    }
    ctx->pictureSize = size;
    ctx->staleParts.clear();
    ctx->prepared = PaintMainCtx::PreparedParts();
    ++ctx->documentRenders;
    PaintMainCtx::Slicing &slicing = ctx->slicing;
    if (!madeAfresh)
        slicing.blank = false;
    bool sliced = false;
    if (!windowPart.isEmpty()) {
        QPainter probe(ctx->documentCache);
        probe.translate(ctx->renderedDx, ctx->renderedDy);
        probe.scale(ctx->renderedScale, ctx->renderedScale);
        sliced = indexedEntries(&probe, QRectF(windowPart), &slicing.entries) && slicing.entries.size() > slicing.above;
    }
    if (!sliced) {
        slicing.entries.clear();
        ctx->pendingPart = QRegion();
        retireStandIn(ctx);
        ctx->renderingDocument = true;
        renderDocument(window, ctx, windowPart);
        ctx->renderingDocument = false;
        ctx->renderedPart = QRegion(windowPart);
        scheduleCanvasWork(window);
        return;
    }
    if (ctx->pendingPart.isEmpty() && !ctx->renderedPart.isEmpty() && !ctx->standIn) {
        // the last picture, done where it was rendered, stands in until the slices are done: it
        // is drawn into no more, a new one takes its place
        ctx->standIn = ctx->documentCache;
        ctx->standInPart = ctx->renderedPart;
        ctx->standInDx = wasDx;
        ctx->standInDy = wasDy;
        ctx->standInScale = wasScale;
        ctx->documentCache = freshPicture(ctx, size);
        ctx->shownCopyCurrent = false;
    }
    // (a render in slices under way keeps its stand-in; what it painted goes)
    ctx->pendingPart = QRegion(windowPart);
    ctx->renderedPart = QRegion();
    slicing.painted = 0;
    slicing.orderCount = SingleDocUtil::currentDocument()->zOrderRefList()->count();
    renderSlice(window, ctx, slicing.nanos);
    scheduleCanvasWork(window);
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
    // The overlay is held while something drawn into it is left (a band, or a tool's drawing
    // until a tool clears it), and only at the size it was drawn for.
    if (ctx->toolOverlay && (ctx->overlayInk.isEmpty() || ctx->overlaySize != cacheSize))
        dropToolOverlay(ctx, true);

    const QRect windowPart = windowPartOf(window);
    if (!ctx->documentCache || (ctx->documentDirty && !pan->panning)) {
        renderView(window, ctx, cacheSize, windowPart);
    } else if (ctx->pendingPart.isEmpty()) {
        // A pan shows the picture as it was rendered, moved: what changed since (a mark, say)
        // is rendered into it at its view as at any other paint, so that the pan shows it as a
        // whole render of the view it reached does. (Parts marked while slices are under way
        // wait for them.)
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
                cache.drawPixmap(parts[i].topLeft(), ready.pixels[i]);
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
    if (pan->panning) {
        // what the displaced picture shows of the canvas, below the tool bars
        const QRect shown(W1 - pan->offsetX, H1 - pan->offsetY, window->width(), window->height() - B);
        completeDocumentCache(window, shown);
    }

    const bool shifted = pan->panning;
    const int x = shifted ? pan->offsetX - W1 : -W1;
    const int y = shifted ? B + pan->offsetY - H1 : B - H1;
    if (solid)
        painter.fillRect(QRect(0, B, W1, H1), colour);
    else
        painter.drawPixmap(0, B, *ctx->background);
    if (!ctx->pendingPart.isEmpty()) {
        // While slices are under way the picture holds no render yet: the last picture stands in,
        // moved and scaled to the view, where it held one.
        if (ctx->standIn) {
            const QTransform standIn = standInTransform(ctx);
            painter.save();
            painter.setClipRegion(standIn.map(ctx->standInPart).translated(x, y));
            painter.setTransform(standIn * QTransform::fromTranslate(x, y));
            painter.drawPixmap(0, 0, *ctx->standIn);
            painter.restore();
        }
    } else if (!shifted && ctx->documentCache->size() == cacheSize) {
        const QPixmap *shown = shownCopy(ctx, windowPart);
        painter.drawPixmap(x + windowPart.x(), y + windowPart.y(), *shown);
    } else {
        painter.drawPixmap(x, y, *ctx->documentCache);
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
        QRect part = needed.adjusted(-dx, -dy, dx, dy) & picture;
        QPixmap *grown = nullptr;
        QPixmap *spare = ctx->overlaySpare;
        if (spare && spare->width() >= part.width() && spare->height() >= part.height()) {
            // the spare, transparent, around the part
            grown = spare;
            ctx->overlaySpare = nullptr;
            part = QRect(part.topLeft() - QPoint((spare->width() - part.width()) / 2, (spare->height() - part.height()) / 2),
                         spare->size());
        } else {
            grown = new QPixmap(part.size());
            grown->fill(Qt::transparent);
        }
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
    const QRect whole = pictureRect(ctx);
    const QRect wanted = needed.isNull() ? whole : needed & whole;
    // the margins wait for slices under way: they paint over them
    const QRegion missing = QRegion(wanted).subtracted(ctx->renderedPart);
    if (missing.isEmpty() || !ctx->pendingPart.isEmpty())
        return;
    for (const QRect &part : missing)
        renderPart(window, ctx, part);
    ctx->renderedPart += missing;
    ++ctx->marginRenders;
}

void updateCanvasArea(MainWindow *window, const QRectF &area)
{
    PaintMainCtx *ctx = paintMainCtx();
    ++ctx->canvasChanges;
    // with no picture yet or a full render due, the next paint renders everything (a pan's paints
    // render none: they render the parts)
    if (!ctx->documentCache || (ctx->documentDirty && !coordinatesTranslationCtx()->panning))
        return;
    const QRectF box = area.normalized();
    const double s = ctx->renderedScale;
    const QRectF picture(pictureRect(ctx));
    // held near the picture before rounding, so that far document points cannot overflow an int
    const QRectF mapped = QRectF(box.left() * s + ctx->renderedDx, box.top() * s + ctx->renderedDy,
                                 box.width() * s, box.height() * s)
                              .intersected(picture.adjusted(-4, -4, 4, 4));
    if (mapped.isNull())
        return;
    // antialiased edges reach into the next pixel; what no render holds yet waits for one
    const QRect part = mapped.toAlignedRect().adjusted(-2, -2, 2, 2) & pictureRect(ctx)
                       & (ctx->renderedPart + ctx->pendingPart).boundingRect();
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
        || !ctx->pendingPart.isEmpty() || coordinatesTranslationCtx()->panning)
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
        before << ctx->documentCache->copy(part);
    enter();
    for (const QRect &part : qAsConst(ready.parts)) {
        renderPart(window, ctx, part);
        ready.pixels << ctx->documentCache->copy(part);
    }
    leave();
    {
        QPainter cache(ctx->documentCache);
        cache.setCompositionMode(QPainter::CompositionMode_Source);
        for (int i = 0; i < ready.parts.size(); ++i)
            cache.drawPixmap(ready.parts[i].topLeft(), before[i]);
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
    // the count stops where footprints stop paying: a move of everything names thousands
    QVector<doc::GeNode *> distinct;
    for (doc::GeNode *node : nodes) {
        if (distinct.size() > mostFootprinted)
            break;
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

void updateCanvasChange(MainWindow *window, const QVector<doc::GraphicElement *> &marked,
                        const std::function<void()> &change)
{
    // Beyond this many areas their parts join anyway, and each costs a walk of its entries.
    constexpr int mostAreas = 64;
    const PaintMainCtx *ctx = paintMainCtx();
    if (!ctx->documentCache || ctx->documentDirty || marked.size() > mostAreas) {
        change();
        updateCanvas(window);
        return;
    }
    PaintIndex &index = PaintIndex::instance();
    index.beginDamage();
    QVector<QRectF> areas;
    bool whole = false;
    // the marked elements are only looked up afterwards: the change may have taken them away
    const auto markedAreas = [&] {
        for (const doc::GraphicElement *e : marked) {
            QRectF box;
            if (!index.boxOf(e, &box))
                whole = true;
            else if (!box.isNull())
                areas << box;
        }
    };
    markedAreas();
    change();
    PaintIndex::Damage damage = index.endDamage();
    markedAreas();
    areas += damage.areas;
    if (damage.whole || whole || areas.size() > mostAreas) {
        updateCanvas(window);
        return;
    }
    updateCanvasAreas(window, areas);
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

namespace {

// The picture's pages beyond the margins rendered ahead go back to the system (a pan showed them
// for the last document); they read as transparent again, as a new picture's, and as not
// rendered. The window part and the margins ahead keep theirs: the next render draws into them.
void releaseFarMargins(MainWindow *window, PaintMainCtx *ctx)
{
#ifdef Q_OS_LINUX
    const int m = std::max(ctx->aheadMargin, 0);
    const QRect kept = windowPartOf(window).adjusted(-m, -m, m, m) & pictureRect(ctx);
    if (kept.isEmpty())
        return;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return;
    {
        // shares the pixels (nothing paints the picture now); let go before anything does
        const QImage pixels = ctx->documentCache->toImage();
        if (pixels.format() != QImage::Format_ARGB32_Premultiplied || pixels.depth() != 32)
            return;
        const quintptr base = quintptr(pixels.constBits());
        const quintptr stride = quintptr(pixels.bytesPerLine());
        const quintptr rows = quintptr(pixels.height());
        const auto release = [page](quintptr from, quintptr to) {
            const quintptr first = (from + quintptr(page) - 1) & ~(quintptr(page) - 1);
            const quintptr last = to & ~(quintptr(page) - 1);
            if (last > first)
                madvise(reinterpret_cast<void *>(first), size_t(last - first), MADV_DONTNEED);
        };
        const quintptr left = quintptr(kept.left()) * 4;
        const quintptr right = quintptr(kept.right() + 1) * 4;
        release(base, base + quintptr(kept.top()) * stride + left);
        for (quintptr row = quintptr(kept.top()); row < quintptr(kept.bottom()); ++row)
            release(base + row * stride + right, base + (row + 1) * stride + left);
        release(base + quintptr(kept.bottom()) * stride + right, base + rows * stride);
    }
    ctx->renderedPart &= QRegion(kept);
#else
    Q_UNUSED(window);
    Q_UNUSED(ctx);
#endif
}

// Another document ("新建", "打开"): the pictures kept for later renders go with their memory,
// which holds the old drawing (the last stand-in, kept for the next render in slices, and the
// ring kept for part renders, as large as the largest part was). The picture itself is drawn into
// again: the system's first touch of its pages would cost the new document's first render more
// than drawing it.
void forgetDocumentPictures(MainWindow *window)
{
    PaintMainCtx *ctx = paintMainCtx();
    delete ctx->spare;
    ctx->spare = nullptr;
    delete ctx->partRing;
    ctx->partRing = nullptr;
    if (window && ctx->documentCache && ctx->pictureSize == wholePicture(window).size())
        releaseFarMargins(window, ctx);
}

} // namespace

void registerPaintMain()
{
    registerModule<AppStart, PaintMain>(paintMainModule, [](PaintMain *) -> GU * {
        return makeSequence({AppStart::create([] {}),
                             makeParallel({makeWhile(always, OnMainWinPaint::create(&paintCanvas)),
                                           makeWhile(always, OnMainWinResizeEvent::create(&resizeCanvas)),
                                           makeWhile(always, OnDocInit::create(&forgetDocumentPictures))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
