// Resizing notes and shapes by their borders. Near the left or right border of a note, or near
// any border or corner of a shape, the cursor turns into the matching resize arrow; a press there
// (any button) and a drag change the note's width (its height follows its text) or the shape's
// width and height. The whole resize is one undo step. The same band test tells the move not to
// start on a band.
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/diagram/diagram.h"

#include <QObject>
#include <QPointer>

class MainWindow;
QT_BEGIN_NAMESPACE
class QMouseEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The border or corner a band belongs to. Notes have only the left and right ones.
enum EdgeCode : int {
    EdgeLeft = 2,
    EdgeRight = 3,
    EdgeTop = 4,
    EdgeBottom = 5,
    EdgeTopLeft = 6,
    EdgeBottomLeft = 7,
    EdgeTopRight = 8,
    EdgeBottomRight = 9,
};

class DragNoteEdgeState : public QObject {
public:
    // Document point (rounded) of the last band test; while resizing, of the press.
    int pointX = 0;
    int pointY = 0;
    // The last test found a band: the bands of wide enough elements are 5 units wider then, so
    // that the cursor does not flicker at their edge.
    bool onEdge = false;
    // This feature set a resize cursor.
    bool cursorChanged = false;
    // The last tested point lies in the text of the note edited in place, whose cursor stays.
    bool insideEditedText = false;
    bool resizing = false;
    // The resize under way has changed the element's bound: only then does the release commit.
    bool changed = false;
    // The band found on a note is its left one.
    bool leftEdge = true;
    // The element whose band was found; null once it is gone.
    QPointer<doc::GeNode> element;
    // Its bound when the band was found.
    int startLeft = 0;
    int startWidth = 0;
    int startTop = 0;
    int startHeight = 0;
    int edgeCode = EdgeLeft;

    // The element, while it is still part of the current document; null otherwise.
    doc::GeNode *elementInDocument() const;
};

// Created at load.
DragNoteEdgeState *dragNoteEdgeState();

class DragNoteEdge : public FeatureModule {};
extern DragNoteEdge *dragNoteEdgeModule;

// Built by the first mouse move over the window, which it handles; lives for the whole run.
void registerDragNoteEdge();

// The band test at a window point: the topmost note or shape whose band holds the point, unless
// a node above it holds the point; sets the state and the cursor.
void hitEdge(MainWindow *window, int x, int y);
// A press of any button on a band starts a resize (no drawing tool); it changes nothing yet.
void pressEdge(MainWindow *window, QMouseEvent *event);
// Each move while resizing: the dragged border follows the pointer, within the minimum sizes; a
// note's auto-fit goes off with the first change of its width.
void dragEdge(MainWindow *window, QMouseEvent *event);
// After a resize that changed the element, the release re-measures the markup notes that hold
// it, upward, and commits; a press and release that changed nothing leave the document as it was.
void releaseEdge(MainWindow *window, QMouseEvent *event);

}}}}} // namespace com::vorlen::pinwell::ui::basic
