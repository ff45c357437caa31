/*
 * Works out and draws the lines that join a node to its lower nodes. arrangementLines turns the
 * bounds into boxes, picks a route for each lower node by the arrangement, and adds a short tick
 * on each side of the node that connectors leave from. paintArrangementLines strokes the result in
 * the layer's colour and announces each tick to listeners. The computing half needs no painter and
 * changes nothing in the document.
 */
#include "canvas/paint/arrangementpainter.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "shell/events/drawevents.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::utils::clampCoordinate;
using ::com::vorlen::utils::documentLayer;
using ::com::vorlen::utils::elementOfRef;
using ::com::vorlen::utils::isConnectionPoint;

namespace {

// Connectors bend within this distance of their end.
const int corner = 20;

// A node's box: edges, centre in doubles, and the integer centre the side tests use. A bound
// can be anything an int holds, so edges and centres are wide.
struct Box {
    // boxOf fills these by position, so the order of the fields matters.
    qint64 L, T, W, H;
    double cx, cy;
    qint64 icx, icy;
    qint64 R() const { return L + W; }
    qint64 B() const { return T + H; }
};

// The integer centre drops the half: left 10 and width 5 give cx 12.5 but icx 12.
Box boxOf(const Rect &r)
{
    return {r.left, r.top, r.width, r.height, r.left + r.width * 0.5, r.top + r.height * 0.5,
            r.left + qint64(r.width / 2), r.top + qint64(r.height / 2)};
}

// Null when the node has no content or its layer is not found; both callers then draw nothing. The
// const_cast is there because elementOfRef takes a non-const pointer.
const Layer *layerOf(const GeNode *element)
{
    const PdeNode *content = elementOfRef(const_cast<GeNode *>(element));
    return content ? documentLayer(content->layer()) : nullptr;
}

// The routes. p's main axis runs from the node's side to a bus line at m, then along it to
// the lower node, which it reaches across a corner (Line) or a curve (Tangent).

QPainterPath sidewaysRoute(const Box &e, const Box &u, bool toRight, double mx, double hw, bool tangent)
{
    // The corner shrinks with the height difference and carries its sign. A lower node 8 units
    // further down gives d = 8, so the run along the bus has no length and the bend starts at
    // e.cy; one 50 units up gives -20, and the bend starts 20 below its centre. At equal height
    // the route is a straight line.
    const double d = std::clamp(u.cy - e.cy, -double(corner), double(corner));
    const double sign = toRight ? 1 : -1;
    // Both ends stop half a pen width outside the boxes. QPen's default square cap adds that half
    // again, so the stroke meets the edge without running into the node.
    const double end = toRight ? u.L - hw : u.R() + hw;
    QPainterPath p(QPointF(toRight ? e.R() + hw : e.L - hw, e.cy));
    p.lineTo(mx, e.cy);
    p.lineTo(mx, u.cy - d);
    if (tangent) {
        // The control point at the bus and the node's height makes the curve leave along the bus
        // and arrive level.
        p.quadTo(mx, u.cy, end, u.cy);
    } else {
        p.quadTo(mx, u.cy, mx + sign * std::abs(d), u.cy);
        p.lineTo(end, u.cy);
    }
    return p;
}

// The same construction as sidewaysRoute with the axes exchanged: my is the height of a horizontal
// bus, and d limits the bend by the horizontal distance.
QPainterPath verticalRoute(const Box &e, const Box &u, bool below, double my, double hw, bool tangent)
{
    const double d = std::clamp(u.cx - e.cx, -double(corner), double(corner));
    const double sign = below ? 1 : -1;
    const double end = below ? u.T - hw : u.B() + hw;
    QPainterPath p(QPointF(e.cx, below ? e.B() + hw : e.T - hw));
    p.lineTo(e.cx, my);
    p.lineTo(u.cx - d, my);
    if (tangent) {
        p.quadTo(u.cx, my, u.cx, end);
    } else {
        p.quadTo(u.cx, my, u.cx, my + sign * std::abs(d));
        p.lineTo(u.cx, end);
    }
    return p;
}

// Leaves the top or bottom edge vertically, reaches the lower node horizontally.
QPainterPath vertToHorzRoute(const Box &e, const Box &u, double hw, bool tangent)
{
    // The comparisons are strict, so an equal centre counts as above or to the left.
    // arrangementLines chooses the tick's side by the same test; the two must agree, or the tick
    // sits on the edge the connector does not leave from.
    const bool below = u.icy > e.icy;
    const bool right = u.icx > e.icx;
    const double end = right ? u.L - hw : u.R() + hw;
    QPainterPath p(QPointF(e.cx, below ? e.B() + hw : e.T - hw));
    // There is no shared bus here: the stem runs down or up at e.cx itself. For a node below and
    // to the right with its centre at 200, it stops at 180 and bends to (e.cx + 20, 200).
    p.lineTo(e.cx, below ? u.cy - corner : u.cy + corner);
    if (tangent) {
        p.quadTo(e.cx, u.cy, end, u.cy);
    } else {
        p.quadTo(e.cx, u.cy, right ? e.cx + corner : e.cx - corner, u.cy);
        p.lineTo(end, u.cy);
    }
    return p;
}

// Leaves the left or right edge horizontally, reaches the lower node vertically.
QPainterPath horzToVertRoute(const Box &e, const Box &u, double hw, bool tangent)
{
    // As in vertToHorzRoute, but here the horizontal comparison picks the edge the connector
    // leaves from.
    const bool below = u.icy > e.icy;
    const bool right = u.icx > e.icx;
    const double end = below ? u.T - hw : u.B() + hw;
    QPainterPath p(QPointF(right ? e.R() + hw : e.L - hw, e.cy));
    p.lineTo(right ? u.cx - corner : u.cx + corner, e.cy);
    if (tangent) {
        p.quadTo(u.cx, e.cy, u.cx, end);
    } else {
        p.quadTo(u.cx, e.cy, u.cx, below ? e.cy + corner : e.cy - corner);
        p.lineTo(u.cx, end);
    }
    return p;
}

} // namespace

// Empty for a null element, a missing or hidden layer, or a node without a bound. Lower nodes
// without a bound are passed over.
ArrangementLines arrangementLines(const GeNode *element)
{
    ArrangementLines out;
    const Layer *layer = element ? layerOf(element) : nullptr;
    if (!layer || !layer->visible() || !element->bound())
        return out;
    const Box e = boxOf(*element->bound());
    QVector<Box> lower;
    for (GeNode *u : element->lowerNodeList()->list()) {
        if (u && u->bound())
            lower.append(boxOf(*u->bound()));
    }
    const int width = layer->width();
    const double hw = width * 0.5;
    const bool tangent = element->mindLinkMode() == int(MindLinkMode::Tangent);
    const int c = element->cascadeOffset();
    // which sides connectors leave from: the first or the second of the arrangement's pair
    bool first = false;
    bool second = false;
    const int arrangement = element->lowerArrangement();
    switch (arrangement) {
    case int(MindArrangement::LeftAndRight):
    case int(MindArrangement::TopAndBottom): {
        // Lower nodes past the node's centre go to the far side (right or below), the others to
        // the near side; each side's connectors meet on a bus halfway to its nearest lower node.
        const bool vertical = arrangement == int(MindArrangement::TopAndBottom);
        const auto start = [vertical](const Box &b) { return vertical ? b.T : b.L; };
        const auto end = [vertical](const Box &b) { return vertical ? b.B() : b.R(); };
        const auto beyond = [vertical, &e](const Box &u) { return vertical ? u.icy > e.icy : u.icx > e.icx; };
        // Neutral starting values for max and min. A side without lower nodes keeps its value,
        // which is then not read below.
        qint64 nearBus = std::numeric_limits<int>::min();
        qint64 farBus = std::numeric_limits<int>::max();
        // A pass of its own, since a side's bus must be known before its first route is built.
        for (const Box &u : lower) {
            if (beyond(u))
                farBus = std::min(farBus, start(u));
            else
                nearBus = std::max(nearBus, end(u));
        }
        if (c > 0) {
            // A positive cascade offset fixes the bus at that distance from the node, wherever the
            // lower nodes are. The doubling cancels the halving below: with start 100 and c = 30,
            // nearBus is 40 and m is (100 + 40) / 2 = 70.
            nearBus = start(e) - 2 * qint64(c);
            farBus = end(e) + 2 * qint64(c);
        }
        for (const Box &u : lower) {
            const bool far = beyond(u);
            // With the node's far edge at 200 and far nodes starting at 260 and 300, both
            // connectors use m = 230.
            const double m = far ? (end(e) + farBus) / 2.0 : (start(e) + nearBus) / 2.0;
            out.connectors.append(vertical ? verticalRoute(e, u, far, m, hw, tangent)
                                           : sidewaysRoute(e, u, far, m, hw, tangent));
            (far ? second : first) = true;
        }
        break;
    }
    case int(MindArrangement::VertToHorz):
        for (const Box &u : lower) {
            out.connectors.append(vertToHorzRoute(e, u, hw, tangent));
            (u.icy > e.icy ? second : first) = true;
        }
        break;
    case int(MindArrangement::HorzToVert):
        for (const Box &u : lower) {
            out.connectors.append(horzToVertRoute(e, u, hw, tangent));
            (u.icx > e.icx ? second : first) = true;
        }
        break;
    default:
        return out;
    }

    // Connection points keep their connectors but get no ticks.
    if (isConnectionPoint(const_cast<GeNode *>(element)))
        return out;
    // Half the tick's length, 5 units more than half the connector's width: a width of 3 gives 1 +
    // 5 = 6.
    const qint64 o = width / 2 + 5;
    const qint64 mx = e.L + e.W / 2;
    const qint64 my = e.T + e.H / 2;
    const auto tick = [](qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
        // QLine holds ints while these sums are 64 bits wide.
        return QLine(clampCoordinate(x1), clampCoordinate(y1), clampCoordinate(x2), clampCoordinate(y2));
    };
    // In these two arrangements connectors leave through the top or bottom edge, so the ticks lie
    // flat along it; in the others they stand upright on the left or right edge.
    const bool across = arrangement == int(MindArrangement::TopAndBottom)
                        || arrangement == int(MindArrangement::VertToHorz);
    if (across) {
        if (first)
            out.ticks.append({QStringLiteral("Top"), tick(mx - o, e.T, mx + o, e.T)});
        if (second)
            out.ticks.append({QStringLiteral("Bottom"), tick(mx - o, e.B(), mx + o, e.B())});
    } else {
        if (first)
            out.ticks.append({QStringLiteral("Left"), tick(e.L, my - o, e.L, my + o)});
        if (second)
            out.ticks.append({QStringLiteral("Right"), tick(e.R(), my - o, e.R(), my + o)});
    }
    return out;
}

void paintArrangementLines(QPainter *painter, GeNode *element)
{
    if (!painter)
        return;
    const ArrangementLines lines = arrangementLines(element);
    const Layer *layer = element ? layerOf(element) : nullptr;
    if (!layer || !layer->visible())
        return;
    QColor colour = layer->color() ? *layer->color() : QColor();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(colour, layer->width(), Qt::SolidLine));
    for (const QPainterPath &p : lines.connectors)
        painter->drawPath(p);
    // Ticks are one unit thick whatever the layer's width, which serves only the connectors.
    painter->setPen(QPen(colour, 1, Qt::SolidLine));
    for (const ArrangementTick &t : lines.ticks) {
        painter->drawLine(t.line);
        // Fired once for each tick, after it is drawn. The colour is a local of this function, so
        // a listener must not keep the pointer beyond the call.
        OnAfterDrawNoteBorderLine::fire(element, t.side, t.line.x1(), t.line.y1(), t.line.x2(), t.line.y2(), &colour);
    }
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
