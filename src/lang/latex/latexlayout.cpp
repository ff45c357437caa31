// Layout: text measuring, item lists as tables of rows and cells with their
// scripts, the roles of the combined nodes, and the commands with their
// arguments.
#include "lang/latex/latextree.h"
#include "lang/latex/mylatex.h"

#include <QHash>

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace latextree;

namespace {

// Width, extents and mode of the record that a node takes from a part of it.
void copySize(MyLaTeXTag *to, const MyLaTeXTag *from)
{
    // A part that was refused for depth has no record, and the target then keeps the values it
    // already had.
    if (!from)
        return;
    // Only size and mode are taken over. Offsets stay with the part, because the node itself is
    // positioned by whatever holds it.
    to->width = from->width;
    to->above = from->above;
    to->below = from->below;
    to->mode = from->mode;
}

// What a command draws in place of its name, and whether that text is marked italic.
struct Glyph {
    QString text;
    bool italic;
};

// The commands that stand for one glyph or word.
const QHash<QString, Glyph> &glyphTable()
{
    // Built on the first call and shared by all later ones, so the returned reference stays valid
    // until static data is destroyed.
    static const QHash<QString, Glyph> table = [] {
        QHash<QString, Glyph> t;
        auto add = [&t](const char *name, const char *glyph, bool italic) {
            // Keys include the leading backslash, since they are looked up by the whole command
            // name. The glyph literals go through fromUtf8, so they must reach it as UTF-8.
            // Inserting a name twice keeps the later entry.
            t.insert(QString::fromLatin1(name), Glyph{QString::fromUtf8(glyph), italic});
        };
        // These names lack the backslash, which the loop below puts in front. The names in the
        // upright table already carry theirs.
        const char *lower[][2] = {{"alpha", "α"},   {"beta", "β"},       {"gamma", "γ"},  {"delta", "δ"},
                                  {"varepsilon", "ε"}, {"zeta", "ζ"},    {"eta", "η"},    {"theta", "θ"},
                                  {"iota", "ι"},    {"kappa", "κ"},      {"lambda", "λ"}, {"mu", "μ"},
                                  {"nu", "ν"},      {"xi", "ξ"},         {"omicron", "ο"}, {"pi", "π"},
                                  {"rho", "ρ"},     {"sigma", "σ"},      {"tau", "τ"},    {"upsilon", "υ"},
                                  {"varphi", "φ"},  {"chi", "χ"},        {"psi", "ψ"},    {"omega", "ω"}};
        for (auto &g : lower)
            add((QByteArray("\\") + g[0]).constData(), g[1], true);
        // \epsilon and \varepsilon share one letter and differ only in the italic flag, as do \phi
        // and \varphi and their capital forms.
        add("\\epsilon", "ε", false);
        add("\\phi", "φ", false);
        const char *upper[][2] = {{"Alpha", "Α"},   {"Beta", "Β"},       {"Gamma", "Γ"},  {"Delta", "Δ"},
                                  {"Varepsilon", "Ε"}, {"Zeta", "Ζ"},    {"Eta", "Η"},    {"Theta", "Θ"},
                                  {"Iota", "Ι"},    {"Kappa", "Κ"},      {"Lambda", "Λ"}, {"Mu", "Μ"},
                                  {"Nu", "Ν"},      {"Xi", "Ξ"},         {"Omicron", "Ο"}, {"Pi", "Π"},
                                  {"Rho", "Ρ"},     {"Sigma", "Σ"},      {"Tau", "Τ"},    {"Upsilon", "Υ"},
                                  {"Varphi", "Φ"},  {"Chi", "Χ"},        {"Psi", "Ψ"},    {"Omega", "Ω"}};
        for (auto &g : upper)
            add((QByteArray("\\") + g[0]).constData(), g[1], true);
        add("\\Epsilon", "Ε", false);
        add("\\Phi", "Φ", false);
        const char *upright[][2] = {
            {"\\ln", "ln"},         {"\\lg", "lg"},         {"\\log", "log"},       {"\\exp", "exp"},
            {"\\sin", "sin"},       {"\\cos", "cos"},       {"\\tan", "tan"},       {"\\cot", "cot"},
            {"\\arcsin", "arcsin"}, {"\\arccos", "arccos"}, {"\\arctan", "arctan"}, {"\\arccot", "arccot"},
            {"\\lim", "lim"},       {"\\sum", "∑"},         {"\\prod", "∏"},        {"\\equiv", "≡"},
            {"\\gt", ">"},          {"\\ge", "≥"},          {"\\lt", "<"},          {"\\le", "≤"},
            {"\\pm", "±"},          {"\\mp", "∓"},          {"\\to", "→"},          {"\\infty", "∞"},
            {"\\neg", "¬"},         {"\\wedge", "∧"},       {"\\vee", "∨"},         {"\\leftrightarrow", "↔"},
            {"\\oplus", "⊕"},       {"\\therefore", "∴"},   {"\\because", "∵"},     {"\\exists", "∃"},
            {"\\forall", "∀"},      {"\\partial", "∂"},     {"\\int", "∫"},         {"\\iint", "∬"},
            {"\\oint", "∮"},        {"\\in", "∈"},          {"\\notin", "∉"},       {"\\subset", "⊂"},
            {"\\supset", "⊃"},      {"\\subsetneqq", "⫋"},  {"\\supsetneqq", "⫌"},  {"\\cup", "∪"},
            {"\\cap", "∩"},         {"\\setminus", "∖"},    {"\\emptyset", "∅"},    {"\\mid", "∣"},
            {"\\overline", "¯¯¯"}};
        for (auto &g : upright)
            add(g[0], g[1], false);
        return t;
    }();
    return table;
}

} // namespace

void MyLaTeX::measureText(TextNode *node)
{
    MyLaTeXTag *r = recordOf(node);
    if (!r || node->rule == rEscapeUnit || !normalMetrics)
        return; // a command's name is laid out with its command
    const QFontMetrics *m = sizeMetrics(node->rule && node->rule == rEnChar, r->scale);
    r->width = m->horizontalAdvance(node->text);
    // Text extends equally above and below its centre line, so a vertical offset of 0 lines up the
    // centres of neighbouring items. The other extents and offsets here are measured from that
    // same line.
    r->above = m->height() * 0.5f;
    r->below = r->above;
}

// Gives the node a record and fills in its size by recursing into its parts. Where the node itself
// stands is decided by the caller, which sets the offsets after this returns; an item list does so
// in layoutTable.
void MyLaTeX::layout(MyNode *node, float scale)
{
    if (!node || !normalMetrics)
        return;
    const Nested level(this, Nested::Node);
    if (!level.entered()) {
        // too deep to lay out: left without a record, so nothing paints or visits it
        delete node->tag;
        // Cleared so that no later lookup reaches the deleted record. Callers must therefore
        // expect a node to have no record even after laying it out.
        node->tag = nullptr;
        return;
    }
    MyLaTeXTag *r = newRecord(node, scale);
    switch (node->kind) {
    case MyNodeKind::Text:
        measureText(static_cast<TextNode *>(node));
        return;
    case MyNodeKind::List:
        layoutTable(node, r, scale);
        return;
    case MyNodeKind::Combined:
        break;
    default:
        return;
    }

    // An item wraps one unit and takes over its mode as well as its size. This is how layoutTable
    // learns that an item is a script.
    if (isItem(node)) {
        MyNode *unit = childAt(node, 0);
        layout(unit, scale);
        copySize(r, recordOf(unit));
    } else if (node->rule == rSingleUnit) {
        if (nodeChildren(node)->size() == 1) {
            MyNode *base = childAt(node, 0);
            layout(base, scale);
            copySize(r, recordOf(base));
        } else {
            // a script: its base at half the size, at the script's origin
            MyNode *base = childAt(node, 1);
            // The halving compounds: a script inside a script at scale 1 is laid out at 0.25.
            layout(base, scale * 0.5f);
            copySize(r, recordOf(base));
            // Any mark other than "^" makes a subscript.
            const bool raised = leafText(childAt(node, 0)) == QLatin1String("^");
            r->mode = raised ? LaTeXMode::Superscript : LaTeXMode::Subscript;
        }
    } else if (node->rule == rBracketUnit || node->rule == rBEUnit) {
        // an environment is a table of its content whatever its name
        MyNode *list = childAt(node, node->rule == rBracketUnit ? 1 : 2);
        layout(list, scale);
        copySize(r, recordOf(list));
    } else if (node->rule == rLRUnit) {
        MyNode *list = childAt(node, 2);
        layout(list, scale);
        MyLaTeXTag *content = recordOf(list);
        // Without a content record there is nothing to size the delimiters by, so they are not
        // laid out here either.
        if (!content)
            return;
        r->above = content->above;
        r->below = content->below;
        r->mode = content->mode;
        // delimiters as tall as the content, one "m" wide at every size
        const float m = normalMetrics->horizontalAdvance(QLatin1Char('m'));
        float widths[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            MyNode *d = childAt(node, k == 0 ? 1 : 4);
            // A missing delimiter keeps its width of 0, and the content then closes up to that
            // side.
            if (!d)
                continue;
            MyLaTeXTag *dr = newRecord(d, 1.0f);
            dr->width = widths[k] = m;
            dr->above = r->above;
            dr->below = r->below;
            // The left width is already known because k = 0 ran first. With "m" 10 wide and
            // content 40 wide, the content starts at 10, the right delimiter at 50, and the whole
            // is 60 wide.
            if (k == 1)
                dr->dx = content->width + widths[0];
        }
        content->dx = widths[0];
        r->width = widths[0] + content->width + widths[1];
    }
}

// Works in passes. Items are first strung along one running line and sorted into rows and cells,
// then columns are measured, then each cell is shifted to its column and row. Last, the rows are
// lifted so that the list is set about its own centre line.
void MyLaTeX::layoutTable(MyNode *list, MyLaTeXTag *L, float s)
{
    QVector<MyNode *> *items = nodeChildren(list);
    // An empty list still takes the height of a line, so an empty argument or bracket does not
    // collapse vertically.
    if (!items || items->isEmpty()) {
        L->above = L->below = height(s) * 0.5f;
        L->width = 0;
        return;
    }
    const Nested scope(this, Nested::List);
    if (!scope.entered())
        return;

    using Cell = QVector<MyNode *>;
    using Row = QVector<Cell>;
    // There is at least one row, and each row has at least one cell, so rows.last().last() can be
    // used without a check.
    QVector<Row> rows{Row{Cell{}}};
    // The arguments a command placed in the list's frame move with it.
    QHash<MyNode *, QVector<MyNode *>> followers;
    const float h = height(s);
    const float oWidth = italicNormalMetrics->horizontalAdvance(QLatin1Char('O'));
    // Not reset at cell or row breaks. Offsets keep growing over the whole list, and only
    // differences within a cell matter until the cells are moved.
    float W = 0; // running width
    float R = 0; // right edge of the last normal or command item
    const int n = items->size();
    int i = 0;
    while (i < n) {
        MyNode *item = items->at(i);
        // Break items are laid out too but never filed in a cell, so they add no width.
        layout(item, s);
        if (isCellBreakItem(item)) {
            rows.last().append(Cell{});
            ++i;
            continue;
        }
        if (isRowBreakItem(item)) {
            rows.append(Row{Cell{}});
            ++i;
            continue;
        }
        MyLaTeXTag *r = recordOf(item);
        // Items without a record are dropped here, which is why the passes below can use the
        // record of each filed item unchecked.
        if (!r) {
            ++i;
            continue;
        }
        rows.last().last().append(item);
        if (isCommandItem(item))
            r->mode = LaTeXMode::Command;
        switch (r->mode) {
        case LaTeXMode::Superscript:
        case LaTeXMode::Subscript: {
            const bool sup = r->mode == LaTeXMode::Superscript;
            // The gap before a script is a fifth of an "O" at full size and less in reduced text.
            // With "O" 20 wide it is 4, or 2 for a superscript and 1.4 for a subscript below scale
            // 0.9.
            const float f = s < 0.9f ? (sup ? 0.5f : 0.35f) : 1.0f;
            const float g = oWidth * f / 5;
            // Scripts hang on R, which they do not advance, so both scripts of one base start at
            // the same place. After a base 10 wide with a gap of 1, scripts 4 and 6 wide both
            // start at 11, and W ends at 17.
            r->dx = R + g;
            W = qMax(W, R + r->width + g);
            // Negative is up. The shift is at least half a line, and at least the script's own
            // extent towards the centre line, so a tall script does not cross that line.
            r->dy = sup ? -qMax(r->below, h * 0.5f) : qMax(r->above, h * 0.5f);
            ++i;
            break;
        }
        case LaTeXMode::Command: {
            // Must be set before layoutNode runs, because the arguments are placed relative to it.
            r->dx = W;
            // The bound keeps the loop moving forward by at least one item and never past the end
            // of the list.
            const int next = qBound(i + 1, layoutNode(item, items, i), n);
            // Arguments are not filed in a cell, so they are remembered under their command to be
            // moved with it. For a \frac at index 3 with both parts, next is 6 and items 4 and 5
            // follow it.
            if (next > i + 1)
                followers.insert(item, items->mid(i + 1, next - i - 1));
            i = next;
            // Read only after layoutNode, which settles the command's width from its arguments.
            W += r->width;
            R = W;
            break;
        }
        default:
            r->dx = W;
            W += r->width;
            R = W;
            ++i;
            break;
        }
    }

    // Column widths, up to the first column in which no row has an item.
    QVector<float> columns;
    for (int c = 0;; ++c) {
        bool any = false;
        float widest = 0;
        for (const Row &row : rows) {
            if (c >= row.size() || row[c].isEmpty())
                continue;
            any = true;
            // A cell's width runs from its first item's offset to its furthest right edge.
            // Arguments need no look here, since a command's width already accounts for them.
            const float left = recordOf(row[c].first())->dx;
            float right = left;
            for (MyNode *it : row[c]) {
                MyLaTeXTag *t = recordOf(it);
                right = qMax(right, t->dx + t->width);
            }
            widest = qMax(widest, right - left);
        }
        if (!any)
            break;
        columns.append(widest);
    }

    // Every filed item, and the arguments it carries, moves to its cell and row.
    QVector<MyNode *> placed;
    // Shifts one item and notes it for the final lift. Arguments that never got a record, such as
    // the brackets of a root's index, may be passed in and are skipped.
    auto move = [&](MyNode *it, float shift, float rowDy) {
        MyLaTeXTag *t = recordOf(it);
        if (!t)
            return;
        t->dx += shift;
        t->rowDy = rowDy + t->rowDy;
        placed.append(it);
    };
    float y = 0;
    float T = 0;
    float firstAbove = 0;
    float firstBelow = 0;
    for (const Row &row : rows) {
        bool anyItem = false;
        float rowAbove = 0;
        float rowBelow = 0;
        for (const Cell &cell : row) {
            for (MyNode *it : cell) {
                MyLaTeXTag *t = recordOf(it);
                // A raised item has a negative dy, which adds to its reach above and takes from
                // its reach below. With extents of 5 and 5 and dy -10, it reaches 15 above and -5
                // below.
                const float a = t->above - t->dy;
                const float b = t->dy + t->below;
                // The first item sets the extents instead of being compared with 0, because a
                // reach can be negative.
                rowAbove = anyItem ? qMax(rowAbove, a) : a;
                rowBelow = anyItem ? qMax(rowBelow, b) : b;
                anyItem = true;
            }
        }
        float x = 0;
        for (int c = 0; c < row.size(); ++c) {
            const Cell &cell = row[c];
            if (!cell.isEmpty()) {
                // Puts the cell's first item at the column's left edge; the other items keep their
                // distance from it.
                const float shift = x - recordOf(cell.first())->dx;
                for (MyNode *it : cell) {
                    // y is the top of the row, so y + rowAbove is its centre line. The items' own
                    // dy is left alone, which preserves script and fraction offsets.
                    move(it, shift, y + rowAbove);
                    for (MyNode *arg : followers.value(it))
                        move(arg, shift, y + rowAbove);
                }
            }
            // columns past the first empty one were not measured
            x += c < columns.size() ? columns[c] : 0.0f;
        }
        T = qMax(T, x);
        // Compared by address, since two rows could hold equal contents.
        if (&row == &rows.first()) {
            firstAbove = rowAbove;
            firstBelow = rowBelow;
        }
        y += rowAbove + rowBelow;
    }

    L->width = T;
    L->dy = 0;
    float lift = y * 0.5f;
    // A single row keeps its uneven extents, and lifting by firstAbove brings its row offset back
    // to 0, so its centre line is the list's. Several rows are centred as a block: two rows of 10
    // above and 10 below give y = 40, a lift of 20 and row offsets of -10 and 10.
    if (rows.size() == 1) {
        L->above = firstAbove;
        L->below = firstBelow;
        lift = firstAbove;
    } else {
        L->above = L->below = y * 0.5f;
    }
    // Done last because the lift depends on the height of all rows.
    for (MyNode *it : placed)
        recordOf(it)->rowDy -= lift;
}

// Sizes a command and places its arguments from the same list. The item must already have a record
// with its dx set. Returns the index of the first item the command did not take, which is where
// the list goes on.
int MyLaTeX::layoutNode(MyNode *item, QVector<MyNode *> *items, int i)
{
    MyLaTeXTag *r = recordOf(item);
    if (!r || !normalMetrics)
        return i + 1;
    // A chain of \not commands recurses through this method without passing through layout, so it
    // needs a limit of its own. When refused, the command takes no arguments and the list lays
    // them out as ordinary items.
    const Nested link(this, Nested::ChainLink);
    if (!link.entered())
        return i + 1;
    const QString name = commandName(item);
    const float s = r->scale;
    const float h = height(s);
    const float oWidth = italicNormalMetrics->horizontalAdvance(QLatin1Char('O'));

    if (name == QLatin1String("\\frac")) {
        MyNode *parts[2] = {itemAt(items, i + 1), itemAt(items, i + 2)};
        float widths[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            MyNode *part = parts[k];
            if (!part) {
                (k == 0 ? r->above : r->below) = h;
                continue;
            }
            layout(part, s);
            MyLaTeXTag *pr = recordOf(part);
            if (!pr)
                continue;
            // the numerator rests on the centre line, the denominator hangs from it
            if (k == 0) {
                pr->dy = -pr->below;
                r->above = pr->above + pr->below;
            } else {
                pr->dy = pr->above;
                r->below = pr->above + pr->below;
            }
            widths[k] = pr->width;
        }
        // The wider part plus one "O" gives the width, and both parts are centred in it. Parts 30
        // and 50 wide with "O" 20 wide give 70, with margins of 20 and 10. The offsets must be
        // computed before r->width is overwritten.
        const float F = qMax(widths[0], widths[1]) + oWidth;
        for (int k = 0; k < 2; ++k)
            if (MyLaTeXTag *pr = recordOf(parts[k]))
                pr->dx = r->dx + r->width + (F - pr->width) * 0.5f;
        r->width = F;
        // Only parts that exist are counted, so a \frac at the end of a list does not claim items
        // beyond it.
        return i + 1 + (parts[0] ? 1 : 0) + (parts[1] ? 1 : 0);
    }
    if (name == QLatin1String("\\cdot") || name == QLatin1String("\\times") || name == QLatin1String("\\div")) {
        r->width = normalMetrics->horizontalAdvance(QLatin1Char('O'));
        r->above = r->below = h / 3;
        r->dy = 0;
        return i + 1;
    }
    if (name == QLatin1String("\\sqrt"))
        return layoutRoot(item, items, i);
    if (name == QLatin1String("\\mathrm") || name == QLatin1String("\\mathbb")) {
        MyNode *arg = itemAt(items, i + 1);
        if (!arg)
            return i + 1;
        layout(arg, s);
        if (MyLaTeXTag *ar = recordOf(arg)) {
            // The command takes exactly the box of its argument and shares its origin, so it adds
            // no space of its own.
            r->width = ar->width;
            r->above = ar->above;
            r->below = ar->below;
            r->dy = ar->dy;
            ar->dx = r->dx; // at the command's origin
        }
        return i + 2;
    }
    if (name == QLatin1String("\\quad")) {
        r->width = sizeMetrics(false, s)->horizontalAdvance(QLatin1Char('m'));
        r->above = r->below = h * 0.5f;
        r->dy = 0;
        return i + 1;
    }

    r->above = r->below = h * 0.5f;
    if (name == QLatin1String("\\not")) {
        // U+0338 is the combining long solidus. It shares the argument's origin so that the stroke
        // falls over it.
        r->glyph = QString(QChar(0x0338));
        MyNode *arg = itemAt(items, i + 1);
        if (!arg)
            return i + 1;
        // A negated command takes its own arguments too: left to the list, they
        // would be laid out again, and every further level of nesting would double that.
        int next = i + 2;
        if (isCommandItem(arg)) {
            // Does by hand what the list loop does for a command: record, mode and offset first,
            // then layoutNode, which relies on them.
            MyLaTeXTag *ar = newRecord(arg, s);
            ar->mode = LaTeXMode::Command;
            ar->dx = r->dx;
            next = qMax(next, layoutNode(arg, items, i + 1));
        } else {
            layout(arg, s);
            if (MyLaTeXTag *ar = recordOf(arg))
                ar->dx = r->dx;
        }
        if (MyLaTeXTag *ar = recordOf(arg)) {
            r->width = ar->width;
            r->above = ar->above;
            r->below = ar->below;
        }
        r->dy = 0;
        return next;
    }
    // a glyph command, or a name the vocabulary lacks: an empty glyph of width 0
    const auto glyph = glyphTable().constFind(name);
    if (glyph != glyphTable().constEnd()) {
        r->glyph = glyph->text;
        r->italic = glyph->italic;
    }
    r->width = sizeMetrics(true, s)->horizontalAdvance(r->glyph);
    r->dy = 0;
    return i + 1;
}

// Called from layoutNode, which has already made sure of the record and the metrics. Expects an
// optional bracketed index and then one radicand.
int MyLaTeX::layoutRoot(MyNode *item, QVector<MyNode *> *items, int i)
{
    MyLaTeXTag *r = recordOf(item);
    const float s = r->scale;
    const float h = height(s);
    // The root sign comes in two sizes only, switched at the same 0.9 limit as the script gaps.
    const float W = sizeMetrics(true, s < 0.9f ? 0.5f : 1.0f)->horizontalAdvance(QLatin1Char('W'));

    // An index stands between "[" and "]" right after the command.
    MyNode *next = itemAt(items, i + 1);
    int close = -1;
    if (next && isOpenBracketItem(next)) {
        // The first closing bracket ends the index. If there is none, close stays -1 and the "["
        // itself becomes the radicand.
        for (int k = i + 2; k < items->size() && close < 0; ++k)
            if (isCloseBracketItem(items->at(k)))
                close = k;
    }
    QVector<MyNode *> index;
    MyNode *radicand = next;
    if (close >= 0) {
        // For \sqrt [ 3 ] x at indices 0 to 4, close is 3, the index is item 2, the radicand is
        // item 4 and the method returns 5.
        index = items->mid(i + 2, close - i - 2);
        radicand = itemAt(items, close + 1);
    }

    const float indexScale = s * 0.5f;
    float S = 0;
    for (MyNode *it : index) {
        layout(it, indexScale);
        MyLaTeXTag *t = recordOf(it);
        if (!t)
            continue;
        // The index starts half a sign width in. S sums the index widths and pushes both the sign
        // and the radicand to the right.
        t->dx = W * 0.5f + r->dx + S;
        t->dy = -h * 0.5f;
        r->above = qMax(r->above, h * 0.5f + t->above + t->below);
        S += t->width;
    }

    float L = W;
    r->width = S + W + W * 0.5f;
    if (radicand) {
        layout(radicand, s);
        if (MyLaTeXTag *t = recordOf(radicand)) {
            t->dx = S + r->dx + W;
            L = t->width;
            // With S = 6, W = 10 and a radicand 40 wide, the radicand starts at 16 and the width
            // is 61, which is also where the upper stroke ends.
            r->width = S + W + L + W * 0.5f;
            // the upper stroke (one unit thick) runs just above the radicand
            r->above = qMax(r->above, t->above + 1);
        }
    }
    r->below = h * 0.5f;

    // Taken only now, since the outline depends on the final extents. Path coordinates are
    // relative to the command's own origin, so r->dx is not added.
    const double A = r->above;
    const double B = r->below;
    const double x = S;
    const double w = W;
    const double l = L;
    const double fifth = h / 5.0;
    QPainterPath path;
    // The outline goes out along the top edge of the sign, from the small hook to the right end of
    // the upper stroke, and comes back through the same points one unit lower.
    path.moveTo(x, fifth);
    path.lineTo(x + w * 0.25, 0);
    path.lineTo(x + w * 0.5, B);
    path.lineTo(x + w, -A);
    path.lineTo(x + w * 1.5 + l, -A);
    path.lineTo(x + w * 1.5 + l, 1 - A);
    path.lineTo(x + w, 1 - A);
    path.lineTo(x + w * 0.5, B + 1);
    path.lineTo(x + w * 0.25, 1);
    path.lineTo(x, fifth + 1);
    r->paths.append(path);

    if (close < 0)
        return radicand ? i + 2 : i + 1;
    return radicand ? close + 2 : close + 1;
}

}}}} // namespace com::vorlen::lang::parser
