/*
 * Loads the cursor pictures once and passes cursor changes to the main window through the event
 * loop. A request only records what is wanted, a shape or a picture; post() queues one callback
 * that reads those fields when it runs, so a later request simply overwrites an earlier one.
 */
#include "canvas/view/cursorutil.h"

#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/config/configutil.h"

#include <QImage>
#include <QPixmap>

namespace com { namespace vorlen { namespace ui {

using ::com::vorlen::pinwell::config::ConfigUtil;

CursorUtil *CursorUtil::instance()
{
    // Never deleted, so the `this` captured in post() stays valid. The first call loads pixmaps
    // and therefore needs the QGuiApplication to exist.
    static CursorUtil *util = new CursorUtil;
    return util;
}

CursorUtil::CursorUtil()
    : m_arrowCursor(loadCursor("pwArrow")), m_addCursor(loadCursor("pwAdd")), m_linkCursor(loadCursor("pwLink")),
      m_lineCursor(loadCursor("pwLine")), m_lineSegmentsCursor(loadCursor("pwLineSeg")),
      m_rectCursor(loadCursor("pwRect")), m_ellipseCursor(loadCursor("pwEllipse")),
      m_bezierCursor(loadCursor("pwBezier")), m_pendingCursor(&m_arrowCursor)
{
}

QCursor CursorUtil::loadCursor(const char *name)
{
    QPixmap pixmap(QStringLiteral(":/cursor/icon/%1.png").arg(QLatin1String(name)));
    replaceColor(pixmap, QColor(255, 255, 255, 255), QColor(0, 0, 0, 0));
    return QCursor(pixmap, -1, -1);
}

QPixmap &CursorUtil::replaceColor(QPixmap &pixmap, const QColor &from, const QColor &to)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // rgb() reports alpha 255, so each pixel's alpha is forced to 255 before comparing:
    // half-transparent white, held as 0x80808080, unpremultiplies to 0x80ffffff and matches as
    // 0xffffffff.
    const QRgb match = from.rgb();
    // the image holds premultiplied values: colours compare unpremultiplied, whatever the alpha
    const QRgb with = qPremultiply(to.rgba());
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if ((qUnpremultiply(image.pixel(x, y)) | 0xff000000u) == match)
                image.setPixel(x, y, with);
        }
    }
    pixmap = QPixmap::fromImage(image);
    return pixmap;
}

void CursorUtil::setCursorShape(int shape)
{
    m_pendingShape = shape;
    m_useShape = true;
    post();
}

void CursorUtil::setCursor(QCursor *cursor)
{
    m_pendingCursor = cursor;
    m_useShape = false;
    post();
}

void CursorUtil::setToolCursor()
{
    switch (ConfigUtil::currentConfig()->props()->currentTool()) {
    // Tool 0 takes the platform's arrow, not the pwArrow picture.
    case 0: setCursorShape(Qt::ArrowCursor); break;
    case 1: setCursor(lineCursor()); break;
    case 2: setCursor(lineSegmentsCursor()); break;
    case 3: setCursor(rectCursor()); break;
    case 4: setCursor(ellipseCursor()); break;
    case 5: setCursor(bezierCursor()); break;
    default: break;
    }
}

void CursorUtil::post()
{
    if (m_pending)
        return; // the change already posted applies the newer request
    m_pending = true;
    postToMainWindow([this] {
        MainWindow *w = mainWindow();
        if (w && m_useShape)
            w->setCursor(QCursor(Qt::CursorShape(m_pendingShape)));
        else if (w && m_pendingCursor)
            w->setCursor(*m_pendingCursor);
        // Cleared even when there was no window to change; left set, it would keep every later
        // request from being posted.
        m_pending = false;
    });
}

}}} // namespace com::vorlen::ui
