// Hover: while no button is held and no drawing tool is chosen, the element under the pointer
// (the topmost in the paint order) is marked: a dashed rectangle just inside a note's or a
// shape's bound, two small circles at the pointer on a link. Its kind is reported to the
// interaction-mode arbiter (modes 3 note, 4 shape, 5 link). Leaving the canvas clears the mark,
// and so does a drag that ends off the canvas.
// Nothing in the document changes.
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/diagram/diagram.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

class MainWindow;
QT_BEGIN_NAMESPACE
class QEvent;
class QMouseEvent;
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class MouseOverMainState : public QObject {
public:
    // The pointer at the last move without buttons, in document coordinates.
    int pointerX = 0;
    int pointerY = 0;
    double pointerDocX = 0;
    double pointerDocY = 0;
    bool hovering = false;
    // May have left the document since; null once the element is gone.
    QPointer<doc::GraphicElement> hoveredElement;
    // Where the document picture may hold a mark (document coordinates; null for none), so that
    // a change renders only the old and the new mark's place again.
    QRectF markedArea;
};

// Created at load.
MouseOverMainState *mouseOverMainState();

class MouseOverMain : public FeatureModule {};
extern MouseOverMain *mouseOverMainModule;

// Built by the first mouse move over the window, which it handles.
void registerMouseOverMain();

void detectHover(MainWindow *window, QMouseEvent *event);
// Nothing under the pointer any more: the modes off, the mark gone from the screen.
void loseHover(MainWindow *window);
// The pointer left the canvas (for the tool bars, say): as a move onto empty canvas, unless a
// button is held.
void leaveCanvas(MainWindow *window, QEvent *event);
// A drag from the window ended: with the pointer off the canvas (over the tool bars, outside the
// window, on another window) the mark goes, as when the pointer leaves the canvas.
void endDragHover(MainWindow *window);
void paintHover(MainWindow *window, QPainter *painter);

}}}}} // namespace com::vorlen::pinwell::ui::basic
