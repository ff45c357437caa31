// Annotating by dropping: while exactly one note or shape is move-dragged, the link under the
// pointer is the candidate and the dragged element's outline is framed at the pointer in the
// colour of the link's layer. Dropped on a link, the element becomes that link's annotation at
// the place along it where it was dropped, takes the layer's colour and comes above the link in
// the drawing order; the annotation layout places it, and the move does not act.
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/diagram/diagram.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

class MainWindow;
QT_BEGIN_NAMESPACE
class QDragMoveEvent;
class QDropEvent;
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class AnnotationLinkCtx : public QObject {
public:
    // A candidate link is marked. Only the next drag move clears it, so it outlasts the drop.
    bool candidateFound = false;
    // The marked link; null once removed.
    QPointer<doc::LinkRef> candidateLink;
    // Document point of the press that began the followed drag.
    double startX = 0;
    double startY = 0;
    // A single-element drag is followed, until the next drop on the window.
    bool active = false;
    // Where the document picture may hold the frame (document coordinates; null for none), so
    // that a change renders only the old and the new frame's place again.
    QRectF framedArea;
};

// Created at load.
AnnotationLinkCtx *annotationLinkCtx();

class AnnotationLink : public FeatureModule {};
extern AnnotationLink *annotationLinkModule;

// Built at start; lives for the whole run.
void registerAnnotationLink();

// A move drag began at document point (x, y): followed when it carries exactly one selected note
// or shape, with the function guard open.
void beginAnnotationMove(MainWindow *window, int x, int y);
// The candidate under the drag position: the last link of the document's list, other than the
// dragged element's own, near whose line the pointer is and nearer to each end than the ends are
// to each other.
void annotationDragMove(MainWindow *window, QDragMoveEvent *event);
// The frame: the dragged element's bound grown by its border, moved by the pointer's distance
// from the press, in the candidate's layer colour.
void paintAnnotationFrame(MainWindow *window, QPainter *painter);
// The drop: a single, ungrouped note or shape dropped between the ends of a link (not its own)
// and near its line annotates it, as one undo step, and the canvas function ends. Anything else
// is left to the move.
void annotationDrop(MainWindow *window, QDropEvent *event);

}}}}} // namespace com::vorlen::pinwell::ui::basic
