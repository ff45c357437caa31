#include "interaction/movenotes.h"

#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/dragpicture.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/offthread.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/geometry.h"
#include "canvas/geometry/linkoperations.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/marks/hover.h"
#include "canvas/marks/hyperlinkbadges.h"
#include "canvas/paint/notepainter.h"
#include "canvas/paint/paintindex.h"
#include "canvas/paint/shapepainter.h"
#include "canvas/state/editnotestate.h"
#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/newnodes.h"
#include "docmodel/diagram/singledocutil.h"
#include "interaction/clipboardjson.h"
#include "interaction/dragnoteedge.h"
#include "interaction/linkends.h"
#include "interaction/mouseselect.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHash>
#include <QJsonDocument>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRectF>
#include <QSet>

#include <cmath>
#include <cstdlib>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::crud::noteEditedInPlace;
using ::com::vorlen::pinwell::ui::framework::FunctionCheck;
using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::utils::math;

MoveNotes *moveNotesModule = nullptr;

namespace {

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }
SingleDoc *document() { return SingleDocUtil::currentDocument(); }

bool isNode(const GraphicElement *e) { return e && isKindOf(e->typeCode(), TypeGeNode); }
bool isMagnetic(const GraphicElement *e)
{
    return e && e->typeCode() == TypeShapeRef && static_cast<const ShapeRef *>(e)->magnetic();
}

// Where the marks that a drag leaves out are drawn: the selection frames of the selected
// elements (a node's three units out beyond its border, a link's squares on its ends and middle),
// the hover mark and the hyperlink badge's frame. False when the selection is too large to name
// them one by one.
bool dragMarkAreas(QVector<QRectF> *areas)
{
    SingleDoc *doc = document();
    const auto *selected = doc->selectedRefList();
    if (selected->count() > selectionMarkPlacesLimit)
        return false;
    for (const GraphicElement *e : selected->list()) {
        const QRectF area = selectionMarkArea(e);
        if (!area.isNull())
            areas->append(area);
    }
    areas->append(mouseOverMainState()->markedArea);
    areas->append(hyperlinkCtx()->framedArea);
    return true;
}

// The selection marks, the hover mark and the badge frames are left out while a drag runs: their
// places in the document picture are rendered again when that changes, and only then (at a
// pick-up from `prepared`, the canvas's preparation of them, when it still holds).
void setDragging(MainWindow *window, bool on, quint64 prepared = 0)
{
    MoveNotesContext *ctx = moveNotesContext();
    if (ctx->dragging == on)
        return;
    QVector<QRectF> before;
    const bool named = dragMarkAreas(&before);
    ctx->dragging = on;
    if (!named) {
        updateCanvas(window);
        return;
    }
    updatePreparedCanvasAreas(window, before, prepared);
}

// A pick-up made ahead while the window idles after a left press on a grip (the hand takes a
// while to move a pixel): the canvas's render of the marks' places without the marks and the
// drag picture, with what they were made from. The pick-up takes them while nothing changed.
struct PreparedPickUp {
    quint64 press = 0;
    quint64 canvas = 0;
    int startX = 0;
    int startY = 0;
    QVector<const GeNode *> carried;
    DragPicture picture;
};
PreparedPickUp &preparedPickUp()
{
    // never deleted, as the contexts: its picture must not outlive the application object
    static auto *prepared = new PreparedPickUp;
    return *prepared;
}
// Counts the left presses; whether the last one is still held.
quint64 leftPresses = 0;
bool leftHeld = false;

// Drops at a window point: nothing at all where the canvas does not show (over the tool bars, or
// onto another window lying over the canvas, which may take no drops and leave this one to us);
// otherwise the drop is announced to the features that may take it, and the move acts only while
// the canvas function still runs.
void dropAt(MainWindow *window, const QPoint &pos, Qt::KeyboardModifiers modifiers,
            const std::function<void()> &announce)
{
    if (!window->canvasShowsAt(pos))
        return;
    announce();
    setDragging(window, false);
    if (!FunctionCheck::inFunction())
        return;
    moveDrop(modifiers == Qt::ControlModifier, window, modifiers.testFlag(Qt::ControlModifier),
             modifiers.testFlag(Qt::AltModifier), screenToDocumentXRounded(pos.x()), screenToDocumentYRounded(pos.y()));
}

// What a move does besides moving the carried nodes, found before it changes anything: the
// selected elements, the links whose annotations are placed again (those of the selected
// elements), in the order they are placed, and whether any selected element leaves the
// annotations of other links.
struct MovePlan {
    QVector<GraphicElement *> selectedList;
    QSet<const GraphicElement *> selected;
    QVector<LinkRef *> placed;
    bool leaves = false;
};

MovePlan planMove()
{
    MovePlan plan;
    plan.selectedList = document()->selectedRefList()->list();
    plan.selected = QSet<const GraphicElement *>(plan.selectedList.cbegin(), plan.selectedList.cend());
    // the links are looked up, not read one by one: a large document holds thousands
    LinkEnds::Found found = LinkEnds::instance().find(plan.selectedList);
    plan.placed = std::move(found.links);
    plan.leaves = found.annotatesOthers;
    return plan;
}

bool moveCarriedNodes(const QVector<GeNode *> &nodes, const QSet<const GeNode *> &carried, qint64 dx, qint64 dy,
                      const MovePlan &plan);

// The move proper: every carried note and shape that is not fixed by the drag distance, as one
// undo step; nothing moved, nothing recorded.
void moveCarried(MainWindow *window)
{
    MoveNotesContext *ctx = moveNotesContext();
    if (ctx->currentX == ctx->startX && ctx->currentY == ctx->startY) {
        FunctionCheck::endFunction();
        return;
    }
    const QVector<GeNode *> nodes = carriedNodes();
    const QSet<const GeNode *> carried(nodes.cbegin(), nodes.cend());
    const qint64 dx = qint64(ctx->currentX) - ctx->startX;
    const qint64 dy = qint64(ctx->currentY) - ctx->startY;
    const MovePlan plan = planMove();
    // What the move paints otherwise: the carried and selected nodes and the annotations placed
    // again (an annotation leaving its link changes no pixel). A node that a markup note shows
    // changes the note too.
    QVector<GeNode *> changed = nodes;
    bool footprinted = true;
    for (GraphicElement *e : plan.selectedList) {
        if (isNode(e))
            changed << static_cast<GeNode *>(e);
    }
    for (const GeNode *node : qAsConst(changed)) {
        if (node->container())
            footprinted = false;
    }
    for (const LinkRef *link : plan.placed) {
        for (const Annotation *a : link->annotationList()->list()) {
            if (a && a->annotationNoteRef())
                changed << a->annotationNoteRef();
        }
    }
    if (footprinted)
        updateCanvasNodes(window, changed, [&] { moveCarriedNodes(nodes, carried, dx, dy, plan); });
    else if (moveCarriedNodes(nodes, carried, dx, dy, plan))
        updateCanvas(window);
    FunctionCheck::endFunction();
}

// Moves the carried nodes by (dx, dy) and places what follows them, as one undo step; false when
// nothing moved (nothing is recorded then).
bool moveCarriedNodes(const QVector<GeNode *> &nodes, const QSet<const GeNode *> &carried, qint64 dx, qint64 dy,
                      const MovePlan &plan)
{
    bool moved = false;
    for (GeNode *node : nodes) {
        const Rect *b = node->bound();
        if (node->fixed() || !b)
            continue;
        node->modifyBound(new Rect(clampToInt(b->left + dx), clampToInt(b->top + dy), b->width, b->height));
        // an annotation stays only when both ends of its link came along
        LinkRef *link = node->linkToAnnotation();
        if (link && !(carried.contains(link->fromNoteRef()) && carried.contains(link->toNoteRef())))
            detachAnnotation(link, node);
        moved = true;
    }
    if (!moved)
        return false;

    SingleDoc *doc = document();
    const QSet<const GraphicElement *> &selected = plan.selected;
    // the links of the selected elements place their annotations again; the selected elements
    // leave the annotations of other links (then the links are walked as they stand now)
    if (!plan.leaves) {
        for (LinkRef *link : plan.placed)
            layoutLinkAnnotations(link);
    }
    const QVector<LinkRef *> links = plan.leaves ? doc->linkRefList()->list() : QVector<LinkRef *>();
    for (auto it = links.crbegin(); it != links.crend(); ++it) {
        LinkRef *link = *it;
        if (!link)
            continue;
        if (selected.contains(link->fromNoteRef()) || selected.contains(link->toNoteRef())) {
            layoutLinkAnnotations(link);
            continue;
        }
        const QVector<Annotation *> annotations = link->annotationList()->list();
        for (auto a = annotations.crbegin(); a != annotations.crend(); ++a) {
            GeNode *annotating = *a ? (*a)->annotationNoteRef() : nullptr;
            if (!annotating || !selected.contains(annotating))
                continue;
            (*a)->modifyRemoveOnce();
            // the element no longer annotates the link, and says so
            if (annotating->linkToAnnotation() == link)
                annotating->modifyLinkToAnnotation(nullptr);
        }
    }
    // a selected element shown in a container of a markup note leaves it
    for (GraphicElement *e : plan.selectedList) {
        if (!isNode(e))
            continue;
        auto *node = static_cast<GeNode *>(e);
        Container *container = node->container();
        if (!container)
            continue;
        container->modifyNode(nullptr);
        measureNoteText(noteOfContainer(container));
        node->modifyContainer(nullptr);
    }
    SingleDocUtil::instance()->commit();
    return true;
}

} // namespace

QVector<GeNode *> carriedNodes()
{
    QVector<GeNode *> nodes;
    for (const QPointer<GeNode> &p : moveNotesContext()->draggedElements) {
        if (belongsToDocument(p.data()))
            nodes.append(p.data());
    }
    return nodes;
}

namespace {
void preparePickUp(MainWindow *window, quint64 press, bool again);
} // namespace

void recordMovePress(MainWindow *window, QMouseEvent *event)
{
    MoveNotesContext *ctx = moveNotesContext();
    ctx->leftPressed = event->button() == Qt::LeftButton;
    preparedPickUp() = PreparedPickUp();
    leftHeld = ctx->leftPressed;
    if (!ctx->leftPressed)
        return;
    ctx->startX = ctx->currentX = screenToDocumentXRounded(event->x());
    ctx->startY = ctx->currentY = screenToDocumentYRounded(event->y());
    // once the press has been handled (the selection it makes included)
    postToMainWindow([w = QPointer<MainWindow>(window), press = ++leftPresses] {
        if (w)
            preparePickUp(w, press, false);
    });
}

namespace {

// The grip of a drag from the last press: a selected note or shape under it, not the one edited
// in place, and off its side bands. None on a resize band (the press resizes) or with a drawing
// tool (it draws).
GeNode *pressGrip()
{
    MoveNotesContext *ctx = moveNotesContext();
    if (dragNoteEdgeState()->elementInDocument() || props()->currentTool() != 0)
        return nullptr;
    SingleDoc *doc = document();
    const qint64 b = doc->props()->halfDragNoteEdgeWidth();
    const qint64 x = ctx->startX;
    const GraphicElement *editing = noteEditedInPlace();
    GeNode *grip = nullptr;
    for (GraphicElement *e : doc->selectedRefList()->list()) {
        if (!isNode(e) || !e->selected() || e == editing)
            continue;
        auto *node = static_cast<GeNode *>(e);
        const Rect *bound = node->bound();
        if (!rectContainsPoint(bound, ctx->startX, ctx->startY))
            continue;
        const qint64 left = bound->left;
        const qint64 right = left + bound->width;
        if (std::abs(left + b - x) > b && std::abs(right - b - x) > b) {
            grip = node;
            break;
        }
    }
    return grip;
}

QVector<const GeNode *> constNodes(const QVector<GeNode *> &nodes) { return QVector<const GeNode *>(nodes.cbegin(), nodes.cend()); }

// Makes the pick-up of the press `press` ahead, once the press's own paint is done (tried again
// a moment later when it is not yet); nothing when the press is no longer held or holds no grip.
void preparePickUp(MainWindow *window, quint64 press, bool again)
{
    MoveNotesContext *ctx = moveNotesContext();
    QVector<QRectF> areas;
    if (press != leftPresses || !leftHeld || ctx->dragging || !pressGrip() || !dragMarkAreas(&areas))
        return;
    const quint64 canvas =
        prepareCanvasAreas(window, areas, [ctx] { ctx->dragging = true; }, [ctx] { ctx->dragging = false; });
    if (!canvas) {
        if (!again) {
            postToMainWindow(
                [w = QPointer<MainWindow>(window), press] {
                    if (w)
                        preparePickUp(w, press, true);
                },
                1);
        }
        return;
    }
    // what is carried is collected again at the pick-up; until then it stays as the last drag left it
    const QVector<QPointer<GeNode>> dragged = ctx->draggedElements;
    const QMap<ShapeRef *, int> anchors = ctx->magneticAnchors;
    const QVector<QPointer<Group>> groups = ctx->draggedGroups;
    PreparedPickUp ready;
    ready.press = press;
    ready.canvas = canvas;
    ready.startX = ctx->startX;
    ready.startY = ctx->startY;
    collectDraggedElements();
    ready.carried = constNodes(carriedNodes());
    ready.picture = paintDragPicture(window);
    ctx->draggedElements = dragged;
    ctx->magneticAnchors = anchors;
    ctx->draggedGroups = groups;
    preparedPickUp() = ready;
}

} // namespace

void startMoveDrag(MainWindow *window, QMouseEvent *event)
{
    MoveNotesContext *ctx = moveNotesContext();
    // any movement of a pixel qualifies
    if (std::abs(qint64(documentToScreenXRounded(ctx->startX)) - event->x()) < 1
        && std::abs(qint64(documentToScreenYRounded(ctx->startY)) - event->y()) < 1)
        return;
    if (!pressGrip())
        return;

    PreparedPickUp ready = preparedPickUp();
    preparedPickUp() = PreparedPickUp();
    const bool made = ready.press == leftPresses && ready.startX == ctx->startX && ready.startY == ctx->startY;
    OnFunctionStart::fire(window, QStringLiteral("move"));
    setDragging(window, true, made ? ready.canvas : 0);
    FunctionCheck::beginFunction();
    OnStartMoveNotes::fire(window, ctx->startX, ctx->startY);
    collectDraggedElements();
    // the picture made ahead while nothing it shows has changed since
    const bool same = made && canvasPreparationHolds(ready.canvas) && ready.carried == constNodes(carriedNodes());
    const DragPicture picture = same ? ready.picture : paintDragPicture(window);
    // the drag runs once the mouse event that started it has been handled
    postToMainWindow([w = QPointer<MainWindow>(window), picture] {
        if (w)
            execMoveDrag(w, picture);
    });
}

void collectDraggedElements()
{
    MoveNotesContext *ctx = moveNotesContext();
    ctx->draggedElements.clear();
    ctx->magneticAnchors.clear();
    ctx->draggedGroups.clear();
    SingleDoc *doc = document();
    // the paint order, copied only when a magnetic anchor needs it: in a large document the copy
    // would be most of a plain pick-up's cost
    QVector<ZOrderRef *> entries;
    bool entriesRead = false;
    const auto readEntries = [&entries, &entriesRead, doc] {
        if (!entriesRead)
            entries = doc->zOrderRefList()->list();
        entriesRead = true;
    };
    // the paint order's places, learnt only when a magnetic anchor asks for them
    QHash<const GraphicElement *, int> orderIndex;
    const auto indexOf = [&orderIndex, &entries, &readEntries](const GraphicElement *e) {
        readEntries();
        if (orderIndex.isEmpty()) {
            for (int i = entries.size() - 1; i >= 0; --i) {
                if (const GraphicElement *placed = entries[i] ? entries[i]->geRef() : nullptr)
                    orderIndex.insert(placed, i); // the lowest entry wins, as a search from the bottom finds it
            }
        }
        return orderIndex.value(e, -1);
    };
    QSet<const GeNode *> carried;
    const auto carry = [ctx, &carried](GeNode *node) {
        if (carried.contains(node))
            return;
        carried.insert(node);
        ctx->draggedElements.append(node);
    };
    QSet<const Group *> groups;
    for (GraphicElement *e : doc->selectedRefList()->list()) {
        if (!isNode(e))
            continue;
        auto *node = static_cast<GeNode *>(e);
        carry(node);
        // a placement may say it is grouped while no group holds it (a pasted one, or a file's):
        // it counts as ungrouped
        Group *group = node->grouped() ? findGroupOf(node) : nullptr;
        if (group) {
            if (!groups.contains(group)) {
                groups.insert(group);
                ctx->draggedGroups.append(group);
            }
        } else if (isMagnetic(node)) {
            ctx->magneticAnchors.insert(static_cast<ShapeRef *>(node), indexOf(node));
        } else if (node->typeCode() == TypeNoteRef && static_cast<NoteRef *>(node)->textMode() == int(TextMode::OX_TEXT)) {
            for (Container *c : static_cast<NoteRef *>(node)->incContainerList()->list()) {
                GeNode *held = c ? c->node() : nullptr;
                if (isMagnetic(held))
                    ctx->magneticAnchors.insert(static_cast<ShapeRef *>(held), indexOf(held));
            }
        }
    }
    for (const QPointer<Group> &group : ctx->draggedGroups) {
        for (GraphicElement *member : group->memberList()->list()) {
            if (isNode(member) && !member->selected())
                carry(static_cast<GeNode *>(member));
        }
    }
    if (ctx->magneticAnchors.isEmpty())
        return;
    readEntries();
    // what rests on an anchor comes along, bottom up, and a magnetic shape among it carries in
    // turn what rests on it
    for (int i = 0; i < entries.size(); ++i) {
        GraphicElement *e = entries[i] ? entries[i]->geRef() : nullptr;
        if (!isNode(e) || (e->typeCode() == TypeShapeRef && static_cast<ShapeRef *>(e)->asBackground()))
            continue;
        auto *node = static_cast<GeNode *>(e);
        if (carried.contains(node))
            continue;
        for (auto a = ctx->magneticAnchors.cbegin(); a != ctx->magneticAnchors.cend(); ++a) {
            if (a.value() >= i || !rectIntersectsRect(a.key()->bound(), node->bound()))
                continue;
            carry(node);
            if (isMagnetic(node))
                ctx->magneticAnchors.insert(static_cast<ShapeRef *>(node), i);
            break;
        }
    }
}

DragPicture paintDragPicture(MainWindow *window)
{
    MoveNotesContext *ctx = moveNotesContext();
    const QVector<GeNode *> nodes = carriedNodes();
    Rect box;
    boundingRectOfNodes(QVector<GraphicElement *>(nodes.cbegin(), nodes.cend()), &box);
    const double s = currentScale();
    // the picture in window pixels; what lies further than a window size beyond the window is
    // cut off, so that a large drawing at a large zoom asks for no giant picture
    const QRectF whole(documentToScreenXRounded(box.left), documentToScreenYRounded(box.top),
                       std::trunc(s * box.width + 1), std::trunc(s * box.height + 1));
    const QRectF limit(-window->width(), -window->height(), 3.0 * window->width(), 3.0 * window->height());
    const QRect placed = whole.intersected(limit).toRect();
    DragPicture picture;
    if (placed.isEmpty()) {
        picture.pixmap = QPixmap(1, 1);
        picture.pixmap.fill(Qt::transparent);
        return picture;
    }
    picture.pixmap = blankDragPicture(placed.size());
    picture.hotSpot = QPoint(documentToScreenXRounded(ctx->startX) - placed.left(),
                             documentToScreenYRounded(ctx->startY) - placed.top());
    const SingleDocProps *style = document()->props();
    QFont font(style->fontName());
    if (style->fontSize() > 0)
        font.setPixelSize(style->fontSize());
    const QFontMetrics metrics(font);
    QPainter painter(&picture.pixmap);
    painter.translate(double(props()->centerX()) - placed.left(), double(props()->centerY()) - placed.top());
    painter.scale(s, s);
    // what cannot reach the picture is passed over, with what its painting leaves on the painter
    const QRectF seen = painter.combinedTransform().inverted().mapRect(QRectF(picture.pixmap.rect()));
    PaintIndex &index = PaintIndex::instance();
    index.refresh();
    for (GeNode *node : nodes) {
        bool antialias = false;
        if (!index.nodeMayPaintIn(node, seen, &antialias)) {
            if (antialias && !painter.testRenderHint(QPainter::Antialiasing))
                painter.setRenderHint(QPainter::Antialiasing, true);
            continue;
        }
        if (node->typeCode() == TypeShapeRef) {
            paintShape(window, &painter, static_cast<ShapeRef *>(node), false);
        } else if (node->typeCode() == TypeNoteRef) {
            painter.setFont(font);
            paintNote(window, &painter, &metrics, static_cast<NoteRef *>(node), false);
        }
    }
    // translucent: every pixel keeps 170/255 of its opacity
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(picture.pixmap.rect(), QColor(0, 0, 0, 170));
    return picture;
}

// A picture of megabytes: the allocator keeps its pages for the process once it is freed.
constexpr qint64 largePicturePixels = qint64(1) << 20;

void execMoveDrag(MainWindow *window, const DragPicture &picture)
{
    auto *drag = new QDrag(window);
    drag->setPixmap(picture.pixmap);
    drag->setHotSpot(picture.hotSpot);
    drag->setMimeData(new QMimeData);
    ::execDrag(drag, Qt::MoveAction);
    // the picture was made for this drag alone: a large one's pixels, and then their pages, go
    // back to the system
    if (qint64(picture.pixmap.width()) * picture.pixmap.height() >= largePicturePixels) {
        releaseDragPicturePixels(picture.pixmap);
        giveFreedMemoryBack();
    }
}

void acceptMoveDragEnter(MainWindow *, QDragEnterEvent *event)
{
    // without it Qt would refuse the drop
    event->accept();
}

void trackMoveDrag(MainWindow *, QDragMoveEvent *event)
{
    MoveNotesContext *ctx = moveNotesContext();
    ctx->currentX = screenToDocumentXRounded(event->pos().x());
    ctx->currentY = screenToDocumentYRounded(event->pos().y());
}

void dropMoveDrag(MainWindow *window, QDropEvent *event)
{
    dropAt(window, event->pos(), event->keyboardModifiers(), [window, event] { OnEndMoveDrop::fire(window, event); });
}

void mouseDropMoveDrag(MainWindow *window, QMouseEvent *event)
{
    dropAt(window, event->pos(), event->modifiers(), [window, event] { OnEndMouseMoveDrop::fire(window, event); });
}

void endMoveDrag(MainWindow *window) { setDragging(window, false); }

namespace {

// A small round note at the drop that each carried note and shape links to, directed, on the
// chosen layer; only it is selected afterwards. A chosen layer the document does not have would
// hold links nobody sees: then nothing is made.
void createConnectionPoint(MainWindow *window, double x, double y)
{
    SingleDoc *doc = document();
    const SingleDocProps *style = doc->props();
    const int layerIndex = style->selectedLayer();
    if (!documentLayer(layerIndex))
        return;
    SingleDocUtil *util = SingleDocUtil::instance();
    NoteRef *point = createNotePlacement(connectionPointText());
    makeConnectionPoint(point, truncInt(x), truncInt(y));
    applyDocumentTextStyle(point);
    measureNoteText(point);
    util->createZOrderRef(nullptr, point);
    for (GeNode *node : carriedNodes()) {
        if (node->typeCode() != TypeNoteRef && node->typeCode() != TypeShapeRef)
            continue;
        PdeNode *content = elementOfRef(node);
        if (!content)
            continue;
        Link *link = util->createLink(nullptr, content, point->note());
        link->modifyDirection(true);
        link->modifyLayer(layerIndex);
        LinkRef *ref = util->createLinkRef(nullptr, link, node, point);
        attachLinkRef(ref);
        util->createZOrderRef(nullptr, ref);
    }
    deselectAll();
    selectElement(point);
    util->commit();
    updateCanvas(window);
}

} // namespace

QString copyToJson() { return QString::fromUtf8(QJsonDocument(selectionToJson()).toJson()); }

void pasteFromJson(MainWindow *window, const QString &text)
{
    SingleDoc *doc = document();
    for (GraphicElement *e : doc->selectedRefList()->list())
        deselectElement(e);
    doc->modifyClearSelectedRefList();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const std::unique_ptr<PastedElements> pasted = readPastedElements(json.object());
    if (!pasted || pasted->placements.isEmpty())
        return;
    pasted->attach();
    MoveNotesContext *ctx = moveNotesContext();
    const qint64 dx = qint64(ctx->currentX) - ctx->startX;
    const qint64 dy = qint64(ctx->currentY) - ctx->startY;
    pasted->place(dx, dy);
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void moveDrop(bool exactlyCtrl, MainWindow *window, bool ctrl, bool alt, double x, double y)
{
    if (exactlyCtrl) {
        MoveNotesContext *ctx = moveNotesContext();
        if (ctx->currentX != ctx->startX && ctx->currentY != ctx->startY)
            pasteFromJson(window, copyToJson());
        FunctionCheck::endFunction();
        return;
    }
    if (ctrl && alt) {
        createConnectionPoint(window, x, y);
        FunctionCheck::endFunction();
        return;
    }
    moveCarried(window);
}

namespace {

// What the last drag carried went with the document that "新建" or "打开" replaced. A watcher
// of each of thousands of carried elements would keep a small block of the old document's
// memory, and so the pages around it, for the rest of the run.
void forgetCarried(MainWindow *)
{
    MoveNotesContext *ctx = moveNotesContext();
    ctx->draggedElements = QVector<QPointer<GeNode>>();
    ctx->magneticAnchors.clear();
    ctx->draggedGroups = QVector<QPointer<Group>>();
}

} // namespace

void registerMoveNotes()
{
    registerModule<AppStart, MoveNotes>(moveNotesModule, [](MoveNotes *) -> GU * {
        MoveNotesContext *ctx = moveNotesContext();
        const auto released = [](MainWindow *, QMouseEvent *) { leftHeld = false; };
        const auto cancel = [](MainWindow *window, auto) { setDragging(window, false); };
        GU *drags = makeLoopSequence(
            {// a press, then moves with the left button until a drag starts or a release
             makeWhileSequence([ctx] { return !ctx->dragging; },
                               {OnMainWinMouseDown::create(&recordMovePress),
                                makeParallelSequences(
                                    {OnMainWinMouseUp::create(released),
                                     makeWhile([ctx] { return ctx->leftPressed && !ctx->dragging; },
                                               OnMainWinMouseMove::create(&startMoveDrag))})}),
             // the drag enters the window; a move without the left button means it is over
             makeParallelSequences(
                 {OnMainDragEnterEvent::create(&acceptMoveDragEnter),
                  OnMainWinDragEnd::create(&endMoveDrag),
                  makeWhile([ctx] { return ctx->dragging; },
                            OnMainWinMouseMove::create([](MainWindow *window, QMouseEvent *event) {
                                if (!event->buttons().testFlag(Qt::LeftButton))
                                    setDragging(window, false);
                            }))}),
             // the drag phase, until a drop or a cancellation
             makeIfElse([ctx] { return ctx->dragging; },
                        makeParallelSequences({makeLoop(OnMainDragMoveEvent::create(&trackMoveDrag)),
                                               OnFunctionStart::create(cancel),
                                               OnMainEnterEvent::create(cancel),
                                               OnMainWinMouseUp::create(&mouseDropMoveDrag),
                                               OnMainWinMouseMove::create(&mouseDropMoveDrag),
                                               OnMainDropEvent::create(&dropMoveDrag),
                                               OnMainWinDragEnd::create(&endMoveDrag)}),
                        nullptr)});
        return makeSequence({AppStart::create([] {}),
                             makeParallelSequences({makeWhile(always, OnDocInit::create(&forgetCarried)), drags})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
