// The one mapping between document coordinates (integers: bounds, link ends) and window
// coordinates (pixels of the main window's client area), and the operations that zoom the view.
// The view is the configuration's zoom, centerX and centerY, read afresh at every call: the
// document origin shows at window point (centerX, centerY) with the scale
// 10^((zoom - 100) / 100), so 100 is 1:1, 200 is 10:1 and 0 is 1:10.
#pragma once

namespace com { namespace vorlen { namespace utils {

// The largest zoom (scale 10000:1). Above it a centre that keeps a far document point under
// the pointer would no longer fit an int.
constexpr int maxZoom = 500;
// Every centre the zoom operations write lies within plus or minus this, so that adding a
// window position or a pan distance to it cannot overflow.
constexpr int maxCenter = 1 << 30;

double currentScale();

double documentToScreenX(double x);
double documentToScreenY(double y);
// Rounded results: to the nearest int, halves away from zero, held inside the int range.
int documentToScreenXRounded(int x);
int documentToScreenYRounded(int y);
double screenToDocumentX(double x);
double screenToDocumentY(double y);
int screenToDocumentXRounded(int x);
int screenToDocumentXRoundedF(double x);
int screenToDocumentYRounded(int y);
int screenToDocumentYRoundedF(double y);
int documentToScreenLength(int length);
int screenToDocumentLength(int length);

// The zoom operations write zoom, then centerX, then centerY through the configuration's
// modify operations and repaint nothing: callers ask for a full repaint afterwards.

// Zoom z, keeping the document point under window point (x, y) in place. A negative z changes
// nothing, a z above maxZoom counts as maxZoom, and the current zoom leaves the centre as it is.
void zoomAt(double x, double y, int z);
// One step of 10 up (direction > 0) or down (direction < 0) about (x, y); 0 does nothing.
void zoomStepAt(int x, int y, int direction);
// Back to 1:1 about the middle of a view of that size.
void resetZoom(int width, int height);
// The largest zoom of the form 100 + 10k (at most maxZoom) that shows every placed element
// with a margin of 10, its middle in the middle of the view. A view without area changes
// nothing.
void zoomToFit(int width, int height);

// Zoom and centre such that document point (docX, docY) shows at window point (screenX,
// screenY). A negative zoom changes nothing; one above maxZoom counts as maxZoom.
void showDocumentPointAt(double screenX, double screenY, double docX, double docY, int zoom);

// Keeps a computed centre inside plus or minus maxCenter.
int clampCenter(double center);

}}} // namespace com::vorlen::utils
