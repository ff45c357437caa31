// Walks over laid-out trees with listener points, and the hit tests built on
// them: the caret under a point and the nodes under a rectangle.
#include "lang/latex/latextree.h"
#include "lang/latex/mylatex.h"

#include "shell/flow/flow.h"

#include <QSet>

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace latextree;
using utils::GU;

void MyLaTeX::walk(WalkContext *context, MyNode *node, float x, float y)
{
    MyLaTeXTag *r = recordOf(node);
    if (!r || !context)
        return;
    const Nested level(this, Nested::Node);
    if (!level.entered())
        return;
    auto ended = [context] { return context->walkState == WalkSkipNode || context->walkState == WalkStop; };
    context->enterProcs->fire(node, x, y);
    if (ended())
        return;
    context->enterFuncs->fire(node, x, y);
    if (ended())
        return;
    r->enterMark = false;
    r->leaveMark = false;

    const float X = x + r->dx;
    const float Y = y + r->offsetY();
    if (node->kind == MyNodeKind::List) {
        const Nested scope(this, Nested::List);
        QVector<MyNode *> *items = nodeChildren(node);
        for (int i = 0; i < items->size(); ++i) {
            walk(context, items->at(i), X, Y);
            if (context->walkState == WalkStop)
                break;
        }
    } else if (node->kind == MyNodeKind::Combined) {
        // delimiters and script marks are not visited
        MyNode *below = nullptr;
        if (isItem(node))
            below = childAt(node, 0);
        else if (node->rule == rSingleUnit)
            below = childAt(node, nodeChildren(node)->size() - 1);
        else if (node->rule == rBracketUnit)
            below = childAt(node, 1);
        else if (node->rule == rBEUnit || node->rule == rLRUnit)
            below = childAt(node, 2);
        walk(context, below, X, Y);
    }
    context->leaveProcs->fire(node, x, y);
    context->leaveFuncs->fire(node, x, y);
}

bool MyLaTeX::walkCommandArgument(WalkContext *context, MyNode *item, QVector<MyNode *> *items, int i, float x,
                                  float y)
{
    MyLaTeXTag *r = recordOf(item);
    if (!r || !context)
        return false;
    const Nested link(this, Nested::ChainLink);
    if (!link.entered())
        return false;
    const QString name = commandName(item);
    MyNode *arg = itemAt(items, i + 1);
    const bool roman = name == QLatin1String("\\mathrm");
    if (roman || name == QLatin1String("\\mathbb")) {
        if (!arg)
            return false;
        int &depth = roman ? romanDepth : blackboardDepth;
        ++depth;
        walk(context, arg, x, y); // the argument sits in the list's frame, as painted
        --depth;
        return true;
    }
    if (r->glyph.isEmpty() || name != QLatin1String("\\not") || !arg)
        return false;
    if (isCommandItem(arg))
        walkCommandArgument(context, arg, items, i + 1, x, y);
    else
        walk(context, arg, x, y);
    return true;
}

namespace {

// A node's box as the hit tests see it: its left edge in the frame handed to
// it, and its extents around its own centre line, where it is painted.
struct Box {
    float left, right, top, bottom;
};

Box boxOf(MyLaTeXTag *r, float x, float y)
{
    const float left = x + r->dx;
    const float centre = y + r->offsetY();
    return {left, left + r->width, centre - r->above, centre + r->below};
}

// Whether [lo, hi] meets [from, to].
bool meets(float lo, float hi, float from, float to)
{
    return (lo <= from && hi >= to) || (lo >= from && hi <= to) || (lo <= from && hi >= from)
        || (lo >= from && lo <= to);
}

// Runs a walk from (x0, y0) with one listener before each visit.
void walkWithListener(MyLaTeX *latex, MyNode *root, float x0, float y0,
                      const std::function<void(WalkContext *, MyNode *, float, float)> &listener)
{
    auto *context = new WalkContext;
    GU *wait = context->enterProcs->create(
        [context, &listener](GU *, MyNode *node, float x, float y) { listener(context, node, x, y); });
    // heard at every visit until the walk ends
    context->addUnit(utils::makeLoop(wait));
    context->runUnits();
    latex->walk(context, root, x0, y0);
    delete context;
}

} // namespace

CaretSize *MyLaTeX::caretAt(MyNode *root, float x0, float y0, float px, float py)
{
    auto *caret = new CaretSize;
    walkWithListener(this, root, x0, y0, [&](WalkContext *context, MyNode *node, float x, float y) {
        MyLaTeXTag *r = recordOf(node);
        const Box b = boxOf(r, x, y);
        if (py < b.top || py > b.bottom || px < b.left || px > b.right)
            return;
        float at;
        if (isCommandItem(node)) {
            // a command is entered at its edges; inside, the walk goes on to its parts
            if (px <= b.left + 3)
                at = b.left;
            else if (px >= b.right - 3)
                at = b.right;
            else
                return;
        } else if (node->kind == MyNodeKind::Text) {
            at = px <= b.left + r->width * 0.5f ? b.left : b.right;
        } else {
            return;
        }
        caret->x = at;
        caret->top = b.top;
        caret->height = r->above + r->below;
        context->walkState = WalkStop;
    });
    return caret;
}

QVector<MyNode *> *MyLaTeX::nodesInRect(MyNode *root, float x0, float y0, float x1, float y1, float x2, float y2)
{
    auto *hits = new QVector<MyNode *>;
    walkWithListener(this, root, x0, y0, [&](WalkContext *, MyNode *node, float x, float y) {
        if (node->kind != MyNodeKind::Text)
            return;
        const Box b = boxOf(recordOf(node), x, y);
        if (meets(b.left, b.right, x1, x2) && meets(b.top, b.bottom, y1, y2))
            hits->append(node);
    });
    if (hits->size() < 2)
        return hits;

    // the nearest list holding every hit
    MyNode *common = nullptr;
    for (int k = 1; k < hits->size(); ++k)
        common = common ? commonListAncestor(common, hits->at(k)) : commonListAncestor(hits->at(k), hits->first());
    if (!common)
        return hits;

    QSet<MyNode *> holding;
    for (MyNode *hit : *hits)
        holding.insert(ancestorChildOf(common, hit));
    delete hits;

    // A command comes whole: with the items its box holds, which are its arguments.
    auto *result = new QVector<MyNode *>;
    QVector<MyNode *> *items = nodeChildren(common);
    for (int j = 0; j < items->size();) {
        MyNode *item = items->at(j++);
        if (!isCommandItem(item)) {
            if (holding.contains(item))
                result->append(item);
            continue;
        }
        MyLaTeXTag *r = recordOf(item);
        bool hit = holding.contains(item);
        QVector<MyNode *> arguments;
        while (r && j < items->size()) {
            MyNode *arg = items->at(j);
            MyLaTeXTag *a = recordOf(arg);
            // the brackets of a root's index are never laid out, yet belong to it
            const bool inside = !a
                || (a->dx >= r->dx && a->dx + a->width <= r->dx + r->width
                    && a->offsetY() - a->above >= r->offsetY() - r->above
                    && a->offsetY() + a->below <= r->offsetY() + r->below);
            if (!inside)
                break;
            arguments.append(arg);
            hit = hit || holding.contains(arg);
            ++j;
        }
        if (hit) {
            result->append(item);
            *result += arguments;
        }
    }
    return result;
}

float latexNodeX(MyNode *node)
{
    float sum = 0;
    for (MyNode *n = node; n; n = n->parent)
        if (MyLaTeXTag *r = MyLaTeX::recordOf(n))
            sum += r->dx;
    return sum;
}

float latexNodeY(MyNode *node)
{
    float sum = 0;
    for (MyNode *n = node; n; n = n->parent)
        if (MyLaTeXTag *r = MyLaTeX::recordOf(n))
            sum += r->offsetY();
    return sum;
}

}}}} // namespace com::vorlen::lang::parser
