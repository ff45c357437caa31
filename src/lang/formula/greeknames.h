// The names of Greek letters that formula identifiers may be written with.
#pragma once

#include <QStringList>

namespace com { namespace vorlen { namespace lang { namespace parser {

// 31 names, each written "\" + name in LaTeX. No name is a prefix of another.
QStringList lowerGreekNames();
// 11 capitals, each written "\var" + name; the ones spelt like Latin letters are left out.
QStringList upperGreekNames();

}}}} // namespace com::vorlen::lang::parser
