// Asking the window system to show an area of the screen afresh.
#pragma once

#include <QRect>

// An X server that blends a translucent window itself (no compositing manager running) can,
// after such a window goes, keep the area it covered marked as hidden: the windows below get no
// expose and what they draw there never reaches the screen. Mapping and unmapping a plain window
// over the area makes the server work out again what shows there and send exposes, and every
// window below repaints it from its own buffer. The window has no background, so nothing
// flickers. `globalArea` is in Qt's screen coordinates; elsewhere than on X this does nothing.
void exposeScreenArea(const QRect &globalArea, qreal devicePixelRatio = 1.0);
