/*
 * Turns mouse presses and releases, three key combinations and the selection action events into
 * changes of the current document's selection list, and paints the marks of what is selected. A
 * press leaves its document point in the shared MouseSelectState; the release measures its
 * distance from that point and, if small, applies the click rule again. The click rule copies the
 * selection, changes it, and has only the areas repainted whose marks differ, while the commands
 * repaint the whole canvas. Painting reads the selection afresh on each draw, so a selection
 * change shows only once its area is updated.
 */
#include "interaction/mouseselect.h"

#include "shell/events/actionevents.h"
#include "shell/events/docevents.h"
#include "shell/events/drawevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuactions.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/editnotestate.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::crud::noteEditedInPlace;
using ::com::vorlen::pinwell::ui::framework::OnDeselectAllAction;
using ::com::vorlen::pinwell::ui::framework::OnSelectAllAction;
using ::com::vorlen::pinwell::ui::framework::OnSelectLinkedAllAction;
using ::com::vorlen::pinwell::ui::framework::OnSelectLinkedDirectionAllAction;
using ::com::vorlen::pinwell::ui::framework::wrapAction;
using namespace ::com::vorlen::utils;

MouseSelect *mouseSelectModule = nullptr;

namespace {

MouseSelectState *mouseSelectSingleton = nullptr;
// The pointer above is constant-initialised to null before any dynamic initialiser runs. An
// earlier call of mouseSelectState() from another file's static initialiser is therefore not
// overwritten here.
[[maybe_unused]] const bool mouseSelectMade = loadTimeInstance(mouseSelectSingleton) != nullptr;

// A click moving less than this, in window pixels, from its press is still the press's click.
constexpr int clickSlop = 5;

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }
// Asked anew on every call, so no document pointer is kept across a change of the current
// document.
SingleDoc *document() { return SingleDocUtil::currentDocument(); }

// The topmost element of the paint order under the document point; null for none.
GraphicElement *elementAt(int x, int y)
{
    const auto *entries = document()->zOrderRefList();
    const auto hit = [entries, x, y](int i) -> GraphicElement * {
        const ZOrderRef *entry = entries->at(i);
        GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (!e)
            return nullptr;
        switch (e->typeCode()) {
        case TypeLinkRef:
            return hitTestLink(static_cast<LinkRef *>(e), x, y) ? e : nullptr;
        case TypeShapeRef:
            // A background shape lets the click through to whatever lies below it. Other shapes
            // fall through to the same bounds test as notes.
            if (unselectableBackground(e))
                return nullptr;
            [[fallthrough]];
        case TypeNoteRef:
            return nodeContainsPoint(static_cast<GeNode *>(e), x, y) ? e : nullptr;
        default:
            return nullptr;
        }
    };
    // the few entries whose boxes can hold the point, highest first
    for (int i : paintedWalk()->entriesAt(x, y)) {
        // The index comes from paintedWalk(), not from this list, so it is checked against the
        // list's count before at() is called.
        if (GraphicElement *e = i < entries->count() ? hit(i) : nullptr)
            return e;
    }
    return nullptr;
}

void deselectEverySelected()
{
    // a copy: each deselection takes its element out of the list
    const QVector<GraphicElement *> selected = document()->selectedRefList()->list();
    for (GraphicElement *e : selected)
        deselectElement(e);
}

void announceSelection(MainWindow *window) { OnSelectedDocumentElement::fire(window); }

// The action events and the keys do nothing while a note is edited in place: its keys are the
// editor's.
bool editingInPlace() { return noteEditedInPlace() != nullptr; }

// Route of the action events: the member function is called on the shared state, then the whole
// canvas is repainted, since a command can change any number of marks.
void runCommand(MainWindow *window, void (MouseSelectState::*command)())
{
    if (editingInPlace())
        return;
    (mouseSelectState()->*command)();
    updateCanvas(window);
}

// Route of the keys: wrapAction returns a callable that is invoked at once. The test for in-place
// editing is not here but in selectionKeyPress, which must stay the caller or make that test
// elsewhere.
void runKeyCommand(MainWindow *window, void (MouseSelectState::*command)())
{
    wrapAction([command] { (mouseSelectState()->*command)(); })();
    updateCanvas(window);
}

} // namespace

// Works on the symmetric difference of the two lists: before {A, B} and after {B, C} give A and C,
// while B keeps its mark and is not repainted. Both lists must be copies or otherwise stable
// during the call.
void updateSelectionMarks(MainWindow *window, const QVector<GraphicElement *> &before,
                          const QVector<GraphicElement *> &after)
{
    const QSet<GraphicElement *> was(before.cbegin(), before.cend());
    const QSet<GraphicElement *> is(after.cbegin(), after.cend());
    QVector<GraphicElement *> changed;
    for (GraphicElement *e : before) {
        if (!is.contains(e))
            changed << e;
    }
    for (GraphicElement *e : after) {
        if (!was.contains(e))
            changed << e;
    }
    // Tested before the group lookup, so that a large change, such as 65 elements, goes straight
    // to the full repaint.
    if (changed.size() > selectionMarkPlacesLimit) {
        updateCanvas(window);
        return;
    }
    const QSet<GraphicElement *> named(changed.cbegin(), changed.cend());
    // The range is evaluated once, before the first append, so mates added here do not bring in
    // mates of their own. The set keeps elements that changed themselves from being listed twice.
    for (GraphicElement *m : groupMatesOf(changed)) {
        if (!named.contains(m))
            changed << m;
    }
    // Tested again because mates can lift the number over the limit: 60 changed elements with 10
    // further mates make 70.
    if (changed.size() > selectionMarkPlacesLimit) {
        updateCanvas(window);
        return;
    }
    for (const GraphicElement *e : qAsConst(changed)) {
        const QRectF area = selectionMarkArea(e);
        // A null area means there is no mark to place. Real areas are never null, as their margin
        // is at least 5 on each side even for a bound of zero size.
        if (!area.isNull())
            updateCanvasArea(window, area);
    }
}

MouseSelectState *mouseSelectState() { return loadTimeInstance(mouseSelectSingleton); }

// The helper of the same name needs its full qualification in the body; unqualified, the call
// would find this member and recurse without end.
void MouseSelectState::selectAll()
{
    ::com::vorlen::utils::selectAll();
    announceSelection(mainWindow());
}

void MouseSelectState::invertSelection()
{
    // Must be copied before deselectAll() empties the selection. With A, B, C in paint order and B
    // selected, the result is A and C.
    const QVector<GraphicElement *> was = document()->selectedRefList()->list();
    const QSet<GraphicElement *> selectedBefore(was.cbegin(), was.cend());
    deselectAll();
    for (ZOrderRef *entry : document()->zOrderRefList()->list()) {
        GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (e && !selectedBefore.contains(e))
            selectElement(e);
    }
    announceSelection(mainWindow());
}

void MouseSelectState::selectLinkedDirected()
{
    // This helper's name differs from the member's, so the using-directive finds it without
    // qualification.
    selectLinkedDirectional();
    announceSelection(mainWindow());
}

void MouseSelectState::selectLinked()
{
    ::com::vorlen::utils::selectLinked();
    announceSelection(mainWindow());
}

void pressSelect(MainWindow *window, QMouseEvent *event)
{
    // The point is stored ahead of the button, key and tool tests, because other code can read it
    // after any press.
    MouseSelectState *st = mouseSelectState();
    st->clickX = screenToDocumentXRounded(event->x());
    st->clickY = screenToDocumentYRounded(event->y());
    // exactly Ctrl selects on the release, so that a Ctrl drag leaves the selection alone
    if (event->button() != Qt::LeftButton || event->modifiers() == Qt::ControlModifier || props()->currentTool() != 0)
        return;
    clickSelect(window, event, true);
}

void releaseSelect(MainWindow *window, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || props()->currentTool() != 0)
        return;
    const MouseSelectState *st = mouseSelectState();
    // The stored document point is converted back with the view as it stands at the release, so
    // the distance is in window pixels at any zoom. The 64-bit difference cannot overflow.
    const qint64 dx = qint64(event->x()) - documentToScreenXRounded(st->clickX);
    const qint64 dy = qint64(event->y()) - documentToScreenYRounded(st->clickY);
    // Each axis is tested alone: a move of (4, 4) still counts as a click, (5, 0) does not.
    if (std::abs(dx) < clickSlop && std::abs(dy) < clickSlop)
        clickSelect(window, event, false);
}

void clickSelect(MainWindow *window, QMouseEvent *event, bool onPress)
{
    MouseSelectState *st = mouseSelectState();
    st->clickX = screenToDocumentXRounded(event->x());
    st->clickY = screenToDocumentYRounded(event->y());
    GraphicElement *hit = elementAt(st->clickX, st->clickY);
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    SingleDoc *doc = document();
    // Taken before any change, as the old side of the comparison in updateSelectionMarks.
    const QVector<GraphicElement *> before = doc->selectedRefList()->list();

    if (hit && doc->selectedRefList()->contains(hit)) {
        // a plain press on a selected element keeps the selection, so that it can be dragged
        if (ctrl && !alt) {
            // Alt blocks the removal: a Ctrl+Alt press on an unselected element adds it at once,
            // and the release, finding it selected, leaves it in.
            deselectElement(hit);
            if (hit->typeCode() == TypeLinkRef)
                announceSelection(window);
        }
    } else {
        if (!ctrl)
            deselectEverySelected();
        if (hit) {
            selectElement(hit);
            announceSelection(window);
        }
        // A click on empty canvas clears the selection on the press without an announcement; the
        // release at the same place then fires it once. A press that turns into a longer drag does
        // not get this announcement.
        if ((!hit || hit->typeCode() != TypeLinkRef) && doc->selectedRefList()->count() == 0 && !onPress)
            announceSelection(window);
    }
    updateSelectionMarks(window, before, doc->selectedRefList()->list());
}

QRectF selectionMarkArea(const GraphicElement *e)
{
    const SingleDocProps *props = document()->props();
    if (e && isKindOf(e->typeCode(), TypeGeNode)) {
        const auto *node = static_cast<const GeNode *>(e);
        const Rect *b = node->bound();
        if (!b)
            return QRectF();
        // The frame lies border + 2 outside the bound and its pen of 3 reaches 1.5 further, so 5
        // leaves room. With border 2 the ink ends at 5.5 and the area at 7. The absolute value
        // keeps a negative border from shrinking the area.
        const double d = std::abs(double(node->useDefaultStyle() ? props->border() : node->border())) + 5;
        // The corners are added as doubles, so large bounds do not overflow int, and normalized()
        // handles a negative width or height.
        return QRectF(QPointF(b->left, b->top), QPointF(double(b->left) + b->width, double(b->top) + b->height))
            .normalized()
            .adjusted(-d, -d, d, d);
    }
    if (e && e->typeCode() == TypeLinkRef) {
        const auto *link = static_cast<const LinkRef *>(e);
        const Layer *layer = link->link() ? documentLayer(link->link()->layer()) : nullptr;
        const std::optional<LinkSegment> segment = offsetLinkSegment(link);
        if (!layer || !segment)
            return QRectF();
        // Follows the square size in paintLinkSelectionFrame and must change with it: for layer
        // width 10 the squares reach 8 from their centres and the margin is 11. The middle square
        // needs no extra room, as its centre lies between the ends.
        const double d = std::abs(double(layer->width())) * 0.6 + 5;
        return QRectF(segment->toEnd, segment->fromEnd).normalized().adjusted(-d, -d, d, d);
    }
    return QRectF();
}

void selectionKeyPress(MainWindow *window, QKeyEvent *event)
{
    if (editingInPlace())
        return;
    // Compared as a whole below, so a further modifier disables the shortcut: Ctrl+Shift+A does
    // nothing here.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == Qt::Key_A && modifiers == Qt::ControlModifier)
        runKeyCommand(window, &MouseSelectState::selectAll);
    else if (event->key() == Qt::Key_S && modifiers == Qt::AltModifier)
        runKeyCommand(window, &MouseSelectState::selectLinked);
    else if (event->key() == Qt::Key_D && modifiers == Qt::AltModifier)
        runKeyCommand(window, &MouseSelectState::selectLinkedDirected);
}

QColor documentColourBlend(double textWeight, double backgroundWeight)
{
    const SingleDocProps *p = document()->props();
    const QColor text = p->textColor() ? *p->textColor() : QColor();
    const QColor background = p->backgroundColor() ? *p->backgroundColor() : QColor();
    // The helper hands back a heap-allocated colour; the unique_ptr frees it after the return
    // value has been copied. A colour the document lacks enters the blend as a default QColor.
    const std::unique_ptr<QColor> blend(blendColors(text, textWeight, background, backgroundWeight));
    return *blend;
}

QColor selectionFrameColour()
{
    // Each step returns a new colour owned here: the blend has its channels rotated by one, then
    // stretched with the limits 80 and 160.
    const std::unique_ptr<QColor> rotated(rotateColorChannels(documentColourBlend(0.4, 0.6), 1));
    const std::unique_ptr<QColor> stretched(stretchColorChannels(*rotated, 80, 160));
    return *stretched;
}

void drawSelectionFrame(QPainter *painter, const GeNode *node, const QColor &colour)
{
    const Rect *b = node ? node->bound() : nullptr;
    if (!painter || !b)
        return;
    // Held in 64 bits so that the sums below are computed wide and only then clamped to int. With
    // left 100, width 50 and border 2, the frame starts at 96 and is 58 wide, ending at 154, 4
    // beyond the bound on both sides.
    const qint64 border = node->useDefaultStyle() ? document()->props()->border() : node->border();
    // Pen and brush are restored afterwards, because the painter belongs to the caller and goes on
    // drawing the document.
    painter->save();
    painter->setPen(QPen(colour, 3, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(clampToInt(b->left - border - 2), clampToInt(b->top - border - 2),
                      clampToInt(b->width + 2 * border + 4), clampToInt(b->height + 2 * border + 4));
    painter->restore();
}

void paintSelectionFrame(MainWindow *, QPainter *painter, GeNode *node)
{
    // The decision rests on selectionMarked(), not on the selection list, since group mates of a
    // selected node show a frame too.
    if (moveNotesContext()->dragging || !node || !selectionMarked(node))
        return;
    drawSelectionFrame(painter, node, selectionFrameColour());
}

void paintLinkSelectionFrame(MainWindow *, QPainter *painter, LinkRef *link, int x1, int y1, int x2, int y2)
{
    if (moveNotesContext()->dragging || !painter || !link || !selectionMarked(link))
        return;
    // a layer index read from a file may name no layer of the document: such a link gets no marks
    const Link *content = link->link();
    const Layer *layer = content ? documentLayer(content->layer()) : nullptr;
    if (!layer)
        return;
    // The side grows with the line: width 10 gives 16. The half is an integer division, so an odd
    // side sits off centre: width 1 gives side 5 and half 2, reaching from x - 2 to x + 3.
    const int s = truncInt(layer->width() * 1.2 + 4.0);
    const qint64 h = s / 2;
    const QColor colour = layer->color() ? *layer->color() : QColor();
    painter->save();
    // A link with a direction gets solid squares, one without gets dashed ones.
    painter->setPen(QPen(colour, 1, content->direction() ? Qt::SolidLine : Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    // The sum is taken in 64 bits, as two large coordinates could overflow int; the midpoint of 3
    // and 8 is 5.
    const qint64 mx = (qint64(x1) + x2) / 2;
    const qint64 my = (qint64(y1) + y2) / 2;
    painter->drawRect(clampToInt(x1 - h), clampToInt(y1 - h), s, s);
    painter->drawRect(clampToInt(mx - h), clampToInt(my - h), s, s);
    painter->drawRect(clampToInt(x2 - h), clampToInt(y2 - h), s, s);
    painter->restore();
}

// Press and release run in separate parallel branches, so neither waits for the other.
// OnDeselectAllAction is bound to invertSelection, which no key here reaches.
void registerMouseSelect()
{
    registerModule<AppStart, MouseSelect>(mouseSelectModule, [](MouseSelect *) -> GU * {
        // The member pointer is captured by value because the returned handler outlives this
        // builder function.
        const auto command = [](void (MouseSelectState::*c)()) {
            return [c](MainWindow *window) { runCommand(window, c); };
        };
        return makeParallelSequences(
            {makeSequence({AppStart::create([] {}), makeWhile(always, OnMainWinMouseDown::create(&pressSelect))}),
             makeSequence({AppStart::create([] {}), makeWhile(always, OnMainWinMouseUp::create(&releaseSelect))}),
             makeWhile(always, OnAfterDrawOneLink::create(&paintLinkSelectionFrame)),
             makeWhile(always, OnAfterDrawOneNote::create([](MainWindow *w, QPainter *p, NoteRef *n) {
                           // The lambda is needed because the hook passes a NoteRef while the
                           // painting function takes a GeNode; a function pointer would not
                           // convert. The shape hook does the same.
                           paintSelectionFrame(w, p, n);
                       })),
             makeWhile(always, OnAfterDrawOneShape::create([](MainWindow *w, QPainter *p, ShapeRef *s) {
                           paintSelectionFrame(w, p, s);
                       })),
             makeWhile(always, OnMainWinKeyPress::create(&selectionKeyPress)),
             makeWhile(always, OnSelectAllAction::create(command(&MouseSelectState::selectAll))),
             makeWhile(always, OnSelectLinkedAllAction::create(command(&MouseSelectState::selectLinked))),
             makeWhile(always,
                       OnSelectLinkedDirectionAllAction::create(command(&MouseSelectState::selectLinkedDirected))),
             makeWhile(always, OnDeselectAllAction::create(command(&MouseSelectState::invertSelection)))});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
