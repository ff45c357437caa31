// What the formula windows share about canvas elements dragged onto them: only a drag of canvas
// elements enters; a drop with exactly Ctrl held writes the window's text into the selected
// formula shapes, later and as one undo step; any other drop hands over the one selected formula
// shape. The windows' modules supply what loading and writing mean.
#pragma once

#include <QString>
#include <functional>

QT_BEGIN_NAMESPACE
class QDragEnterEvent;
class QDropEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell {
namespace doc {
class Shape;
class ShapeRef;
} // namespace doc

namespace ui { namespace crud {

// Accepts the drag while canvas elements are being dragged; leaves anything else unaccepted.
void acceptCanvasDrag(QDragEnterEvent *event);

// A drop that does not end a canvas drag does nothing. Otherwise: exactly Ctrl (Ctrl with Shift
// or Alt does not count) posts apply to run once the drop is over; any other drop calls load with
// the selected formula shape when it is the whole selection. Either way the canvas function ends.
void dropCanvasSelection(QDropEvent *event, void (*apply)(), const std::function<void(doc::ShapeRef *)> &load);

// Calls write on each selected formula shape that has its shape, in selection order. The
// selection is copied first: a render may run other work while it waits. When any was written,
// the changes become one undo step and the canvas is painted again; otherwise nothing is
// committed.
void writeSelectedShapes(const std::function<void(doc::ShapeRef *, doc::Shape *)> &write);

// Stores a rendered picture; the empty text of a failed render keeps the picture the shape had.
void storeRenderedSvg(doc::Shape *shape, const QString &svg);

}} // namespace ui::crud
}}} // namespace com::vorlen::pinwell
