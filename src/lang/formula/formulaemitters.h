// Code text of one formula node: the SymPy emitter and its NumPy/SciPy twin.
// Each handles one node and gets the text of any child it needs through the
// recursion that mapNodeRecursively hands it. A rule without a row gives "".
// Expressions come out as Python that runs after "from sympy import *",
// "import numpy as np" and "import scipy"; "@" statements come out in the
// formula notation.
#pragma once

#include "lang/formula/oxsympynode.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

// With mapEach set, every node's text but the root's goes through postMapper.
QString generateSymPyText(bool mapEach, const NodePostMapper &postMapper, OxSymPyNode *node,
                          const NodeRecursion &recurse);
// derivativeNames: derivatives as the names of a differential-equation system.
QString generateNumPyText(bool derivativeNames, OxSymPyNode *node, const NodeRecursion &recurse);

// A relation as the node tree keeps it ("le") and as code writes it ("<="); "" for anything else.
QString relationOperator(const QString &word);
QString relationWord(const QString &op);

// The Python name code uses for a formula identifier: a Python keyword gets a
// trailing "_" ("lambda" is written "lambda_"), any other identifier is itself.
QString pythonName(const QString &identifier);

// Text that Python printed for code of these formulas, with the names pythonName gave their
// identifiers spelled as the formulas wrote them ("lambda_" back to "lambda"). Only names renamed
// in these formulas change, and only as whole identifiers; a name that a formula also wrote
// itself (its own "lambda_") stays, as Python cannot tell the two apart.
QString namesAsWritten(const QString &pythonText, const NodeList &roots);

}}}} // namespace com::vorlen::lang::parser
