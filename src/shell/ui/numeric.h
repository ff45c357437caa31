// Narrowing of computed coordinates to ints. A double beyond the int range (a far zoom, a
// malformed bound) must not reach a plain cast, whose result would be undefined; sums of
// numbers from a document or a text are computed wide and narrowed here.
#pragma once

#include <QRect>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>

namespace com { namespace vorlen { namespace utils {

// Toward zero; NaN gives 0 and values beyond the range give its ends.
inline int truncInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(v);
}

// A wide integer held inside the int range.
inline int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// To the nearest int, halves away from zero; out-of-range values as truncInt.
inline int nearestInt(double v) { return truncInt(std::round(v)); }

// Coordinates and sizes handed to Qt's integer rectangles stay within plus or minus this, so
// that Qt's own sums (a rectangle's right edge) cannot overflow either. Nothing real comes near.
constexpr int coordinateLimit = 1 << 29;

inline int clampCoordinate(qint64 v) { return int(std::clamp<qint64>(v, -coordinateLimit, coordinateLimit)); }

// A rectangle of wide numbers, each held within coordinateLimit.
inline QRect clampedRect(qint64 x, qint64 y, qint64 width, qint64 height)
{
    return QRect(clampCoordinate(x), clampCoordinate(y), clampCoordinate(width), clampCoordinate(height));
}

}}} // namespace com::vorlen::utils
