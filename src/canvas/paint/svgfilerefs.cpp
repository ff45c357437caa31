#include "canvas/paint/svgfilerefs.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

namespace {

// Pictures embedded in embedded pictures this deep are dropped rather than looked into.
constexpr int maxEmbedding = 16;

// The reader as the renderer sets it up: from the bytes, so that an encoding declaration is
// honoured alike, and without namespace processing (an undeclared prefix is no error there).
void likeTheRenderer(QXmlStreamReader *reader) { reader->setNamespaceProcessing(false); }

// Whether the element is one the renderer takes for an image: any prefixed name ending in
// "image" is. Of its attributes the renderer reads only "xlink:href".
bool isImage(const QXmlStreamReader &reader)
{
    const QStringRef name = reader.qualifiedName();
    return name == QLatin1String("image") || name.endsWith(QLatin1String(":image"))
           || reader.name() == QLatin1String("image");
}

QString referenceOf(const QXmlStreamReader &reader)
{
    return reader.attributes().value(QLatin1String("xlink:href")).toString();
}

// The picture of a data: reference as the renderer decodes it: what follows the last
// "base64," as base64. It shows nothing for the other forms.
QByteArray embeddedPicture(const QString &reference)
{
    const int at = reference.lastIndexOf(QLatin1String("base64,"));
    return at < 0 ? QByteArray() : QByteArray::fromBase64(reference.mid(at + 7).toLatin1());
}

// The format the renderer's image reader finds in the bytes, from their content.
QByteArray formatOf(const QByteArray &picture)
{
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

QByteArray withoutFileReads(const QByteArray &text, int depth);

// What becomes of an <image> with a data: reference. A raster picture stays as it is. An SVG
// picture is rendered by a renderer of its own, which reads the files it names in turn: it
// stays when it names none, is rewritten without them, or goes (compressed, too deep, or not
// well-formed after a file reference).
struct Embedded {
    enum Fate { Keep, Rewrite, Drop };
    Fate fate = Keep;
    QString reference; // for Rewrite
};

Embedded embedded(const QString &reference, int depth)
{
    const QByteArray picture = embeddedPicture(reference);
    if (picture.isEmpty())
        return {};
    const QByteArray format = formatOf(picture);
    if (!format.startsWith("svg"))
        return {};
    if (format != "svg" || depth >= maxEmbedding)
        return {Embedded::Drop, QString()};
    const QByteArray clean = withoutFileReads(picture, depth + 1);
    if (clean == picture)
        return {};
    if (clean.isEmpty())
        return {Embedded::Drop, QString()};
    return {Embedded::Rewrite, QLatin1String("data:image/svg+xml;base64,") + QString::fromLatin1(clean.toBase64())};
}

// The start element as it was read, with another reference.
void writeWithReference(QXmlStreamWriter *writer, const QXmlStreamReader &reader, const QString &reference)
{
    // without namespace processing, declarations are attributes like the others
    writer->writeStartElement(reader.qualifiedName().toString());
    for (const QXmlStreamAttribute &a : reader.attributes()) {
        if (a.qualifiedName() == QLatin1String("xlink:href"))
            writer->writeAttribute(a.qualifiedName().toString(), reference);
        else
            writer->writeAttribute(a);
    }
}

QByteArray withoutFileReads(const QByteArray &text, int depth)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    QXmlStreamReader reader(text);
    likeTheRenderer(&reader);
    bool changed = false;
    while (!reader.atEnd()) {
        // The renderer stops at an XML error and shows nothing, but it has acted on what came
        // before: unchanged up to there, the text reads no file.
        if (reader.readNext() == QXmlStreamReader::Invalid)
            return changed ? QByteArray() : text;
        if (reader.isProcessingInstruction() && reader.processingInstructionTarget() == QLatin1String("xml-stylesheet")) {
            changed = true;
            continue;
        }
        if (reader.isStartElement() && isImage(reader)) {
            const QString reference = referenceOf(reader);
            const Embedded picture = reference.startsWith(QLatin1String("data:")) ? embedded(reference, depth)
                                                                                   : Embedded{Embedded::Drop, QString()};
            if (picture.fate == Embedded::Drop) {
                changed = true;
                reader.skipCurrentElement();
                continue;
            }
            if (picture.fate == Embedded::Rewrite) {
                changed = true;
                writeWithReference(&writer, reader, picture.reference);
                continue;
            }
        }
        writer.writeCurrentToken(reader);
    }
    return changed ? out : text;
}

} // namespace

QByteArray svgWithoutFileReads(const QString &svg) { return withoutFileReads(svg.toUtf8(), 0); }

}}}}} // namespace com::vorlen::pinwell::ui::basic
