// Must not compile: the output window and the dialogs sit below the canvas.
#include "windows/output/logwindow.h"
#include "canvas/view/canvasframe.h"
