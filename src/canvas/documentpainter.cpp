/*
 * Draws the outline around a note and, when the configuration asks for it, a stacking number. The
 * style comes from the current document or from the note itself, the geometry from the note's
 * bound. After each outline an event passes on the figures just drawn, so listeners work with the
 * same geometry as the painter.
 */
#include "canvas/documentpainter.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/events/drawevents.h"
#include "canvas/numeric.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::utils::truncInt;

namespace {

// addPolygon leaves the figure open, so callers repeat the first point at the end to close it.
QPainterPath pathThrough(const QPolygonF &polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    return path;
}

} // namespace

void paintElementFrame(MainWindow *, QPainter *painter, GeNode *node)
{
    if (!painter || !node || !node->bound())
        return;
    const SingleDocProps *props = SingleDocUtil::currentDocument()->props();
    const bool byDocument = node->useDefaultStyle();
    const int b = byDocument ? props->border() : node->border();
    const QColor *source = byDocument ? props->borderColor() : node->borderColor();
    QColor colour = source ? *source : QColor();
    const int outline = byDocument ? props->outline() : node->outline();
    const int w = b == 0 ? 1 : b;
    // Only the pen is set, and it is not restored; any fill comes from the brush the caller left
    // on the painter.
    painter->setPen(QPen(colour, w, Qt::SolidLine));

    // The gap grows with the border. Border 4 gives d = 14 and g = 7, so a 100 x 50 bound at (20,
    // 30) gets a 114 x 64 frame at (13, 23). Border 0 keeps a gap of 10 and a line one pixel wide.
    const int d = b > 0 ? b + 10 : 10;
    const int g = d / 2;
    const Rect &r = *node->bound();
    const int L = r.left;
    const int T = r.top;
    const int W = r.width;
    const int H = r.height;
    switch (outline) {
    case int(NoteOutline::Rect):
        painter->drawRect(L - g, T - g, W + d, H + d);
        // The colour is a local variable, so a listener must copy it rather than keep the pointer.
        OnAfterDrawRectOutline::fire(node, L - g, T - g, W + d, H + d, &colour, w);
        break;
    case int(NoteOutline::RoundRect):
        painter->drawRoundedRect(L - g, T - g, W + d, H + d, 10.0, 10.0, Qt::AbsoluteSize);
        OnAfterDrawRoundRectOutline::fire(node, L - g, T - g, W + d, H + d, &colour, w);
        break;
    case int(NoteOutline::Ellipse): {
        // the ellipse through the four corners of the bound
        const double radius = H / 2.0;
        // The foci lie at the middles of the bound's left and right sides, and the width is the
        // sum of a corner's distances to them. For 150 x 160 that is 170 + 80 = 250, and the
        // height is the root of 250² - 150², which is 200.
        const double ew = std::sqrt(radius * radius + double(W) * W) + radius;
        const double eh = std::sqrt(ew * ew - double(W) * W);
        const int x = truncInt(L - (ew - W) / 2);
        const int y = truncInt(T - (eh - H) / 2);
        painter->drawEllipse(x, y, truncInt(ew), truncInt(eh));
        OnAfterDrawEllipseOutline::fire(node, x, y, truncInt(ew), truncInt(eh), &colour, w);
        break;
    }
    case int(NoteOutline::Hexagon): {
        const double x0 = L - g;
        const double y0 = T - g;
        const int Wd = W + d;
        const int Hd = H + d;
        QPolygonF polygon(QVector<QPointF>{{x0, y0},
                           {x0 + Wd, y0},
                           {x0 + Wd + Hd / 5, y0 + Hd / 2.0},
                           {x0 + Wd, y0 + Hd},
                           {x0, y0 + Hd},
                           {x0 - Hd / 5.0, y0 + Hd / 2.0},
                           {x0, y0}});
        painter->drawPath(pathThrough(polygon));
        OnAfterDrawHexagonOutline::fire(node, &polygon, &colour, w);
        break;
    }
    case int(NoteOutline::Diamond): {
        const double hw = W / 2.0;
        const double hh = H / 2.0;
        // Each corner of the bound falls on the middle of an edge. A 100 x 50 bound at (0, 0)
        // gives tips at (50, -25), (150, 25), (50, 75) and (-50, 25).
        QPolygonF polygon(QVector<QPointF>{{L + hw, T - hh},
                           {L + W + hw, T + hh},
                           {L + hw, T + H + hh},
                           {L - hw, T + hh},
                           {L + hw, T - hh}});
        painter->drawPath(pathThrough(polygon));
        OnAfterDrawDiamondOutline::fire(node, &polygon, &colour, w);
        break;
    }
    default:
        break;
    }
}

void paintZOrderNumber(int x, int y, int number, QPainter *painter)
{
    if (painter && config::ConfigUtil::currentConfig()->props()->showZOrder())
        painter->drawText(x, y, QString::number(number));
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
