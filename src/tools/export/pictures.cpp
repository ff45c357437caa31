#include "tools/export/pictures.h"

#include "canvas/geometry/selection.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/view/viewtransform.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"
#include "shell/ui/mainwindow.h"

#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace impexp {

using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::doc::SingleDocUtil;

namespace {

// The document's background colour (black when it has none, as the canvas shows it).
QColor background()
{
    const QColor *c = SingleDocUtil::currentDocument()->props()->backgroundColor();
    return c ? *c : QColor();
}

// A picture of that size filled with the background; null when it cannot be made.
QPixmap filledPicture(qint64 width, qint64 height)
{
    if (!fitsOnePicture(width, height))
        return QPixmap();
    QPixmap picture(static_cast<int>(width), static_cast<int>(height));
    if (!picture.isNull())
        picture.fill(background());
    return picture;
}

} // namespace

bool fitsOnePicture(qint64 width, qint64 height)
{
    return width >= 1 && height >= 1 && width <= LargestSide && height <= LargestSide
           && width * height * 4 <= LargestBytes;
}

QImage canvasPicture(MainWindow *window, int width, int height)
{
    QPixmap picture = filledPicture(width, height);
    if (picture.isNull() || !window)
        return QImage();
    {
        const ConfigProps *view = ConfigUtil::currentConfig()->props();
        const double scale = ::com::vorlen::utils::currentScale();
        QPainter painter(&picture);
        // the transform the canvas paints the document with
        painter.translate(view->centerX(), double(view->centerY()) - window->toolBarsHeight());
        painter.scale(scale, scale);
        basic::paintWholeDocument(window, &painter, false);
    }
    return picture.toImage().convertToFormat(QImage::Format_RGBA8888);
}

QImage drawingPicture(MainWindow *window)
{
    using namespace ::com::vorlen::utils;
    const bool selection = SingleDocUtil::currentDocument()->selectedRefList()->count() > 0;
    const qint64 left = qint64(selection ? selectionLeft() : documentLeft()) - 100;
    const qint64 top = qint64(selection ? selectionTop() : documentTop()) - 100;
    const qint64 right = qint64(selection ? selectionRight() : documentRight()) + 100;
    const qint64 bottom = qint64(selection ? selectionBottom() : documentBottom()) + 100;
    QPixmap picture = filledPicture(right - left + 1, bottom - top + 1);
    if (picture.isNull())
        return QImage();
    {
        QPainter painter(&picture);
        painter.translate(-double(left), -double(top));
        basic::paintDocument(window, &painter, false, true);
    }
    // Once Qt has drawn a glyph at scale 1, the outlines it draws large glyphs with (a zoomed-in
    // view's text) come out a shade otherwise: the canvas's kept picture holds them as they were,
    // which later renders of its parts would no longer match. It is rendered again, all alike.
    if (::com::vorlen::utils::currentScale() != 1.0)
        updateCanvas(window);
    return picture.toImage();
}

bool commitWhole(QSaveFile *file)
{
    // What stays unwritten makes the file go with the temporary name.
    return file->flush() && file->error() == QFileDevice::NoError && file->commit();
}

bool saveWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && commitWhole(&file);
}

bool savePicture(const QImage &picture, const QString &path, const char *format)
{
    if (picture.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    return writer.write(picture) && commitWhole(&file);
}

}}}}} // namespace com::vorlen::pinwell::ui::impexp
