// The local renderers of a formula shape's picture, both through the Python of the runner: a
// shape script whose output becomes the picture, and LaTeX (or formula notation turned into
// LaTeX) typeset by the work folder's "latex2svg.py". Each blocks for at most the runner's time
// limit and returns the SVG text, or the empty text on failure (the failure is shown in a message
// box or in the output window), so that callers keep the picture they had. A picture of no
// extent is a failure too: it would only wipe the one the shape had.
#pragma once

#include <QString>

class QFont;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

// Runs a shape script (written to "__pinwell.py", as the runner does) and reads what it printed:
// - anything on standard error: shown in the output window; no picture;
// - output that, read as Base64, is a text beginning "<?xml" (a figure saved with
//   ox.fig2svg.save): that text, also appended to the output window;
// - any other output: the lines between a line "showon" and a line "showoff" (markers compared
//   trimmed) become the picture's text lines in the document's font; the other lines go to the
//   output window. With no line shown there is no picture, and the output window is shown.
// What the run printed replaces what the run before printed: a run that printed nothing for the
// output window (a script that only shows lines, or prints nothing) empties it (appendRunLog).
QString renderPythonSvg(const QString &script);

// Typesets the text with "latex2svg.py": as LaTeX, or as formula notation turned into LaTeX first
// when fromNotation (notation that does not parse is not typeset: "语法错误" is shown). Line
// breaks become blanks. Without a picture of some extent, the error text is shown in the output
// window (and without one either, the earlier output goes, appendRunLog); otherwise the output
// goes to it.
QString renderLatexSvg(const QString &text, bool fromNotation);
// Formula notation typeset as above.
QString formulaToSvg(const QString &notation);
// The picture of formula notation from where the settings send it: the web renderer when
// renderOnWeb() says so, otherwise formulaToSvg. The empty text on failure.
QString notationSvg(const QString &notation);

// The LaTeX of formula notation in *latex; false, with "语法错误" in the output window, when the
// text does not parse.
bool notationLatex(const QString &notation, QString *latex);

// Whether an SVG text is a picture with an area: its root is an svg element whose width, height
// and viewBox size, where given, are above zero.
bool hasExtent(const QString &svg);

// The text picture of a shape script's output, laid out in font; the lines outside the markers
// go to *log, joined with CR LF.
QString textLinesSvg(const QString &output, const QFont &font, QString *log);

}}}}} // namespace com::vorlen::pinwell::ui::formula
