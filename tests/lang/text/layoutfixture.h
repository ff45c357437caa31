// A markup text parsed and laid out, with lookups of its units by their text and the metrics of
// the fonts they are drawn in, so that expected geometry comes from the fonts in use.
#pragma once

#include "lang/text/markuplayout.h"
#include "lang/text/oxtextml.h"

#include <QFontMetrics>
#include <QtTest>

namespace layoutfixture {

using namespace com::vorlen::lang::parser;
using namespace com::vorlen::pinwell::ui::formula::text;

struct LaidOut {
    std::unique_ptr<OxTextParse> parsed;

    OxText *root() const { return parsed->root; }
    OxTextFeature *rootFeature() const { return parsed->root->feature; }

    // The n-th unit of the given type in source order.
    OxTextBaseUnit *unit(int type, int n = 0) const
    {
        OxTextBaseUnit *found = nullptr;
        walkUnits(parsed->root, [&](OxTextBaseUnit *u, const std::function<void(OxTextBaseUnit *)> &cont) {
            if (found)
                return;
            if (u->OxTextUnitType() == type && n-- == 0) {
                found = u;
                return;
            }
            if (QVector<OxTextBaseUnit *> *kids = childUnits(u))
                for (OxTextBaseUnit *k : *kids)
                    cont(k);
        });
        return found;
    }
    // The text run written exactly so.
    OxPureText *run(const QString &text) const
    {
        for (int i = 0;; ++i) {
            auto *r = static_cast<OxPureText *>(unit(OxTextUnitTypeCode::PureText, i));
            if (!r || r->text == text)
                return r;
        }
    }
    OxTable *table(int n = 0) const { return static_cast<OxTable *>(unit(OxTextUnitTypeCode::Table, n)); }
};

inline QFontMetrics metricsOf(const OxTextBaseUnit *u) { return QFontMetrics(*u->feature->owner->fontCache); }

// Sum of the advances of the characters, each taken on its own as the layout does; a TAB is
// as wide as four blanks.
inline int advance(const QFontMetrics &m, const QString &s)
{
    int w = 0;
    for (QChar c : s)
        w += c == QLatin1Char('\t') ? m.horizontalAdvance(QStringLiteral("    ")) : m.horizontalAdvance(c);
    return w;
}

} // namespace layoutfixture
