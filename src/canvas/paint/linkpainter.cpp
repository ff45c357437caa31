/*
 * Draws links between placed nodes, as a line or a filled arrow, and the connection points where
 * links and hierarchy connectors meet, as curves through the point or a double ring when nothing
 * joins there. Both painters work from the nodes' bounds and look up colour and width by the layer
 * index in the document, leaving out what has no layer or bound. A link goes from centres to
 * border points, is checked for overlap, shifted by its offset and then drawn. Hooks follow the
 * piece they belong to, so that their marks land on top. The painter's pen and antialiasing are
 * changed and not restored.
 */
#include "canvas/paint/linkpainter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "shell/events/drawevents.h"
#include "canvas/paint/dashedstroke.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::utils::borderPointFrom;
using ::com::vorlen::utils::borderSegment;
using ::com::vorlen::utils::boundCentre;
using ::com::vorlen::utils::clampedRect;
using ::com::vorlen::utils::documentLayer;
using ::com::vorlen::utils::isConnectionPoint;
using ::com::vorlen::utils::LinkSegment;
using ::com::vorlen::utils::shiftSegment;
using ::com::vorlen::utils::truncInt;

namespace {

constexpr double pi = 3.141592653589793;

const config::ConfigProps *configProps() { return config::ConfigUtil::currentConfig()->props(); }

// A layer may have no colour; an invalid QColor then stands in, so that callers need no null test.
QColor colourOf(const Layer *layer) { return layer->color() ? *layer->color() : QColor(); }

QPointF unit(double angle) { return {std::cos(angle), std::sin(angle)}; }

// The pen of a link on the layer: solid when directed, dashed otherwise.
void setLinkPen(QPainter *painter, const Layer *layer, bool directed)
{
    // Must run before the z-order number too, which is drawn in whatever pen the painter holds.
    // Dash lengths are in units of the pen width, so they grow with the layer's width.
    painter->setPen(QPen(colourOf(layer), layer->width(), directed ? Qt::SolidLine : Qt::DashLine));
    painter->setRenderHint(QPainter::Antialiasing, true);
}

// Both border points lie in order between the two centres, along x or along y; otherwise the
// nodes overlap so far that the points cross.
bool inOrder(const QPointF &fromCentre, const QPointF &fromEnd, const QPointF &toEnd, const QPointF &toCentre)
{
    // Accepts either direction, and one axis is enough. Centres (0, 0) and (100, 40) with border
    // points (20, 8) and (80, 32) pass. Centres (0, 0) and (30, 3) with points (20, 2) and (10, 1)
    // fail on both axes, as the points have changed places.
    const auto chain = [](double a, double b, double c, double d) {
        return (a <= b && b <= c && c <= d) || (a >= b && b >= c && c >= d);
    };
    return chain(fromCentre.x(), fromEnd.x(), toEnd.x(), toCentre.x())
           || chain(fromCentre.y(), fromEnd.y(), toEnd.y(), toCentre.y());
}

// Head and shaft in one closed shape: the tip at the to-end, barbs 30 degrees off the shaft.
QPolygonF arrowPolygon(const LinkSegment &s, int w)
{
    // a is the thickness of a barb's end, t the barb's length and h half the shaft's width. Width
    // 10 gives a = 5, t = 20, h = 5; width 2 gives 4, 10 and 1. The minimum of 9 for t keeps the
    // shaft at least 1 wide: width 0 gives h = 0.5.
    const double a = w <= 8 ? 4 : w * 0.5;
    const double t = std::max(9.0, w + 2 * a);
    const double h = (t - 2 * a) / 2;
    // The angle points from the tip back along the shaft, so the barbs at 30 degrees to either
    // side of it trail behind the tip.
    const double q = s.angle;
    const QPointF &E = s.toEnd;
    const QPointF &S = s.fromEnd;
    const QPointF barb1 = E + t * unit(q - pi / 6);
    const QPointF barb2 = E + t * unit(q + pi / 6);
    // A barb's end lies t / 2 off the axis, as the sine of 30 degrees is one half; moved in by a,
    // it is h off, exactly on the shaft's edge. The shaft's sides therefore run parallel, and a
    // change to t or h alone would skew them. The points go round the outline, down one side and
    // back up the other.
    return QPolygonF(QVector<QPointF>{E, barb1, barb1 + a * unit(q + pi / 2), S + h * unit(q - pi / 2), S + h * unit(q + pi / 2),
                      barb2 + a * unit(q - pi / 2), barb2});
}

} // namespace

// fireHooks governs only the closing OnAfterDrawOneLink; the line and arrow hooks fire whenever
// their piece is drawn. Nodes that overlap too far get no line, but still the number.
void paintLink(MainWindow *window, QPainter *painter, LinkRef *linkRef, int number, bool fireHooks)
{
    if (!painter || !linkRef)
        return;
    const Link *link = linkRef->link();
    // A layer index outside the document's list would be read out of range: such a link stays
    // invisible.
    const Layer *layer = link ? documentLayer(link->layer()) : nullptr;
    const GeNode *fromNode = linkRef->fromNoteRef();
    const GeNode *toNode = linkRef->toNoteRef();
    const Rect *F = fromNode ? fromNode->bound() : nullptr;
    const Rect *T = toNode ? toNode->bound() : nullptr;
    if (!layer || !F || !T)
        return;
    QColor c = colourOf(layer);
    const int w = layer->width();
    const bool directed = link->direction();
    setLinkPen(painter, layer, directed);

    const QPointF cF = boundCentre(F);
    const QPointF cT = boundCentre(T);
    const std::optional<LinkSegment> border = borderSegment(F, T);
    if (border && inOrder(cF, border->fromEnd, border->toEnd, cT)) {
        // The offset is applied after the order check, because inOrder compares the border points
        // with the unshifted centres.
        const std::optional<LinkSegment> s = shiftSegment(*border, linkRef->offset());
        if (!s)
            return; // shorter than one unit: not even the number
        const QPointF &E = s->toEnd;
        const QPointF &S = s->fromEnd;
        // A directed link into a connection point gets no head unless the configuration asks for
        // it, since the curve through the point carries it on. It then goes through the line
        // branch with the solid pen set above.
        if (!directed || (isConnectionPoint(const_cast<GeNode *>(toNode)) && !configProps()->showConnectArrow())) {
            // QPen's default square cap reaches half the width beyond a line's end. With width 4
            // both ends move in by 2, so that the caps stop at the border points.
            const QPointF pull = (w / 2.0) * unit(s->angle); // both ends in by half the pen
            QPolygonF line(QVector<QPointF>{E + pull, S - pull});
            QPainterPath path;
            path.addPolygon(line);
            // thin dashes as a whole render of any view draws them
            drawAnchoredDashedPath(painter, path);
            OnAfterDrawOneLinkLine::fire(window, painter, linkRef, &line, &c);
        } else {
            QPolygonF arrow = arrowPolygon(*s, w);
            QPainterPath path;
            path.addPolygon(arrow);
            path.closeSubpath();
            // Filled without an outline, so the pen adds nothing to the arrow's size, and the
            // painter's own brush stays as it was.
            painter->fillPath(path, QBrush(c, Qt::SolidPattern));
            OnAfterDrawOneLinkArrow::fire(window, painter, linkRef, &arrow, &c);
        }
        if (fireHooks)
            OnAfterDrawOneLink::fire(window, painter, linkRef, truncInt(E.x()), truncInt(E.y()), truncInt(S.x()),
                                     truncInt(S.y()));
    }
    // Placed midway between the centres, not on the shifted line, so links between the same two
    // nodes put their numbers at the same spot whatever their offsets.
    paintZOrderNumber(truncInt((cF.x() + cT.x()) / 2), truncInt((cF.y() + cT.y()) / 2), number, painter);
}

void paintConnectionPoint(MainWindow *window, QPainter *painter, NoteRef *noteRef, bool fireHooks)
{
    if (!painter || !noteRef || !noteRef->bound())
        return;
    const Rect &B = *noteRef->bound();
    const QPointF C = boundCentre(&B);
    bool drawn = false;
    if (fireHooks) {
        // A connection point paints no background, so the two background hooks fire back to back,
        // before any curve.
        OnBeforeDrawOneNoteBackground::fire(window, painter, noteRef);
        OnAfterDrawOneNoteBackground::fire(window, painter, noteRef);
    }

    // Each incoming link joins each outgoing one of the same layer and direction.
    const QVector<LinkRef *> incoming = noteRef->inGeList()->list();
    const QVector<LinkRef *> outgoing = noteRef->outGeList()->list();
    // Two incoming and three outgoing links that all match give six curves. A pair that differs in
    // layer or direction is passed over.
    for (LinkRef *r : incoming) {
        const Link *in = r->link();
        for (LinkRef *s : outgoing) {
            const Link *out = s->link();
            if (!in || !out || in->layer() != out->layer() || in->direction() != out->direction())
                continue;
            const Layer *layer = documentLayer(in->layer());
            if (!layer)
                continue; // a layer the document does not have: invisible
            setLinkPen(painter, layer, in->direction());
            const GeNode *before = r->fromNoteRef();
            const GeNode *after = s->toNoteRef();
            const std::optional<QPointF> entry =
                before && before->bound() ? borderPointFrom(boundCentre(before->bound()), &B) : std::nullopt;
            const std::optional<QPointF> exit =
                after && after->bound() ? borderPointFrom(boundCentre(after->bound()), &B) : std::nullopt;
            if (entry && exit) {
                QPainterPath path(*entry);
                // The first control point is the start itself and the second the centre, so the
                // curve heads for the centre when it leaves and comes from there when it arrives.
                path.cubicTo(*entry, C, *exit);
                painter->drawPath(path);
                QColor c = colourOf(layer);
                OnAfterDrawOneCurveLink::fire(noteRef, r, s, entry->x(), entry->y(), C.x(), C.y(), exit->x(),
                                              exit->y(), &c, layer->width(), in->direction());
            }
            // Set for a matching pair on an existing layer even when an end had no border point,
            // so such a pair also keeps the ring away.
            drawn = true;
        }
    }

    // Hierarchy: each upper node joins each lower node through the centre, each end on the
    // middle of the side its arrangement faces.
    const QPointF right(double(B.left) + B.width, C.y());
    const QPointF left(B.left, C.y());
    // Summed in double, as top plus height could overflow an int.
    const QPointF bottom(C.x(), double(B.top) + B.height);
    const QPointF top(C.x(), B.top);
    enum Facing { None, Sideways, Vertical };
    // Picks the side by where the other node's centre lies; equal coordinates go to the left or
    // top. A node without a bound or with an unlisted arrangement adds no point, and so gets no
    // curve.
    const auto attach = [&](const Rect *other, Facing facing, QVector<QPointF> *points) {
        if (!other || facing == None)
            return;
        const QPointF o = boundCentre(other);
        if (facing == Sideways)
            points->append(o.x() > C.x() ? right : left);
        else
            points->append(o.y() > C.y() ? bottom : top);
    };
    // An upper node faces by its own arrangement, the lower nodes by the connection point's.
    QVector<QPointF> upper;
    for (GeNode *q : noteRef->upperNodeList()->list()) {
        const int a = q->lowerArrangement();
        // Arrangement 2 counts as sideways here but as vertical for the connection point's own
        // value below, so the two tests cannot be merged.
        attach(q->bound(), a == 0 || a == 2 ? Sideways : a == 1 || a == 3 ? Vertical : None, &upper);
    }
    QVector<QPointF> lower;
    const int own = noteRef->lowerArrangement();
    const Facing lowerFacing = own == 0 || own == 3 ? Sideways : own == 1 || own == 2 ? Vertical : None;
    for (GeNode *r : noteRef->lowerNodeList()->list())
        attach(r->bound(), lowerFacing, &lower);
    const Note *content = noteRef->note();
    const Layer *nodeLayer = content ? documentLayer(content->layer()) : nullptr;
    // The connectors take the layer of the point's own content and a solid pen. With no lower
    // points the loops draw nothing and drawn stays as it was.
    if (!upper.isEmpty() && nodeLayer) {
        setLinkPen(painter, nodeLayer, true);
        for (const QPointF &u : upper) {
            for (const QPointF &l : lower) {
                QPainterPath path(u);
                path.quadTo(C, l);
                painter->drawPath(path);
                drawn = true;
            }
        }
    }

    // The ring shows only when no curve was drawn. A point with incoming links but no outgoing
    // ones gets it only if the configuration shows unconnected points; one without links gets it
    // regardless.
    if (!drawn && (configProps()->showNotConnected() || (incoming.isEmpty() && outgoing.isEmpty()))) {
        const QColor *border = SingleDocUtil::currentDocument()->props()->borderColor();
        QColor c = border ? *border : QColor();
        painter->setPen(QPen(c, 1, Qt::SolidLine));
        // a bound can be anything an int holds
        const QRect outer = clampedRect(B.left, B.top, B.width, B.height);
        // Widened to 64 bits before the arithmetic, so that a left near the int limit does not
        // wrap. The inner ring sits 3 in on every side: width 20 becomes 14.
        const QRect inner = clampedRect(qint64(B.left) + 3, qint64(B.top) + 3, qint64(B.width) - 6, qint64(B.height) - 6);
        // Only the pen is set here; the ellipses are filled with whatever brush the painter holds.
        painter->drawEllipse(outer);
        painter->drawEllipse(inner);
        OnAfterDrawNoteEllipse::fire(noteRef, QStringLiteral("Inner"), outer.x(), outer.y(), outer.width(),
                                     outer.height(), &c);
        OnAfterDrawNoteEllipse::fire(noteRef, QStringLiteral("Outer"), inner.x(), inner.y(), inner.width(),
                                     inner.height(), &c);
    }
    // Fires last, and also when nothing was drawn, so that marks on the point lie above its curves
    // or ring.
    if (fireHooks)
        OnAfterDrawOneNote::fire(window, painter, noteRef);
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
