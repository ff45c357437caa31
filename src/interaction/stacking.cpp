/*
 * Arranges selected nodes into a column by rewriting their bounds. The three static handlers
 * differ only in the function they hand to the shared stacking routine, which computes a node's
 * left from the anchor's bound and its own. That routine gathers the nodes that have bounds, sorts
 * them by top, places them in turn and commits once.
 */
#include "interaction/stacking.h"

#include "shell/events/docevents.h"
#include "shell/events/arrangeevents.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/numeric.h"
#include "docmodel/diagram/singledocutil.h"

#include <utility>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;

StackGraphicElement *stackGraphicElementModule = nullptr;

namespace {

// Space between two stacked nodes, in document units.
constexpr int stackGap = 10;

// The left of a node stacked under the anchor.
using StackedLeft = qint64 (*)(const Rect *anchor, const Rect *own);

void stack(MainWindow *window, StackedLeft leftOf)
{
    // Links count here too, so the node list below can still be shorter than two, or empty.
    if (SingleDocUtil::currentDocument()->selectedRefList()->count() < 2)
        return;
    QList<GeNode *> nodes = selectedNodes();
    // Among equal tops the earliest selected node comes first and so becomes the anchor.
    sortElements(nodes, [](GeNode *a, GeNode *b) { return compareCoordinates(a->bound()->top, b->bound()->top); });
    if (!nodes.isEmpty()) {
        // the anchor's own bound changes with the first store: read it once
        const Rect *first = nodes.first()->bound();
        const Rect anchor(first->left, first->top, first->width, first->height);
        // Offset from the anchor's top, in 64 bits so that the sum cannot wrap before clamping.
        // With the anchor at 100 and heights 40 and 30, the tops become 100, 150 and 190.
        qint64 y = 0;
        for (GeNode *node : nodes) {
            Rect *next = node->bound()->clone();
            next->left = clampToInt(leftOf(&anchor, next));
            next->top = clampToInt(anchor.top + y);
            y += qint64(next->height) + stackGap;
            node->modifyBound(next);
        }
    }
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

} // namespace

void sortElements(QList<GeNode *> &list, const NodeComparison &compare)
{
    // After pass i, list[i] holds the smallest of what remains. Tops 20a, 20b, 10 end as 10, 20b,
    // 20a.
    for (int i = 0; i + 1 < list.size(); ++i) {
        for (int j = i + 1; j < list.size(); ++j) {
            if (compare(list[i], list[j]) >= 1)
                std::swap(list[i], list[j]);
        }
    }
}

int compareCoordinates(qint64 a, qint64 b) { return clampToInt(a - b); }

QList<GeNode *> selectedNodes()
{
    QList<GeNode *> nodes;
    for (GraphicElement *e : SingleDocUtil::currentDocument()->selectedRefList()->list()) {
        // The kind check must precede the cast; the bound check lets callers dereference bound()
        // freely.
        if (e && isKindOf(e->typeCode(), TypeGeNode) && static_cast<GeNode *>(e)->bound())
            nodes.append(static_cast<GeNode *>(e));
    }
    return nodes;
}

void StackGraphicElement::stackLeft(MainWindow *window)
{
    stack(window, [](const Rect *anchor, const Rect *) { return qint64(anchor->left); });
}

void StackGraphicElement::stackRight(MainWindow *window)
{
    stack(window, [](const Rect *anchor, const Rect *own) { return qint64(anchor->left) + anchor->width - own->width; });
}

void StackGraphicElement::stackCenter(MainWindow *window)
{
    stack(window, [](const Rect *anchor, const Rect *own) {
        // A wider node sticks out on both sides: anchor left 100, width 80 and own width 120 give
        // 80.
        return qint64(anchor->left) + (qint64(anchor->width) - own->width) / 2;
    });
}

void registerStackGraphicElement()
{
    registerModule<AppStart, StackGraphicElement>(stackGraphicElementModule, [](StackGraphicElement *) -> GU * {
        return makeSequence(
            {AppStart::create([] {}),
             makeParallelSequences({makeWhile(always, OnStackLeftAction::create(&StackGraphicElement::stackLeft)),
                                    makeWhile(always, OnStackRightAction::create(&StackGraphicElement::stackRight)),
                                    makeWhile(always, OnStackCenterAction::create(&StackGraphicElement::stackCenter))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
