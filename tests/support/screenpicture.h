// Finds a picture of the program (a tool-bar button, say) in a screenshot, so that a test clicks
// it where the user sees it, wherever the layout has put it.
#pragma once

#include "support/xsession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <limits>

// The centre of the place in `area` of `screen` that looks most like `picture`, or (-1, -1) when
// no place comes within `tolerance` (the mean difference per colour channel, 0 to 255).
inline QPoint findPicture(const QImage &screen, const QImage &picture, const QRect &area, int tolerance = 16)
{
    const QImage s = screen.convertToFormat(QImage::Format_RGB32);
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    const QRect within = area.intersected(s.rect());
    if (p.isNull() || within.width() < p.width() || within.height() < p.height())
        return QPoint(-1, -1);
    // Past the budget a place cannot win; most places are given up after a few pixels.
    long best = long(tolerance) * 3 * p.width() * p.height() + 1;
    QPoint found(-1, -1);
    for (int y = within.top(); y + p.height() <= within.bottom() + 1; ++y) {
        for (int x = within.left(); x + p.width() <= within.right() + 1; ++x) {
            long sum = 0;
            for (int py = 0; py < p.height() && sum < best; ++py) {
                const QRgb *sl = reinterpret_cast<const QRgb *>(s.constScanLine(y + py)) + x;
                const QRgb *pl = reinterpret_cast<const QRgb *>(p.constScanLine(py));
                for (int px = 0; px < p.width(); ++px)
                    sum += std::abs(qRed(sl[px]) - qRed(pl[px])) + std::abs(qGreen(sl[px]) - qGreen(pl[px]))
                           + std::abs(qBlue(sl[px]) - qBlue(pl[px]));
            }
            if (sum < best) {
                best = sum;
                found = QPoint(x + p.width() / 2, y + p.height() / 2);
            }
        }
    }
    return found;
}

// Where the screen of `x` shows the picture inside `area`, once it does: screenshots until the
// picture is found or `timeoutMs` passed; (-1, -1) then.
inline QPoint waitForPicture(const XSession &x, const QImage &picture, const QRect &area, int tolerance = 16,
                             int timeoutMs = 180000)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("screen.png"));
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (x.screenshot(shot)) {
            const QPoint at = findPicture(QImage(shot), picture, area, tolerance);
            if (at.x() >= 0)
                return at;
        }
        if (clock.elapsed() > timeoutMs)
            return QPoint(-1, -1);
        QTest::qWait(200);
    }
}
