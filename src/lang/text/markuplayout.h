// Layout of a markup unit tree: every unit gets an OxTextFeature saying where it starts, how far
// it reaches and which style it is drawn in, with the style cascade done on the way. Lines are
// never wrapped; tables are placed like one large character.
#pragma once

#include "lang/text/oxtextfeature.h"
#include "lang/text/oxtextunits.h"

#include <QVector>

namespace com { namespace vorlen { namespace pinwell { namespace doc {
class GeNode;
class Note;
}}}} // namespace com::vorlen::pinwell::doc

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula { namespace text {

using com::vorlen::pinwell::doc::GeNode;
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

// Reads the next character of a text run from position i, as layout and painting both see it:
// one UTF-16 code unit at a time; "\{", "\}" and "\\" give the escaped character and the
// markers "\^" and "\$" give nothing. Moves i past what it consumed; false at the end of the run.
inline bool nextRunCharacter(const QString &text, int &i, QChar &ch)
{
    while (i < text.size()) {
        ch = text.at(i++);
        if (ch != QLatin1Char('\\') || i >= text.size())
            return true;
        const QChar n = text.at(i++);
        if (n == QLatin1Char('^') || n == QLatin1Char('$'))
            continue; // markers take no room
        if (n == QLatin1Char('{') || n == QLatin1Char('}'))
            ch = n;
        return true;
    }
    return false;
}

// The element a note shows for the include of that name: in each placement only the first
// record of the name counts, and the last placement whose record shows an element decides.
// Null when none does (or without a note).
GeNode *includedElement(const Note *note, const QString &name);

// Lays out a unit tree whose root style is filled in; the root's font is built when missing.
// An include takes the size of the element its note shows for it (100 by 100 when none).
// Afterwards the root's feature holds the width (right) and height (bottom) of the text.
void layoutMarkup(OxText *root, Note *note);

}}}}}} // namespace com::vorlen::pinwell::ui::formula::text
