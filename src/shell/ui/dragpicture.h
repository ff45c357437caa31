// What a drag's picture holds once the drag is over.
#pragma once

class QPixmap;

// The picture a drag showed keeps its memory after the drag: Qt keeps the hidden window that
// showed it (with its pixels, which the X server shares) until the next drag. That window's
// pixels go back here; execDrag does it after every drag.
void releaseDragPictureWindow();
// The pixels of a picture that only a drag used (its copies included, the hidden window's
// among them) go back; whoever holds a copy holds a picture of one pixel afterwards.
void releaseDragPicturePixels(const QPixmap &picture);
