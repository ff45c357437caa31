// Moving the view with the mouse: a right-button drag pans (CoordinatesTranslation), a wheel
// turn without modifiers zooms one step about the pointer (CoordinatesZoom). Both change only
// the configuration's centerX, centerY and zoom. During a pan the canvas frame shows its cached
// document picture shifted by the pan offset instead of rendering it again.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>

class MainWindow;
QT_BEGIN_NAMESPACE
class QMouseEvent;
class QWheelEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class CoordinatesTranslationCtx : public QObject {
public:
    int startCenterX = 0;
    int startCenterY = 0;
    int pressX = 0;
    int pressY = 0;
    // Pointer minus press point at the last move of the pan.
    int offsetX = 0;
    int offsetY = 0;
    // From the right-button press to the next release of any button.
    bool panning = false;
};

// Created at load.
CoordinatesTranslationCtx *coordinatesTranslationCtx();

class CoordinatesTranslation : public FeatureModule {};
class CoordinatesZoom : public FeatureModule {};
extern CoordinatesTranslation *coordinatesTranslationModule;
extern CoordinatesZoom *coordinatesZoomModule;

void registerCoordinatesTranslation();
void registerCoordinatesZoom();

void startPan(MainWindow *window, QMouseEvent *event);
void pan(MainWindow *window, QMouseEvent *event);
void endPan(MainWindow *window, QMouseEvent *event);
void wheelZoom(MainWindow *window, QWheelEvent *event);

}}}}} // namespace com::vorlen::pinwell::ui::basic
