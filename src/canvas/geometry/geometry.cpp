/*
 * Rectangle tests reduce to one interval comparison per axis, and the Rect forms only check for
 * null before passing their fields on. The double-precision half rests on lineIntersection:
 * segmentIntersection filters its result by the extents of both segments, and
 * rectBorderIntersection picks one edge and intersects with the line through it. Nothing is kept
 * between calls. Results returned by pointer are allocated here, with null standing for no result.
 */
#include "canvas/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "canvas/geometry/numeric.h"

namespace com { namespace vorlen { namespace utils { namespace math {

namespace {

// Far edges are summed in 64 bits: a bound near the int limits must not overflow.
qint64 farEdge(int near, int size) { return qint64(near) + size; }

} // namespace

// Both comparisons are inclusive, so x = 10 with width 5 accepts px from 10 to 15. A zero width
// leaves a single column, and a negative one accepts nothing.
bool pointInRect(int x, int y, int width, int height, int px, int py)
{
    return x <= px && px <= farEdge(x, width) && y <= py && py <= farEdge(y, height);
}

// With x1 = 0, w1 = 10 and x2 = 10 the first rectangle's far edge 10 just reaches the second, so
// they overlap on that axis; with x2 = 11 they do not.
bool rectsOverlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2)
{
    // Whichever starts later on an axis must be reached by the far edge of the other.
    const bool alongX = x2 <= x1 ? farEdge(x2, w2) >= x1 : farEdge(x1, w1) >= x2;
    const bool alongY = y2 <= y1 ? farEdge(y2, h2) >= y1 : farEdge(y1, h1) >= y2;
    return alongX && alongY;
}

bool rectContainsPoint(const Rect *r, int x, int y)
{
    return r && pointInRect(r->left, r->top, r->width, r->height, x, y);
}

bool rectIntersectsRect(const Rect *a, const Rect *b)
{
    return a && b && rectsOverlap(a->left, a->top, a->width, a->height, b->left, b->top, b->width, b->height);
}

bool rectIntersects(const Rect *r, int x, int y, int width, int height)
{
    return r && rectsOverlap(r->left, r->top, r->width, r->height, x, y, width, height);
}

Rect *rectUnited(const Rect *a, const Rect *b)
{
    if (!a || !b)
        return nullptr;
    const int left = std::min(a->left, b->left);
    const int top = std::min(a->top, b->top);
    const qint64 right = std::max(farEdge(a->left, a->width), farEdge(b->left, b->width));
    const qint64 bottom = std::max(farEdge(a->top, a->height), farEdge(b->top, b->height));
    // The size comes from the outermost edges, so spans 0 to 10 and 20 to 30 give width 30.
    // Rectangles far apart can span more than an int holds, hence the clamp.
    return new Rect(left, top, clampToInt(right - left), clampToInt(bottom - top));
}

DPoint *rectCenter(const Rect *r)
{
    if (!r)
        return nullptr;
    // Halving a double keeps the fraction: left 0 and width 5 give 2.5.
    return new DPoint(double(2 * qint64(r->left) + r->width) * 0.5, double(2 * qint64(r->top) + r->height) * 0.5);
}

double pointDistance(double x1, double y1, double x2, double y2)
{
    return std::sqrt((y1 - y2) * (y1 - y2) + (x1 - x2) * (x1 - x2));
}

double dpointDistance(const DPoint *a, const DPoint *b)
{
    if (!a || !b)
        return std::numeric_limits<double>::quiet_NaN();
    return pointDistance(a->x, a->y, b->x, b->y);
}

double distanceToLine(double px, double py, double x1, double y1, double x2, double y2)
{
    const double a = y2 - y1;
    const double b = x1 - x2;
    const double c = y1 * x2 - x1 * y2;
    // The line is a*x + b*y + c = 0, and dividing by the length of (a, b) turns the residue into a
    // distance. For (3, 4) and the line (0, 0) to (10, 0), that is |-40| / 10 = 4.
    return std::fabs(a * px + b * py + c) / std::sqrt(std::pow(b, 2) + std::pow(a, 2));
}

DPoint *lineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4)
{
    const double dx12 = x2 - x1;
    const double dy12 = y2 - y1;
    const double dx34 = x4 - x3;
    const double dy34 = y4 - y3;
    const double d = dx34 * dy12 - dy34 * dx12;
    if (std::fabs(d) < geometryTolerance)
        return nullptr;
    const double x = (dx34 * dx12 * (y3 - y1) + dx34 * dy12 * x1 - dy34 * dx12 * x3) / d;
    // Swapping the roles of x and y flips the determinant's sign, hence -d. The diagonals (0,
    // 0)-(10, 10) and (0, 10)-(10, 0) have d = 200 and give 1000 / 200 = 5 and -1000 / -200 = 5.
    const double y = (dy34 * dy12 * (x3 - x1) + dy34 * dx12 * y1 - dx34 * dy12 * y3) / -d;
    return new DPoint(x, y);
}

DPoint *segmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                            double y4)
{
    DPoint *p = lineIntersection(x1, y1, x2, y2, x3, y3, x4, y4);
    if (!p)
        return nullptr;
    const auto outside = [](double v, double a, double b) { return v < std::min(a, b) || v > std::max(a, b); };
    if (outside(p->x, x1, x2) || outside(p->x, x3, x4) || outside(p->y, y1, y2) || outside(p->y, y3, y4)) {
        // The rejected point is owned here and must be freed before null is returned.
        delete p;
        return nullptr;
    }
    return p;
}

DPoint *rectBorderIntersection(double px, double py, double rx, double ry, double rw, double rh)
{
    const double cx = (2 * rx + rw) * 0.5;
    const double cy = (2 * ry + rh) * 0.5;
    const double dx = px - cx;
    const double dy = py - cy;
    if (std::fabs(dx) + std::fabs(dy) < geometryTolerance)
        return nullptr;

    // The axis-aligned cases come first so that the slope is not divided by a dx near zero.
    // Otherwise a direction steeper than the rectangle's diagonal leaves through the top or
    // bottom: for a 100 by 50 rectangle at the origin and the point (150, 35), 10 / 100 is below
    // 0.5, so the right edge is met at (100, 30).
    enum Edge { Top, Bottom, Left, Right } edge;
    if (std::fabs(dy) < geometryTolerance)
        edge = dx < 0 ? Left : Right;
    else if (std::fabs(dx) < geometryTolerance)
        edge = dy < 0 ? Top : Bottom;
    else if (std::fabs(dy) / std::fabs(dx) > rh / rw)
        edge = dy < 0 ? Top : Bottom;
    else
        edge = dx < 0 ? Left : Right;

    switch (edge) {
    case Top:
        return lineIntersection(px, py, cx, cy, rx, ry, rx + rw, ry);
    case Bottom:
        return lineIntersection(px, py, cx, cy, rx, ry + rh, rx + rw, ry + rh);
    case Left:
        return lineIntersection(px, py, cx, cy, rx, ry, rx, ry + rh);
    case Right:
        break;
    }
    return lineIntersection(px, py, cx, cy, rx + rw, ry, rx + rw, ry + rh);
}

}}}} // namespace com::vorlen::utils::math
