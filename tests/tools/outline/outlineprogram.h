// What the outline's program tests share: an X session, the pointer moved to screen points, the
// places of windows, the program's visible windows (a pop-up menu among them once it shows),
// pictures found on the screen, and the outline window opened from its tool-bar button.
#pragma once

#include "support/programrun.h"
#include "support/screenpicture.h"
#include "support/xsession.h"

#include <QImage>
#include <QRegularExpression>

class OutlineScreen {
protected:
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool pointAt(const QPoint &p) { return xdo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}); }

    // The picture of an outline row or a button, matched closely (the icons are drawn unscaled).
    QPoint waitForPicture(const QImage &picture, const QRect &area)
    {
        return ::waitForPicture(x, picture, area, 4, ProgramRun::Timeout);
    }
    QRect windowRect(const QString &window) const { return x.windowRect(window); }
    QStringList programWindows(ProgramRun &run) const { return run.visibleWindows(); }
    // Presses the outline button of the tool bar; the window "分类大纲" and its place on the
    // screen, or an empty id when either does not show.
    QString openOutline(ProgramRun &run, QRect *area)
    {
        const QPoint button = waitForPicture(QImage(":/cursor/icon/pwTopicClassify.png"), QRect(0, 0, 1600, 120));
        if (button.x() < 0 || !pointAt(button) || !xdo({"click", "1"}))
            return QString();
        const QString outline = run.waitForWindow("分类大纲");
        *area = outline.isEmpty() ? QRect() : windowRect(outline);
        return area->isValid() ? outline : QString();
    }
};
