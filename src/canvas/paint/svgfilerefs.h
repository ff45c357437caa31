// SVG text from a document handed to the Qt renderer. The renderer reads local files that the
// text names: the picture of an <image> element and the style sheet of an xml-stylesheet
// instruction. A document must not make the program read files (a named pipe would even hang
// it), so both are taken out before rendering; images embedded as data: URLs stay.
#pragma once

#include <QByteArray>
#include <QString>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The text as UTF-8, unchanged when it names no file. Otherwise the same document without the
// <image> elements whose "xlink:href" is not a data: URL and without xml-stylesheet
// instructions; empty when the text is not well-formed XML (the renderer shows nothing for
// such a text either).
QByteArray svgWithoutFileReads(const QString &svg);

}}}}} // namespace com::vorlen::pinwell::ui::basic
