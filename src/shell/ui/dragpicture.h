// What a drag's picture holds once the drag is over.
#pragma once

class QPixmap;
class QSize;

// A transparent picture of that size for a drag to draw into, all of it: its pixels are memory
// of its own, handed out zeroed (transparent) by the system in large pages (the system's first
// touch of each small page would cost more than drawing it), given back as soon as the picture
// goes. A plain filled picture when such memory cannot be had.
QPixmap blankDragPicture(const QSize &size);

// The picture a drag showed keeps its memory after the drag: Qt keeps the hidden window that
// showed it (with its pixels, which the X server shares) until the next drag. That window's
// pixels go back here; execDrag does it after every drag.
void releaseDragPictureWindow();
// The pixels of a picture that only a drag used (its copies included, the hidden window's
// among them) go back; whoever holds a copy holds a picture of one pixel afterwards.
void releaseDragPicturePixels(const QPixmap &picture);
