/*
 * Supplies the fixed spellings that identifierToLatex() tests the start of a word against; the
 * first hit in a list ends that search, so the order within a list matters only if one name begins
 * another.
 */
#include "lang/formula/greeknames.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

QStringList lowerGreekNames()
{
    return {"alpha",   "beta",       "gamma",    "delta",  "epsilon", "zeta",     "eta",    "theta",
            "iota",    "kappa",      "lambda",   "mu",     "nu",      "xi",       "pi",     "rho",
            "sigma",   "tau",        "upsilon",  "phi",    "chi",     "psi",      "omega",  "varepsilon",
            "vartheta", "varpi",     "varrho",   "varsigma", "varphi", "digamma", "nabla"};
}

QStringList upperGreekNames()
{
    return {"Gamma", "Delta", "Theta", "Lambda", "Xi", "Pi", "Sigma", "Upsilon", "Phi", "Psi", "Omega"};
}

}}}} // namespace com::vorlen::lang::parser
