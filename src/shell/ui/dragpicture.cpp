#include "shell/ui/dragpicture.h"

#include <QGuiApplication>
#include <QPaintDeviceWindow>
#include <QPixmap>
#include <QRegion>
#include <QWindow>
#include <QtGui/private/qpaintdevicewindow_p.h>
#include <qpa/qplatformpixmap.h>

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
