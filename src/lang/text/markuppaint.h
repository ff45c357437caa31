// Painting a laid-out markup tree: the walk hands every visible piece to one of five drawing
// callbacks of its caller, in text order. Coordinates are ints in the note's content (origin at
// the text's top-left corner, pixels at zoom 100); rectangles are given by two corners.
#pragma once

#include <QString>
#include <functional>

#include "lang/text/oxtextfeature.h"
#include "lang/text/oxtextunits.h"

QT_BEGIN_NAMESPACE
class QColor;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace doc {
class Note;
}}}} // namespace com::vorlen::pinwell::doc

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {

// One character s with its left edge at x and the top of its line at y (not the baseline).
using MarkupTextCallback = std::function<void(OxTextFeature *, int x, int y, const QString &s)>;
// A line from (x1, y1) to (x2, y2): an outline connector, a grid line, or the corners of a
// table's outer rectangle.
using MarkupLineCallback = std::function<void(OxTextFeature *, int x1, int y1, int x2, int y2)>;
// The rectangle with corners (x1, y1) and (x2, y2), to be filled with c.
using MarkupFillCallback = std::function<void(OxTextFeature *, int x1, int y1, int x2, int y2, QColor *c)>;

struct MarkupCallbacks {
    MarkupTextCallback text;
    MarkupLineCallback line; // outline connectors of a table
    MarkupFillCallback fill;
    MarkupLineCallback frame; // a table's outer rectangle
    MarkupLineCallback gridLine;
};

// The paint walk over a tree that layout has gone through; note resolves the includes (an
// include whose note shows no element is handed over as a box in the text colour). Unset
// callbacks are skipped.
void paintMarkupUnits(OxText *root, const com::vorlen::pinwell::doc::Note *note, const MarkupCallbacks &callbacks);

}}}}}} // namespace com::vorlen::pinwell::ui::formula::text
