// SVG text from a document handed to the Qt renderer. The renderer reads local files that the
// text names: the picture of an <image> element and the style sheet of an xml-stylesheet
// instruction. A document must not make the program read files (a named pipe would even hang
// it), so both are taken out before rendering. Pictures embedded as data: URLs stay; but an
// embedded SVG picture is rendered by a renderer of its own that reads the files it names, so
// the same rule applies inside it, at every depth.
#pragma once

#include <QByteArray>
#include <QString>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The text as UTF-8, unchanged when it names no file. Otherwise the same document without the
// <image> elements whose "xlink:href" is not a data: URL and without xml-stylesheet
// instructions; an embedded SVG picture that names files is embedded again without them
// (dropped when compressed or nested more than 16 deep); empty when the text is not
// well-formed XML (the renderer shows nothing for such a text either).
QByteArray svgWithoutFileReads(const QString &svg);

}}}}} // namespace com::vorlen::pinwell::ui::basic
