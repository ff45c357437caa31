// What the calculator's "面板操作" offers: formula samples, Greek letter names and the "@"
// statements with example arguments to insert at the cursor, and the converters that show the
// current text as NumPy code, LaTeX or SVG. Each builder calls its adder once per entry, in
// menu order, and keeps nothing.
#pragma once

#include <QString>
#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using InsertAdder = std::function<void(const QString &caption, const std::function<QString()> &producer)>;
using ConvertAdder = std::function<void(const QString &caption, const std::function<QString(QString)> &converter)>;

// "公式案例": 26 samples of the notation.
void fillFunctionSamples(InsertAdder add);
// "希腊字母": the 42 names the notation shows as Greek letters, each inserting itself.
void fillGreekLetters(InsertAdder add);
// "组态元素": the 17 statements.
void fillStatementTemplates(InsertAdder add);
// "转换": "Numpy", "LaTeX" (both empty for a text that does not parse) and "SVG" (rendered where
// the settings say).
void fillOutputFormats(ConvertAdder add);

}}}}} // namespace com::vorlen::pinwell::ui::crud
