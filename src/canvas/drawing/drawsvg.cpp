/*
 * Turns points or box corners into a small SVG document with one element. Each public writer first
 * works out the bounding box, then builds the geometry attributes, and passes both to frame, which
 * adds the viewBox and the style text and returns the box with the text filled in. The pen and
 * fill are read from the current configuration during each call, so a preview follows a changed
 * setting. No state is kept between calls.
 */
#include "canvas/drawing/drawsvg.h"

#include "docmodel/config/configutil.h"

#include <QColor>
#include <algorithm>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

namespace {

using config::ConfigProps;
using config::ConfigUtil;

// Wide arithmetic: sizes and midpoints of far-apart points must not overflow an int.
QString num(qint64 v) { return QString::number(v); }

// Alpha 0 to 255 becomes 0 to 1 with six significant digits: 128 gives 0.501961.
QString opacity(const QColor &c) { return QString::number(c.alpha() / 255.0, 'g', 6); }

QString rgb(const QColor &c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

// The truncated midpoint of two coordinates.
qint64 mid(int a, int b) { return (qint64(a) + qint64(b)) / 2; }

// Filled carries both opacities and FilledPlain none; the public PolylineStyle::Filled maps to
// FilledPlain, not to Filled.
enum class Style { FreeHand, Outline, Filled, FilledPlain };

// Builds the style from shared pieces. A missing pen colour falls back to opaque black, and a
// missing fill colour to opaque grey, the latter only while filling is switched on.
QString styleText(Style style)
{
    const ConfigProps *props = ConfigUtil::currentConfig()->props();
    const QColor pen = props->penColor() ? *props->penColor() : QColor(0, 0, 0, 255);
    const QString stroke = QStringLiteral("stroke:") + rgb(pen) + QStringLiteral(";stroke-width:")
                           + QString::number(props->penWidth());
    const QString strokeOpacity = QStringLiteral(";stroke-opacity:") + opacity(pen);
    if (style == Style::FreeHand || style == Style::Outline)
        return QStringLiteral("fill:none;") + stroke + (style == Style::FreeHand ? strokeOpacity : QString());

    // With filling off, these defaults stay, so a Filled element gets fill:none with a
    // fill-opacity of 1.
    QString fill = QStringLiteral("none");
    QString fillOpacity = QStringLiteral("1");
    if (props->fill()) {
        const QColor f = props->fillColor() ? *props->fillColor() : QColor(100, 100, 100, 255);
        fill = rgb(f);
        fillOpacity = opacity(f);
    }
    if (style == Style::FilledPlain)
        return QStringLiteral("fill:") + fill + QLatin1Char(';') + stroke;
    return QStringLiteral("fill:") + fill + QStringLiteral(";fill-opacity:") + fillOpacity + QLatin1Char(';') + stroke
           + strokeOpacity;
}

// The frame around one element: `attributes` are the geometry attributes, each with its
// leading blank.
DrawnSvg frame(DrawnSvg box, const QString &element, const QString &attributes, Style style)
{
    // The bounds are inclusive, so the viewBox is one larger than the difference: 10 to 30 gives a
    // width of 21. The placement's bound for the same box is 22 wide.
    box.text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"")
               + num(box.minX) + QLatin1Char(' ') + num(box.minY) + QLatin1Char(' ')
               + num(qint64(box.maxX) - box.minX + 1) + QLatin1Char(' ') + num(qint64(box.maxY) - box.minY + 1)
               + QStringLiteral("\"><") + element + attributes + QStringLiteral(" style=\"") + styleText(style)
               + QStringLiteral("\"/></svg>");
    return box;
}

QString attribute(const char *name, const QString &value)
{
    // The leading blank lets callers join attributes directly behind the element name.
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + value + QLatin1Char('"');
}

DrawnSvg boxOfPoints(const DrawPoints &points)
{
    DrawnSvg box;
    if (points.isEmpty())
        return box;
    // Seeding from the first point keeps the default zeros out: a lone point (40, 50) gives 40 to
    // 40, not 0 to 40.
    box.minX = box.maxX = points.first().x();
    box.minY = box.maxY = points.first().y();
    for (const QPoint &p : points) {
        box.minX = std::min(box.minX, p.x());
        box.maxX = std::max(box.maxX, p.x());
        box.minY = std::min(box.minY, p.y());
        box.maxY = std::max(box.maxY, p.y());
    }
    return box;
}

// Sorts the corners per axis, so a drag up or to the left gives the same box as the opposite drag.
DrawnSvg boxOfCorners(int x1, int y1, int x2, int y2)
{
    DrawnSvg box;
    box.minX = std::min(x1, x2);
    box.maxX = std::max(x1, x2);
    box.minY = std::min(y1, y2);
    box.maxY = std::max(y1, y2);
    return box;
}

// "x y" of a point, or of the midpoint of two.
QString pair(const QPoint &p) { return num(p.x()) + QLatin1Char(' ') + num(p.y()); }
// The midpoint of (0, 0) and (5, 10) is written "2 5", because the halves are cut to whole
// numbers.
QString midPair(const QPoint &a, const QPoint &b) { return num(mid(a.x(), b.x())) + QLatin1Char(' ') + num(mid(a.y(), b.y())); }

} // namespace

DrawnSvg writePolylineSvg(const DrawPoints &points, PolylineStyle style)
{
    QStringList coords;
    coords.reserve(points.size());
    for (const QPoint &p : points)
        coords << num(p.x()) + QLatin1Char(',') + num(p.y());
    const Style s = style == PolylineStyle::FreeHand ? Style::FreeHand
                    : style == PolylineStyle::Outline ? Style::Outline
                                                      : Style::FilledPlain;
    return frame(boxOfPoints(points), QStringLiteral("polyline"), attribute("points", coords.join(QLatin1Char(' '))), s);
}

// Joins the vertices with straight lines: (0, 0), (10, 0), (10, 10) closed gives "M 0 0 L 10 0 L
// 10 10 Z".
DrawnSvg writeSegmentsSvg(const DrawPoints &points, bool closed)
{
    QString d;
    for (int i = 0; i < points.size(); ++i)
        d += (i == 0 ? QStringLiteral("M ") : QStringLiteral(" L ")) + pair(points.at(i));
    if (closed)
        d += QStringLiteral(" Z");
    return frame(boxOfPoints(points), QStringLiteral("path"), attribute("d", d), Style::Filled);
}

// Smooths the figure by using vertices as control points of quadratic curves that meet at the
// midpoints between neighbours. Such curves stay within the hull of their points, so the box of
// the vertices also holds the curve.
DrawnSvg writePathSvg(const DrawPoints &points, bool closed)
{
    const int n = points.size();
    QString d;
    // One point cannot close: it is written open.
    if (n > 0 && (!closed || n < 2)) {
        // An open path keeps its real end points: (0, 0), (10, 0), (10, 10) gives "M 0 0 L 5 0 Q
        // 10 0 10 5 L 10 10". Two points give a plain line.
        d = QStringLiteral("M ") + pair(points.at(0));
        if (n > 2)
            d += QStringLiteral(" L ") + midPair(points.at(0), points.at(1));
        for (int i = 1; i <= n - 2; ++i)
            d += QStringLiteral(" Q ") + pair(points.at(i)) + QLatin1Char(' ') + midPair(points.at(i), points.at(i + 1));
        d += QStringLiteral(" L ") + pair(points.at(n - 1));
    } else if (n > 0) {
        // A closed path starts at the first midpoint and bends round every vertex, the first one
        // last. The same three points give "M 5 0 Q 10 0 10 5 Q 10 10 5 5 Q 0 0 5 0 Z".
        d = QStringLiteral("M ") + midPair(points.at(0), points.at(1));
        for (int i = 1; i <= n - 2; ++i)
            d += QStringLiteral(" Q ") + pair(points.at(i)) + QLatin1Char(' ') + midPair(points.at(i), points.at(i + 1));
        d += QStringLiteral(" Q ") + pair(points.at(n - 1)) + QLatin1Char(' ') + midPair(points.at(n - 1), points.at(0));
        d += QStringLiteral(" Q ") + pair(points.at(0)) + QLatin1Char(' ') + midPair(points.at(0), points.at(1));
        d += QStringLiteral(" Z");
    }
    return frame(boxOfPoints(points), QStringLiteral("path"), attribute("d", d), Style::Filled);
}

DrawnSvg writeRectSvg(int x1, int y1, int x2, int y2)
{
    const DrawnSvg box = boxOfCorners(x1, y1, x2, y2);
    // Here the size is the plain difference, without the viewBox's extra one: corners (30, 10) and
    // (10, 25) give x 10, y 10, width 20, height 15.
    const QString attributes = attribute("x", num(box.minX)) + attribute("y", num(box.minY))
                               + attribute("width", num(qint64(box.maxX) - box.minX))
                               + attribute("height", num(qint64(box.maxY) - box.minY));
    return frame(box, QStringLiteral("rect"), attributes, Style::Filled);
}

DrawnSvg writeEllipseSvg(int x1, int y1, int x2, int y2)
{
    const DrawnSvg box = boxOfCorners(x1, y1, x2, y2);
    const qint64 cx = mid(box.minX, box.maxX);
    const qint64 cy = mid(box.minY, box.maxY);
    // From 10 to 30 the centre is 20 and the radius 11. The added one keeps both radii at 1 or
    // more, since SVG does not render an ellipse with a zero radius.
    const QString attributes = attribute("cx", num(cx)) + attribute("cy", num(cy))
                               + attribute("rx", num(cx - box.minX + 1)) + attribute("ry", num(cy - box.minY + 1));
    return frame(box, QStringLiteral("ellipse"), attributes, Style::Filled);
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
