// Asking the window system about the screen: to show an area afresh, and which window shows at a
// point.
#pragma once

#include <QPoint>
#include <QRect>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// An X server that blends a translucent window itself (no compositing manager running) can,
// after such a window goes, keep the area it covered marked as hidden: the windows below get no
// expose and what they draw there never reaches the screen. Mapping and unmapping a plain window
// over the area makes the server work out again what shows there and send exposes, and every
// window below repaints it from its own buffer. The window has no background, so nothing
// flickers. `globalArea` is in Qt's screen coordinates; elsewhere than on X this does nothing.
void exposeScreenArea(const QRect &globalArea, qreal devicePixelRatio = 1.0);

// Whether the screen shows `window` (a top-level window) at `globalPoint` (Qt's screen
// coordinates): the point is on it and no other window, of this program or another, lies over it
// there. A window the pointer passes through (the picture that follows a drag) hides nothing.
// A drag may deliver its drop to a window under one that takes no drops; this tells them apart.
// Elsewhere than on X the window is taken to show there.
bool windowShowsAt(const QWidget *window, const QPoint &globalPoint);
