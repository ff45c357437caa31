// The five drawing-tool modules. Each runs from start-up to exit and acts only while the
// configuration's currentTool is its own. Input becomes a drawing script that runs in the tool's
// context; while a drawing is in progress the preview script runs on each overlay repaint and
// the placement is painted into the overlay; the final run is committed as one undo step.
#pragma once

#include "shell/flow/gu.h"
#include "shell/modules/featuremodule.h"
#include "canvas/drawing/drawctx.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPixmap;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The script texts: calls ending in CRLF, arguments joined by ", ", inside a main function.
QString scriptCall(const QString &name, std::initializer_list<int> args);
QString mainScript(const QString &body);

// What the four tools that place their shape at the press share: a move stores the pointer and
// asks for an overlay repaint, the release asks for a full one.
template <class Ctx, Ctx *(*Context)()>
class DrawPlacementModule : public FeatureModule {
public:
    static void mouseMove(MainWindow *window, QMouseEvent *event);
    static void mouseUp(MainWindow *window, QMouseEvent *event);
};

// Rectangle and ellipse: press and pointer are the two corners.
template <class Ctx, int Tool, Ctx *(*Context)()>
class DrawBoxModule : public DrawPlacementModule<Ctx, Context> {
public:
    using Base = DrawPlacementModule<Ctx, Context>;
    static void mouseDown(MainWindow *window, QMouseEvent *event);
    static void finish();
    static void paintPreview(MainWindow *window, QPaintEvent *event, QPixmap *overlay);
    static QString script();
    static ::com::vorlen::utils::GU *buildFlow();
};

// Polyline and smoothed path: vertices by keys while the button is held, Return closes.
template <class Ctx, int Tool, Ctx *(*Context)()>
class DrawPathModule : public DrawPlacementModule<Ctx, Context> {
public:
    using Base = DrawPlacementModule<Ctx, Context>;
    static void mouseDown(MainWindow *window, QMouseEvent *event);
    static void keyPress(MainWindow *window, QKeyEvent *event);
    static void finish();
    static void paintPreview(MainWindow *window, QPaintEvent *event, QPixmap *overlay);
    static QString previewScript();
    static QString finalScript();
    static ::com::vorlen::utils::GU *buildFlow();
};

class DrawRect : public DrawBoxModule<DrawRectCtx, 3, &drawRectCtx> {};
class DrawEllipse : public DrawBoxModule<DrawEllipseCtx, 4, &drawEllipseCtx> {};
class DrawLineSegments : public DrawPathModule<DrawLineSegmentsCtx, 2, &drawLineSegmentsCtx> {};
class DrawBezier : public DrawPathModule<DrawBezierCtx, 5, &drawBezierCtx> {};

// Free hand: the stroke is drawn straight into the overlay; its shape is made at the release.
class DrawAnywhere : public FeatureModule {
public:
    static void mouseDown(MainWindow *window, QMouseEvent *event);
    static void mouseMove(MainWindow *window, QMouseEvent *event);
    static void mouseUp();
    static void paintOverlay(MainWindow *window, QPaintEvent *event, QPixmap *overlay);
    static ::com::vorlen::utils::GU *buildFlow();
};

extern DrawAnywhere *drawAnywhereModule;
extern DrawLineSegments *drawLineSegmentsModule;
extern DrawRect *drawRectModule;
extern DrawEllipse *drawEllipseModule;
extern DrawBezier *drawBezierModule;

void registerDrawAnywhere();
void registerDrawLineSegments();
void registerDrawRect();
void registerDrawEllipse();
void registerDrawBezier();

}}}}} // namespace com::vorlen::pinwell::ui::basic
