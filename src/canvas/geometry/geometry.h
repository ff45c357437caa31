// Plane geometry under the hit tests, the link geometry and the rubber band: integer rectangle
// tests with both far edges inside, and double-precision point and line functions. Pure
// functions: they read neither the document nor the view.
#pragma once

#include <QObject>

#include "shell/ui/rect.h"

namespace com { namespace vorlen { namespace utils { namespace math {

using ::com::vorlen::graphic::Rect;

// Below this a determinant or a distance counts as zero.
constexpr double geometryTolerance = 0.00001;

// A point of two doubles. Functions that return one hand over a new parentless object (or
// null); the caller deletes it.
class DPoint : public QObject {
public:
    DPoint() = default;
    DPoint(double x, double y) : x(x), y(y) {}
    ~DPoint() override = default;

    double x = 0;
    double y = 0;
};

// Rectangles as x, y, width, height; the right edge x + width and the bottom edge y + height
// belong to the rectangle.
bool pointInRect(int x, int y, int width, int height, int px, int py);
// Touching edges and corners count as overlap.
bool rectsOverlap(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);
// The Rect forms; a null Rect contains and meets nothing.
bool rectContainsPoint(const Rect *r, int x, int y);
bool rectIntersectsRect(const Rect *a, const Rect *b);
bool rectIntersects(const Rect *r, int x, int y, int width, int height);
// The box around both, new and owned by the caller; null when either is null.
Rect *rectUnited(const Rect *a, const Rect *b);

// The centre ((2 * left + width) / 2, (2 * top + height) / 2); null for a null Rect.
DPoint *rectCenter(const Rect *r);
double pointDistance(double x1, double y1, double x2, double y2);
// NaN when either point is null.
double dpointDistance(const DPoint *a, const DPoint *b);
// Distance from (px, py) to the infinite line through the two points; NaN when they coincide.
double distanceToLine(double px, double py, double x1, double y1, double x2, double y2);
// Where the line through the first two points meets the line through the last two; null for
// parallel lines (a determinant below the tolerance).
DPoint *lineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4);
// The lineIntersection point when it lies on both segments (ends included, no tolerance).
DPoint *segmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                            double y4);
// Where the line from (px, py) to the centre of the rectangle (rx, ry, rw, rh) crosses its
// border on the side of (px, py), whether the point lies outside or inside; null when the
// point is at the centre.
DPoint *rectBorderIntersection(double px, double py, double rx, double ry, double rw, double rh);

}}}} // namespace com::vorlen::utils::math
