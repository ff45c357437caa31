#include "canvas/paint/svgfilerefs.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

namespace {

// The reader as the renderer sets it up: from the bytes, so that an encoding declaration is
// honoured alike, and without namespace processing (an undeclared prefix is no error there).
void likeTheRenderer(QXmlStreamReader *reader) { reader->setNamespaceProcessing(false); }

// What the renderer would read a file for. It takes any prefixed name ending in "image" for an
// image; of the attributes it reads only "xlink:href".
bool readsFile(const QXmlStreamReader &reader)
{
    if (reader.isProcessingInstruction())
        return reader.processingInstructionTarget() == QLatin1String("xml-stylesheet");
    if (!reader.isStartElement())
        return false;
    const QStringRef name = reader.qualifiedName();
    if (name != QLatin1String("image") && !name.endsWith(QLatin1String(":image")) && reader.name() != QLatin1String("image"))
        return false;
    return !reader.attributes().value(QLatin1String("xlink:href")).startsWith(QLatin1String("data:"));
}

} // namespace

QByteArray svgWithoutFileReads(const QString &svg)
{
    const QByteArray text = svg.toUtf8();
    QXmlStreamReader scan(text);
    likeTheRenderer(&scan);
    bool found = false;
    while (!scan.atEnd() && !found) {
        scan.readNext();
        found = readsFile(scan);
    }
    // the renderer refuses a text with an XML error as a whole
    if (!found)
        return text;

    QByteArray out;
    QXmlStreamWriter writer(&out);
    QXmlStreamReader reader(text);
    likeTheRenderer(&reader);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::Invalid)
            return QByteArray();
        if (readsFile(reader)) {
            if (reader.isStartElement())
                reader.skipCurrentElement();
            continue;
        }
        writer.writeCurrentToken(reader);
    }
    return out;
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
