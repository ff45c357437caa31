// Pieces of the document painter that the note and shape painters share: the outline of a
// placed node and the z-order number. Painters draw in document coordinates on a painter that
// the caller has transformed.
#pragma once

#include "docmodel/diagram/diagram.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The outline kind of the node ("Rect", "RoundRect", "Ellipse", "Hexagon" or "Diamond"; "None"
// draws nothing) in the border width and colour of its style source (the document's when the
// node uses the default style), with its outline hook. The painter's brush is left as it is.
void paintElementFrame(MainWindow *window, QPainter *painter, doc::GeNode *node);

// The decimal number with its baseline starting at (x, y), in the painter's pen and font, while
// the configuration shows z-order numbers.
void paintZOrderNumber(int x, int y, int number, QPainter *painter);

}}}}} // namespace com::vorlen::pinwell::ui::basic
