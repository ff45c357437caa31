// The main window's tool bars. Mouse and wheel input on a tool bar stops
// there, so it never reaches the canvas handlers of the window underneath.
#pragma once

#include <QToolBar>

class CustomToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
