// The canvas frame: every paint of the main window draws the background, the document picture
// and the drawing tools' overlay. The document is rendered into a picture three window sizes wide
// and high, only when something marked it out of date (or while a note is edited in place), so
// that overlay repaints and pans cost a few blits.
#pragma once

#include "app/modules/featuremodule.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QRect>

class MainWindow;
QT_BEGIN_NAMESPACE
class QPaintEvent;
class QResizeEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class PaintMainCtx : public QObject {
public:
    ~PaintMainCtx() override;
    // The document at the current view, 3(w + 1) x 3(h + 1), drawn at (-(w + 1), B - (h + 1)).
    QPixmap *documentCache = nullptr;
    // Transparent picture of the same size and place for the drawing tools and the rubber band.
    QPixmap *toolOverlay = nullptr;
    bool documentDirty = true;
    bool toolDirty = true;

    // How often the document has been rendered into documentCache.
    quint64 documentRenders = 0;
    // A render outside a pan brings only the part of documentCache that the window shows up to
    // date; the margins around it follow, with the same view, when a pan starts to show them.
    bool marginsPending = false;
    QRect renderedWindowPart;
    // How often the margins have been completed.
    quint64 marginRenders = 0;
    double renderedDx = 0;
    double renderedDy = 0;
    double renderedScale = 1;
    // The background of the last paint, kept while its size and colour stay. (Made at load, the
    // context can hold no picture itself: pictures need the application object.)
    QPixmap *background = nullptr;
    QColor backgroundColour;
};

// Created at load.
PaintMainCtx *paintMainCtx();

class PaintMain : public FeatureModule {};
extern PaintMain *paintMainModule;

void registerPaintMain();

void paintCanvas(MainWindow *window, QPaintEvent *event);
void resizeCanvas(MainWindow *window, QResizeEvent *event);
// Brings the margins of the document picture that the last render left out of date up to date,
// at that render's view, so that a pan about to start shows them without rendering during the
// drag.
void completeDocumentCache(MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::basic
