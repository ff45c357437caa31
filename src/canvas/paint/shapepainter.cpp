#include "canvas/paint/shapepainter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "shell/events/drawevents.h"
#include "canvas/geometry/numeric.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/paint/svgfilerefs.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/svg/oxsvgrender.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::lang::parser::OxSvgRender;
using ::com::vorlen::utils::clampedRect;

namespace {

int costInKiB(const QImage &picture) { return int((picture.sizeInBytes() + 1023) / 1024); }

QColor colourOf(const QColor *c) { return c ? *c : QColor(); }

// Renders the SVG over the whole picture, on a painter of its own.
void renderSvgOver(QPixmap *picture, const QString &svg)
{
    QSvgRenderer renderer(svgWithoutFileReads(svg));
    QPainter painter(picture);
    renderer.render(&painter);
}

} // namespace

ShapePictures &ShapePictures::instance()
{
    static ShapePictures pictures;
    return pictures;
}

ShapePictures::ShapePictures() { setLimit(defaultLimit); }

const QImage *ShapePictures::find(quint64 key) const
{
    const Picture *kept = findPicture(key);
    return kept ? &kept->image : nullptr;
}

const ShapePictures::Picture *ShapePictures::findPicture(quint64 key) const
{
    return key ? m_pictures.object(key) : nullptr;
}

quint64 ShapePictures::keep(const QImage &picture, const QRectF &area, double scale)
{
    const int cost = costInKiB(picture);
    if (picture.isNull() || cost > m_pictures.maxCost())
        return 0;
    const quint64 key = m_next++;
    m_pictures.insert(key, new Picture{picture, area, scale}, cost);
    return key;
}

void ShapePictures::remove(quint64 key)
{
    if (key)
        m_pictures.remove(key);
}

void ShapePictures::clear() { m_pictures.clear(); }
qint64 ShapePictures::size() const { return qint64(m_pictures.totalCost()) * 1024; }
qint64 ShapePictures::limit() const { return qint64(m_pictures.maxCost()) * 1024; }

void ShapePictures::setLimit(qint64 bytes)
{
    m_pictures.setMaxCost(int(std::clamp<qint64>(bytes / 1024, 0, std::numeric_limits<int>::max())));
}

int ShapePictures::count() const { return m_pictures.count(); }

namespace {

// The picture's size in bytes, computed wide.
double pictureBytes(double width, double height) { return width * height * 4; }

// Draws the picture of a W x H shape in picture coordinates (the shape's area at (W, H)) on a
// painter that holds a cleared image, with the painter's transform in force.
void drawPicture(QPainter *painter, ShapeRef *shapeRef, qint64 W, qint64 H)
{
    const SingleDocProps *props = SingleDocUtil::currentDocument()->props();
    const bool byDocument = shapeRef->useDefaultStyle();
    int b;
    QColor colour;
    if (byDocument) {
        b = props->shapeBorder();
        colour = colourOf(props->borderColor());
    } else {
        if (const QColor *background = shapeRef->backgroundColor())
            painter->fillRect(clampedRect(W, H, W, H), *background);
        b = shapeRef->border();
        colour = colourOf(shapeRef->borderColor());
    }
    painter->setPen(QPen(colour, std::max(b, 0)));
    // the other outline kinds are the frame's to draw
    const int outline = byDocument ? props->outline() : shapeRef->outline();
    if (b > 0 && outline == int(NoteOutline::None))
        painter->drawRect(clampedRect(W - b / 2, H - b / 2, W + b, H + b));

    const Shape *shape = shapeRef->shape();
    const QString svg = shape ? shape->svg() : QString();
    const QString image = shape ? shape->image() : QString();
    if (image.isEmpty()) {
        // the area inset by one pixel on its top and left edges
        const QRectF target(W + 1.0, H + 1.0, W - 1.0, H - 1.0);
        if (!svg.isEmpty() && shapeRef->oxsvg()) {
            OxSvgRender render(props->fontName(), props->fontSize());
            render.load(svg);
            render.render(painter, target, colour, shapeRef->scalable());
        } else if (!svg.isEmpty()) {
            QSvgRenderer renderer(svgWithoutFileReads(svg));
            renderer.render(painter, target);
        }
    } else {
        QPixmap loaded;
        if (loaded.loadFromData(QByteArray::fromBase64(image.toLocal8Bit()), "png")) {
            if (!svg.isEmpty())
                renderSvgOver(&loaded, svg);
            if (shapeRef->scalable())
                painter->drawPixmap(clampedRect(W + 1, H + 1, W - 1, H - 1), loaded);
            else
                painter->drawPixmap(QPointF(W + 1.0, H + 1.0), loaded);
        }
    }
}

// Draws `picture` stretched over `target` (painter coordinates). Under a scale the raster engine
// samples a stretched picture one way where nothing or a rectangle clips it (counting from where
// the clip starts) and another way under any other clip, so a part of the canvas rendered again
// could show a row of the picture's pixels more or fewer than a render of the whole. Here each
// device pixel whose centre the target covers takes the picture's pixel under that centre,
// whatever clips the painter, and those pixels are copied unscaled.
void drawStretched(QPainter *painter, const QRectF &target, const QImage &picture)
{
    if (picture.isNull() || target.isEmpty())
        return;
    const QTransform t = painter->combinedTransform();
    const QPaintDevice *device = painter->device();
    const QPaintEngine *engine = painter->paintEngine();
    if (t.type() != QTransform::TxScale || !device || device->devicePixelRatioF() != 1.0 || !engine
        || engine->type() != QPaintEngine::Raster || painter->testRenderHint(QPainter::SmoothPixmapTransform)) {
        if (target.size() == QSizeF(picture.size()))
            painter->drawImage(target.topLeft(), picture);
        else
            painter->drawImage(target, picture);
        return;
    }
    // the device pixels the painter can still change whose centres lie in the target
    const QRectF mapped = t.mapRect(target);
    const QRectF reachable =
        painter->hasClipping() ? t.mapRect(painter->clipBoundingRect()) : QRectF(0, 0, device->width(), device->height());
    const double low[2] = {std::floor(reachable.left()), std::floor(reachable.top())};
    const double high[2] = {std::ceil(reachable.right()), std::ceil(reachable.bottom())};
    if (!(low[0] < high[0] && low[1] < high[1]) || high[0] - low[0] > std::numeric_limits<int>::max() / 4)
        return;
    const auto first = [&](double edge, int axis) {
        return qint64(std::ceil(std::min(std::max(edge, low[axis]), high[axis]) - 0.5));
    };
    const qint64 left = first(mapped.left(), 0);
    const qint64 right = first(mapped.right(), 0);
    const qint64 top = first(mapped.top(), 1);
    const qint64 bottom = first(mapped.bottom(), 1);
    if (left >= right || top >= bottom)
        return;
    // the picture's pixel under a device pixel's centre, along one axis
    const auto texel = [](qint64 pixel, double scale, double shift, double start, double length, int count) {
        const double at = ((double(pixel) + 0.5 - shift) / scale - start) * count / length;
        return int(std::min(std::max(std::floor(at), 0.0), double(count - 1)));
    };
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Drawn over what is there, only the picture's pixels that are not transparent change
    // anything (a shape's picture is mostly its free margin): the rows and columns between the
    // first and last such pixels.
    const bool over = painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    const auto rowOf = [&](int y) { return reinterpret_cast<const QRgb *>(source.constScanLine(y)); };
    const auto inkIn = [&](int y) {
        const QRgb *line = rowOf(y);
        return !over || std::any_of(line, line + source.width(), [](QRgb p) { return p != 0; });
    };
    int inkTop = 0;
    while (inkTop < source.height() && !inkIn(inkTop))
        ++inkTop;
    if (inkTop == source.height())
        return;
    int inkBottom = source.height() - 1;
    while (!inkIn(inkBottom))
        --inkBottom;
    int inkLeft = source.width();
    int inkRight = -1;
    for (int y = inkTop; y <= inkBottom; ++y) {
        const QRgb *line = rowOf(y);
        for (int x = 0; x < inkLeft; ++x) {
            if (line[x] || !over) {
                inkLeft = x;
                break;
            }
        }
        for (int x = source.width() - 1; x > inkRight; --x) {
            if (line[x] || !over) {
                inkRight = x;
                break;
            }
        }
    }
    // the device columns and rows whose picture pixels lie within those (a run of them: the map
    // from device pixels to picture pixels is monotonic)
    const auto within = [](qint64 from, qint64 to, int lowest, int highest, const std::function<int(qint64)> &map) {
        qint64 begin = -1;
        qint64 end = -1;
        for (qint64 i = from; i < to; ++i) {
            const int v = map(i);
            if (v < lowest || v > highest)
                continue;
            if (begin < 0)
                begin = i;
            end = i + 1;
        }
        return std::make_pair(begin, end);
    };
    const auto columnOf = [&](qint64 x) { return texel(x, t.m11(), t.dx(), target.left(), target.width(), picture.width()); };
    const auto rowAt = [&](qint64 y) { return texel(y, t.m22(), t.dy(), target.top(), target.height(), picture.height()); };
    const auto [x0, x1] = within(left, right, inkLeft, inkRight, columnOf);
    const auto [y0, y1] = within(top, bottom, inkTop, inkBottom, rowAt);
    if (x0 < 0 || y0 < 0)
        return;
    const int w = int(x1 - x0);
    QVector<int> columns(w);
    for (int i = 0; i < w; ++i)
        columns[i] = columnOf(x0 + i);
    // in strips of about a megabyte
    const int strip = int(std::max<qint64>(1, (qint64(1) << 18) / w));
    QImage pixels(w, int(std::min<qint64>(strip, y1 - y0)), QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return;
    painter->save();
    painter->resetTransform();
    for (qint64 y = y0; y < y1; y += strip) {
        const int rows = int(std::min<qint64>(strip, y1 - y));
        QRgb ink = 0;
        for (int r = 0; r < rows; ++r) {
            const QRgb *from = rowOf(rowAt(y + r));
            QRgb *to = reinterpret_cast<QRgb *>(pixels.scanLine(r));
            for (int i = 0; i < w; ++i)
                ink |= to[i] = from[columns[i]];
        }
        if (ink || !over)
            painter->drawImage(QPointF(double(x0), double(y)), pixels, QRectF(0, 0, w, rows));
    }
    painter->restore();
}

// What of a large shape's picture is rendered for one painter: the part the painter can still
// change (its clip, else its device), in whole document units, at a scale no finer than
// document pixels nor than the painter's, and within the size bound.
struct PicturePart {
    QRectF area;   // what to render, document coordinates
    QRectF needed; // what the painter can show, inside area
    double scale = 1;
    QSize pixels() const
    {
        return QSize(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))));
    }
};

// The scale that keeps the area within the bound, at most `finest`.
double boundedScale(const QRectF &area, double finest)
{
    const double bytes = pictureBytes(area.width() * finest, area.height() * finest);
    const double bound = double(ShapePictures::pictureBound);
    return bytes <= bound ? finest : finest * std::sqrt(bound / bytes) * 0.999;
}

std::optional<PicturePart> visiblePart(const QPainter *painter, const Rect &b)
{
    const QTransform t = painter->combinedTransform();
    const QPaintDevice *device = painter->device();
    if (!t.isInvertible() || !device)
        return std::nullopt;
    const QRectF deviceArea = painter->hasClipping() ? t.mapRect(painter->clipBoundingRect())
                                                     : QRectF(0, 0, device->width(), device->height());
    const QRectF picture(double(b.left) - b.width, double(b.top) - b.height, 3.0 * b.width, 3.0 * b.height);
    QRectF seen = t.inverted().mapRect(deviceArea) & picture;
    if (seen.isEmpty())
        return std::nullopt;
    seen = QRectF(QPointF(std::floor(seen.left()), std::floor(seen.top())),
                  QPointF(std::ceil(seen.right()), std::ceil(seen.bottom())));
    const double painterScale = std::sqrt(std::abs(t.determinant()));
    const double finest = std::min(1.0, painterScale);
    if (!(finest > 0) || !std::isfinite(finest))
        return std::nullopt;
    // Half as much again on every side where the bound allows, so that a pan or a partial
    // render nearby finds it kept.
    const QRectF around = seen.adjusted(-seen.width() / 2, -seen.height() / 2, seen.width() / 2, seen.height() / 2) & picture;
    if (boundedScale(around, finest) == finest)
        return PicturePart{around, seen, finest};
    return PicturePart{seen, seen, boundedScale(seen, finest)};
}

// Renders the part of a large shape's picture and keeps it (the stale one goes).
QImage renderPart(ShapeRef *shapeRef, const PicturePart &part)
{
    const Rect &b = *shapeRef->bound();
    const QSize size = part.pixels();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return QImage();
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.scale(part.scale, part.scale);
    // picture coordinates start at the picture's corner (L - W, T - H)
    painter.translate(-(part.area.left() - (double(b.left) - b.width)), -(part.area.top() - (double(b.top) - b.height)));
    drawPicture(&painter, shapeRef, b.width, b.height);
    painter.end();
    shapeRef->setPixmap(ShapePictures::instance().keep(picture, part.area, part.scale));
    return picture;
}

void paintLargeShape(QPainter *painter, ShapeRef *shapeRef)
{
    const std::optional<PicturePart> part = visiblePart(painter, *shapeRef->bound());
    if (!part)
        return;
    ShapePictures &pictures = ShapePictures::instance();
    const ShapePictures::Picture *kept = shapeRef->painted() ? pictures.findPicture(shapeRef->pixmap()) : nullptr;
    // a kept part serves while it covers what is seen now at the same scale
    const bool serves = kept && !kept->area.isNull() && kept->scale == part->scale && kept->area.contains(part->needed);
    if (!serves) {
        pictures.remove(shapeRef->pixmap());
        shapeRef->setPixmap(0);
        shapeRef->setPainted(true);
    }
    const QImage fresh = serves ? QImage() : renderPart(shapeRef, *part);
    const QImage &picture = serves ? kept->image : fresh;
    const QRectF area = serves ? kept->area : part->area;
    const double scale = serves ? kept->scale : part->scale;
    if (!picture.isNull())
        drawStretched(painter, QRectF(area.topLeft(), QSizeF(picture.width() / scale, picture.height() / scale)), picture);
}

// The device pixels per document unit of a painter that draws unrotated, the same in both
// directions and smaller than 1:1 (the picture is then rendered at that scale, so that its thin
// lines stay); 0 otherwise.
double reducedScale(const QPainter *painter)
{
    if (painter->viewTransformEnabled())
        return 0;
    const QTransform t = painter->worldTransform();
    if (t.type() != QTransform::TxScale || t.m11() != t.m22())
        return 0;
    const QPaintDevice *device = painter->device();
    const double s = t.m11() * (device ? device->devicePixelRatioF() : 1.0);
    return s > 0 && s < 1 ? s : 0;
}

// Renders the whole picture at a scale below 1:1 and keeps it (the stale one goes).
QImage renderReduced(ShapeRef *shapeRef, double scale, double pixelRatio)
{
    ShapePictures::instance().remove(shapeRef->pixmap());
    shapeRef->setPixmap(0);
    shapeRef->setPainted(true);
    const Rect &b = *shapeRef->bound();
    QImage picture(std::max(1, int(std::ceil(3.0 * b.width * scale))), std::max(1, int(std::ceil(3.0 * b.height * scale))),
                   QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return QImage();
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.scale(scale, scale);
    drawPicture(&painter, shapeRef, b.width, b.height);
    painter.end();
    picture.setDevicePixelRatio(pixelRatio);
    shapeRef->setPixmap(ShapePictures::instance().keep(picture, QRectF(), scale));
    return picture;
}

// Draws a picture rendered at the painter's scale pixel for pixel, its corner on the device pixel
// nearest to where `corner` (document coordinates) lands.
void drawReduced(QPainter *painter, const QImage &picture, const QPointF &corner)
{
    const double ratio = picture.devicePixelRatioF();
    const QPointF at = painter->worldTransform().map(corner) * ratio;
    painter->save();
    painter->resetTransform();
    painter->drawImage(QPointF(std::floor(at.x() + 0.5), std::floor(at.y() + 0.5)) / ratio, picture);
    painter->restore();
}

} // namespace

bool wholePictureFits(const Rect &bound)
{
    return pictureBytes(3.0 * bound.width, 3.0 * bound.height) <= double(ShapePictures::pictureBound);
}

QImage shapePixmap(ShapeRef *shapeRef)
{
    if (!shapeRef)
        return QImage();
    ShapePictures::instance().remove(shapeRef->pixmap());
    shapeRef->setPixmap(0);
    shapeRef->setPainted(true);
    const Rect *bound = shapeRef->bound();
    if (!bound || bound->width <= 0 || bound->height <= 0 || !wholePictureFits(*bound))
        return QImage();
    const int W = bound->width;
    const int H = bound->height;
    QImage picture(3 * W, 3 * H, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return QImage();
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawPicture(&painter, shapeRef, W, H);
    painter.end();
    shapeRef->setPixmap(ShapePictures::instance().keep(picture));
    return picture;
}

void paintShape(MainWindow *window, QPainter *painter, ShapeRef *shapeRef, bool fireHooks)
{
    if (!painter || !shapeRef)
        return;
    if (fireHooks)
        OnBeforeDrawOneShape::fire(window, painter, shapeRef);
    paintElementFrame(window, painter, shapeRef);
    const Rect *bound = shapeRef->bound();
    const bool sized = bound && bound->width > 0 && bound->height > 0;
    if (sized && !wholePictureFits(*bound)) {
        paintLargeShape(painter, shapeRef);
    } else if (sized) {
        // Zoomed out, the picture is rendered at the drawn scale: one drawn smaller would lose
        // lines between its samples. A whole picture serves the scale it was rendered at.
        const double reduced = reducedScale(painter);
        const ShapePictures::Picture *kept =
            shapeRef->painted() ? ShapePictures::instance().findPicture(shapeRef->pixmap()) : nullptr;
        if (kept && (!kept->area.isNull() || kept->scale != (reduced > 0 ? reduced : 1.0)))
            kept = nullptr;
        QImage fresh;
        if (!kept) {
            const QPaintDevice *device = painter->device();
            fresh = reduced > 0 ? renderReduced(shapeRef, reduced, device ? device->devicePixelRatioF() : 1.0)
                                : shapePixmap(shapeRef);
        }
        const QImage &picture = kept ? kept->image : fresh;
        const QPointF corner(double(bound->left) - bound->width, double(bound->top) - bound->height);
        if (!picture.isNull() && reduced > 0)
            drawReduced(painter, picture, corner);
        else if (!picture.isNull())
            drawStretched(painter, QRectF(corner, QSizeF(picture.size())), picture);
    } else {
        shapePixmap(shapeRef);
    }
    if (fireHooks) {
        OnAfterDrawOneShape::fire(window, painter, shapeRef);
        OnAfterDrawOneGeNode::fire(window, painter, shapeRef);
    }
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
