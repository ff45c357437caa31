// Moving the selected notes and shapes by dragging them with the left button. A translucent
// picture of what is carried follows the pointer (a Qt drag on the main window). What is carried
// is more than the selection: the other members of the selected elements' groups, and whatever
// lies above a magnetic shape (a tray) in the paint order and overlaps it, transitively. At the
// drop the features that may take it instead (linking onto an element, annotating a link) hear
// of it first; when none did, the carried elements move by the drag distance, fixed ones
// excepted, as one undo step.
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/diagram/diagram.h"

#include <QPixmap>
#include <QPoint>
#include <QVector>

class MainWindow;
QT_BEGIN_NAMESPACE
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class MoveNotes : public FeatureModule {};
extern MoveNotes *moveNotesModule;

// Built at start; lives for the whole run. Its state is moveNotesContext().
void registerMoveNotes();

// Records where a press was and whether it was made with the left button.
void recordMovePress(MainWindow *window, QMouseEvent *event);
// On each move with the left button held after a press: starts the drag when the pointer moved
// by a pixel from a selected note or shape (not the one edited in place), off its side bands and
// off every resize band, without a drawing tool. Announces the start ("move" function,
// OnStartMoveNotes), collects what is carried and posts the drag itself.
void startMoveDrag(MainWindow *window, QMouseEvent *event);
// Fills the context's carried elements from the selection, the groups and the magnetic shapes.
void collectDraggedElements();
// The carried elements that still belong to the document, in their order.
QVector<doc::GeNode *> carriedNodes();

// The translucent picture of the carried elements at the current view, and the point of it that
// stays under the pointer. A picture reaching further than a window size beyond the window is
// cut there.
struct DragPicture {
    QPixmap pixmap;
    QPoint hotSpot;
};
DragPicture paintDragPicture(MainWindow *window);
// Runs the Qt drag with the picture (execDrag); returns when the drag ended.
void execMoveDrag(MainWindow *window, const DragPicture &picture);

void acceptMoveDragEnter(MainWindow *window, QDragEnterEvent *event);
// Follows the pointer. Nothing of the document picture depends on it: a feature that paints by
// the drag position renders its own old and new places again.
void trackMoveDrag(MainWindow *window, QDragMoveEvent *event);
// The drop on the window, or a mouse release or move the window gets while the drag is on.
// Where the canvas does not show (over the tool bars, onto another window over it) nothing at all
// happens; otherwise the drop is announced, and only while the canvas function still runs does
// the move act.
void dropMoveDrag(MainWindow *window, QDropEvent *event);
void mouseDropMoveDrag(MainWindow *window, QMouseEvent *event);
// Qt's drag is over and was not dropped on the canvas (it went elsewhere, over the tool bars, or
// was cancelled): the drag is no longer marked, so a later drop on the window (an icon from the
// shape library, say) moves nothing.
void endMoveDrag(MainWindow *window);
// The drop's dispatch at document point (x, y): exactly Ctrl duplicates the selection displaced
// by the drag (only when it went both across and down or up), Ctrl with Alt makes a connection
// point at the drop that every carried note and shape links to, anything else moves.
void moveDrop(bool exactlyCtrl, MainWindow *window, bool ctrl, bool alt, double x, double y);
// The selection in the clipboard's JSON form, as indented text.
QString copyToJson();
// Clears the selection, then makes copies of what the text holds displaced by the drag distance,
// out of every group and selected, as one undo step. Text that does not parse, or holds anything
// our copy does not write, makes nothing.
void pasteFromJson(MainWindow *window, const QString &text);

}}}}} // namespace com::vorlen::pinwell::ui::basic
