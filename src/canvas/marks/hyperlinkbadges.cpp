/*
 * Draws the link badges, frames the one under the pointer and opens its link. Each mouse move
 * searches the document's entries and leaves its result in the shared context: the element hit and
 * the area of its frame. The frame painter and the double-click handler work from that element
 * without testing the pointer again, so both depend on the last move. After painting, the frame
 * painter hands over the area it really drew, from which the next move knows what to render again.
 */
#include "canvas/marks/hyperlinkbadges.h"

#include "shell/events/docevents.h"
#include "shell/events/drawevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "canvas/view/canvasframe.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/geometry/selection.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::graphic::Rect;
using ::com::vorlen::pinwell::config::ConfigUtil;
using namespace ::com::vorlen::utils;

Hyperlink *hyperlinkModule = nullptr;

namespace {

HyperlinkCtx *hyperlinkSingleton = nullptr;
// The initialiser is here for its call at load; the flag itself is never read.
[[maybe_unused]] const bool hyperlinkMade = loadTimeInstance(hyperlinkSingleton) != nullptr;

// The badge picture, read once (the renderer needs the application object).
QSvgRenderer &badgePicture()
{
    static QSvgRenderer renderer(QStringLiteral(":/cursor/icon/hyperlinkBadge.svg"));
    return renderer;
}

// The frame's place, with room for the pen; null for none.
QRectF frameArea(const GeNode *placement)
{
    const Rect *b = placement ? placement->bound() : nullptr;
    // For a bound at (100, 40) the badge is 20 by 20 at (75, 40), and this area 24 by 24 at (73,
    // 38).
    return b ? badgeBox(*b).adjusted(-2, -2, 2, 2) : QRectF();
}

} // namespace

HyperlinkCtx *hyperlinkCtx() { return loadTimeInstance(hyperlinkSingleton); }

// The hit test in hyperlinkHover writes these offsets out again, and its box filter relies on them
// too, so a change here has to be made in all three places.
QRectF badgeBox(const Rect &bound) { return QRectF(double(bound.left) - 25, double(bound.top), 20, 20); }

// A placement without content gives an empty string as well, so callers need to test only for
// that.
QString hyperlinkOf(GeNode *placement)
{
    const PdeNode *content = elementOfRef(placement);
    return content ? content->hyperlink() : QString();
}

void hyperlinkHover(MainWindow *window, QMouseEvent *event)
{
    HyperlinkCtx *ctx = hyperlinkCtx();
    const double x = screenToDocumentX(event->x());
    const double y = screenToDocumentY(event->y());
    const QRectF before = ctx->framedArea;
    ctx->hoveredElement = nullptr;
    // entries are fetched one by one: most are passed over on their box alone
    const auto *entries = SingleDocUtil::currentDocument()->zOrderRefList();
    // the boxes of the last render pass over the nodes whose badge box is elsewhere
    const DocumentWalk *walk = paintedWalk();
    // Runs from the end of the list, so that where badges overlap the entry latest in the z-order
    // wins.
    for (int i = entries->count() - 1; i >= 0; --i) {
        if (walk) {
            const PlacedBox &placed = walk->placedBoxes[i];
            // A coarse filter that must not lose a badge: it widens the node's box by 25 to the
            // left, where the badge lies, and by 20 downwards, because the badge of a node less
            // than 20 units high reaches below it. The exact test follows. Without a recorded walk
            // every entry takes that test.
            if (placed.kind != PlacedBox::Node || !(placed.box.left() - 25 <= x && x <= placed.box.right() && placed.box.top() <= y && y <= placed.box.bottom() + 20))
                continue;
        }
        const ZOrderRef *entry = entries->at(i);
        GraphicElement *e = entry ? entry->geRef() : nullptr;
        if (!e || !isKindOf(e->typeCode(), TypeGeNode))
            continue;
        auto *node = static_cast<GeNode *>(e);
        const Rect *b = node->bound();
        if (!b)
            continue;
        // edges included; the badge's right edge stays 5 units off the element
        const double left = double(b->left);
        const double top = double(b->top);
        // With left 100 and top 40 this accepts x from 75 to 95 and y from 40 to 60; x = 97 lies
        // in the gap and misses. The link is looked up only once the position fits.
        if (left - 25 <= x && x <= left - 5 && top <= y && y <= top + 20 && !hyperlinkOf(node).isEmpty()) {
            ctx->hoveredElement = node;
            const QRectF area = frameArea(node);
            // Moving about within one badge gives the same area and renders nothing again.
            if (area != before) {
                if (!before.isNull())
                    updateCanvasArea(window, before);
                updateCanvasArea(window, area);
                ctx->framedArea = area;
            }
            return;
        }
    }
    leaveBadges(window);
}

void leaveBadges(MainWindow *window)
{
    HyperlinkCtx *ctx = hyperlinkCtx();
    ctx->hoveredElement = nullptr;
    // a frame drawn before leaves the screen at once
    if (!ctx->framedArea.isNull())
        updateCanvasArea(window, ctx->framedArea);
    ctx->framedArea = QRectF();
}

void paintHyperlinkBadge(MainWindow *, QPainter *painter, GeNode *placement)
{
    const Rect *b = placement ? placement->bound() : nullptr;
    if (!painter || !b || hyperlinkOf(placement).isEmpty())
        return;
    badgePicture().render(painter, badgeBox(*b));
}

void paintHyperlinkHover(MainWindow *, QPainter *painter)
{
    HyperlinkCtx *ctx = hyperlinkCtx();
    if (!painter)
        return;
    // The pointer becomes null when the element is deleted, but an element taken out of the
    // document may live on, hence the check with belongsToDocument.
    GeNode *node = ctx->hoveredElement.data();
    QRectF drawn;
    if (!moveNotesContext()->dragging && ConfigUtil::currentConfig()->props()->currentTool() == 0
        && belongsToDocument(node) && node->bound()) {
        const QColor *text = SingleDocUtil::currentDocument()->props()->textColor();
        painter->setPen(QPen(text ? *text : QColor(), 1, Qt::SolidLine));
        painter->drawRect(badgeBox(*node->bound()));
        drawn = frameArea(node);
    }
    // Reached without a frame too: during a drag or with another tool the area handed over is
    // null.
    recordMarkArea(&ctx->framedArea, drawn, painter);
}

void openHoveredHyperlink(MainWindow *, QMouseEvent *)
{
    // The event's position is not used; the element found by the last move decides.
    GeNode *node = hyperlinkCtx()->hoveredElement.data();
    if (!belongsToDocument(node))
        return;
    const QString link = hyperlinkOf(node);
    if (!link.isEmpty())
        openUrl(link);
}

void registerHyperlink()
{
    registerModule<AppStart, Hyperlink>(hyperlinkModule, [](Hyperlink *) -> GU * {
        // AppStart comes first in the sequence; the handlers beside each other after it each loop
        // on their own event.
        return makeSequence({AppStart::create([] {}),
                             makeParallel({makeSequenceOfOne(makeLoop(OnMainWinDoubleClick::create(&openHoveredHyperlink))),
                                           makeSequenceOfOne(makeLoop(OnMainWinMouseMove::create(&hyperlinkHover))),
                                           makeSequenceOfOne(makeLoop(OnCanvasLeave::create(
                                               [](MainWindow *window, QEvent *) { leaveBadges(window); }))),
                                           makeSequenceOfOne(makeLoop(OnAfterDrawAllNote::create(&paintHyperlinkHover))),
                                           makeSequenceOfOne(makeLoop(OnAfterDrawOneGeNode::create(&paintHyperlinkBadge)))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
