// The SVG documents that the drawing tools write: one element in a root whose viewBox spans the
// drawing, styled from the configuration's pen and fill, which are read at every call.
#pragma once

#include <QPoint>
#include <QString>
#include <QVector>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The drawn points, in the order collected (document coordinates).
using DrawPoints = QVector<QPoint>;

// A writer's result: the text and the box (inclusive bounds) of what it drew.
struct DrawnSvg {
    QString text;
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
};

enum class PolylineStyle {
    FreeHand, // no fill, stroke opacity
    Outline,  // no fill, no opacities
    Filled,   // the fill setting, no opacities
};

// The point writers need at least one point; callers check. A one-point path cannot close.
DrawnSvg writePolylineSvg(const DrawPoints &points, PolylineStyle style);
DrawnSvg writeSegmentsSvg(const DrawPoints &points, bool closed);
DrawnSvg writePathSvg(const DrawPoints &points, bool closed);
// The corners may come in any order.
DrawnSvg writeRectSvg(int x1, int y1, int x2, int y2);
DrawnSvg writeEllipseSvg(int x1, int y1, int x2, int y2);

}}}}} // namespace com::vorlen::pinwell::ui::basic
