// The rubber band: a left drag that starts on empty canvas (or on a link) selects every link,
// shape and note the band touches while the mouse moves. During the drag the document picture is
// not rendered again: the band and the frames of the selected nodes go into the canvas's tool
// overlay, so a move costs one overlay repaint; the release renders the document again where
// the selection marks changed (a render under way goes on).
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>

class MainWindow;
QT_BEGIN_NAMESPACE
class QMouseEvent;
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class RectSelectContext : public QObject {
public:
    // Document point (rounded) where the band started.
    int startX = 0;
    int startY = 0;
    // The band in document coordinates; width and height never negative.
    int bandX = 0;
    int bandY = 0;
    int bandWidth = 0;
    int bandHeight = 0;
    // From the press that started a band to the next release of any button.
    bool active = false;
};

// Created at load.
RectSelectContext *rectSelectContext();

class RectSelect : public FeatureModule {};
extern RectSelect *rectSelectModule;

// Built by the first press on the canvas, which it handles; lives for the whole run.
void registerRectSelect();

// A left press without a drawing tool outside every note and every selectable shape starts a
// band and opens the function guard (which the band's end leaves open).
void beginRectSelect(MainWindow *window, QMouseEvent *event);
// The band from its start to the pointer selects what it touches: in addition to what was
// selected with exactly Ctrl held, instead of it otherwise; Shift or Alt held freeze it.
void trackRectSelect(MainWindow *window, QMouseEvent *event);
void finishRectSelect(MainWindow *window, QMouseEvent *event);
// A render of the document picture during the band: the band shows in the overlay only, and the
// picture leaves out the marks of what it selected (selectionMarked).
void paintRectSelectBand(MainWindow *window, QPainter *painter);

}}}}} // namespace com::vorlen::pinwell::ui::basic
