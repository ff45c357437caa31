// Linking by dragging: while the selection is move-dragged, the topmost suitable note or shape
// under the pointer is the link target and is highlighted. Dropped there, the drag links each
// selected note or shape with the target instead of moving: undirected without keys, from the
// target with Ctrl, to it with Alt, on the document's chosen layer; a link already there is
// removed instead when one element was dragged. With Ctrl and Alt the dragged elements become
// the target's children (or stop being them). A single element dropped into an empty box of a
// markup note goes into that box. Each drop onto a target is one undo step and ends the canvas
// function, so that neither the annotation drop nor the move acts.
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/diagram/diagram.h"

#include <QObject>
#include <QPointer>

class MainWindow;
QT_BEGIN_NAMESPACE
class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class LinkNotesContext : public QObject {
public:
    // Document point of the press that began the followed drag, and the latest drag position
    // (rounded).
    int startX = 0;
    int startY = 0;
    int currentX = 0;
    int currentY = 0;
    // A move drag is followed. A drag that ended when the pointer came back into the window leaves
    // it set: the next drag is then followed without a new start.
    bool active = false;
    // The marked link target; null once removed.
    QPointer<doc::GeNode> target;
};

// Created at load.
LinkNotesContext *linkNotesContext();

class LinkNotes : public FeatureModule {};
extern LinkNotes *linkNotesModule;

// Built at start; lives for the whole run.
void registerLinkNotes();

// A move drag began at document point (x, y): followed from now on, with the function guard open.
void beginLinkDrag(MainWindow *window, int x, int y);
// The target under the drag position: the topmost note (without Shift) or shape that is no
// background (with Shift exactly when the configuration says shapes are linked with Shift), which
// is not carried and does not overlap what is carried. Its highlight is rendered again at its
// old and new places only.
void dragMoveTarget(MainWindow *window, QDragMoveEvent *event);
// The highlight: the target note's bound filled, under its text, with the blend of the document's
// text and background colours; the target shape's bound filled with that blend at alpha 100.
void paintNoteTarget(MainWindow *window, QPainter *painter, doc::NoteRef *note);
void paintShapeTarget(MainWindow *window, QPainter *painter, doc::ShapeRef *shape);
// The drops: the followed drag ends; while the canvas function runs, the drop acts with the
// event's Alt and Ctrl keys.
void linkDrop(MainWindow *window, QDropEvent *event);
void linkMouseDrop(MainWindow *window, QMouseEvent *event);
// Onto the target, if one is marked: into a markup note's empty box, links, or the hierarchy.
// Without a target it only repaints and leaves the function to the others.
void dropOnTarget(bool alt, bool ctrl, MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::crud
