// What the formula fuzz target and its replay test do with one input: one parse with its
// display text, then the NumPy, SymPy and plain texts of the tree and the statement transform.
// Faults show as sanitizer reports.
#pragma once

#include <memory>

#include "lang/formula/oxsympyml.h"

namespace formulacheck {

using namespace com::vorlen::lang::parser;

inline void check(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    OxSymPyML *language = OxSymPyML::instance();
    const std::unique_ptr<OxSymPyText> parsed(language->parseResult(text));
    if (!parsed || !parsed->node)
        return;
    OxSymPyNode *tree = parsed->node;
    tree->toNumPy(true);
    tree->toNumPyPlain();
    tree->toSymPy(true, [](OxSymPyNode *, const QString &s) { return s; });
    tree->text();
    mapNodeRecursively(tree, statementMapper([](const QString &s) { return s; }));
}

} // namespace formulacheck
