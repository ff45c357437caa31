// The types that appear in hook signatures. Everything but QString is passed
// by pointer, so forward declarations keep the catalogue from pulling the
// painters, the document model or the capture windows into every file.
#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QColor;
class QCloseEvent;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QPixmap;
class QPolygonF;
class QResizeEvent;
class QTimer;
class QWheelEvent;
QT_END_NAMESPACE

class MainWindow;
class OcrExtractionWin;

namespace com { namespace vorlen { namespace pinwell {
namespace doc {
class GeNode;
class Group;
class LinkRef;
class NoteRef;
class ShapeRef;
class SingleDocDocumentElement;
} // namespace doc
namespace ui { namespace basic {
class PaintLineSelectedInfo;
class ScreenShotWin;
}} // namespace ui::basic
}}} // namespace com::vorlen::pinwell
