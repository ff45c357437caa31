#include "interaction/linknotes.h"

#include "shell/events/docevents.h"
#include "shell/events/drawevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/geometry.h"
#include "canvas/geometry/linkoperations.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/paint/notepainter.h"
#include "canvas/state/functioncheck.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"
#include "docmodel/framework/operation.h"
#include "interaction/movenotes.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::basic::DocumentWalk;
using ::com::vorlen::pinwell::ui::basic::measureNoteText;
using ::com::vorlen::pinwell::ui::basic::carriedNodes;
using ::com::vorlen::pinwell::ui::basic::OnAfterDrawOneNoteBackground;
using ::com::vorlen::pinwell::ui::basic::OnAfterDrawOneShape;
using ::com::vorlen::pinwell::ui::basic::OnEndLinkDrop;
using ::com::vorlen::pinwell::ui::basic::OnEndMouseMoveDrop;
using ::com::vorlen::pinwell::ui::basic::OnEndMoveDrop;
using ::com::vorlen::pinwell::ui::basic::OnStartMoveNotes;
using ::com::vorlen::pinwell::ui::basic::paintedWalk;
using ::com::vorlen::pinwell::ui::basic::updateCanvasArea;
using ::com::vorlen::pinwell::ui::basic::updateCanvasChange;
using ::com::vorlen::pinwell::ui::framework::FunctionCheck;
using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::utils::math;

LinkNotes *linkNotesModule = nullptr;

namespace {

LinkNotesContext *linkNotesSingleton = nullptr;
[[maybe_unused]] const bool linkNotesMade = loadTimeInstance(linkNotesSingleton) != nullptr;

SingleDoc *document() { return SingleDocUtil::currentDocument(); }

bool isNode(const GraphicElement *e) { return e && isKindOf(e->typeCode(), TypeGeNode); }

// Nothing is recorded yet but not committed.
bool nothingUncommitted()
{
    const ::com::vorlen::doc::Transaction *open = SingleDocUtil::instance()->transaction;
    return !open || (open->pending.type == ::com::vorlen::doc::OpNone && open->operationSet->operations.isEmpty());
}

// The target while it is still part of the document.
GeNode *liveTarget()
{
    GeNode *t = linkNotesContext()->target.data();
    return belongsToDocument(t) ? t : nullptr;
}

QRectF boundArea(const GeNode *node)
{
    const Rect *b = node ? node->bound() : nullptr;
    return b ? QRectF(double(b->left), double(b->top), double(b->width), double(b->height)).normalized() : QRectF();
}

// A new target renders the highlight's old and new places again, and only them.
void setTarget(MainWindow *window, GeNode *target)
{
    LinkNotesContext *ctx = linkNotesContext();
    GeNode *old = ctx->target.data();
    if (old == target)
        return;
    ctx->target = target;
    if (belongsToDocument(old))
        updateCanvasArea(window, boundArea(old));
    if (target)
        updateCanvasArea(window, boundArea(target));
}

// Whether the element at that paint-order entry can be the target at (x, y).
bool qualifies(const GraphicElement *e, int x, int y, bool shift)
{
    if (!isNode(e) || !rectContainsPoint(static_cast<const GeNode *>(e)->bound(), x, y))
        return false;
    if (e->typeCode() == TypeNoteRef)
        return !shift;
    // shapes with Shift exactly when the configuration links shapes with Shift
    return e->typeCode() == TypeShapeRef && !static_cast<const ShapeRef *>(e)->asBackground()
           && shift == ConfigUtil::currentConfig()->props()->shiftLinkShape();
}

// Neither carried nor lying where something carried lies.
bool clearOfCarried(const GeNode *candidate, const QVector<GeNode *> &carried)
{
    for (const GeNode *c : carried) {
        if (c == candidate || rectIntersectsRect(c->bound(), candidate->bound()))
            return false;
    }
    return true;
}

// The topmost qualifying element clear of what is carried; null for none.
GeNode *findTarget(int x, int y, bool shift)
{
    const auto *entries = document()->zOrderRefList();
    std::unique_ptr<QVector<GeNode *>> carried;
    const auto consider = [&](int i) -> GeNode * {
        const ZOrderRef *entry = entries->at(i);
        GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (!qualifies(e, x, y, shift))
            return nullptr;
        if (!carried)
            carried = std::make_unique<QVector<GeNode *>>(carriedNodes());
        auto *node = static_cast<GeNode *>(e);
        return clearOfCarried(node, *carried) ? node : nullptr;
    };
    // the boxes of the last render name the few entries that can be under the pointer
    if (const DocumentWalk *walk = paintedWalk()) {
        for (int i : walk->entriesAt(x, y)) {
            if (GeNode *t = consider(i))
                return t;
        }
        return nullptr;
    }
    for (int i = entries->count() - 1; i >= 0; --i) {
        if (GeNode *t = consider(i))
            return t;
    }
    return nullptr;
}

// The blend of the document's text and background colours, half and half.
QColor highlightColour()
{
    const SingleDocProps *p = document()->props();
    const QColor text = p->textColor() ? *p->textColor() : QColor(Qt::black);
    const QColor background = p->backgroundColor() ? *p->backgroundColor() : QColor(Qt::white);
    const std::unique_ptr<QColor> blend(blendColors(text, 0.5, background, 0.5));
    return *blend;
}

void fillBound(QPainter *painter, const GeNode *node, const QColor &colour)
{
    const Rect *b = node->bound();
    if (!painter || !b)
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(QRectF(double(b->left), double(b->top), double(b->width), double(b->height)), colour);
    painter->restore();
}

// (x, y) inside the box at (left, top), edges included, without overflow.
bool boxHolds(qint64 left, qint64 top, qint64 width, qint64 height, qint64 x, qint64 y)
{
    return left <= x && x <= left + width && top <= y && y <= top + height;
}

// A single dragged element dropped in an empty box of a markup note goes into it, and the other
// carried elements follow it by as much as the note's layout moved it. False when there is no
// such box under the drop.
bool placeIntoContainer(GeNode *target)
{
    LinkNotesContext *ctx = linkNotesContext();
    SingleDoc *doc = document();
    if (target->typeCode() != TypeNoteRef || static_cast<NoteRef *>(target)->textMode() != int(TextMode::OX_TEXT))
        return false;
    const QVector<GraphicElement *> selection = doc->selectedRefList()->list();
    if (selection.size() != 1 || !isNode(selection.first()) || !belongsToDocument(selection.first()))
        return false;
    auto *note = static_cast<NoteRef *>(target);
    auto *element = static_cast<GeNode *>(selection.first());
    const Rect *t = note->bound();
    if (!t)
        return false;
    const qint64 e = doc->props()->edgeWidth();
    Container *box = nullptr;
    for (Container *c : note->incContainerList()->list()) {
        const Rect *cb = c ? c->bound() : nullptr;
        if (!cb || c->node())
            continue;
        if (boxHolds(qint64(t->left) + cb->left + e, qint64(t->top) + cb->top + e, cb->width, cb->height, ctx->currentX,
                     ctx->currentY)) {
            box = c;
            break;
        }
    }
    if (!box)
        return false;
    if (Container *old = element->container()) {
        old->modifyNode(nullptr);
        measureNoteText(noteOfContainer(old));
        element->modifyContainer(nullptr);
    }
    box->modifyNode(element);
    element->modifyContainer(box);
    const auto corner = [element] {
        const Rect *b = element->bound();
        return b ? QPoint(b->left, b->top) : QPoint();
    };
    const QPoint before = corner();
    // the note's layout puts the element into the box
    measureNoteText(note);
    const QPoint after = corner();
    for (GeNode *other : carriedNodes()) {
        const Rect *b = other->bound();
        if (other == element || !b)
            continue;
        other->modifyBound(new Rect(clampToInt(qint64(after.x()) + b->left - before.x()),
                                    clampToInt(qint64(after.y()) + b->top - before.y()), b->width, b->height));
    }
    return true;
}

// A new link between the dragged node and the target on the layer: undirected from the node
// without keys, directed from the target with Ctrl, directed from the node with Alt.
void createLinkWith(GeNode *node, GeNode *target, bool alt, bool ctrl, int layerIndex, const Layer *layer)
{
    GeNode *from = ctrl ? target : node;
    GeNode *to = ctrl ? node : target;
    PdeNode *fromContent = elementOfRef(from);
    PdeNode *toContent = elementOfRef(to);
    // a placement without its content has nothing to link
    if (!fromContent || !toContent)
        return;
    SingleDocUtil *util = SingleDocUtil::instance();
    Link *link = util->createLink(nullptr, fromContent, toContent);
    link->modifyDirection(ctrl || alt);
    link->modifyLayer(layerIndex);
    LinkRef *ref = util->createLinkRef(nullptr, link, from, to);
    ref->modifyOffset(layer->offset());
    util->createZOrderRef(nullptr, ref);
    attachLinkRef(ref);
}

// Links each selected node with the target on the chosen layer. One dragged element toggles:
// the links the keys name are removed, or the link is made. Several never remove: a link the keys
// name keeps a new one from being made. Returns whether anything changed.
bool linkWith(GeNode *target, bool alt, bool ctrl)
{
    SingleDoc *doc = document();
    const int layerIndex = doc->props()->selectedLayer();
    // a layer the document does not have would hold links nobody sees
    const Layer *layer = documentLayer(layerIndex);
    if (!layer)
        return false;
    const QVector<GraphicElement *> selection = doc->selectedRefList()->list();
    const bool single = selection.size() == 1;
    bool changed = false;
    for (GraphicElement *e : selection) {
        if (!isNode(e) || e == target || !belongsToDocument(e))
            continue;
        auto *node = static_cast<GeNode *>(e);
        bool matched = false;
        for (LinkRef *ref : doc->linkRefList()->list()) {
            // an earlier removal may have taken this one with it
            if (!belongsToDocument(ref))
                continue;
            Link *link = ref->link();
            if (!link || link->layer() != layerIndex)
                continue;
            const bool toTarget = ref->fromNoteRef() == node && ref->toNoteRef() == target;
            const bool fromTarget = ref->fromNoteRef() == target && ref->toNoteRef() == node;
            if (!toTarget && !fromTarget)
                continue;
            const bool directed = link->direction();
            bool match = false;
            if (single)
                match = ctrl ? fromTarget && directed : alt ? toTarget && directed : true;
            else
                match = ctrl ? fromTarget : alt ? toTarget && directed : !directed;
            if (!match)
                continue;
            matched = true;
            if (single) {
                link->modifyRemoveOnce();
                changed = true;
            }
        }
        if (!matched) {
            createLinkWith(node, target, alt, ctrl, layerIndex, layer);
            changed = true;
        }
    }
    return changed;
}

// Ctrl and Alt: the selected nodes become the target's children in the placements' and the
// contents' hierarchy, or, when all of them already are, stop being them. A connection point
// that already has a parent gets no second one. Returns whether anything changed.
bool toggleHierarchy(GeNode *target)
{
    QVector<GeNode *> nodes;
    for (GraphicElement *e : document()->selectedRefList()->list()) {
        if (isNode(e) && e != target && belongsToDocument(e))
            nodes.append(static_cast<GeNode *>(e));
    }
    if (nodes.isEmpty())
        return false;
    PdeNode *upper = elementOfRef(target);
    bool all = true;
    for (GeNode *n : nodes)
        all = all && n->upperNodeList()->contains(target);
    bool changed = false;
    for (GeNode *n : nodes) {
        PdeNode *lower = elementOfRef(n);
        if (all) {
            if (upper && lower) {
                lower->modifyRemoveFromUpperNodeList(upper);
                upper->modifyRemoveFromLowerNodeList(lower);
            }
            n->modifyRemoveFromUpperNodeList(target);
            target->modifyRemoveFromLowerNodeList(n);
            changed = true;
            continue;
        }
        if (n->upperNodeList()->contains(target))
            continue;
        if (isConnectionPoint(n) && n->upperNodeList()->count() > 0)
            continue;
        if (upper && lower) {
            lower->modifyAppendToUpperNodeList(upper);
            upper->modifyAppendToLowerNodeList(lower);
        }
        n->modifyAppendToUpperNodeList(target);
        target->modifyAppendToLowerNodeList(n);
        changed = true;
    }
    return changed;
}

// The followed drag ends; while the canvas function runs, the drop acts.
void dropWith(MainWindow *window, bool alt, bool ctrl)
{
    linkNotesContext()->active = false;
    if (FunctionCheck::inFunction())
        dropOnTarget(alt, ctrl, window);
}

void dropWithKeys(MainWindow *window, Qt::KeyboardModifiers keys)
{
    dropWith(window, keys.testFlag(Qt::AltModifier), keys.testFlag(Qt::ControlModifier));
}

// The first flag is Ctrl, the second Alt.
void onLinkDrop(MainWindow *window, bool first, bool second, bool) { dropWith(window, second, first); }

} // namespace

LinkNotesContext *linkNotesContext() { return loadTimeInstance(linkNotesSingleton); }

void beginLinkDrag(MainWindow *, int x, int y)
{
    LinkNotesContext *ctx = linkNotesContext();
    ctx->startX = ctx->currentX = x;
    ctx->startY = ctx->currentY = y;
    ctx->active = true;
    ctx->target = nullptr;
    FunctionCheck::beginFunction();
}

void dragMoveTarget(MainWindow *window, QDragMoveEvent *event)
{
    LinkNotesContext *ctx = linkNotesContext();
    const int x = screenToDocumentXRounded(event->pos().x());
    const int y = screenToDocumentYRounded(event->pos().y());
    // back at the press point: everything stays as it is
    if (x == ctx->startX && y == ctx->startY)
        return;
    ctx->currentX = x;
    ctx->currentY = y;
    setTarget(window, findTarget(x, y, event->keyboardModifiers().testFlag(Qt::ShiftModifier)));
}

void paintNoteTarget(MainWindow *, QPainter *painter, NoteRef *note)
{
    if (note && note == liveTarget())
        fillBound(painter, note, highlightColour());
}

void paintShapeTarget(MainWindow *, QPainter *painter, ShapeRef *shape)
{
    if (!shape || shape != liveTarget())
        return;
    QColor colour = highlightColour();
    colour.setAlpha(100);
    fillBound(painter, shape, colour);
}

void linkDrop(MainWindow *window, QDropEvent *event) { dropWithKeys(window, event->keyboardModifiers()); }

void linkMouseDrop(MainWindow *window, QMouseEvent *event) { dropWithKeys(window, event->modifiers()); }

void dropOnTarget(bool alt, bool ctrl, MainWindow *window)
{
    GeNode *target = liveTarget();
    if (!target) {
        // A target that left the document may still be drawn highlighted; with none the picture
        // holds no highlight (a move's drop comes here too, and renders only what it moved).
        if (linkNotesContext()->target)
            updateCanvas(window);
        return;
    }
    bool changed = false;
    const auto end = [&] {
        FunctionCheck::endFunction();
        linkNotesContext()->target = nullptr;
        if (changed)
            SingleDocUtil::instance()->commit();
    };
    if (alt && ctrl)
        changed = toggleHierarchy(target);
    else
        changed = placeIntoContainer(target);
    if (changed || (alt && ctrl) || !nothingUncommitted()) {
        if (!changed && !(alt && ctrl))
            changed = linkWith(target, alt, ctrl);
        end();
        updateCanvas(window);
        return;
    }
    // A link made or taken away, and the target's highlight gone: only where they paint.
    updateCanvasChange(window, {target}, [&] {
        changed = linkWith(target, alt, ctrl);
        end();
    });
}

void registerLinkNotes()
{
    registerModule<AppStart, LinkNotes>(linkNotesModule, [](LinkNotes *) -> GU * {
        LinkNotesContext *ctx = linkNotesContext();
        return makeSequence(
            {AppStart::create([] {}),
             makeLoopSequence(
                 {makeAction([] { setTarget(mainWindow(), nullptr); }),
                  makeWhile([ctx] { return !ctx->active; }, OnStartMoveNotes::create(&beginLinkDrag)),
                  // until a drop, or the end of a drag that dropped nothing here (over the tool
                  // bars, onto another window) or the pointer coming back into the window after
                  // one that ended elsewhere: the target's shade goes, and the next drag is
                  // followed at once
                  makeParallelSequences({makeLoop(OnMainDragMoveEvent::create(&dragMoveTarget)),
                                         makeLoop(OnAfterDrawOneNoteBackground::create(&paintNoteTarget)),
                                         makeLoop(OnAfterDrawOneShape::create(&paintShapeTarget)),
                                         OnMainEnterEvent::create([](MainWindow *, QEvent *) {}),
                                         OnMainWinDragEnd::create([](MainWindow *) {}),
                                         OnEndMoveDrop::create(&linkDrop),
                                         OnEndMouseMoveDrop::create(&linkMouseDrop),
                                         OnEndLinkDrop::create(&onLinkDrop)})})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
