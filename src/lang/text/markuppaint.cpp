#include "lang/text/markuppaint.h"

#include <QFontMetrics>

#include "lang/text/markuplayout.h"
#include "lang/text/oxtextml.h"
#include "shell/ui/numeric.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {

namespace {

using com::vorlen::utils::clampCoordinate;

// Outline rows are indented by this much per level; connectors run down the middle of the
// parent level's indentation and end in a stub of half of it.
const int treeIndent = 30;
const int treeHalf = treeIndent / 2;

// The walk of one painting. offX and offY are the absolute origin of the innermost table frame.
// Positions are summed wide (the layout keeps each number within the coordinate limit, but
// frames add up) and handed to the callbacks within the limit.
class MarkupPaint {
public:
    MarkupPaint(const com::vorlen::pinwell::doc::Note *note, const MarkupCallbacks &callbacks)
        : note(note), cb(callbacks)
    {
    }

    void walk(OxTextBaseUnit *unit)
    {
        if (!unit || !unit->feature)
            return;
        switch (unit->OxTextUnitType()) {
        case OxTextUnitTypeCode::Text: {
            const OxTextFeature *f = unit->feature;
            offX += f->x0;
            offY += f->y0;
            walkAll(static_cast<OxText *>(unit)->units);
            offX -= f->x0;
            offY -= f->y0;
            break;
        }
        case OxTextUnitTypeCode::Block:
            walkAll(static_cast<OxBlock *>(unit)->units);
            break;
        case OxTextUnitTypeCode::PureText:
            paintRun(static_cast<OxPureText *>(unit));
            break;
        case OxTextUnitTypeCode::Container:
            paintInclude(static_cast<OxContainer *>(unit));
            break;
        case OxTextUnitTypeCode::Table:
            paintTable(static_cast<OxTable *>(unit));
            break;
        default:
            break; // marks act through layout and the table walk
        }
    }

private:
    const com::vorlen::pinwell::doc::Note *note;
    const MarkupCallbacks &cb;
    qint64 offX = 0;
    qint64 offY = 0;

    void walkAll(const QVector<OxTextBaseUnit *> *units)
    {
        for (OxTextBaseUnit *u : *units)
            walk(u);
    }

    void fill(OxTextFeature *f, qint64 x1, qint64 y1, qint64 x2, qint64 y2, QColor *c)
    {
        if (cb.fill)
            cb.fill(f, clampCoordinate(x1), clampCoordinate(y1), clampCoordinate(x2), clampCoordinate(y2), c);
    }

    void line(const MarkupLineCallback &to, OxTextFeature *f, qint64 x1, qint64 y1, qint64 x2, qint64 y2)
    {
        if (to)
            to(f, clampCoordinate(x1), clampCoordinate(y1), clampCoordinate(x2), clampCoordinate(y2));
    }

    // Character by character, as layout measured them.
    void paintRun(OxPureText *run)
    {
        OxTextFeature *f = run->feature;
        const OxStyle *style = f->owner;
        const QFontMetrics m(style && style->fontCache ? *style->fontCache : QFont());
        const qint64 tab = m.horizontalAdvance(QStringLiteral("    "));
        const QVector<int> &lines = *run->positions;
        qint64 x = qint64(f->x0) + f->left + offX;
        qint64 y = f->y0 + offY + lines.value(0, f->top);
        int k = 1;
        QChar ch;
        for (int i = 0; nextRunCharacter(run->text, i, ch);) {
            if (cb.text)
                cb.text(f, clampCoordinate(x), clampCoordinate(y), QString(ch));
            if (ch == QLatin1Char('\n')) {
                if (k < lines.size())
                    y = f->y0 + offY + lines.at(k);
                ++k;
                x = f->x0 + offX;
            } else if (ch == QLatin1Char('\r')) {
            } else if (ch == QLatin1Char('\t')) {
                x += tab;
            } else {
                x += m.horizontalAdvance(ch);
            }
        }
    }

    // An include whose element is shown is painted by the canvas over its place; otherwise its
    // box stands in, in the text colour.
    void paintInclude(OxContainer *include)
    {
        OxTextFeature *f = include->feature;
        offX += f->x0;
        offY += f->y0;
        if (!includedElement(note, include->name))
            fill(f, offX + f->left, offY + f->top, offX + f->right, offY + f->bottom, f->owner ? f->owner->color : nullptr);
        offX -= f->x0;
        offY -= f->y0;
    }

    void paintTable(OxTable *t)
    {
        OxTextFeature *f = t->feature;
        const OxStyle *style = f->owner;
        const qint64 mb = style ? qint64(style->margin) + style->border : 0;
        const qint64 gap = style ? style->grid : 0;
        const qint64 half = gap / 2;

        offX += qint64(f->left) + f->x0;
        offY += f->y0;
        const qint64 right = offX - f->left + f->right;
        const qint64 bottom = offY + f->bottom;

        fill(f, offX + mb, offY + mb, right - mb, bottom - mb, style ? style->bgColor : nullptr);

        // Cells: each row's first cell in the style of its first unit, each later cell in the
        // style in force at its mark; the units are painted on top.
        const QMap<int, int> &columns = *t->columnSizes;
        const QMap<int, int> &rows = *t->rowSizes;
        t->column = 0;
        t->row = 0;
        qint64 colX = mb;
        qint64 rowY = mb;
        qint64 w = columns.value(0, 0);
        qint64 h = rows.value(0, 0);
        bool rowStarted = false;
        const auto cellBackground = [&](OxTextBaseUnit *c) {
            OxTextFeature *cf = c->feature;
            fill(cf, offX + colX, offY + rowY, offX + colX + w, offY + rowY + h, cf->owner ? cf->owner->bgColor : nullptr);
        };
        for (OxTextBaseUnit *c : *t->units) {
            if (!c || !c->feature)
                continue;
            const int type = c->OxTextUnitType();
            if (!rowStarted && type != OxTextUnitTypeCode::Style) {
                cellBackground(c);
                rowStarted = true;
            }
            walk(c);
            if (type == OxTextUnitTypeCode::NextCol) {
                colX += w + gap;
                t->column += 1;
                w = columns.value(t->column, 0);
                cellBackground(c);
            } else if (type == OxTextUnitTypeCode::NextRow) {
                rowY += h + gap;
                colX = mb;
                t->column = 0;
                t->row += 1;
                h = rows.value(t->row, 0);
                w = columns.value(0, 0);
                rowStarted = false;
            }
        }

        paintOutline(f, t->tree);

        if (rows.size() >= 2) {
            qint64 y = offY + mb - half;
            for (int i = 0; i <= rows.size() - 2; ++i) {
                y += gap + rows.value(i, 0);
                line(cb.gridLine, f, offX + mb + half, y, right - mb - half, y);
            }
        }
        if (columns.size() >= 2) {
            qint64 x = offX + mb - half;
            for (int i = 0; i <= columns.size() - 2; ++i) {
                x += gap + columns.value(i, 0);
                line(cb.gridLine, f, x, offY + mb + half, x, bottom - mb - half);
            }
        }
        line(cb.frame, f, offX, offY, right, bottom);

        offX -= qint64(f->left) + f->x0;
        offY -= f->y0;
    }

    // Connectors from each outline row to the rows hanging under it: down the middle of the
    // parent level's indentation, then a stub to the row's indented content. Root first, then
    // depth first in child order.
    void paintOutline(OxTextFeature *f, const OxTreeNode *node)
    {
        if (!node)
            return;
        qint64 previousMiddle = 0;
        bool first = true;
        for (const OxTreeNode *r : *node->children) {
            if (r->unit && r->unit->OxTextUnitType() == OxTextUnitTypeCode::TreeLevel) {
                const qint64 level = static_cast<const OxTreeLevel *>(r->unit)->level;
                const qint64 xl = offX + r->x + treeHalf + (level - 1) * treeIndent;
                const qint64 ym = offY + r->y + r->extent / 2;
                const qint64 from = first ? offY + node->y + node->extent : offY + previousMiddle;
                line(cb.line, f, xl, from, xl, ym);
                line(cb.line, f, xl, ym, xl + treeHalf, ym);
                previousMiddle = qint64(r->y) + r->extent / 2;
            }
            first = false;
        }
        for (const OxTreeNode *r : *node->children)
            paintOutline(f, r);
    }
};

} // namespace

void paintMarkupUnits(OxText *root, const com::vorlen::pinwell::doc::Note *note, const MarkupCallbacks &callbacks)
{
    MarkupPaint(note, callbacks).walk(root);
}

}}}}}} // namespace com::vorlen::pinwell::ui::formula::text

namespace com { namespace vorlen { namespace lang { namespace parser {

using com::vorlen::pinwell::ui::formula::text::MarkupCallbacks;
using com::vorlen::pinwell::ui::formula::text::OxText;

bool OxTextML::paintText(const QString &markup, com::vorlen::pinwell::doc::Note *note, MarkupTextCallback text,
                         MarkupLineCallback line, MarkupFillCallback fill, MarkupLineCallback frame,
                         MarkupLineCallback gridLine)
{
    const std::unique_ptr<OxTextParse> parsed = parseUnits(markup);
    if (!parsed->tree)
        return false;
    if (parsed->root)
        layoutUnits(parsed->root, note, std::move(text), std::move(line), std::move(fill), std::move(frame),
                    std::move(gridLine));
    return true;
}

void OxTextML::layoutUnits(OxText *root, com::vorlen::pinwell::doc::Note *note, MarkupTextCallback text,
                           MarkupLineCallback line, MarkupFillCallback fill, MarkupLineCallback frame,
                           MarkupLineCallback gridLine)
{
    if (!root)
        return;
    applyStyle(root, note);
    const MarkupCallbacks callbacks{std::move(text), std::move(line), std::move(fill), std::move(frame),
                                    std::move(gridLine)};
    com::vorlen::pinwell::ui::formula::text::paintMarkupUnits(root, note, callbacks);
}

}}}} // namespace com::vorlen::lang::parser
