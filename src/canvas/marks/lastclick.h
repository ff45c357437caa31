// The last click on the canvas: a press and release of any button without the pointer moving
// more than 10 pixels from the press in x or y. Its release point is kept in window coordinates
// (the configuration's lastOx, lastOy: where pasted elements go) and shown as a small cross
// while the option showLastClick is on; the view menu's "当前点击位置" switches the option.
// A press that became a drag of the window's own ends with the drag: the next press is a new one.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>
#include <QRectF>

class MainWindow;
QT_BEGIN_NAMESPACE
class QMouseEvent;
class QPainter;
class QPaintEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class RecordLastClickCtx : public QObject {
public:
    // Window position of the last press.
    int pressX = 0;
    int pressY = 0;
    // Since that press the pointer has been more than 10 pixels away from it in x or in y.
    bool dragged = false;
    // Where the document picture may hold the cross (document coordinates; null for none).
    QRectF crossArea;
};

// Created at load.
RecordLastClickCtx *recordLastClickCtx();

class RecordLastClick : public FeatureModule {};
extern RecordLastClick *recordLastClickModule;

// Built when the main window has finished its initialisation.
void registerRecordLastClick();

void recordClickPress(MainWindow *window, QMouseEvent *event);
void trackClickDrag(MainWindow *window, QMouseEvent *event);
void recordLastClick(MainWindow *window, QMouseEvent *event);
void toggleLastClickMarker(MainWindow *window);
void paintLastClickMarker(MainWindow *window, QPainter *painter);
// At each paint while a pan is held: the cross keeps its place in the window.
void keepCrossInWindow(MainWindow *window, QPaintEvent *event);

}}}}} // namespace com::vorlen::pinwell::ui::basic
