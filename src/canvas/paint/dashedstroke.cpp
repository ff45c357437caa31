#include "canvas/paint/dashedstroke.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtGui/private/qpaintengineex_p.h>
#include <QtGui/private/qstroker_p.h>
#include <QtGui/private/qvectorpath_p.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

namespace {

// The dashes' outline as the stroker hands it over.
struct Outline {
    std::vector<qreal> points;
    std::vector<QPainterPath::ElementType> types;
};

void outlineMoveTo(qfixed x, qfixed y, void *data)
{
    auto *o = static_cast<Outline *>(data);
    o->points.insert(o->points.end(), {x, y});
    o->types.push_back(QPainterPath::MoveToElement);
}

void outlineLineTo(qfixed x, qfixed y, void *data)
{
    auto *o = static_cast<Outline *>(data);
    o->points.insert(o->points.end(), {x, y});
    o->types.push_back(QPainterPath::LineToElement);
}

void outlineCubicTo(qfixed c1x, qfixed c1y, qfixed c2x, qfixed c2y, qfixed ex, qfixed ey, void *data)
{
    auto *o = static_cast<Outline *>(data);
    o->points.insert(o->points.end(), {c1x, c1y, c2x, c2y, ex, ey});
    o->types.insert(o->types.end(), {QPainterPath::CurveToElement, QPainterPath::CurveToDataElement,
                                     QPainterPath::CurveToDataElement});
}

// The engine's stroker, but a dash that cannot reach the painter's clip is left out: it would
// put no pixel inside it, and a long border through a small part of the picture has hundreds.
class NearStroker : public QStroker {
public:
    // `keep` in the path's coordinates; a null one keeps every dash
    QRectF keep;
    qreal reach = 0;

protected:
    void processCurrentSubpath() override
    {
        if (!keep.isNull() && m_elements.size() > 0) {
            qreal x0 = m_elements.at(0).x;
            qreal x1 = x0;
            qreal y0 = m_elements.at(0).y;
            qreal y1 = y0;
            for (int i = 1; i < m_elements.size(); ++i) {
                const Element &e = m_elements.at(i);
                x0 = std::min(x0, e.x);
                x1 = std::max(x1, e.x);
                y0 = std::min(y0, e.y);
                y1 = std::max(y1, e.y);
            }
            if (x1 + reach < keep.left() || x0 - reach > keep.right() || y1 + reach < keep.top()
                || y0 - reach > keep.bottom())
                return;
        }
        QStroker::processCurrentSubpath();
    }
};

// One closed piece of the outline (the rasteriser closes each) and the device pixels it can
// touch, inclusive.
struct Contour {
    int first = 0;
    int count = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Whether the engine strokes the path as QPaintEngineEx does (dasher, stroker, one antialiased
// fill) and nothing else is drawn: otherwise drawPath is left to do it.
bool strokedByOutline(const QPainter *painter, const QPainterPath &path, const QTransform &xf)
{
    const QPaintEngine *engine = painter->paintEngine();
    const QPaintDevice *device = painter->device();
    const QPen &pen = painter->pen();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->isExtended() || !device
        || device->devicePixelRatioF() != 1 || painter->brush().style() != Qt::NoBrush
        || !painter->testRenderHint(QPainter::Antialiasing) || painter->testRenderHint(QPainter::Qt4CompatiblePainting)
        || pen.style() <= Qt::SolidLine || pen.style() == Qt::CustomDashLine || pen.isCosmetic()
        || pen.brush().style() != Qt::SolidPattern || xf.type() > QTransform::TxScale)
        return false;
    // a pen a pixel wide or less goes to the engine's thin-line stroker
    const qreal width = pen.widthF();
    if (!(width > 0) || !(width * std::min(std::abs(xf.m11()), std::abs(xf.m22())) > 1.0001))
        return false;
    // lines on their own (a move and a line, again and again) the engine dashes and rasterises
    // one by one, in another way
    bool lines = true;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::ElementType t = path.elementAt(i).type;
        if (t != QPainterPath::MoveToElement && t != QPainterPath::LineToElement)
            return false;
        lines = lines && t == (i % 2 == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement);
    }
    return !lines;
}

} // namespace

void drawDashedPath(QPainter *painter, const QPainterPath &path)
{
    if (!painter)
        return;
    const QTransform xf = painter->combinedTransform();
    if (!strokedByOutline(painter, path, xf)) {
        painter->drawPath(path);
        return;
    }
    const QPen pen = painter->pen();
    const qreal width = pen.widthF();
    const QPaintDevice *device = painter->device();
    // the engine's dasher leaves out what lies beyond the device, skipping whole edges there
    const QRectF clip = xf.inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    // where the engine would draw a lighter solid line for dashes too fine to see, it does so
    const QVector<qreal> pattern = pen.dashPattern();
    qreal patternLength = 0;
    for (int i = 0; i < std::min(pattern.size(), 32); ++i)
        patternLength += std::max(pattern.at(i), qreal(0));
    patternLength *= width;
    const QRectF extent = path.controlPointRect().adjusted(-width, -width, width, width) & clip;
    if (!(patternLength > 0)
        || std::max(extent.width(), extent.height()) / patternLength > QDashStroker::repetitionLimit() / 2) {
        painter->drawPath(path);
        return;
    }

    NearStroker stroker;
    if (painter->hasClipping()) {
        // the clip's pixels and two more, and whatever a dash's caps and joins add around it
        const QRectF shown = xf.mapRect(painter->clipBoundingRect()).adjusted(-2, -2, 2, 2);
        stroker.keep = xf.inverted().mapRect(shown);
        stroker.reach = width * std::max(qreal(1), pen.miterLimit()) + 1;
    }
    QDashStroker dasher(&stroker);
    stroker.setMoveToHook(outlineMoveTo);
    stroker.setLineToHook(outlineLineTo);
    stroker.setCubicToHook(outlineCubicTo);
    stroker.setStrokeWidth(width);
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setMiterLimit(pen.miterLimit());
    dasher.setDashPattern(pattern);
    dasher.setDashOffset(pen.dashOffset());
    dasher.setClipRect(clip);
    dasher.setCurveThresholdFromTransform(xf);
    Outline outline;
    dasher.begin(&outline);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo())
            dasher.moveTo(e.x, e.y);
        else
            dasher.lineTo(e.x, e.y);
    }
    dasher.end();
    if (outline.types.empty())
        return;

    // The contours and their pixels (a hundredth of a pixel more for the rasteriser's rounding).
    std::vector<Contour> contours;
    const qreal sx = xf.m11();
    const qreal sy = xf.m22();
    const qreal dx = xf.dx();
    const qreal dy = xf.dy();
    // far coordinates the engine clips in its own way: drawPath draws those
    constexpr qreal limit = 1 << 20;
    bool far = false;
    qreal minX = 0, maxX = 0, minY = 0, maxY = 0;
    const auto close = [&] {
        if (contours.empty())
            return;
        const qreal left = std::min(minX * sx, maxX * sx) + dx;
        const qreal right = std::max(minX * sx, maxX * sx) + dx;
        const qreal top = std::min(minY * sy, maxY * sy) + dy;
        const qreal bottom = std::max(minY * sy, maxY * sy) + dy;
        if (!(std::abs(left) < limit && std::abs(right) < limit && std::abs(top) < limit && std::abs(bottom) < limit)) {
            far = true;
            return;
        }
        Contour &c = contours.back();
        c.x0 = int(std::floor(left - 0.01));
        c.x1 = int(std::floor(right + 0.01));
        c.y0 = int(std::floor(top - 0.01));
        c.y1 = int(std::floor(bottom + 0.01));
    };
    const int n = int(outline.types.size());
    for (int i = 0; i < n; ++i) {
        const qreal x = outline.points[2 * i];
        const qreal y = outline.points[2 * i + 1];
        if (outline.types[i] == QPainterPath::MoveToElement || contours.empty()) {
            close();
            contours.push_back(Contour{i, 0});
            minX = maxX = x;
            minY = maxY = y;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        ++contours.back().count;
    }
    close();
    if (far) {
        painter->drawPath(path);
        return;
    }

    // Contours whose pixels meet stay in one fill: a pixel's coverage comes from the contours
    // over it alone, so parts that share no pixel can be filled apart.
    const int m = int(contours.size());
    std::vector<int> parent(m);
    for (int i = 0; i < m; ++i)
        parent[i] = i;
    const auto find = [&](int i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    std::vector<int> order(m);
    for (int i = 0; i < m; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return contours[a].x0 < contours[b].x0; });
    std::vector<int> open;
    for (const int i : order) {
        const Contour &c = contours[i];
        size_t kept = 0;
        for (size_t k = 0; k < open.size(); ++k) {
            const Contour &o = contours[open[k]];
            if (o.x1 < c.x0)
                continue;
            open[kept++] = open[k];
            if (o.y0 <= c.y1 && c.y0 <= o.y1)
                parent[find(i)] = find(open[k]);
        }
        open.resize(kept);
        open.push_back(i);
    }
    std::vector<int> root(m);
    std::vector<int> top(m, INT_MAX);
    std::vector<int> right(m, INT_MIN);
    for (int i = 0; i < m; ++i) {
        root[i] = find(i);
        top[root[i]] = std::min(top[root[i]], contours[i].y0);
        right[root[i]] = std::max(right[root[i]], contours[i].x1);
    }
    // Bands of 32 rows, each from right to left: the rasteriser files a new leftmost cell first
    // in its row at once.
    const auto bandOf = [&](int i) { return top[root[i]] >> 5; };
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int ra = root[a];
        const int rb = root[b];
        if (bandOf(a) != bandOf(b))
            return bandOf(a) < bandOf(b);
        if (ra != rb)
            return right[ra] != right[rb] ? right[ra] > right[rb] : ra < rb;
        return contours[a].x0 != contours[b].x0 ? contours[a].x0 > contours[b].x0 : a < b;
    });

    // each part filled as the engine fills the whole outline after stroking
    auto *engine = static_cast<QPaintEngineEx *>(painter->paintEngine());
    const QBrush brush = pen.brush();
    std::vector<qreal> points;
    std::vector<QPainterPath::ElementType> types;
    points.reserve(outline.points.size());
    types.reserve(outline.types.size());
    const auto fill = [&] {
        if (types.empty())
            return;
        uint flags = QVectorPath::WindingFill;
        if (types.size() > 2)
            flags |= QVectorPath::NonConvexShapeMask;
        engine->fill(QVectorPath(points.data(), int(types.size()), types.data(), flags), brush);
        points.clear();
        types.clear();
    };
    // parts of a few dozen contours keep each fill's rows short
    constexpr int partContours = 48;
    int inPart = 0;
    for (int k = 0; k < m; ++k) {
        const int i = order[k];
        if (k > 0 && root[order[k - 1]] != root[i] && (inPart >= partContours || bandOf(order[k - 1]) != bandOf(i))) {
            fill();
            inPart = 0;
        }
        const Contour &c = contours[i];
        points.insert(points.end(), outline.points.begin() + 2 * c.first, outline.points.begin() + 2 * (c.first + c.count));
        types.insert(types.end(), outline.types.begin() + c.first, outline.types.begin() + c.first + c.count);
        ++inPart;
    }
    fill();
}


namespace {

// The pixels the engine's thin-line stroker steps along a line: its major axis in 26.6 fixed
// point, as it converts a device coordinate (the truncated value, kept as a double so that far
// points do not overflow).
double fixed26(double v) { return std::trunc(v * 64.0); }

// Whether the engine draws the painter's pen through its thin-line stroker, and under a
// transform of scales and moves only.
bool thinStroked(const QPainter *painter, const QTransform &xf, qreal *deviceWidth)
{
    const QPaintEngine *engine = painter->paintEngine();
    const QPaintDevice *device = painter->device();
    const QPen &pen = painter->pen();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devicePixelRatioF() != 1
        || painter->testRenderHint(QPainter::Qt4CompatiblePainting) || pen.style() <= Qt::SolidLine
        || pen.style() >= Qt::CustomDashLine || pen.dashPattern().isEmpty() || xf.type() > QTransform::TxScale)
        return false;
    const qreal scale = std::max(std::abs(xf.m11()), std::abs(xf.m22()));
    const qreal width = pen.isCosmetic() ? (pen.widthF() == 0 ? 1 : pen.widthF()) : pen.widthF() * scale;
    if (!(width > 0) || width > 1)
        return false;
    *deviceWidth = pen.isCosmetic() ? pen.widthF() : width;
    return true;
}

} // namespace

void drawAnchoredDashedPath(QPainter *painter, const QPainterPath &path)
{
    if (!painter)
        return;
    const QTransform xf = painter->combinedTransform();
    qreal deviceWidth = 0;
    bool lines = thinStroked(painter, xf, &deviceWidth);
    for (int i = 0; lines && i < path.elementCount(); ++i)
        lines = path.elementAt(i).isMoveTo() || path.elementAt(i).isLineTo();
    if (!lines) {
        drawDashedPath(painter, path);
        return;
    }
    const QPen pen = painter->pen();
    if (painter->brush().style() != Qt::NoBrush)
        painter->fillPath(path, painter->brush());
    // the pattern's length as the stroker counts it, in 64ths of a pixel
    qint64 patternLength = 0;
    for (const qreal dash : pen.dashPattern())
        patternLength += qint64(std::max(1.0, dash * 64.0));
    // Runs are drawn only within the device (and near the clip): the stroker never cuts them.
    const QPaintDevice *device = painter->device();
    QRectF shown(0, 0, device->width(), device->height());
    // Pieces start on a grid along each line, a whole number of pixels from its start, and a run
    // that starts between two grid points takes a piece of whole pixels to the next: a piece's
    // pixels depend on where it lies on the line only, and a run that starts elsewhere (beyond a
    // clip) changes no pixel within a step of this from its start.
    constexpr double step = 16;
    if (painter->hasClipping()) {
        const QRectF clip = xf.mapRect(painter->clipBoundingRect()).adjusted(-3 * step, -3 * step, 3 * step, 3 * step);
        shown &= clip;
    }
    if (shown.isEmpty())
        return;

    painter->save();
    painter->resetTransform();
    QPen thin = pen;
    thin.setWidthF(deviceWidth);
    QVector<QPointF> run;
    qint64 runPhase = 0;
    const auto flush = [&] {
        if (run.size() >= 2) {
            QPen p = thin;
            p.setDashOffset(double(((runPhase % patternLength) + patternLength) % patternLength) / 64.0);
            painter->setPen(p);
            QPainterPath part(run.first());
            for (int i = 1; i < run.size(); ++i)
                part.lineTo(run.at(i));
            painter->drawPath(part);
        }
        run.clear();
    };
    // the pattern's phase at the start of the line under way, in 64ths of a pixel
    qint64 phase = 0;
    QPointF a;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF b = xf.map(QPointF(e.x, e.y));
        if (e.isMoveTo()) {
            flush();
            a = b;
            phase = qint64(pen.dashOffset() * 64);
            continue;
        }
        const QPointF d = b - a;
        const bool vertical = std::abs(d.y()) > std::abs(d.x());
        const double length = vertical ? std::abs(d.y()) : std::abs(d.x());
        const double a26 = fixed26(vertical ? a.y() : a.x());
        // the part of the line within `shown`, as parameters from a (0) to b (1)
        double t0 = 0;
        double t1 = 1;
        const auto within = [&](double from, double by, double low, double high) {
            if (by == 0) {
                if (from < low || from > high)
                    t1 = -1;
                return;
            }
            double ta = (low - from) / by;
            double tb = (high - from) / by;
            if (ta > tb)
                std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        };
        within(a.x(), d.x(), shown.left(), shown.right());
        within(a.y(), d.y(), shown.top(), shown.bottom());
        if (length > 0 && t0 <= t1 && std::isfinite(t0) && std::isfinite(t1)) {
            // m: pixels along the major axis from a
            const auto at = [&](double m) { return a + d * (m / length); };
            const double first = t0 == 0 ? 0 : std::ceil(t0 * length);
            const double last = t1 == 1 ? length : std::floor(t1 * length);
            if (first < last) {
                const QPointF start = at(first);
                run << start;
                runPhase = phase + qint64(std::fmod(std::abs(fixed26(vertical ? start.y() : start.x()) - a26),
                                                    double(patternLength)));
                for (double m = (std::floor(first / step) + 1) * step; m < last; m += step)
                    run << at(m);
                run << (t1 == 1 ? b : at(last));
            }
        }
        // each line a run of its own: the stroker joins lines and closes a path as the run
        // holds them, which depends on where the runs are cut
        flush();
        // the stroker counts a line's length along its major axis
        const double b26 = fixed26(vertical ? b.y() : b.x());
        if (std::isfinite(b26 - a26))
            phase = (phase + qint64(std::fmod(std::abs(b26 - a26), double(patternLength)))) % patternLength;
        a = b;
    }
    flush();
    painter->restore();
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
