// A markup text parsed and laid out, with lookups of its units by their text and the metrics of
// the fonts they are drawn in, so that expected geometry comes from the fonts in use.
#pragma once

#include "docmodel/config/configtestutil.h"
#include "docmodel/diagram/diagramtest.h"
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

const char *const TestFamily = "Noto Sans CJK SC";

// The metrics of the test style's font, in which a text without style marks is drawn.
inline QFontMetrics testMetrics()
{
    QFont f(TestFamily);
    f.setPixelSize(16);
    return QFontMetrics(f);
}

// The style of the current document, which the root style comes from, and a fresh configuration.
inline void styleDocument(bool useDefaultStyle = false)
{
    using namespace com::vorlen::pinwell::doc;
    configtest::freshConfig()->props()->setUseDefaultStyle(useDefaultStyle);
    SingleDocProps *props = SingleDocUtil::currentDocument()->props();
    props->setFontName(TestFamily);
    props->setFontSize(16);
    props->setTextColor(new QColor(10, 20, 30, 255));
    props->setBorderColor(new QColor(200, 0, 0, 255));
    props->setBackgroundColor(new QColor(1, 2, 3, 255));
}

// Laid out with the current document's style.
inline LaidOut layOutHere(const QString &text, com::vorlen::pinwell::doc::Note *note = nullptr)
{
    LaidOut l;
    l.parsed = OxTextML::instance()->parseUnits(text);
    if (l.parsed->root)
        OxTextML::instance()->applyStyle(l.parsed->root, note);
    return l;
}

// Laid out with the test style in a fresh document.
inline LaidOut layOut(const QString &text)
{
    diagramtest::freshDocument();
    styleDocument();
    return layOutHere(text);
}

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
