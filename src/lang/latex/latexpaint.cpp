// Painting a laid-out tree: text in its font, item lists item by item,
// commands as lines, dots, root outlines or glyphs, delimiters as arcs.
#include "lang/latex/latextree.h"
#include "lang/latex/mylatex.h"

#include <QPainter>

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace latextree;

namespace {

// Painted coordinates are cut toward zero one by one (and kept inside int).
int cut(float v) { return int(qBound(-1.0e9f, v, 1.0e9f)); }

} // namespace

// x and y are the origin of the parent's frame; the record shifts them to the node's own origin,
// from which its children are painted. A node without a record is skipped together with all below
// it.
void MyLaTeX::paint(QPainter *painter, MyNode *node, float x, float y)
{
    MyLaTeXTag *r = recordOf(node);
    // setFont() creates the fonts, metrics and brush together, so this one test also covers the
    // pointers dereferenced further down.
    if (!r || !painter || !normalFont)
        return;
    const Nested level(this, Nested::Node);
    if (!level.entered())
        return;
    const float X = x + r->dx;
    const float Y = y + r->offsetY();

    switch (node->kind) {
    case MyNodeKind::Text: {
        if (node->rule && node->rule == rEscapeUnit)
            return; // its command paints it
        // letters and digits are italic outside \mathrm and \mathbb
        const bool upright = romanDepth > 0 || blackboardDepth > 0 || (node->rule && node->rule == rSYM);
        painter->setFont(*textFont(!upright, r->scale));
        // Centres the line box on Y. With an ascent of 12 and a descent of 4 the baseline lands at
        // Y + 4 and the box runs from Y - 8 to Y + 8.
        const float baseline = Y + (ascent(r->scale) - descent(r->scale)) * 0.5f;
        painter->drawText(cut(X), cut(baseline), static_cast<TextNode *>(node)->text);
        return;
    }
    case MyNodeKind::List: {
        const Nested scope(this, Nested::List);
        if (!scope.entered())
            return;
        QVector<MyNode *> *items = nodeChildren(node);
        for (int i = 0; i < items->size();) {
            MyNode *item = items->at(i);
            if (isCommandItem(item)) {
                // The result counts the following items already painted as arguments, which must
                // not be painted again. \mathrm at index 2 returns 1, so the loop goes on at 4;
                // \frac returns 0, so its parts come up next.
                i += qMax(0, paintCommand(painter, item, items, i, X, Y)) + 1;
            } else {
                paint(painter, item, X, Y);
                ++i;
            }
        }
        return;
    }
    case MyNodeKind::Combined:
        break;
    default:
        return;
    }

    if (isCommandItem(node) && r->mode == LaTeXMode::Command) {
        // the argument of another command, painted outside its list's loop. One laid
        // out as a plain item has no command size: its own arguments were laid out
        // by the list, which paints them, so it paints nothing beyond its name.
        QVector<MyNode *> *siblings = nodeChildren(node->parent);
        // Takes x and y, not X and Y, because paintCommand() adds the record's offsets itself; the
        // shifted origin would count them twice.
        paintCommand(painter, node, siblings, siblings ? siblings->indexOf(node) : 0, x, y);
    } else if (isItem(node)) {
        paint(painter, childAt(node, 0), X, Y);
    } else if (node->rule == rSingleUnit) {
        // The mark is optional, so the base is child 1 after a mark and child 0 without one;
        // counting from the end fits both.
        paint(painter, childAt(node, nodeChildren(node)->size() - 1), X, Y); // the script mark is not painted
    } else if (node->rule == rBracketUnit) {
        paint(painter, childAt(node, 1), X, Y);
    } else if (node->rule == rBEUnit) {
        paint(painter, childAt(node, 2), X, Y);
    } else if (node->rule == rLRUnit) {
        paintDelimiter(painter, childAt(node, 1), X, Y);
        paintDelimiter(painter, childAt(node, 4), X, Y);
        paint(painter, childAt(node, 2), X, Y);
    }
}

// Draws the delimiter stretched over its record's box, from Y - A to Y + B. Angles are Qt's
// sixteenths of a degree, counter-clockwise from three o'clock, so 1440 is a quarter turn. A "."
// matches no branch and paints nothing.
void MyLaTeX::paintDelimiter(QPainter *painter, MyNode *delimiter, float x, float y)
{
    MyLaTeXTag *r = recordOf(delimiter);
    if (!r || !painter || !normalMetrics || delimiter->kind != MyNodeKind::Text)
        return;
    const QString text = static_cast<TextNode *>(delimiter)->text;
    const float X = x + r->dx;
    const float Y = y + r->offsetY();
    const float W = r->width;
    const float A = r->above;
    const float B = r->below;
    const float C = X + W * 0.5f;
    // c is the full height of a hook's ellipse and e its vertical radius, so the straight strokes
    // stop e short of each hook. A line height of 16 gives 4 and 2.
    const float c = height(r->scale) * 0.25f;
    const float e = c * 0.5f;
    const float m = normalMetrics->horizontalAdvance(QLatin1Char('m')) * 0.25f;
    auto arc = [painter](float left, float top, float w, float h, int from, int span) {
        painter->drawArc(cut(left), cut(top), cut(w), cut(h), from, span);
    };
    auto line = [painter](float x1, float y1, float x2, float y2) {
        painter->drawLine(cut(x1), cut(y1), cut(x2), cut(y2));
    };

    if (text == QLatin1String("\\{")) {
        arc(C, Y - A, W - e, c, 1440, 1440);
        line(C, Y - A + e, C, Y - e);
        // This ellipse ends on the stem, since X - W/2 + e plus the width W - e is C. The two
        // quarter arcs meet at Y, left of the stem, as the brace's point.
        arc(X - W * 0.5f + e, Y - c, W - e, c, 4320, 1440);
        arc(X - W * 0.5f + e, Y, W - e, c, 0, 1440);
        line(C, Y + e, C, Y + B - e);
        arc(C, Y + B - c, W - e, c, 2880, 1440);
    } else if (text == QLatin1String("\\}")) {
        arc(X - W * 0.5f + e, Y - A, W - e, c, 0, 1440);
        line(C, Y - A + e, C, Y - e);
        arc(C, Y - c, W - e, c, 2880, 1440);
        arc(C, Y, W - e, c, 1440, 1440);
        line(C, Y + e, C, Y + B - e);
        arc(X - W * 0.5f + e, Y + B - c, W - e, c, 4320, 1440);
    } else if (text == QLatin1String("|")) {
        line(C, Y - A, C, Y + B);
    } else if (text == QLatin1String("\\|")) {
        line(C - m, Y - A, C - m, Y + B);
        line(C + m, Y - A, C + m, Y + B);
    } else if (text == QLatin1String("(")) {
        arc(C, Y - A, W, A + B, 1600, 2560);
    } else if (text == QLatin1String(")")) {
        arc(X - W * 0.5f, Y - A, W, A + B, 4480, 2560);
    } else if (text == QLatin1String("[") || text == QLatin1String("]")) {
        const float side = text == QLatin1String("[") ? C - m : C + m;
        line(side, Y - A, side, Y + B);
        line(C - m, Y - A, C + m, Y - A);
        line(C - m, Y + B, C + m, Y + B);
    }
}

// Paints the command at items[i] and returns how many items after it were painted along with it. x
// and y are the list's frame.
int MyLaTeX::paintCommand(QPainter *painter, MyNode *item, QVector<MyNode *> *items, int i, float x, float y)
{
    MyLaTeXTag *r = recordOf(item);
    if (!r || !painter || !normalFont)
        return 0;
    // A row of \not commands recurses here directly, without passing through paint(), so it needs
    // a guard of its own.
    const Nested link(this, Nested::ChainLink);
    if (!link.entered())
        return 0;
    const QString name = commandName(item);
    const float X = x + r->dx;
    const float Y = y + r->offsetY();
    const float w = r->width;
    const float h = height(r->scale);
    auto line = [painter](float x1, float y1, float x2, float y2) {
        painter->drawLine(cut(x1), cut(y1), cut(x2), cut(y2));
    };
    auto dot = [painter](float left, float top) { painter->drawEllipse(cut(left), cut(top), 2, 2); };

    if (name == QLatin1String("\\frac")) {
        line(X, Y, X + w, Y); // the parts are items of the list
        return 0;
    }
    if (name == QLatin1String("\\cdot")) {
        dot(X + w * 0.5f - 1, Y - 2);
        return 0;
    }
    if (name == QLatin1String("\\times")) {
        line(X, Y - h / 3, X + w, Y + h / 3);
        line(X, Y + h / 3, X + w, Y - h / 3);
        return 0;
    }
    if (name == QLatin1String("\\div")) {
        line(X, Y, X + w, Y);
        dot(X + w * 0.5f - 1, Y - 2 - h / 6);
        dot(X + w * 0.5f - 1, Y - 2 + h / 6);
        return 0;
    }
    if (name == QLatin1String("\\sqrt")) {
        // The outlines are relative to the command's origin. What stands under the root is left to
        // the list, hence the 0.
        for (const QPainterPath &path : r->paths)
            painter->fillPath(path.translated(double(X), double(Y)), *brush);
        return 0;
    }
    const bool roman = name == QLatin1String("\\mathrm");
    if (roman || name == QLatin1String("\\mathbb")) {
        MyNode *arg = itemAt(items, i + 1);
        if (!arg)
            return 0;
        // Counters rather than flags, because commands nest: in \mathrm{a\mathrm{b}c} the inner
        // one leaves the depth at 1, so c stays upright.
        int &depth = roman ? romanDepth : blackboardDepth;
        ++depth;
        paint(painter, arg, x, y); // laid out at the command's origin, in the list's frame
        --depth;
        return 1;
    }
    if (r->glyph.isEmpty())
        return 0;

    float glyphX = r->dx;
    int painted = 0;
    MyNode *arg = itemAt(items, i + 1);
    if (name == QLatin1String("\\not") && arg) {
        // a negated command's own arguments were taken with it
        if (isCommandItem(arg))
            painted = qMax(0, paintCommand(painter, arg, items, i + 1, x, y));
        else
            paint(painter, arg, x, y);
        MyLaTeXTag *ar = recordOf(arg);
        // Moves the glyph to the middle of the argument: with dx 5 and an argument 12 wide, it is
        // drawn from 11.
        glyphX = r->dx + (ar ? ar->width : 0) * 0.5f;
        // In \not\mathrm x the inner call returns 1 for x, so 2 is returned and the list skips
        // both items.
        painted += 1;
    }
    // Set only now, because painting the argument may have changed the painter's font.
    painter->setFont(*textFont(r->italic, r->scale));
    const float baseline = Y + (ascent(r->scale) - descent(r->scale)) * 0.5f;
    painter->drawText(cut(x + glyphX), cut(baseline), r->glyph);
    return painted;
}

}}}} // namespace com::vorlen::lang::parser
