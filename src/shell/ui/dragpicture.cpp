#include "shell/ui/dragpicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintDeviceWindow>
#include <QPixmap>
#include <QSize>
#include <QRegion>
#include <QWindow>
#include <QtGui/private/qpaintdevicewindow_p.h>
#include <qpa/qplatformpixmap.h>

#include <algorithm>
#include <cstddef>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/mman.h>

namespace {

struct MappedPixels {
    void *data;
    size_t bytes;
};

void releaseMappedPixels(void *info)
{
    auto *pixels = static_cast<MappedPixels *>(info);
    munmap(pixels->data, pixels->bytes);
    delete pixels;
}

} // namespace
#endif

QPixmap blankDragPicture(const QSize &size)
{
#ifdef Q_OS_LINUX
    const size_t bytesPerLine = size_t(std::max(size.width(), 0)) * 4;
    const size_t bytes = bytesPerLine * size_t(std::max(size.height(), 0));
    if (bytes > 0 && bytesPerLine <= size_t(std::numeric_limits<int>::max())) {
        void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data != MAP_FAILED) {
            madvise(data, bytes, MADV_HUGEPAGE);
            QImage pixels(static_cast<uchar *>(data), size.width(), size.height(), int(bytesPerLine),
                          QImage::Format_ARGB32_Premultiplied, &releaseMappedPixels, new MappedPixels{data, bytes});
            // the picture takes the pixels over as they are
            return QPixmap::fromImage(std::move(pixels), Qt::NoOpaqueDetection);
        }
    }
#endif
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    return picture;
}

void releaseDragPictureWindow()
{
    const auto windows = QGuiApplication::allWindows();
    for (QWindow *w : windows) {
        // Qt's picture window of a drag, hidden once the drag ended
        auto *shown = qobject_cast<QPaintDeviceWindow *>(w);
        if (!shown || shown->isVisible() || !shown->inherits("QShapedPixmapWindow"))
            continue;
        shown->setMask(QRegion());
        if (shown->width() <= 1 && shown->height() <= 1)
            continue;
        // Its pixels are those of its backing store, which takes the window's size when a paint
        // begins: a paint of nothing at one pixel lets them go.
        shown->resize(1, 1);
        auto *d = static_cast<QPaintDeviceWindowPrivate *>(QWindowPrivate::get(shown));
        d->beginPaint(QRegion());
        d->endPaint();
    }
}

void releaseDragPicturePixels(const QPixmap &picture)
{
    QPlatformPixmap *pixels = picture.handle();
    if (!pixels || picture.isNull() || (picture.width() <= 1 && picture.height() <= 1))
        return;
    // the copies share these pixels: all of them let go
    pixels->resize(1, 1);
}
