// A paint device that keeps nothing but the box of what is drawn on it: each drawing call's
// device box, grown by half its pen and a pixel of antialiasing; text by its item's advance,
// ascent and descent. Painting an element on it says where painting it on a picture lands.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <algorithm>
#include <limits>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// Collects the device box of every drawing call, grown by half the pen and a pixel of
// antialiasing; text by its item's advance, ascent and descent.
class ExtentEngine : public QPaintEngine {
public:
    // With all features claimed, QPainter emulates nothing and passes coordinates untransformed,
    // so the engine has to apply the transform itself in add.
    ExtentEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Device coordinates; null until something is drawn. begin does not reset it, so a second
    // painter on the same device adds to the first one's box.
    QRectF box;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Only the parts flagged as changed are read; the others keep their last value. A pen thinner
    // than 1, the zero-width one included, counts as 1, so halfPen stays at 0.5 or more; width 4
    // gives 2. The pen style is not looked at, so shapes drawn without an outline are grown too.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            halfPen = std::max(1.0, state.pen().widthF()) / 2;
    }

    // A Bézier curve stays within the hull of its control points, so their box holds the curve
    // without its extremes being solved for.
    void drawPath(const QPainterPath &path) override { add(path.controlPointRect(), halfPen); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        add(QPolygonF(QVector<QPointF>(points, points + count)).boundingRect(), halfPen);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QVector<QPointF> p;
        p.reserve(count);
        for (int i = 0; i < count; ++i)
            p << QPointF(points[i]);
        drawPolygon(p.constData(), count, mode);
    }
    void drawLines(const QLineF *lines, int count) override
    {
        // Lines may run right to left. Unnormalized, one from x = 10 to x = 0 has width -10, and
        // growing it by 2 would give 8 to 2 in place of -2 to 12.
        for (int i = 0; i < count; ++i)
            add(QRectF(lines[i].p1(), lines[i].p2()).normalized(), halfPen);
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())).normalized(), halfPen);
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(rects[i].normalized(), halfPen);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(QRectF(rects[i]).normalized(), halfPen);
    }
    void drawEllipse(const QRectF &r) override { add(r.normalized(), halfPen); }
    void drawEllipse(const QRect &r) override { add(QRectF(r).normalized(), halfPen); }
    void drawPoints(const QPointF *points, int count) override
    {
        // A point is an empty rectangle; the pen gives it its size.
        for (int i = 0; i < count; ++i)
            add(QRectF(points[i], points[i]), halfPen);
    }
    void drawPoints(const QPoint *points, int count) override
    {
        for (int i = 0; i < count; ++i)
            add(QRectF(QPointF(points[i]), QPointF(points[i])), halfPen);
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override { add(r.normalized(), 0); }
    void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        add(r.normalized(), 0);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &, const QPointF &) override { add(r.normalized(), 0); }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // The point given is the baseline's start, so the box begins one ascent higher: baseline
        // 100, ascent 12 and descent 3 give 88 to 103.
        add(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()).normalized(), 0);
    }

private:
    QTransform transform;
    double halfPen = 0.5;

    void add(const QRectF &r, double grow)
    {
        // The pen is grown before the transform, as it scales with the view, and the antialiasing
        // pixel after it, as that is a device pixel. At scale 2 an edge pair 10 to 20 with half
        // pen 1 becomes 9 to 21, then 18 to 42, then 17 to 43.
        const QRectF device = transform.mapRect(r.adjusted(-grow, -grow, grow, grow)).adjusted(-1, -1, 1, 1);
        box = box.isNull() ? device : box.united(device);
    }
};

class ExtentDevice : public QPaintDevice {
public:
    ExtentEngine engine;
    // The engine is a member of the device, so its box can still be read once the painter has
    // ended.
    QPaintEngine *paintEngine() const override { return const_cast<ExtentEngine *>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            // Huge, yet within an int, so that the device's size sets no practical limit to what
            // is drawn.
            return 1 << 30;
        case PdmWidthMM:
        case PdmHeightMM:
            // Dividing first keeps the product within an int; 25 stands for the millimetres of an
            // inch at 96 dots.
            return (1 << 30) / 96 * 25;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // Fonts sized in points are resolved against this density, so text boxes are those of
            // a 96 dpi picture.
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
};

}}}}} // namespace com::vorlen::pinwell::ui::basic
