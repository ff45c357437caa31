#include "shell/ui/screenexpose.h"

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
