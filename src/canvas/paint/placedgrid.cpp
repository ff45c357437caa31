// The boxes of a document walk filed by place: a grid of about as many cells as boxes over the
// box around them all. A box covering few cells is listed in each of them; a larger one (a long
// link, a huge shape) goes into one list that every question looks at.
#include "canvas/paint/documentpainter.h"

#include <algorithm>
#include <cmath>

#include "canvas/geometry/elementgeometry.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

namespace {

// A box on more cells than this goes into the list of wide boxes.
constexpr int maxCellsPerBox = 16;
constexpr int maxCellsPerSide = 1024;

} // namespace

struct DocumentWalk::PlacedGrid {
    int entryCount = 0;
    QRectF bounds;
    int columns = 1;
    int rows = 1;
    double cellWidth = 1;
    double cellHeight = 1;
    // Cell c lists cellEntries[cellStart[c] .. cellStart[c + 1]), ascending.
    QVector<int> cellStart;
    QVector<int> cellEntries;
    // Ascending.
    QVector<int> wide;

    int column(double x) const
    {
        return int(std::clamp(std::floor((x - bounds.left()) / cellWidth), 0.0, double(columns - 1)));
    }
    int row(double y) const { return int(std::clamp(std::floor((y - bounds.top()) / cellHeight), 0.0, double(rows - 1))); }
};

namespace {

// Where an entry can be under a point.
QRectF reach(const PlacedBox &placed, double scale)
{
    if (placed.kind != PlacedBox::Link)
        return placed.box;
    // as withinHitArea grows it, and a little more for the rounding of the comparison
    const double d = placed.tolerance / scale + 2;
    return placed.box.adjusted(-d, -d, d, d);
}

bool finite(const QRectF &r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom());
}

std::shared_ptr<const DocumentWalk::PlacedGrid> fileBoxes(const DocumentWalk &walk)
{
    auto grid = std::make_shared<DocumentWalk::PlacedGrid>();
    const int n = walk.placedBoxes.size();
    grid->entryCount = n;
    QVector<QRectF> boxes(n);
    // entries never under a point are left out; a box of no size still holds its corner
    QVector<bool> filed(n, false);
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    int placed = 0;
    for (int i = 0; i < n; ++i) {
        if (walk.placedBoxes[i].kind == PlacedBox::None)
            continue;
        const QRectF r = reach(walk.placedBoxes[i], walk.scale);
        if (!finite(r)) {
            // no cell can say where it is: every question looks at it
            grid->wide.append(i);
            continue;
        }
        if (r.left() > r.right() || r.top() > r.bottom())
            continue; // holds no point
        boxes[i] = r;
        filed[i] = true;
        left = placed == 0 ? r.left() : std::min(left, r.left());
        top = placed == 0 ? r.top() : std::min(top, r.top());
        right = placed == 0 ? r.right() : std::max(right, r.right());
        bottom = placed == 0 ? r.bottom() : std::max(bottom, r.bottom());
        ++placed;
    }
    grid->bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    const int side = std::clamp(int(std::ceil(std::sqrt(double(std::max(placed, 1))))), 1, maxCellsPerSide);
    grid->columns = side;
    grid->rows = side;
    grid->cellWidth = std::max(grid->bounds.width() / side, 1e-9);
    grid->cellHeight = std::max(grid->bounds.height() / side, 1e-9);
    const int cells = side * side;
    QVector<int> counts(cells + 1, 0);
    // Two passes: count per cell, then fill; the wide boxes are picked out in the first.
    QVector<bool> isWide(n, false);
    for (int i = 0; i < n; ++i) {
        if (!filed[i])
            continue;
        const QRectF &r = boxes[i];
        const int c0 = grid->column(r.left());
        const int c1 = grid->column(r.right());
        const int r0 = grid->row(r.top());
        const int r1 = grid->row(r.bottom());
        if (qint64(c1 - c0 + 1) * (r1 - r0 + 1) > maxCellsPerBox) {
            isWide[i] = true;
            continue;
        }
        for (int y = r0; y <= r1; ++y) {
            for (int x = c0; x <= c1; ++x)
                ++counts[y * side + x + 1];
        }
    }
    for (int c = 0; c < cells; ++c)
        counts[c + 1] += counts[c];
    grid->cellStart = counts;
    grid->cellEntries.resize(counts[cells]);
    QVector<int> next = counts;
    for (int i = 0; i < n; ++i) {
        if (!filed[i])
            continue;
        const QRectF &r = boxes[i];
        if (isWide[i]) {
            grid->wide.append(i);
            continue;
        }
        const int c0 = grid->column(r.left());
        const int c1 = grid->column(r.right());
        const int r0 = grid->row(r.top());
        const int r1 = grid->row(r.bottom());
        for (int y = r0; y <= r1; ++y) {
            for (int x = c0; x <= c1; ++x)
                grid->cellEntries[next[y * side + x]++] = i;
        }
    }
    std::sort(grid->wide.begin(), grid->wide.end());
    return grid;
}

} // namespace

void DocumentWalk::placedBoxChanged(int index)
{
    if (finder)
        return; // its filing follows the boxes itself
    if (!placedGrid || placedGrid->entryCount != placedBoxes.size())
        return; // filed afresh at the next question
    // The cells still list it where it was, which only costs a look; the list that every
    // question looks at finds it wherever it is now. The grid was made here, unshared.
    auto grid = std::const_pointer_cast<PlacedGrid>(placedGrid);
    const auto at = std::lower_bound(grid->wide.begin(), grid->wide.end(), index);
    if (at == grid->wide.end() || *at != index)
        grid->wide.insert(at, index);
}

QVector<int> DocumentWalk::entriesAt(double x, double y) const
{
    if (finder)
        return finder(x, y);
    if (!placedGrid || placedGrid->entryCount != placedBoxes.size())
        placedGrid = fileBoxes(*this);
    const PlacedGrid &grid = *placedGrid;
    QVector<int> found;
    const bool inside = !grid.cellEntries.isEmpty() && grid.bounds.left() <= x && x <= grid.bounds.right()
                        && grid.bounds.top() <= y && y <= grid.bounds.bottom();
    int from = 0;
    int to = 0;
    if (inside) {
        const int cell = grid.row(y) * grid.columns + grid.column(x);
        from = grid.cellStart[cell];
        to = grid.cellStart[cell + 1];
    }
    found.reserve(to - from + grid.wide.size());
    // both lists ascending: merged from their ends, highest first
    int a = to - 1;
    int b = grid.wide.size() - 1;
    while (a >= from || b >= 0) {
        if (b < 0 || (a >= from && grid.cellEntries[a] > grid.wide[b])) {
            found.append(grid.cellEntries[a--]);
        } else {
            // a box that moved is in both lists
            if (a >= from && grid.cellEntries[a] == grid.wide[b])
                --a;
            found.append(grid.wide[b--]);
        }
    }
    return found;
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
