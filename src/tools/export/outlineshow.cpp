/*
 * Turns a run of equally sized pictures into an animated GIF or into one HTML page with the
 * pictures embedded. Both writers pull from the source until it returns false and give up with
 * false on a picture of another size or pixel format. The GIF grows frame by frame as pictures
 * arrive; the page is collected as text in memory and saved in one go at the end.
 */
#include "tools/export/outlineshow.h"

#include "tools/export/gifwriter.h"
#include "tools/export/pictures.h"

#include <QBuffer>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace impexp {

namespace {

// A picture as the writers take it: exactly width x height pixels of R, G, B, A.
bool fits(const QImage &picture, int width, int height)
{
    // At four bytes a pixel the lines of an image that Qt allocates need no padding, so
    // constBits() can be handed to the GIF writer as one block of width x height x 4 bytes.
    return picture.format() == QImage::Format_RGBA8888 && picture.width() == width && picture.height() == height;
}

} // namespace

bool writeGifAnimation(const QString &path, int width, int height, const PictureSource &next)
{
    GifWriter gif;
    if (!gif.begin(path, width, height, 100))
        return false;
    bool first = true;
    QImage picture;
    while (next(&picture)) {
        if (!fits(picture, width, height))
            return false;
        // The first picture goes in twice, with 1 here and with 100 below: three pictures give
        // four frames, 1, 100, 100, 100.
        if (first && !gif.writeFrame(picture.constBits(), width, height, 1))
            return false;
        first = false;
        if (!gif.writeFrame(picture.constBits(), width, height, 100))
            return false;
    }
    return gif.end();
}

bool writeSlideShow(const QString &path, int width, int height, const PictureSource &next)
{
    QString images;
    int count = 0;
    QImage picture;
    while (next(&picture)) {
        if (!fits(picture, width, height))
            return false;
        // The running number becomes the element's id, so the ids are image0 to image(count - 1),
        // just the ones the page's script looks up.
        images += slideImageElement(count, width, height, picture);
        ++count;
    }
    // Markup, script, numbers and base64 are plain ASCII, so Latin-1 loses nothing.
    return saveWhole(path, slideShowPage(images, count, width, height).toLatin1());
}

QString slideImageElement(int index, int width, int height, const QImage &picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless: the 20 affects how hard the data is compressed, not how the picture looks.
    picture.save(&buffer, "PNG", 20);
    return QStringLiteral("<image id=\"image%1\" width=\"%2\" height=\"%3\" x=\"0\" y=\"0\" cx=\"0\" cy=\"0\" "
                          "visibility=\"hidden\" href=\"data:image/png;base64,%4\" /> ")
        .arg(QString::number(index), QString::number(width), QString::number(height),
             QString::fromLatin1(png.toBase64()));
}

QString slideShowPage(const QString &imageElements, int count, int width, int height)
{
    const QString w = QString::number(width);
    const QString h = QString::number(height);
    QString page = QStringLiteral("<html xmlns:svg=\"http://www.w3.org/2000/svg\">") + QStringLiteral("<body>")
                   + QStringLiteral("<svg version=\"1.1\" id=\"ppt\" xmlns=\"http://www.w3.org/2000/svg\" "
                                    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" y=\"0px\" "
                                    "width=\"%1px\" height=\"%2px\" viewBox=\"0 0 %1 %2\" "
                                    "enable-background=\"new 0 0 %1 %2\" xml:space=\"preserve\" >")
                         .arg(w, h);
    // Adding count before the modulo keeps a step back from going negative: with three pictures a
    // left click at index 0 gives (0 + 3 - 1) % 3 = 2, and a right click at 2 gives 0.
    const QStringList script{
        QStringLiteral("<script type=\"text/javascript\">"),
        QStringLiteral("(function start() {"),
        QStringLiteral("var count = ") + QString::number(count),
        QStringLiteral("var index = 0"),
        QStringLiteral("var width = ") + w,
        QStringLiteral("var ppt = document.getElementById(\"ppt\")"),
        QStringLiteral("var showIndex = function () {"),
        QStringLiteral("for (var i = 0; i < count; i++) {"),
        QStringLiteral("var image0 = document.getElementById(\"image\" + i)"),
        QStringLiteral("if (i === index)"),
        QStringLiteral("image0.style.visibility = \"visible\""),
        QStringLiteral("else"),
        QStringLiteral("image0.style.visibility = \"hidden\""),
        QStringLiteral("image0.setAttribute(\"x\", 0)"),
        QStringLiteral("image0.setAttribute(\"y\", 0)"),
        QStringLiteral("}"),
        QStringLiteral("}"),
        QStringLiteral("ppt.onclick = function(e) {"),
        QStringLiteral("if (e.x < width / 2)"),
        QStringLiteral("index = (index + count - 1) % count"),
        QStringLiteral("else"),
        QStringLiteral("index = (index + 1) % count"),
        QStringLiteral("showIndex()"),
        QStringLiteral("}"),
        QStringLiteral("setTimeout(function () {"),
        QStringLiteral("showIndex()"),
        QStringLiteral("}, 1000)"),
        QStringLiteral("})()"),
    };
    // The statements carry no semicolons; JavaScript ends them at the line breaks, so each needs a
    // line of its own.
    for (const QString &line : script)
        page += line + QLatin1Char('\n');
    // The script stands before the images it looks up. That works because showIndex first runs
    // from a timer or a click, while "ppt", needed at once, is the element already open around it.
    page += QStringLiteral("</script>") + imageElements + QStringLiteral("</svg>") + QStringLiteral("</body>")
            + QStringLiteral("</html>");
    return page;
}

}}}}} // namespace com::vorlen::pinwell::ui::impexp
