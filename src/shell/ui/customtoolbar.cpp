#include "shell/ui/customtoolbar.h"

#include <QMouseEvent>
#include <QWheelEvent>

// Accepted explicitly: Qt hands wheel events from the window system over
// already ignored, and an ignored event would travel on to the parent.
void CustomToolBar::mousePressEvent(QMouseEvent *event) { event->accept(); }
void CustomToolBar::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void CustomToolBar::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }
void CustomToolBar::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void CustomToolBar::wheelEvent(QWheelEvent *event) { event->accept(); }
