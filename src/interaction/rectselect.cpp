#include "interaction/rectselect.h"

#include "shell/events/docevents.h"
#include "shell/events/drawevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/drawing/drawtools.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/geometry/geometry.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/functioncheck.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"
#include "interaction/mouseselect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QSet>

#include <cmath>
#include <memory>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::framework::FunctionCheck;
using namespace ::com::vorlen::utils;
using namespace ::com::vorlen::utils::math;

RectSelect *rectSelectModule = nullptr;

namespace {

RectSelectContext *rectSelectSingleton = nullptr;
[[maybe_unused]] const bool rectSelectMade = loadTimeInstance(rectSelectSingleton) != nullptr;

ConfigProps *props() { return ConfigUtil::currentConfig()->props(); }
SingleDoc *document() { return SingleDocUtil::currentDocument(); }

// Whether a press at the document point lands on a note or on a shape that can be selected.
bool onNode(int x, int y)
{
    const auto *notes = document()->noteRefList();
    for (int i = 0; i < notes->count(); ++i) {
        if (nodeContainsPoint(notes->at(i), x, y))
            return true;
    }
    const auto *shapes = document()->shapeRefList();
    for (int i = 0; i < shapes->count(); ++i) {
        const ShapeRef *shape = shapes->at(i);
        if (shape && !unselectableBackground(shape) && rectContainsPoint(shape->bound(), x, y))
            return true;
    }
    return false;
}

// The band's colour: mostly the text colour, translucent.
QColor bandColour()
{
    QColor colour = documentColourBlend(0.8, 0.2);
    colour.setAlpha(100);
    return colour;
}

void fillBand(QPainter *painter, const RectSelectContext *ctx)
{
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->fillRect(ctx->bandX, ctx->bandY, ctx->bandWidth, ctx->bandHeight, bandColour());
}

// What a band looks at on every move, gathered once from the document: the links, shapes and
// notes of its lists in list order, each with a box outside which the band cannot touch it, and
// which nodes have a paint-order entry (the overlay frames those that are selected). A move then
// scans the boxes and tests only what lies near the band, so that its cost follows the band and
// not the size of the document. The boxes hold while the document is unchanged; every change
// that a user makes asks for a full render, so the gathering is trusted only while no render was
// asked for or done since (the contract of the canvas's own walk); one made during a render holds
// for what that render shows. It is gathered at the start of a band, or during the render that
// the press asked for, so that the band's first move costs what a later one does; it lives until
// the band's end, never from one band into the next.
struct BandScene {
    struct Candidate {
        QRectF box;
        GraphicElement *element = nullptr;
    };
    const SingleDoc *document = nullptr;
    quint64 renders = 0;
    bool current = false;
    QVector<Candidate> links;
    QVector<Candidate> shapes;
    QVector<Candidate> notes;
    QSet<const GraphicElement *> orderedNodes;
    // Nodes of the paint order whose selected flag is on although the selection list does not
    // hold them (a file may say so); the band never deselects them.
    QVector<const GeNode *> flaggedOutsideList;

    bool holds() const
    {
        const PaintMainCtx *canvas = paintMainCtx();
        return current && document == SingleDocUtil::currentDocument() && !canvas->documentDirty
               && canvas->documentRenders == renders;
    }
};

BandScene &bandScene()
{
    static BandScene scene;
    return scene;
}

// Elements whose selection a step of the band changed: at its end, those selected have their
// marks rendered into the picture (during the band only its overlay frames them).
struct BandMarks {
    QSet<GraphicElement *> changed;
};

BandMarks &bandMarks()
{
    static BandMarks marks;
    return marks;
}

// The closed box of a bound in doubles, whatever the signs of its width and height.
QRectF boxOf(const Rect *b)
{
    return QRectF(QPointF(b->left, b->top), QPointF(double(b->left) + b->width, double(b->top) + b->height)).normalized();
}

void gatherBandScene()
{
    BandScene &scene = bandScene();
    SingleDoc *doc = document();
    const PaintMainCtx *canvas = paintMainCtx();
    scene.document = doc;
    scene.renders = canvas->documentRenders;
    scene.current = canvas->renderingDocument || !canvas->documentDirty;
    scene.links.clear();
    scene.shapes.clear();
    scene.notes.clear();
    scene.orderedNodes.clear();
    scene.flaggedOutsideList.clear();
    // A drawn link lies between the borders of its end nodes, moved sideways by its offset; a
    // unit more for rounding. Without both bounds it is never touched.
    const auto *links = doc->linkRefList();
    for (int i = 0; i < links->count(); ++i) {
        LinkRef *link = links->at(i);
        const GeNode *from = link ? link->fromNoteRef() : nullptr;
        const GeNode *to = link ? link->toNoteRef() : nullptr;
        if (!from || !to || !from->bound() || !to->bound())
            continue;
        const double reach = std::abs(double(link->offset())) + 2;
        scene.links.append({boxOf(from->bound()).united(boxOf(to->bound())).adjusted(-reach, -reach, reach, reach), link});
    }
    const auto gatherNodes = [](const auto *list, QVector<BandScene::Candidate> *into) {
        for (int i = 0; i < list->count(); ++i) {
            GeNode *node = list->at(i);
            if (node && node->bound())
                into->append({boxOf(node->bound()).adjusted(-1, -1, 1, 1), node});
        }
    };
    gatherNodes(doc->shapeRefList(), &scene.shapes);
    gatherNodes(doc->noteRefList(), &scene.notes);
    const auto *listed = doc->selectedRefList();
    const auto *entries = doc->zOrderRefList();
    for (int i = 0; i < entries->count(); ++i) {
        const ZOrderRef *entry = entries->at(i);
        const GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (!e || !isKindOf(e->typeCode(), TypeGeNode))
            continue;
        scene.orderedNodes.insert(e);
        if (e->selected() && !listed->contains(const_cast<GraphicElement *>(e)))
            scene.flaggedOutsideList.append(static_cast<const GeNode *>(e));
    }
}

const BandScene &currentBandScene()
{
    if (!bandScene().holds())
        gatherBandScene();
    return bandScene();
}

bool nearBand(const QRectF &box, const RectSelectContext *ctx)
{
    return box.left() <= double(ctx->bandX) + ctx->bandWidth && box.right() >= ctx->bandX
           && box.top() <= double(ctx->bandY) + ctx->bandHeight && box.bottom() >= ctx->bandY;
}

// Selects what the band touches: links, then shapes, then notes.
void selectTouched(const BandScene &scene, const RectSelectContext *ctx)
{
    const int x = ctx->bandX;
    const int y = ctx->bandY;
    const int w = ctx->bandWidth;
    const int h = ctx->bandHeight;
    for (const BandScene::Candidate &c : scene.links) {
        if (nearBand(c.box, ctx) && linkIntersectsRect(static_cast<LinkRef *>(c.element), x, y, w, h))
            selectElement(c.element);
    }
    for (const BandScene::Candidate &c : scene.shapes) {
        if (nearBand(c.box, ctx) && rectIntersects(static_cast<GeNode *>(c.element)->bound(), x, y, w, h))
            selectElement(c.element);
    }
    for (const BandScene::Candidate &c : scene.notes) {
        if (nearBand(c.box, ctx) && nodeIntersectsRect(static_cast<GeNode *>(c.element), x, y, w, h))
            selectElement(c.element);
    }
}

// Where a node's selection frame draws: its rectangle and half the pen beside it.
QRectF frameArea(const GeNode *node)
{
    const Rect *b = node->bound();
    const double border = node->useDefaultStyle() ? document()->props()->border() : node->border();
    return boxOf(b).adjusted(-border - 2, -border - 2, border + 2, border + 2);
}

// The frames of the selected nodes of the paint order and the band, into the emptied overlay
// (during a paint, `update` false: that paint shows it).
// The frames share colour and pen and are drawn without antialiasing, so the order in which
// they are drawn leaves the same pixels: they are taken from the selection list rather than
// from a walk of the whole paint order. Only what they cover is cleared and drawn, and only that
// and what the last move drew are shown again.
void paintOverlay(MainWindow *window, const BandScene &scene, const RectSelectContext *ctx, bool update = true)
{
    PaintMainCtx *canvas = paintMainCtx();
    const QRect before = canvas->overlayInk;
    clearToolOverlay();
    QVector<const GeNode *> framed;
    const auto *listed = document()->selectedRefList();
    for (int i = 0; i < listed->count(); ++i) {
        const GraphicElement *e = listed->at(i);
        if (e && e->selected() && scene.orderedNodes.contains(e) && static_cast<const GeNode *>(e)->bound())
            framed.append(static_cast<const GeNode *>(e));
    }
    for (const GeNode *node : scene.flaggedOutsideList) {
        if (node->selected() && node->bound())
            framed.append(node);
    }
    // half the frame's pen beside its rectangle
    const double halfPen = 1.5;
    QRect area = overlayArea(window, QRectF(ctx->bandX, ctx->bandY, ctx->bandWidth, ctx->bandHeight));
    for (const GeNode *node : framed)
        area |= overlayArea(window, frameArea(node), halfPen);
    if (const auto painter = overlayPainter(window, area)) {
        const QColor frame = selectionFrameColour();
        for (const GeNode *node : framed)
            drawSelectionFrame(painter.get(), node, frame);
        fillBand(painter.get(), ctx);
    }
    if (!update)
        return;
    canvas->toolDirty = true;
    updateToolOverlay(window, before);
}

} // namespace

RectSelectContext *rectSelectContext() { return loadTimeInstance(rectSelectSingleton); }

void beginRectSelect(MainWindow *window, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || props()->currentTool() != 0)
        return;
    const int x = screenToDocumentXRounded(event->x());
    const int y = screenToDocumentYRounded(event->y());
    // a press on a note or shape is a click or the start of a move; links are no obstacle
    if (onNode(x, y))
        return;
    RectSelectContext *ctx = rectSelectContext();
    ctx->startX = x;
    ctx->startY = y;
    ctx->bandX = x;
    ctx->bandY = y;
    ctx->bandWidth = 0;
    ctx->bandHeight = 0;
    ctx->active = true;
    bandScene() = BandScene();
    holdSelectionMarks();
    bandMarks() = BandMarks();
    OnFunctionStart::fire(window, QStringLiteral("rect-select"));
    FunctionCheck::beginFunction();
    // with a render asked for, during that render
    if (!paintMainCtx()->documentDirty)
        gatherBandScene();
}

void trackRectSelect(MainWindow *window, QMouseEvent *event)
{
    RectSelectContext *ctx = rectSelectContext();
    const qint64 x = screenToDocumentXRounded(event->x());
    const qint64 y = screenToDocumentYRounded(event->y());
    if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))
        return;
    const QVector<GraphicElement *> before = document()->selectedRefList()->list();
    BandMarks &marks = bandMarks();
    if (event->modifiers() != Qt::ControlModifier) {
        for (GraphicElement *e : before)
            deselectElement(e);
    }
    ctx->bandX = int(std::min<qint64>(x, ctx->startX));
    ctx->bandY = int(std::min<qint64>(y, ctx->startY));
    ctx->bandWidth = clampToInt(std::abs(x - ctx->startX));
    ctx->bandHeight = clampToInt(std::abs(y - ctx->startY));
    const BandScene &scene = currentBandScene();
    selectTouched(scene, ctx);
    // The document picture does not mark what the band selects (the overlay frames it), so a band
    // that shrinks changes nothing there but the marks of what was selected before it (the first
    // move takes away what the press had selected): those go, as a render leaves them out.
    const QSet<GraphicElement *> was(before.cbegin(), before.cend());
    QVector<GraphicElement *> came;
    for (GraphicElement *e : document()->selectedRefList()->list()) {
        if (!was.contains(e)) {
            came << e;
            marks.changed.insert(e);
        }
    }
    selectedByBand(came);
    QVector<GraphicElement *> went;
    for (GraphicElement *e : before) {
        if (!e->selected()) {
            marks.changed.insert(e);
            went << e;
        }
    }
    went = deselectedByBand(went);
    if (!went.isEmpty())
        updateSelectionMarks(window, went, {});
    paintOverlay(window, scene, ctx);
}

void finishRectSelect(MainWindow *window, QMouseEvent *)
{
    RectSelectContext *ctx = rectSelectContext();
    ctx->active = false;
    bandScene() = BandScene();
    releaseSelectionMarks();
    const BandMarks marks = std::move(bandMarks());
    bandMarks() = BandMarks();
    OnSelectedDocumentElement::fire(window);
    const QRect overlay = paintMainCtx()->overlayInk;
    clearToolOverlay();
    updateToolOverlay(window, overlay);
    // The picture takes the normal selection marks where the band changed them, as a render of the
    // whole of it would: only there is it rendered again (a render under way, say of a large view
    // drawn bit by bit, goes on).
    // (from the selection list: what a key took away during the band is not looked at)
    QVector<GraphicElement *> selected;
    for (GraphicElement *e : document()->selectedRefList()->list()) {
        if (marks.changed.contains(e))
            selected << e;
    }
    if (!selected.isEmpty())
        updateSelectionMarks(window, {}, selected);
}

void paintRectSelectBand(MainWindow *, QPainter *)
{
    // the band itself is the overlay's: drawn here as well, it would show twice
    if (paintMainCtx()->renderingDocument && !bandScene().holds())
        gatherBandScene();
}

namespace {

void repaintRectSelectOverlay(MainWindow *window, QPaintEvent *, QPixmap *)
{
    // the document was rendered again (at a view that may have changed) or the overlay went with
    // the window's size: the band and its frames are drawn again for this paint
    const PaintMainCtx *canvas = paintMainCtx();
    if (!canvas->documentDirty && !canvas->overlayInk.isEmpty())
        return;
    paintOverlay(window, currentBandScene(), rectSelectContext(), false);
}

} // namespace

void registerRectSelect()
{
    registerModule<OnMainWinMouseDown, RectSelect>(rectSelectModule, [](RectSelect *) -> GU * {
        return makeLoopSequence(
            {makeWhile([] { return !rectSelectContext()->active; }, OnMainWinMouseDown::create(&beginRectSelect)),
             makeParallelSequences({makeLoop(OnMainWinMouseMove::create(&trackRectSelect)),
                                    makeLoop(OnAfterDrawAllNote::create(&paintRectSelectBand)),
                                    makeLoop(OnDrawToolPaint::create(&repaintRectSelectOverlay)),
                                    OnMainWinMouseUp::create(&finishRectSelect)})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
