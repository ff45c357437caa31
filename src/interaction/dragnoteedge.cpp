#include "interaction/dragnoteedge.h"

#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/notepainter.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/cursorutil.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QMouseEvent>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::ui::CursorUtil;
using namespace ::com::vorlen::utils;

DragNoteEdge *dragNoteEdgeModule = nullptr;

namespace {

DragNoteEdgeState *dragNoteEdgeSingleton = nullptr;
[[maybe_unused]] const bool dragNoteEdgeMade = loadTimeInstance(dragNoteEdgeSingleton) != nullptr;

// The smallest width and height a border drag leaves a shape.
constexpr qint64 minimumShapeSide = 30;
// The smallest width a border drag leaves a note, and a connection point.
constexpr qint64 minimumNoteSide = 30;
constexpr qint64 minimumConnectorSide = 20;
// How much wider a band is while the pointer is on it.
constexpr qint64 bandWidening = 5;

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }
SingleDoc *document() { return SingleDocUtil::currentDocument(); }

Qt::CursorShape cursorOf(int edgeCode)
{
    switch (edgeCode) {
    case EdgeTop:
    case EdgeBottom:
        return Qt::SizeVerCursor;
    case EdgeTopLeft:
    case EdgeBottomRight:
        return Qt::SizeFDiagCursor;
    case EdgeBottomLeft:
    case EdgeTopRight:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

// Whether an entry with that box of the last render can have a band at the point or hold it: a
// band lies within twice its width of the bound.
bool mayHold(const PlacedBox &placed, double reach, qint64 x, qint64 y)
{
    return placed.kind == PlacedBox::Node && placed.box.left() - reach <= x && x <= placed.box.right() + reach
           && placed.box.top() - reach <= y && y <= placed.box.bottom() + reach;
}

// The band of a border along an extent (the width for the left and right borders, the height for
// the top and bottom ones): b, widened while the pointer is on a band and the extent is large
// enough.
qint64 bandAlong(qint64 b, qint64 extent, bool widen) { return widen && 2 * b + 15 < extent ? b + bandWidening : b; }

// A bound's four values, as a plain value.
struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    explicit Box(const Rect &r) : left(r.left), top(r.top), width(r.width), height(r.height) {}
    bool operator==(const Box &o) const
    {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
    Rect *toRect() const { return new Rect(left, top, width, height); }
};

// One axis of a shape's border drag by delta, from the start position and extent: the near
// border (left, top) moves the position and keeps the far one in place, the far border (right,
// bottom) moves only the extent. Below the minimum a corner clamps the extent with the opposite
// border kept, while a border refuses the change (false).
bool resizeAxis(qint64 start, qint64 extent, qint64 delta, bool nearBorder, bool corner, int *pos, int *size)
{
    const qint64 m = minimumShapeSide;
    const qint64 next = nearBorder ? extent - delta : extent + delta;
    if (next < m) {
        if (!corner)
            return false;
        if (nearBorder)
            *pos = clampToInt(start + extent - m);
        *size = int(m);
        return true;
    }
    if (nearBorder)
        *pos = clampToInt(start + delta);
    else if (corner)
        *pos = clampToInt(start);
    *size = clampToInt(next);
    return true;
}

// The shape's bound after a border or corner drag by (dx, dy); the bound as it is when a border
// would make it smaller than the minimum.
Box resizedShape(const Box &current, const DragNoteEdgeState *st, qint64 dx, qint64 dy)
{
    const int code = st->edgeCode;
    const bool left = code == EdgeLeft || code == EdgeTopLeft || code == EdgeBottomLeft;
    const bool right = code == EdgeRight || code == EdgeTopRight || code == EdgeBottomRight;
    const bool top = code == EdgeTop || code == EdgeTopLeft || code == EdgeTopRight;
    const bool bottom = code == EdgeBottom || code == EdgeBottomLeft || code == EdgeBottomRight;
    const bool corner = (left || right) && (top || bottom);
    Box next = current;
    if ((left || right) && !resizeAxis(st->startLeft, st->startWidth, dx, left, corner, &next.left, &next.width))
        return current;
    if ((top || bottom) && !resizeAxis(st->startTop, st->startHeight, dy, top, corner, &next.top, &next.height))
        return current;
    return next;
}

// The note's bound after a drag of its left or right border by dx; none when the note would
// become narrower than its minimum.
bool resizedNote(NoteRef *note, const DragNoteEdgeState *st, qint64 dx, Box *next)
{
    const qint64 m = note->connector() ? minimumConnectorSide : minimumNoteSide;
    const qint64 sl = st->startLeft;
    const qint64 sw = st->startWidth;
    const qint64 least = minimumNoteWidth(note);
    if (st->leftEdge) {
        if (sw - dx < m)
            return false;
        next->left = clampToInt(sl + dx);
        next->width = clampToInt(sw - dx);
        // the right border stays
        if (next->width < least) {
            next->left = clampToInt(qint64(next->left) + next->width - least);
            next->width = clampToInt(least);
        }
    } else {
        if (sw + dx < m)
            return false;
        next->width = clampToInt(sw + dx);
        if (next->width < least)
            next->width = clampToInt(least);
    }
    return true;
}

void hoverEdge(MainWindow *window, QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton && props()->currentTool() == 0)
        hitEdge(window, event->x(), event->y());
}

} // namespace

DragNoteEdgeState *dragNoteEdgeState() { return loadTimeInstance(dragNoteEdgeSingleton); }

GeNode *DragNoteEdgeState::elementInDocument() const
{
    GeNode *e = element.data();
    return belongsToDocument(e) ? e : nullptr;
}

void hitEdge(MainWindow *, int x, int y)
{
    DragNoteEdgeState *st = dragNoteEdgeState();
    st->pointX = screenToDocumentXRounded(x);
    st->pointY = screenToDocumentYRounded(y);
    st->insideEditedText = false;
    st->element = nullptr;
    bool found = false;
    SingleDoc *doc = document();
    // a file may hold any band width: the sums below are wide
    const qint64 b = doc->props()->halfDragNoteEdgeWidth();
    const qint64 px = st->pointX;
    const qint64 py = st->pointY;
    const bool widen = st->onEdge;
    const double reach = double(std::max<qint64>(0, 2 * (b + bandWidening)));
    const GraphicElement *editing = doc->editingNoteRef();
    const auto *entries = doc->zOrderRefList();
    // the boxes of the last render pass over what is far from the point without a look
    const DocumentWalk *walk = paintedWalk();
    for (int i = entries->count() - 1; i >= 0; --i) {
        if (walk && !mayHold(walk->placedBoxes[i], reach, px, py))
            continue;
        const ZOrderRef *entry = entries->at(i);
        GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (!e || !isKindOf(e->typeCode(), TypeGeNode))
            continue;
        auto *node = static_cast<GeNode *>(e);
        const Rect *bound = node->bound();
        if (!bound)
            continue;
        const qint64 left = bound->left;
        const qint64 top = bound->top;
        const qint64 width = bound->width;
        const qint64 height = bound->height;
        if (e->typeCode() == TypeNoteRef) {
            if (e == editing && left + 2 * b <= px && px <= left + width - 2 * b && top <= py && py <= top + height)
                st->insideEditedText = true;
            const qint64 band = bandAlong(b, width, widen);
            const qint64 dl = std::abs(left + band - px);
            const qint64 dr = std::abs(left + width - band - px);
            if ((band >= dl || band >= dr) && top <= py && py <= top + height) {
                st->leftEdge = band >= dl;
                st->startLeft = bound->left;
                st->startWidth = bound->width;
                st->element = node;
                st->edgeCode = st->leftEdge ? EdgeLeft : EdgeRight;
                found = true;
                break;
            }
        } else if (e->typeCode() == TypeShapeRef) {
            // a background shape that cannot be selected has no band and hides nothing
            if (unselectableBackground(e))
                continue;
            bool onLeft = false;
            bool onRight = false;
            bool onTop = false;
            bool onBottom = false;
            const qint64 band = bandAlong(b, width, widen);
            const qint64 dl = std::abs(left + band - px);
            const qint64 dr = std::abs(left + width - band - px);
            if ((band >= dl || band >= dr) && top <= py && py <= top + height) {
                st->startLeft = bound->left;
                st->startWidth = bound->width;
                onLeft = band >= dl;
                onRight = !onLeft;
            }
            const qint64 vband = bandAlong(b, height, widen);
            const qint64 dt = std::abs(top + vband - py);
            const qint64 db = std::abs(top + height - vband - py);
            if ((vband >= dt || vband >= db) && left <= px && px <= left + width) {
                st->startTop = bound->top;
                st->startHeight = bound->height;
                onTop = vband >= dt;
                onBottom = !onTop;
            }
            if (onLeft || onRight || onTop || onBottom) {
                if ((onLeft || onRight) && (onTop || onBottom))
                    st->edgeCode = onLeft ? (onTop ? EdgeTopLeft : EdgeBottomLeft) : (onTop ? EdgeTopRight : EdgeBottomRight);
                else if (onLeft || onRight)
                    st->edgeCode = onLeft ? EdgeLeft : EdgeRight;
                else
                    st->edgeCode = onTop ? EdgeTop : EdgeBottom;
                st->element = node;
                found = true;
                break;
            }
        }
        // a node holding the point hides what lies below it
        if (nodeContainsPoint(node, st->pointX, st->pointY))
            break;
    }
    st->onEdge = found;
    if (st->insideEditedText)
        return;
    if (found) {
        st->cursorChanged = true;
        CursorUtil::instance()->setCursorShape(cursorOf(st->edgeCode));
    } else if (st->cursorChanged) {
        st->cursorChanged = false;
        CursorUtil::instance()->setToolCursor();
    }
}

void pressEdge(MainWindow *window, QMouseEvent *event)
{
    if (props()->currentTool() != 0)
        return;
    hitEdge(window, event->x(), event->y());
    DragNoteEdgeState *st = dragNoteEdgeState();
    if (!st->onEdge)
        return;
    st->resizing = true;
    st->changed = false;
    OnFunctionStart::fire(window, QStringLiteral("resize"));
}

namespace {

// A step of the drag changes the element's bound (and lays a note's text out again): only the
// places of the picture that it and what is drawn from it cover render again. The whole picture
// renders when another element may follow it: a markup note that shows it in a box, or the note
// edited in place (its layout answers the new width).
void resizeStep(MainWindow *window, GeNode *e, const std::function<void()> &change)
{
    if (e->container() || SingleDocUtil::currentDocument()->editingNoteRef()) {
        change();
        updateCanvas(window);
        return;
    }
    updateCanvasNodes(window, {e}, change);
}

} // namespace

void dragEdge(MainWindow *window, QMouseEvent *event)
{
    DragNoteEdgeState *st = dragNoteEdgeState();
    // removed meanwhile (a Delete during the resize): nothing to resize
    GeNode *e = st->elementInDocument();
    const Rect *bound = e ? e->bound() : nullptr;
    if (!bound)
        return;
    const qint64 dx = qint64(screenToDocumentXRounded(event->x())) - st->pointX;
    const qint64 dy = qint64(screenToDocumentYRounded(event->y())) - st->pointY;
    const Box current(*bound);
    if (e->typeCode() == TypeNoteRef) {
        auto *note = static_cast<NoteRef *>(e);
        Box next = current;
        if (!resizedNote(note, st, dx, &next) || next == current)
            return;
        st->changed = true;
        resizeStep(window, note, [&] {
            // a width the user chose: the note no longer fits its text
            if (note->autofit())
                note->modifyAutofit(false);
            note->modifyBound(next.toRect());
            measureNoteText(note);
            OnDragNoteEdgeWidthChanged::fire(window, note);
        });
    } else if (e->typeCode() == TypeShapeRef) {
        const Box next = resizedShape(current, st, dx, dy);
        if (next == current)
            return;
        st->changed = true;
        resizeStep(window, e, [&] { e->modifyBound(next.toRect()); });
    }
}

void releaseEdge(MainWindow *window, QMouseEvent *)
{
    DragNoteEdgeState *st = dragNoteEdgeState();
    if (st->cursorChanged)
        CursorUtil::instance()->setToolCursor();
    st->cursorChanged = false;
    st->resizing = false;
    // a click on a band without a change is no step and leaves the document untouched
    if (!st->changed)
        return;
    st->changed = false;
    // the markup notes showing the element in a container follow its new size, each holder in
    // turn; a file may chain them in a circle, which is walked once
    GeNode *e = st->elementInDocument();
    Container *container = e ? e->container() : nullptr;
    QSet<const NoteRef *> measured;
    while (container) {
        NoteRef *holder = noteOfContainer(container);
        if (!holder || measured.contains(holder) || !belongsToDocument(holder))
            break;
        measured.insert(holder);
        measureNoteText(holder);
        container = holder->container();
    }
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void registerDragNoteEdge()
{
    registerModule<OnMainWinMouseMove, DragNoteEdge>(dragNoteEdgeModule, [](DragNoteEdge *) -> GU * {
        DragNoteEdgeState *st = dragNoteEdgeState();
        return makeLoopSequence(
            {makeAction([st] {
                 st->onEdge = false;
                 st->insideEditedText = false;
                 st->element = nullptr;
             }),
             makeParallelSequences({makeLoop(OnMainWinMouseMove::create(&hoverEdge)),
                                    makeWhile([st] { return !st->resizing; }, OnMainWinMouseDown::create(&pressEdge))}),
             makeParallelSequences({makeWhile([st] { return st->resizing; }, OnMainWinMouseMove::create(&dragEdge)),
                                    OnMainWinMouseUp::create(&releaseEdge)})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
