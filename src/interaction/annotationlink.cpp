#include "interaction/annotationlink.h"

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
#include "canvas/state/functioncheck.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/diagram/singledocutil.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>

#include <optional>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::ui::framework::FunctionCheck;
using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::utils::math;

AnnotationLink *annotationLinkModule = nullptr;

namespace {

AnnotationLinkCtx *annotationSingleton = nullptr;
[[maybe_unused]] const bool annotationMade = loadTimeInstance(annotationSingleton) != nullptr;

SingleDoc *document() { return SingleDocUtil::currentDocument(); }

bool isNode(const GraphicElement *e) { return e && isKindOf(e->typeCode(), TypeGeNode); }

// The one selected element; null unless exactly one element is selected.
GraphicElement *soleSelected()
{
    const auto *selection = document()->selectedRefList();
    return selection->count() == 1 ? selection->at(0) : nullptr;
}

bool endsAt(const LinkRef *link, const GraphicElement *e) { return link->fromNoteRef() == e || link->toNoteRef() == e; }

// The candidate while it is still part of the document, with the layer it is drawn on.
LinkRef *liveCandidate(const Layer **layer)
{
    AnnotationLinkCtx *ctx = annotationLinkCtx();
    LinkRef *link = ctx->candidateFound ? ctx->candidateLink.data() : nullptr;
    if (!belongsToDocument(link) || !link->link())
        return nullptr;
    *layer = documentLayer(link->link()->layer());
    return *layer ? link : nullptr;
}

// The frame where the pointer is, in document coordinates; none when none is drawn.
std::optional<QRect> frameRect(MainWindow *window)
{
    AnnotationLinkCtx *ctx = annotationLinkCtx();
    GraphicElement *e = soleSelected();
    if (!window || !isNode(e) || !static_cast<GeNode *>(e)->bound())
        return std::nullopt;
    const auto *node = static_cast<GeNode *>(e);
    const Rect *b = node->bound();
    const QPoint pointer = window->mapFromGlobal(pointerPosition());
    const qint64 dx = truncInt(screenToDocumentX(pointer.x()) - ctx->startX);
    const qint64 dy = truncInt(screenToDocumentY(pointer.y()) - ctx->startY);
    const qint64 f = node->border();
    return QRect(clampToInt(b->left + dx - f), clampToInt(b->top + dy - f), clampToInt(b->width + 2 * f),
                 clampToInt(b->height + 2 * f));
}

// What the frame's pen can reach.
QRectF frameArea(const QRect &frame)
{
    return QRectF(double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height()))
        .normalized()
        .adjusted(-1, -1, 1, 1);
}

// Renders the frame's old and new places again when it moves, appears or goes.
void refreshFrame(MainWindow *window)
{
    AnnotationLinkCtx *ctx = annotationLinkCtx();
    const Layer *layer = nullptr;
    const std::optional<QRect> frame = liveCandidate(&layer) ? frameRect(window) : std::nullopt;
    const QRectF area = frame ? frameArea(*frame) : QRectF();
    if (area == ctx->framedArea)
        return;
    if (!ctx->framedArea.isNull())
        updateCanvasArea(window, ctx->framedArea);
    if (!area.isNull())
        updateCanvasArea(window, area);
    ctx->framedArea = area;
}

// The link the drop at (x, y) annotates with the element: the last of the list, other than the
// element's own, between whose ends and near whose line the point lies; with its segment.
LinkRef *linkAtDrop(const GraphicElement *element, double x, double y, LinkSegment *segment)
{
    const QVector<LinkRef *> links = document()->linkRefList()->list();
    for (auto it = links.crbegin(); it != links.crend(); ++it) {
        LinkRef *link = *it;
        if (!link || endsAt(link, element))
            continue;
        if (const std::optional<LinkSegment> s = linkSpanHit(link, x, y)) {
            *segment = *s;
            return link;
        }
    }
    return nullptr;
}

// The candidate at (x, y) for the dragged element: among the links near whose drawn line the
// point lies (hitTestLink) that do not end at the element, the last of the document's link list.
// Only the links of the paint order count: the boxes of the last render name the few that can
// be under the pointer.
LinkRef *candidateAt(const GraphicElement *element, double x, double y)
{
    SingleDoc *doc = document();
    const auto *entries = doc->zOrderRefList();
    QVector<LinkRef *> hits;
    const auto consider = [&](int i) {
        const ZOrderRef *entry = entries->at(i);
        GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (!e || e->typeCode() != TypeLinkRef)
            return;
        auto *link = static_cast<LinkRef *>(e);
        if (!endsAt(link, element) && hitTestLink(link, x, y) && !hits.contains(link))
            hits.append(link);
    };
    if (const DocumentWalk *walk = paintedWalk()) {
        for (int i : walk->entriesAt(x, y))
            consider(i);
    } else {
        for (int i = entries->count() - 1; i >= 0; --i)
            consider(i);
    }
    if (hits.size() < 2)
        return hits.isEmpty() ? nullptr : hits.first();
    const auto *list = doc->linkRefList();
    LinkRef *last = nullptr;
    int lastIndex = -1;
    for (LinkRef *link : hits) {
        const int index = list->indexOf(link);
        if (index > lastIndex) {
            last = link;
            lastIndex = index;
        }
    }
    return last;
}

} // namespace

AnnotationLinkCtx *annotationLinkCtx() { return loadTimeInstance(annotationSingleton); }

void beginAnnotationMove(MainWindow *, int x, int y)
{
    if (!isNode(soleSelected()))
        return;
    AnnotationLinkCtx *ctx = annotationLinkCtx();
    ctx->active = true;
    ctx->startX = x;
    ctx->startY = y;
    FunctionCheck::beginFunction();
}

void annotationDragMove(MainWindow *window, QDragMoveEvent *event)
{
    AnnotationLinkCtx *ctx = annotationLinkCtx();
    ctx->candidateFound = false;
    if (const GraphicElement *element = soleSelected()) {
        const double x = screenToDocumentX(event->pos().x());
        const double y = screenToDocumentY(event->pos().y());
        if (LinkRef *link = candidateAt(element, x, y)) {
            ctx->candidateFound = true;
            ctx->candidateLink = link;
        }
    }
    refreshFrame(window);
}

void paintAnnotationFrame(MainWindow *window, QPainter *painter)
{
    AnnotationLinkCtx *ctx = annotationLinkCtx();
    if (!painter)
        return;
    const Layer *layer = nullptr;
    const std::optional<QRect> frame = liveCandidate(&layer) ? frameRect(window ? window : mainWindow()) : std::nullopt;
    if (frame) {
        painter->save();
        painter->setPen(QPen(layer->color() ? *layer->color() : QColor(Qt::black)));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(*frame);
        painter->restore();
    }
    recordMarkArea(&ctx->framedArea, frame ? frameArea(*frame) : QRectF(), painter);
}

void annotationDrop(MainWindow *window, QDropEvent *event)
{
    AnnotationLinkCtx *ctx = annotationLinkCtx();
    // the frame is no longer painted once the drop ends the following
    if (!ctx->framedArea.isNull()) {
        updateCanvasArea(window, ctx->framedArea);
        ctx->framedArea = QRectF();
    }
    if (!FunctionCheck::inFunction())
        return;
    GraphicElement *selected = soleSelected();
    if (!isNode(selected) || !belongsToDocument(selected))
        return;
    auto *element = static_cast<GeNode *>(selected);
    if (element->grouped())
        return;
    const double x = screenToDocumentX(event->pos().x());
    const double y = screenToDocumentY(event->pos().y());
    LinkSegment segment;
    LinkRef *link = linkAtDrop(element, x, y, &segment);
    if (!link)
        return;
    SingleDocUtil *util = SingleDocUtil::instance();
    // measured from the to-end of the drawn line
    const QPointF &to = segment.toEnd;
    const QPointF &from = segment.fromEnd;
    Annotation *annotation = util->createAnnotation(link, element);
    annotation->modifyAnnotationRatio(pointDistance(x, y, to.x(), to.y()) / pointDistance(to.x(), to.y(), from.x(), from.y()));
    layoutLinkAnnotations(link);
    const Layer *layer = documentLayer(link->link()->layer());
    const QColor colour = layer && layer->color() ? *layer->color() : QColor(Qt::black);
    if (element->typeCode() == TypeNoteRef)
        static_cast<NoteRef *>(element)->modifyTextColor(new QColor(colour));
    element->modifyBorderColor(new QColor(colour));
    element->modifyUseDefaultStyle(false);
    // an element annotates one link at a time
    if (LinkRef *previous = element->linkToAnnotation())
        detachAnnotation(previous, element);
    element->modifyLinkToAnnotation(link);
    // above the link in the drawing order
    const int linkIndex = zOrderIndexOf(link);
    const int elementIndex = zOrderIndexOf(element);
    if (linkIndex >= 0 && elementIndex >= 0 && elementIndex < linkIndex)
        document()->modifyMoveInZOrderRefList(findZOrderRef(element), linkIndex + 1);
    util->commit();
    updateCanvas(window);
    FunctionCheck::endFunction();
}

void registerAnnotationLink()
{
    registerModule<AppStart, AnnotationLink>(annotationLinkModule, [](AnnotationLink *) -> GU * {
        AnnotationLinkCtx *ctx = annotationLinkCtx();
        return makeSequence(
            {AppStart::create([] {}),
             makeLoopSequence({makeAction([ctx] { ctx->active = false; }),
                               makeWhile([ctx] { return !ctx->active; }, OnStartMoveNotes::create(&beginAnnotationMove)),
                               // only a drop on the window ends the following
                               makeParallelSequences({makeLoop(OnMainDragMoveEvent::create(&annotationDragMove)),
                                                      makeLoop(OnAfterDrawAll::create(&paintAnnotationFrame)),
                                                      OnEndMoveDrop::create(&annotationDrop)})})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
