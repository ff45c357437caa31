/*
 * Computes position, extent and style of the units of a markup tree in one recursive walk, and
 * finds the element that an include shows. The walk gives each unit a fresh feature, then a method
 * for its type moves the cursor, the origin stacks and the style state, which they all share. A
 * table goes over its direct units a second time, because column widths are known only once its
 * last cell is recorded. The root style needs its font before the walk starts; the fonts of style
 * marks are built as the walk reaches them.
 */
#include "lang/text/markuplayout.h"

#include "docmodel/diagram/diagram.h"
#include "shell/ui/numeric.h"

#include <QFontMetrics>

#include <algorithm>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {

namespace diagram = com::vorlen::pinwell::doc;
using com::vorlen::utils::clampCoordinate;

namespace {

// Numbers in a text (margins, spacings) and sizes of included elements can be anything an int
// holds: every sum is taken wide and what is kept is held within the coordinate limit.

// Rows of a table's outline step in by this much per level, and are at least this high.
const int treeIndent = 30;
const int includeSide = 100;

// Without a style or a built font the default QFont is measured, so a run still gets a size.
QFontMetrics metricsOf(const OxStyle *style)
{
    return QFontMetrics(style && style->fontCache ? *style->fontCache : QFont());
}

int marginAndBorder(const OxStyle *style) { return style ? clampCoordinate(qint64(style->margin) + style->border) : 0; }

// The walk of one layout. Each table opens a coordinate frame of its own; units inside it are
// placed relative to it.
class MarkupLayout {
public:
    // The root's style is the bottom entry of styleStack. containerEnded leaves that entry in
    // place, so cellBoundary can call last() without a check.
    MarkupLayout(OxText *root, Note *note)
    {
        s.currentStyle = root->style;
        s.styleStack.append(root->style);
        s.note = note;
    }

    void walk(OxTextBaseUnit *parent, OxTextBaseUnit *unit)
    {
        if (!unit)
            return;
        delete unit->feature;
        auto *f = new OxTextFeature;
        // The owner is taken before the switch below changes the style: a style mark belongs to
        // the style it replaces, and a cell mark to the style in force where it stands.
        f->owner = s.currentStyle;
        unit->feature = f;
        // Only the root meets empty origin stacks; layoutRoot pushes the first pair for everything
        // inside it.
        if (!s.originX.isEmpty()) {
            f->x0 = s.originX.last();
            f->y0 = s.originY.last();
        }
        f->left = s.cursorX;
        f->top = s.cursorY;
        f->right = 0;
        // Starts from the bottom of the unit before. Text runs only raise this value, so the last
        // run of a cell holds the height reached so far, which recordCell reads as the cell's
        // height.
        f->bottom = s.previousUnit ? s.previousUnit->feature->bottom : 0;

        switch (unit->OxTextUnitType()) {
        case OxTextUnitTypeCode::Text:
            layoutRoot(static_cast<OxText *>(unit));
            break;
        case OxTextUnitTypeCode::Block:
            layoutBlock(static_cast<OxBlock *>(unit));
            break;
        case OxTextUnitTypeCode::Style:
            styleReached(static_cast<OxStyle *>(unit));
            break;
        case OxTextUnitTypeCode::StyleContinue:
            // While this is set, cellBoundary leaves currentStyle alone, so the style outlives its
            // cell or container until a StyleBreak or the next style mark.
            s.keepStyle = true;
            break;
        case OxTextUnitTypeCode::StyleBreak:
            s.keepStyle = false;
            break;
        case OxTextUnitTypeCode::PureText:
            layoutRun(parent, static_cast<OxPureText *>(unit));
            break;
        case OxTextUnitTypeCode::Container:
            layoutInclude(static_cast<OxContainer *>(unit));
            break;
        case OxTextUnitTypeCode::Table:
            layoutTable(static_cast<OxTable *>(unit));
            break;
        case OxTextUnitTypeCode::TreeLevel:
            treeLevel(static_cast<OxTreeLevel *>(unit));
            break;
        case OxTextUnitTypeCode::NextCol:
        case OxTextUnitTypeCode::NextRow:
            cellMark(unit, unit->OxTextUnitType() == OxTextUnitTypeCode::NextRow);
            break;
        default:
            break;
        }
        // Set after the switch, because cellMark still needs the unit that came before the mark.
        s.previousUnit = unit;
    }

private:
    MarkupLayoutState s;

    // A container walks its units; the style marks among them stay in force until it ends.
    // Returns how many it pushed.
    int walkChild(OxTextBaseUnit *container, OxTextBaseUnit *child)
    {
        walk(container, child);
        if (child->OxTextUnitType() != OxTextUnitTypeCode::Style)
            return 0;
        s.styleStack.append(static_cast<OxStyle *>(child));
        return 1;
    }

    // Pops the style marks the container pushed, then returns to the style below them unless
    // keepStyle holds. With a stack of root, a, b and marks 2, root is left and becomes current.
    void containerEnded(int marks)
    {
        for (int i = 0; i < marks && s.styleStack.size() > 1; ++i)
            s.styleStack.removeLast();
        cellBoundary();
    }

    void cellBoundary()
    {
        if (!s.keepStyle)
            s.currentStyle = s.styleStack.last();
    }

    void styleReached(OxStyle *mark)
    {
        // Inherits from currentStyle, not from the top of styleStack; the two differ while
        // keepStyle lets a style outlive its container. The font comes afterwards, since
        // inheritance may supply the fields it is built from.
        inheritStyle(mark, s.currentStyle);
        buildStyleFont(mark, false);
        s.keepStyle = false;
        s.currentStyle = mark;
    }

    void layoutRoot(OxText *root)
    {
        OxTextFeature *f = root->feature;
        s.originX.append(0);
        s.originY.append(0);
        s.cursorX = 0;
        s.cursorY = 0;
        for (OxTextBaseUnit *c : *root->units) {
            walkChild(root, c);
            // The origin is added because a table moves it down for the units that follow, so
            // right and bottom alone are not comparable between units.
            f->right = std::max(f->right, clampCoordinate(qint64(c->feature->right) + c->feature->x0));
            f->bottom = std::max(f->bottom, clampCoordinate(qint64(c->feature->bottom) + c->feature->y0));
        }
        s.originX.removeLast();
        s.originY.removeLast();
    }

    void layoutBlock(OxBlock *block)
    {
        OxTextFeature *f = block->feature;
        int marks = 0;
        for (OxTextBaseUnit *c : *block->units) {
            marks += walkChild(block, c);
            // The units' extents are turned into the block's own frame: with the block at y0 10, a
            // unit at y0 40 with bottom 20 reaches 40 + 20 - 10 = 50.
            f->right = std::max(f->right, clampCoordinate(qint64(c->feature->right) + c->feature->x0 - f->x0));
            f->bottom = std::max(f->bottom, clampCoordinate(qint64(c->feature->bottom) + c->feature->y0 - f->y0));
        }
        containerEnded(marks);
    }

    void layoutRun(OxTextBaseUnit *parent, OxPureText *run)
    {
        OxTextFeature *f = run->feature;
        const QFontMetrics m = metricsOf(s.currentStyle);
        const qint64 h = m.height();
        const qint64 rs = f->owner ? f->owner->rowSpacing : 0;
        const qint64 parentBottom = parent && parent->feature ? parent->feature->bottom : 0;
        const qint64 floor = parentBottom + rs - f->top - f->y0;
        const qint64 tab = m.horizontalAdvance(QStringLiteral("    "));
        qint64 x = s.cursorX;
        qint64 y = s.cursorY;
        qint64 maxX = 0;
        qint64 maxY = 0;
        // positions gets one entry for the first line and one per line break, in text order.
        // paintRun counts the line breaks to find its entry, so the two loops must treat them
        // alike.
        run->positions->append(clampCoordinate(y));
        QChar ch;
        for (int i = 0; nextRunCharacter(run->text, i, ch);) {
            if (ch == QLatin1Char('\n')) {
                // The next line starts at the lowest of three places: one line down, below the
                // bottom carried in, or floor. After an include 50 high at the top of the root,
                // with h 16 and rs 2, that is max(18, 52, 52) = 52. Further breaks add h + rs, as
                // f->bottom does not change inside the loop.
                y = clampCoordinate(std::max({y + h + rs, f->bottom + rs, floor}));
                run->positions->append(int(y));
                // Further lines start at the cell's left edge, not under the start of the run.
                x = 0;
            } else if (ch == QLatin1Char('\r')) {
            } else if (ch == QLatin1Char('\t')) {
                x += tab;
            } else {
                x += m.horizontalAdvance(ch);
            }
            maxX = std::max(maxX, x);
            // Also taken after a line break, so an empty last line counts: with h 16 and rs 0, a
            // lone run of "a" and a line break is 32 high.
            maxY = std::max(maxY, y + h);
        }
        s.cursorX = clampCoordinate(x);
        s.cursorY = clampCoordinate(y);
        // Measured from the cell's origin and including the cursor the run started at, so this is
        // where the longest line ends, not the width of the run.
        f->right = clampCoordinate(maxX);
        f->bottom = std::max(f->bottom, clampCoordinate(maxY));
    }

    void layoutInclude(OxContainer *include)
    {
        OxTextFeature *f = include->feature;
        const GeNode *shown = includedElement(s.note, include->name);
        const bool sized = shown && shown->bound();
        f->right = clampCoordinate(qint64(f->left) + (sized ? shown->bound()->width : includeSide));
        f->bottom = clampCoordinate(qint64(f->top) + (sized ? shown->bound()->height : includeSide));
        // Text after the include goes on to its right, level with its top. The next line break
        // clears the include through the bottom carried over from it.
        s.cursorX = f->right;
        s.cursorY = f->top;
    }

    // Null outside any table; cellMark and treeLevel then leave the mark with nothing but its
    // feature.
    OxTable *innermostTable() const { return s.tableStack.isEmpty() ? nullptr : s.tableStack.last(); }

    // Notes the size of the cell that p ends in the innermost table.
    void recordCell(OxTable *t, OxTextBaseUnit *p)
    {
        // There is no previous unit when a mark opens the table. That empty cell gets no size
        // entry, and lookups take 0 for it, but its outline row still gets a height.
        if (!p) {
            if (t->column == 0)
                t->layoutColumns(t->row, treeIndent);
            return;
        }
        // p is the last unit of the cell. With an inset of 5, a level 2 mark moves the origin from
        // 5 to 65, so text 40 wide after it gives column 0 a width of 40 + 65 - 5 = 100.
        const OxTextFeature *pf = p->feature;
        // the first column's width includes the tree indentation
        const int w = t->column == 0 ? clampCoordinate(qint64(pf->right) + pf->x0 - marginAndBorder(t->feature->owner))
                                     : pf->right;
        // The contains test gives a cell of width 0 an entry too; paintTable takes the number of
        // grid lines from the number of entries.
        if (!t->columnSizes->contains(t->column) || t->columnSizes->value(t->column) < w)
            t->columnSizes->insert(t->column, w);
        if (!t->rowSizes->contains(t->row) || t->rowSizes->value(t->row) < pf->bottom)
            t->rowSizes->insert(t->row, pf->bottom);
        if (t->column == 0)
            t->layoutColumns(t->row, std::max(treeIndent, pf->bottom));
    }

    // Moves a cell's units to their column edge; units inside nested tables keep their numbers,
    // being in that table's frame.
    static void moveToColumn(OxTextBaseUnit *c, int x0)
    {
        c->feature->x0 = x0;
        if (c->OxTextUnitType() == OxTextUnitTypeCode::Block)
            for (OxTextBaseUnit *k : *static_cast<OxBlock *>(c)->units)
                moveToColumn(k, x0);
    }

    // Pushes two pairs of origins, the table's frame and on top of it the current cell. cellMark
    // changes only the top pair, whose numbers are relative to the frame, and both pairs are
    // popped at the end.
    void layoutTable(OxTable *t)
    {
        OxTextFeature *f = t->feature;
        const int mb = marginAndBorder(f->owner);
        const int gap = f->owner ? f->owner->grid : 0;
        const int enclosingX = s.originX.isEmpty() ? 0 : s.originX.last();
        const int enclosingY = s.originY.isEmpty() ? 0 : s.originY.last();

        // The frame: the table's top line and its left edge in the enclosing cell.
        s.originY.append(clampCoordinate(qint64(s.cursorY) + enclosingY));
        // The cursor's height has gone into the origin, so y0 carries it and top is 0: cursor 40
        // in a cell at 10 gives y0 50.
        s.cursorY = 0;
        f->y0 = s.originY.last();
        f->top = 0;
        f->x0 = enclosingX;
        f->left = s.cursorX;
        const QFontMetrics m = metricsOf(s.currentStyle);
        f->right = m.horizontalAdvance(QLatin1Char('m'));
        f->bottom = m.height(); // at least one line high
        s.originX.append(clampCoordinate(qint64(s.cursorX) + enclosingX));
        s.cursorX = 0;
        t->column = 0;
        t->row = 0;
        s.tableStack.append(t);

        // The first cell.
        s.originX.append(mb);
        s.originY.append(mb);
        s.cursorX = 0;
        s.cursorY = 0;
        // The first cell must not carry over a bottom from before the table, and recordCell
        // recognises a mark that opens the table by this null.
        s.previousUnit = nullptr;
        t->layoutRows(0, 0, mb, mb, nullptr);

        int marks = 0;
        for (OxTextBaseUnit *c : *t->units) {
            marks += walkChild(t, c);
            f->bottom = std::max(f->bottom, clampCoordinate(qint64(c->feature->bottom) + c->feature->y0));
        }
        // A table without units still counts as one row and one column of size 0.
        if (t->units->isEmpty()) {
            if (!t->columnSizes->contains(0))
                t->columnSizes->insert(0, 0);
            if (!t->rowSizes->contains(t->row))
                t->rowSizes->insert(t->row, 0);
            t->layoutColumns(t->row, treeIndent);
        } else {
            // No mark ends the last cell, so it is recorded here, before the second pass reads the
            // widths.
            recordCell(t, t->units->last());
        }

        // Second pass: every cell of column k moves to the common edge mb + sum over j < k of
        // (width(j) + gap); column 0 and the rows keep their first-pass origins.
        const auto width = [t](int k) -> qint64 { return t->columnSizes->value(k, 0); };
        // left is the current column's left edge and edge its right one. With mb 5, gap 2 and
        // widths 40 and 30, left goes from 5 to 47 and edge from 45 to 77; rightmost keeps the
        // largest edge, so a shorter row does not narrow the table.
        qint64 left = mb;
        qint64 rightmost = mb + width(0);
        qint64 edge = rightmost;
        int i = 0;
        for (OxTextBaseUnit *c : *t->units) {
            // Units of column 0 are left out because their x0 may hold a tree indentation, which
            // moveToColumn would overwrite.
            if (left > mb)
                moveToColumn(c, clampCoordinate(left));
            const int type = c->OxTextUnitType();
            if (type == OxTextUnitTypeCode::NextCol) {
                left += gap + width(i);
                edge += gap + width(i + 1);
                ++i;
                rightmost = std::max(rightmost, edge);
            } else if (type == OxTextUnitTypeCode::NextRow) {
                left = mb;
                edge = mb + width(0);
                i = 0;
                rightmost = std::max(rightmost, edge);
            }
        }
        // right counts from the enclosing cell's origin, hence f->left, so that it can serve as
        // the next cursor; bottom stays relative to the table's own y0.
        f->right = clampCoordinate(rightmost + f->left + mb);
        f->bottom = clampCoordinate(qint64(f->bottom) + mb);

        containerEnded(marks);
        s.tableStack.removeLast();
        // Back in the enclosing cell, whose y origin moves down to the table's top line; the
        // text after the table goes on to its right.
        for (int k = 0; k < 2; ++k) {
            s.originX.removeLast();
            s.originY.removeLast();
        }
        if (!s.originY.isEmpty())
            s.originY.last() = f->y0;
        s.cursorX = f->right;
        s.cursorY = 0;
    }

    // "\<,>" and "\<;>": the cell that ends is recorded, and the next one begins to the right
    // (a provisional column edge that the table's second pass replaces) or gap below the row.
    void cellMark(OxTextBaseUnit *mark, bool newRow)
    {
        OxTable *t = innermostTable();
        if (!t || s.originX.isEmpty())
            return;
        OxTextFeature *f = mark->feature;
        OxTextBaseUnit *p = s.previousUnit;
        // Must come before column and row change below, as it files the size under the cell that
        // ends.
        recordCell(t, p);
        const int gap = f->owner ? f->owner->grid : 0;
        if (!newRow) {
            t->column += 1;
            cellBoundary();
            f->left = p ? p->feature->right : 0;
            f->y0 = s.originY.last();
            f->top = 0;
            s.originX.last() = clampCoordinate(qint64(s.originX.last()) + f->left + gap);
        } else {
            t->row += 1;
            t->column = 0;
            cellBoundary();
            // Runs raise the bottom carried over from the cell before, so p's bottom covers
            // earlier text cells too. With cells 32 and 16 high at y0 5 and gap 2, the mark gets
            // y0 37 and the next row starts at 39.
            f->y0 = p ? clampCoordinate(qint64(p->feature->bottom) + p->feature->y0) : s.originY.last();
            f->x0 = marginAndBorder(f->owner);
            f->right = 0;
            f->bottom = 0; // the carried-over bottom starts again
            s.originX.removeLast();
            s.originY.removeLast();
            s.originX.append(f->x0);
            s.originY.append(clampCoordinate(qint64(f->y0) + gap));
            // Enters the row at level 0 without a mark; treeLevel calls again for the same row
            // when it meets a tree mark in the first column.
            t->layoutRows(t->row, 0, f->x0, s.originY.last(), nullptr);
        }
        s.cursorX = 0;
        s.cursorY = 0;
    }

    void treeLevel(OxTreeLevel *mark)
    {
        OxTable *t = innermostTable();
        if (!t || t->column != 0 || s.originX.isEmpty())
            return; // in a later column the mark only gets its feature
        OxTextFeature *f = mark->feature;
        const int indent = clampCoordinate(qint64(treeIndent) * mark->level);
        s.originX.last() = clampCoordinate(qint64(s.originX.last()) + indent);
        f->right = indent;
        f->bottom = std::max(f->bottom, treeIndent);
        // f->x0 was taken before the origin moved, so the outline gets the row's edge without the
        // indentation, and paintOutline adds the level's share itself.
        t->layoutRows(t->row, mark->level, f->x0, f->y0, mark);
    }
};

} // namespace

GeNode *includedElement(const Note *note, const QString &name)
{
    if (!note)
        return nullptr;
    GeNode *shown = nullptr;
    for (diagram::NoteRef *ref : note->noteRefList()->list()) {
        for (diagram::Container *record : ref->incContainerList()->list()) {
            if (record->id() != name)
                continue;
            if (record->node())
                shown = record->node();
            break;
        }
    }
    return shown;
}

void buildStyleFont(OxStyle *style, bool renew)
{
    // style->font is read only when the QFont is created. Updating an existing font leaves its
    // family as it was, so a changed name needs renew.
    if (renew || !style->fontCache) {
        delete style->fontCache;
        style->fontCache = new QFont(style->font, -1, -1, false);
    }
    QFont *font = style->fontCache;
    if (style->size > 0) // QFont ignores other sizes, with a warning
        font->setPixelSize(style->size);
    font->setWeight(style->bold ? QFont::Bold : QFont::Normal);
    font->setStyle(style->italic ? QFont::StyleItalic : QFont::StyleNormal);
    font->setUnderline(style->underline);
    font->setOverline(style->overline);
    font->setStrikeOut(style->strikeOut);
    font->setLetterSpacing(QFont::AbsoluteSpacing, style->letterSpacing);
    font->setWordSpacing(style->wordSpacing);
}

void inheritStyle(OxStyle *mark, const OxStyle *current)
{
    if (!mark || !current || mark == current)
        return;
    for (auto it = current->props->constBegin(); it != current->props->constEnd(); ++it) {
        if (mark->props->contains(it.key()))
            continue;
        // The key alone notes that mark now has the property, so that styles inheriting from mark
        // take it over in turn. The value travels through copy, and a name unknown to
        // OxStyleProperty copies nothing.
        mark->props->insert(it.key(), QString());
        if (const OxStyleProperty *p = OxStyleProperty::named(it.key()))
            p->copy(mark, current);
    }
}

void layoutMarkup(OxText *root, Note *note)
{
    if (!root)
        return;
    // The walk builds fonts only for style marks, not for the root. A font already present is
    // kept, so changed fields of the root style need a buildStyleFont call first.
    if (!root->style->fontCache)
        buildStyleFont(root->style, true);
    MarkupLayout(root, note).walk(nullptr, root);
}

}}}}}} // namespace com::vorlen::pinwell::ui::formula::text
