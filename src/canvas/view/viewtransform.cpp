#include "canvas/view/viewtransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "docmodel/config/configutil.h"

namespace com { namespace vorlen { namespace utils {

using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;

namespace {

ConfigProps *view() { return ConfigUtil::currentConfig()->props(); }

double scaleOf(int zoom) { return std::pow(10.0, (zoom - 100) / 100.0); }

// Zoom and centre in the order every view change uses.
void setView(int zoom, double centerX, double centerY)
{
    ConfigProps *props = view();
    props->modifyZoom(zoom);
    props->modifyCenterX(clampCenter(centerX));
    props->modifyCenterY(clampCenter(centerY));
}

} // namespace

int clampCenter(double center)
{
    if (std::isnan(center))
        return 0;
    return truncInt(std::clamp(center, -double(maxCenter), double(maxCenter)));
}

double currentScale() { return scaleOf(view()->zoom()); }

double documentToScreenX(double x) { return view()->centerX() + currentScale() * x; }
double documentToScreenY(double y) { return view()->centerY() + currentScale() * y; }
int documentToScreenXRounded(int x) { return nearestInt(documentToScreenX(x)); }
int documentToScreenYRounded(int y) { return nearestInt(documentToScreenY(y)); }
double screenToDocumentX(double x) { return (x - view()->centerX()) / currentScale(); }
double screenToDocumentY(double y) { return (y - view()->centerY()) / currentScale(); }
int screenToDocumentXRounded(int x) { return nearestInt(screenToDocumentX(x)); }
int screenToDocumentXRoundedF(double x) { return nearestInt(screenToDocumentX(x)); }
int screenToDocumentYRounded(int y) { return nearestInt(screenToDocumentY(y)); }
int screenToDocumentYRoundedF(double y) { return nearestInt(screenToDocumentY(y)); }
int documentToScreenLength(int length) { return nearestInt(currentScale() * length); }
int screenToDocumentLength(int length) { return nearestInt(length / currentScale()); }

void zoomAt(double x, double y, int z)
{
    // 0 is the floor for zooming out. A fit can leave the zoom below it; from there the view
    // must still zoom in, or the wheel would do nothing until a reset.
    if (z < 0 && z <= view()->zoom())
        return;
    z = std::min(z, maxZoom);
    const double dx = screenToDocumentX(x);
    const double dy = screenToDocumentY(y);
    if (z == view()->zoom())
        return;
    const double s = scaleOf(z);
    setView(z, x - s * dx, y - s * dy);
}

void zoomStepAt(int x, int y, int direction)
{
    if (direction == 0)
        return;
    // Only the sign counts. Summed wide, so that a zoom set far out by another writer cannot
    // overflow; zoomAt refuses or caps the result.
    const qint64 z = qint64(view()->zoom()) + (direction > 0 ? 10 : -10);
    zoomAt(x, y, int(std::clamp<qint64>(z, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void resetZoom(int width, int height) { zoomAt(width * 0.5, height * 0.5, 100); }

void zoomToFit(int width, int height)
{
    // The logarithm of an empty view has no meaning: the view stays.
    if (width <= 0 || height <= 0)
        return;
    const ElementExtent e = placedExtent(false);
    const double margin = 10;
    const double boxWidth = double(e.right - e.left) + 2 * margin;
    const double boxHeight = double(e.bottom - e.top) + 2 * margin;
    const double r = std::min(std::log10(height / boxHeight), std::log10(width / boxWidth));
    // Bounds of negative size can leave no ratio at all.
    if (!std::isfinite(r))
        return;
    const int zoom = std::min(truncInt(std::floor(r * 10) * 10 + 100), maxZoom);
    const double s = scaleOf(zoom);
    setView(zoom, width * 0.5 - s * (double(e.left + e.right) * 0.5),
            height * 0.5 - s * (double(e.top + e.bottom) * 0.5));
}

void showDocumentPointAt(double screenX, double screenY, double docX, double docY, int zoom)
{
    if (zoom < 0)
        return;
    zoom = std::min(zoom, maxZoom);
    const double s = scaleOf(zoom);
    setView(zoom, screenX - s * docX, screenY - s * docY);
}

}}} // namespace com::vorlen::utils
