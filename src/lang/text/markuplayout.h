// Layout of a markup unit tree: every unit gets an OxTextFeature saying where it starts, how far
// it reaches and which style it is drawn in, with the style cascade done on the way. Lines are
// never wrapped; tables are placed like one large character.
#pragma once

#include "lang/text/oxtextfeature.h"
#include "lang/text/oxtextunits.h"

#include <QVector>

namespace com { namespace vorlen { namespace pinwell { namespace doc {
class Note;
}}}} // namespace com::vorlen::pinwell::doc

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {

using com::vorlen::pinwell::doc::Note;

// The state of one layout walk.
struct MarkupLayoutState {
    OxStyle *currentStyle = nullptr; // style for the next unit
    QVector<int> originX;            // cell origins; the top is the cell being filled
    QVector<int> originY;
    int cursorX = 0; // where the next unit starts, relative to the tops of originX and originY
    int cursorY = 0;
    OxTextBaseUnit *previousUnit = nullptr;
    QVector<OxStyle *> styleStack;
    bool keepStyle = false;
    QVector<OxTable *> tableStack; // innermost last
    Note *note = nullptr;          // resolves includes; may be null
};

// Builds the font of a style from its fields: a new one when renew is set or there is none yet,
// otherwise the existing font is updated.
void buildStyleFont(OxStyle *style, bool renew);

// Gives mark every property that current carries and mark does not, as its own copy.
void inheritStyle(OxStyle *mark, const OxStyle *current);

// Lays out a unit tree whose root style is filled in; the root's font is built when missing.
// An include takes the size of the element its note shows for it (100 by 100 when none).
// Afterwards the root's feature holds the width (right) and height (bottom) of the text.
void layoutMarkup(OxText *root, Note *note);

}}}}}} // namespace com::vorlen::pinwell::ui::formula::text
