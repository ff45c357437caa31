#include "canvas/marks/hover.h"

#include "shell/events/drawevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/modules/singletons.h"
#include "canvas/view/canvasframe.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::framework::FunctionCheck;
using namespace ::com::vorlen::utils;

MouseOverMain *mouseOverMainModule = nullptr;

namespace {

MouseOverMainState *hoverSingleton = nullptr;
[[maybe_unused]] const bool hoverMade = loadTimeInstance(hoverSingleton) != nullptr;

// Interaction modes of the element under the pointer.
constexpr int OverNote = 3;
constexpr int OverShape = 4;
constexpr int OverLink = 5;

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }

// A background shape takes part only while the configuration lets background shapes be selected.
bool ignoredBackground(const GraphicElement *e)
{
    return e->typeCode() == TypeShapeRef && static_cast<const ShapeRef *>(e)->asBackground()
           && !props()->selectBackgroundGe();
}

// The place of the mark the state asks for, in document coordinates with room for the pen;
// null for none.
QRectF markArea(const MouseOverMainState *st)
{
    const GraphicElement *e = st->hovering ? st->hoveredElement.data() : nullptr;
    if (!e)
        return QRectF();
    if (isKindOf(e->typeCode(), TypeGeNode)) {
        const Rect *b = static_cast<const GeNode *>(e)->bound();
        return b ? QRectF(double(b->left), double(b->top), double(b->width), double(b->height)).normalized().adjusted(-2, -2, 3, 3)
                 : QRectF();
    }
    if (e->typeCode() == TypeLinkRef)
        return QRectF(st->pointerX - 8.0, st->pointerY - 8.0, 16, 16);
    return QRectF();
}

// Renders the old and the new mark's place again when the mark moves: a move within the same
// note or shape changes no pixel.
void refreshMark(MainWindow *window, MouseOverMainState *st)
{
    const QRectF area = markArea(st);
    if (area == st->markedArea)
        return;
    if (!st->markedArea.isNull())
        updateCanvasArea(window, st->markedArea);
    if (!area.isNull())
        updateCanvasArea(window, area);
    st->markedArea = area;
}

// Whether an entry with that box can be under the pointer at all.
bool underPointer(const PlacedBox &placed, const MouseOverMainState *st, double scale)
{
    switch (placed.kind) {
    case PlacedBox::Node:
        return placed.box.left() <= st->pointerX && st->pointerX <= placed.box.right() && placed.box.top() <= st->pointerY
               && st->pointerY <= placed.box.bottom();
    case PlacedBox::Link:
        return withinHitArea(placed.box, placed.tolerance, st->pointerDocX, st->pointerDocY, scale);
    default:
        return false;
    }
}

} // namespace

MouseOverMainState *mouseOverMainState() { return loadTimeInstance(hoverSingleton); }

void detectHover(MainWindow *window, QMouseEvent *event)
{
    // a drag keeps the hover and the modes as they were
    if (event->buttons() != Qt::NoButton)
        return;
    MouseOverMainState *st = mouseOverMainState();
    st->pointerX = screenToDocumentXRounded(event->x());
    st->pointerY = screenToDocumentYRounded(event->y());
    st->pointerDocX = screenToDocumentX(event->x());
    st->pointerDocY = screenToDocumentY(event->y());
    if (props()->currentTool() != 0)
        return;

    // entries are fetched one by one: most are passed over on their box alone
    const auto *entries = SingleDocUtil::currentDocument()->zOrderRefList();
    // the boxes of the last render pass over what cannot be under the pointer without a look
    const DocumentWalk *walk = paintedWalk();
    for (int i = entries->count() - 1; i >= 0; --i) {
        if (walk && !underPointer(walk->placedBoxes[i], st, walk->scale))
            continue;
        const ZOrderRef *entry = entries->at(i);
        GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (!e)
            continue;
        int mode = 0;
        if (isKindOf(e->typeCode(), TypeGeNode)) {
            if (!ignoredBackground(e) && nodeContainsPoint(static_cast<GeNode *>(e), st->pointerX, st->pointerY))
                mode = e->typeCode() == TypeNoteRef ? OverNote : OverShape;
        } else if (e->typeCode() == TypeLinkRef) {
            if (hitTestLink(static_cast<LinkRef *>(e), st->pointerDocX, st->pointerDocY))
                mode = OverLink;
        }
        if (mode == 0)
            continue;
        st->hovering = true;
        st->hoveredElement = e;
        FunctionCheck::setState(mode, true);
        refreshMark(window, st);
        return;
    }
    loseHover(window);
}

void loseHover(MainWindow *window)
{
    MouseOverMainState *st = mouseOverMainState();
    FunctionCheck::setState(OverNote, false);
    FunctionCheck::setState(OverShape, false);
    FunctionCheck::setState(OverLink, false);
    st->hovering = false;
    st->hoveredElement = nullptr;
    refreshMark(window, st);
}

void leaveCanvas(MainWindow *window, QEvent *)
{
    // a drag keeps the hover and the modes as they were
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        loseHover(window);
}

void endDragHover(MainWindow *window)
{
    // the drag held the pointer, so the canvas heard nothing of it leaving
    if (!window)
        return;
    const QPoint at = window->mapFromGlobal(pointerPosition());
    if (!window->rect().contains(at) || !window->canvasShowsAt(at))
        loseHover(window);
}

void paintHover(MainWindow *, QPainter *painter)
{
    MouseOverMainState *st = mouseOverMainState();
    if (!painter)
        return;
    GraphicElement *e = st->hoveredElement.data();
    SingleDoc *doc = SingleDocUtil::currentDocument();
    bool marked = false;
    if (!moveNotesContext()->dragging && props()->currentTool() == 0 && st->hovering && belongsToDocument(e)) {
        const QColor *text = doc->props()->textColor();
        const QPen pen(text ? *text : QColor(), 1, Qt::DashLine);
        if (isKindOf(e->typeCode(), TypeGeNode)) {
            const Rect *b = static_cast<GeNode *>(e)->bound();
            // the note edited in place is hovered but not marked
            if (b && !ignoredBackground(e) && doc->editingNoteRef() != e) {
                painter->setPen(pen);
                painter->drawRect(clampToInt(qint64(b->left) + 1), clampToInt(qint64(b->top) + 1),
                                      clampToInt(qint64(b->width) - 1), clampToInt(qint64(b->height) - 1));
                marked = true;
            }
        } else if (e->typeCode() == TypeLinkRef) {
            painter->setPen(pen);
            const qint64 x = st->pointerX;
            const qint64 y = st->pointerY;
            painter->drawEllipse(clampToInt(x - 3), clampToInt(y - 3), 6, 6);
            painter->drawEllipse(clampToInt(x - 6), clampToInt(y - 6), 12, 12);
            marked = true;
        }
    }
    recordMarkArea(&st->markedArea, marked ? markArea(st) : QRectF(), painter);
}

void registerMouseOverMain()
{
    registerModule<OnMainWinMouseMove, MouseOverMain>(mouseOverMainModule, [](MouseOverMain *) -> GU * {
        return makeParallel({makeSequenceOfOne(makeWhile(always, OnMainWinMouseMove::create(&detectHover))),
                             makeSequenceOfOne(makeWhile(always, OnCanvasLeave::create(&leaveCanvas))),
                             makeSequenceOfOne(makeWhile(always, OnMainWinDragEnd::create(&endDragHover))),
                             makeSequenceOfOne(makeWhile(always, OnAfterDrawAllNote::create(&paintHover)))});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
