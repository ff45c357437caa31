#include "shell/ui/screenexpose.h"

#include <QPointF>
#include <QWidget>
#include <QX11Info>

#include <algorithm>
#include <cmath>

// after Qt's headers: Xlib's macros would clash with them
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

void exposeScreenArea(const QRect &globalArea, qreal devicePixelRatio)
{
    if (globalArea.isEmpty() || !QX11Info::isPlatformX11())
        return;
    Display *display = QX11Info::display();
    if (!display)
        return;
    // X speaks in device pixels, with 16-bit places and sizes
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const auto place = [](qreal v) { return int(std::clamp(std::floor(v), -32768.0, 32767.0)); };
    const auto size = [](qreal v) { return unsigned(std::clamp(std::ceil(v), 1.0, 65535.0)); };
    XSetWindowAttributes attributes;
    attributes.override_redirect = True; // the window manager leaves it alone
    const Window window = XCreateWindow(display, QX11Info::appRootWindow(), place(globalArea.x() * ratio),
                                        place(globalArea.y() * ratio), size(globalArea.width() * ratio),
                                        size(globalArea.height() * ratio), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
    // With no input region the pointer never enters it, so no window below sees the pointer
    // leave and come back.
    int shapeEvent = 0, shapeError = 0;
    if (XShapeQueryExtension(display, &shapeEvent, &shapeError))
        XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XMapWindow(display, window);
    XUnmapWindow(display, window);
    XDestroyWindow(display, window);
    XFlush(display);
}

namespace {

// Whether a shape of the window (relative to its origin inside the border) holds the point; an
// unshaped window's shape is the whole window.
bool shapeHolds(Display *display, Window window, int kind, const QPoint &point)
{
    int count = 0, ordering = 0;
    XRectangle *rectangles = XShapeGetRectangles(display, window, kind, &count, &ordering);
    bool holds = false;
    for (int i = 0; i < count && !holds; ++i)
        holds = QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height).contains(point);
    if (rectangles)
        XFree(rectangles);
    return holds;
}

// The child of the root that holds the window: the frame a window manager put around it, or
// the window itself.
Window topOf(Display *display, Window window)
{
    for (;;) {
        Window root = 0, parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (!parent || parent == root)
            return window;
        window = parent;
    }
}

} // namespace

bool windowShowsAt(const QWidget *window, const QPoint &globalPoint)
{
    if (!window)
        return false;
    window = window->window();
    if (!QX11Info::isPlatformX11() || !window->internalWinId())
        return true;
    Display *display = QX11Info::display();
    if (!display)
        return false;
    const Window own = topOf(display, Window(window->internalWinId()));
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!own || !XQueryTree(display, QX11Info::appRootWindow(), &root, &parent, &children, &count))
        return false;
    int shapeEvent = 0, shapeError = 0, major = 0, minor = 0;
    const bool shapes = XShapeQueryExtension(display, &shapeEvent, &shapeError);
    // input shapes came with version 1.1
    const bool inputShapes = shapes && XShapeQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
    // X speaks in device pixels
    const QPoint point = (QPointF(globalPoint) * window->devicePixelRatioF()).toPoint();
    Window shown = 0;
    // the root's children come bottom first
    for (unsigned i = count; i-- > 0 && !shown;) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
            continue;
        const int border = a.border_width;
        if (!QRect(a.x, a.y, a.width + 2 * border, a.height + 2 * border).contains(point))
            continue;
        const QPoint inside = point - QPoint(a.x + border, a.y + border);
        if ((shapes && !shapeHolds(display, children[i], ShapeBounding, inside))
            || (inputShapes && !shapeHolds(display, children[i], ShapeInput, inside)))
            continue;
        shown = children[i];
    }
    if (children)
        XFree(children);
    return shown == own;
}
