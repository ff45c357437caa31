// What the program tests of repaints after drags share: a generated document shown in the real
// program under Xvfb with a window manager, xdotool, and screenshots that wait for the screen to
// settle.
#pragma once

#include "canvas/canvastest.h"
#include "support/programrun.h"
#include "support/xsession.h"
#include "../../bench/draftgen.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <QtTest>

using namespace canvastest;

namespace {

const int OriginX = 100;
const int OriginY = 200;

} // namespace

class DragRepaintTest : public QObject {
protected:
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

    QPair<QDateTime, qint64> m_savedStamp;
    QString m_savedPlace;

    // Where the saved document's first note placement stands, "left,top". A document this large
    // takes a while to read, so it is read again only when the file has changed.
    QString firstPlace(const QString &path)
    {
        const QFileInfo info(path);
        const QPair<QDateTime, qint64> stamp(info.lastModified(), info.size());
        if (stamp == m_savedStamp)
            return m_savedPlace;
        SingleDocUtil *util = SingleDocUtil::instance();
        util->newDocument();
        m_savedPlace.clear();
        if (util->load(path) && SingleDocUtil::currentDocument()->noteRefList()->count() > 0)
            m_savedPlace = rectText(SingleDocUtil::currentDocument()->noteRefList()->at(0)->bound()).section(',', 0, 1);
        m_savedStamp = stamp;
        return m_savedPlace;
    }

    // A generated document written to `path`, shown at the origin at 1:1.
    bool writeDocument(const QString &path, const draftgen::Counts &counts)
    {
        configtest::freshConfig();
        SingleDoc *root = draftgen::generate(counts);
        root->props()->setCX(OriginX);
        root->props()->setCY(OriginY);
        root->props()->setZm(100);
        return SingleDocUtil::instance()->save(path);
    }

    // The program started on a generated document `name` written into its folder, its window
    // activated; the window, or empty when it did not come.
    QString showDocument(ProgramRun &run, const QString &name, const draftgen::Counts &counts)
    {
        const QString path = run.path(name);
        if (!run.install() || !writeDocument(path, counts))
            return QString();
        run.start({path});
        const QString window = run.waitForWindow(name);
        if (window.isEmpty() || !xdo({"windowactivate", "--sync", window}))
            return QString();
        return window;
    }

    // The window's part of the screen once two pictures a second apart agree and it shows more
    // than one colour (a window mapped but not yet painted, by a program busy opening a large
    // document, agrees with itself too); null when it does not settle.
    QImage settledShot(const ProgramRun &run, const QString &window)
    {
        const auto painted = [](const QImage &image) {
            const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < rgb.height(); ++y) {
                for (int x = 0; x < rgb.width(); ++x) {
                    if (rgb.pixel(x, y) != rgb.pixel(0, 0))
                        return true;
                }
            }
            return false;
        };
        const QString path = run.path(QStringLiteral("shot.png"));
        QImage last;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            QTest::qWait(1000);
            if (!x.screenshot(path))
                return QImage();
            const QImage now = QImage(path).copy(x.windowRect(window));
            if (!last.isNull() && now == last && painted(now))
                return now;
            last = now;
        }
        return QImage();
    }

    // The settled screen equals the screen after the window was made smaller and back, which
    // renders the picture whole again at the same view; `what` names the step in a failure.
    bool showsAFullRender(const ProgramRun &run, const QString &window, const QString &what)
    {
        if (!xdo({"mousemove", "--window", window, "--sync", "1500", "900"}))
            return false;
        const QImage shown = settledShot(run, window);
        if (shown.isNull()) {
            qWarning("%s: the screen did not settle", qPrintable(what));
            return false;
        }
        const QSize size = x.windowSize(window);
        if (!xdo({"windowsize", "--sync", window, QString::number(size.width() - 200), QString::number(size.height() - 200)})
            || settledShot(run, window).isNull()
            || !xdo({"windowsize", "--sync", window, QString::number(size.width()), QString::number(size.height())}))
            return false;
        if (settledShot(run, window) != shown) {
            qWarning("%s: the canvas kept an old picture", qPrintable(what));
            return false;
        }
        return true;
    }

    void startSession()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void stopSession() { x.stop(); }
};
