// Texts carried into generated Python as data. A text from the calculator or from a shape of
// somebody's document may hold quotes, backslashes and line breaks; pasted into a script between
// quotes as it stands, it could end the string and run code of its own.
#pragma once

#include <QString>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

// The text as a single-quoted Python string literal, quotes included, that evaluates to exactly
// the text: backslash, quote, CR and LF are escaped, and so is every other control character
// (as \xNN), so the literal is always one line of valid source.
QString pythonStringLiteral(const QString &text);

}}}}} // namespace com::vorlen::pinwell::ui::formula
