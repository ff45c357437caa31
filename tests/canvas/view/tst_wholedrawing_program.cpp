// The whole-drawing view of a large document in the real program, under Xvfb with a window
// manager and driven by xdotool: a document of 2,000 notes and 1,950 links opens, "看全图" is chosen
// in the view menu, and a wheel notch zooms in there. Every note is in view then, more than the
// program renders at once, so it renders in slices between events; the canvas comes to show what
// a render of the whole document at once at that view shows (made here from the same file).
#include "canvas/canvastest.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/view/viewtransform.h"
#include "support/programrun.h"
#include "support/xsession.h"
#include "../../../bench/draftgen.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

using namespace canvastest;
using com::vorlen::pinwell::ui::basic::paintWholeDocument;

namespace {

// The title "视图" on the menu bar, in window coordinates; its entries down to "看全图".
const QPoint ViewMenuTitle(105, 15);
const int DownToWholeDrawing = 5;

} // namespace

class TestWholeDrawingProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

    // Where the window's client area is on the screen: its top-left corner as the pointer finds
    // it, and the size the server has.
    QRect clientRect(const QString &window)
    {
        if (!xdo({"mousemove", "--window", window, "--sync", "0", "0"}))
            return QRect();
        const QRegularExpressionMatch m =
            QRegularExpression("x:(-?\\d+) y:(-?\\d+)").match(x.output({"getmouselocation"}));
        if (!m.hasMatch())
            return QRect();
        return QRect(QPoint(m.captured(1).toInt(), m.captured(2).toInt()), x.windowSize(window));
    }

    // The canvas shows what a render of the whole current document at once at the current view
    // shows, in a window of the size the program's has, once it does: screenshots until its rows
    // below the tool bars equal that render's, or a time passed; `why` says what differs then.
    bool comesToShowAWholeRender(ProgramRun &run, const QString &window, QString *why)
    {
        const QRect rect = clientRect(window);
        // off the canvas again, so that no element is marked as hovered
        if (rect.isEmpty() || !xdo({"mousemove", "--window", window, "--sync", QString::number(ViewMenuTitle.x()),
                                    QString::number(ViewMenuTitle.y())})) {
            *why = QStringLiteral("the window was not found on the screen");
            return false;
        }
        const int w = rect.width();
        const int h = rect.height();
        const int W1 = w + 1;
        const int H1 = h + 1;
        // The canvas renders into a picture three window sizes wide and high, the tool bars' band
        // B taken off its transform. Nothing reaches the picture's edges at these views, so the
        // band moves every pixel alike: rendered here without it, window row y shows row y + H1.
        QImage picture(3 * W1, 3 * H1, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            p.translate(view()->centerX() + W1, view()->centerY() + H1);
            p.scale(com::vorlen::utils::currentScale(), com::vorlen::utils::currentScale());
            paintWholeDocument(nullptr, &p, true);
        }
        QImage expected(w, h, QImage::Format_RGB32);
        expected.fill(*SingleDocUtil::currentDocument()->props()->backgroundColor());
        {
            QPainter p(&expected);
            p.drawImage(QPoint(-W1, -H1), picture);
        }
        const QString path = run.path(QStringLiteral("shot.png"));
        QElapsedTimer clock;
        clock.start();
        int top = h;
        while (clock.elapsed() < ProgramRun::Timeout) {
            QTest::qWait(500);
            if (!x.screenshot(path))
                continue;
            const QImage shown = QImage(path).copy(rect).convertToFormat(QImage::Format_RGB32);
            // the rows that agree, from the bottom up to the tool bars
            top = h;
            while (top > 0
                   && std::equal(reinterpret_cast<const QRgb *>(shown.constScanLine(top - 1)),
                                 reinterpret_cast<const QRgb *>(shown.constScanLine(top - 1)) + w,
                                 reinterpret_cast<const QRgb *>(expected.constScanLine(top - 1))))
                --top;
            if (top > 20 && top < 150)
                break;
        }
        if (top <= 20 || top >= 150) {
            *why = QString("the canvas agrees with a whole render only from row %1 down").arg(top);
            return false;
        }
        // and that render shows the drawing there
        const QImage canvas = expected.copy(0, top, w, h - top);
        QImage empty(canvas.size(), QImage::Format_RGB32);
        empty.fill(*SingleDocUtil::currentDocument()->props()->backgroundColor());
        if (canvas == empty) {
            *why = QStringLiteral("the view shows nothing of the drawing");
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void wholeDrawingAndAWheelNotchThereShowAWholeRender()
    {
        ProgramRun run(x);
        // no last-click cross on the canvas
        QVERIFY(run.install([](com::vorlen::pinwell::config::Config *c) { c->options()->setShowLastClick(false); }));
        const QString path = run.path("large.draft");
        configtest::freshConfig();
        {
            SingleDoc *root = draftgen::generate({2000, 0, 1950, 0, 50});
            root->props()->setCX(100);
            root->props()->setCY(200);
            root->props()->setZm(100);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        run.start({path});
        const QString window = run.waitForWindow("large.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(xdo({"windowactivate", "--sync", window}));
        QVERIFY(x.clickAt(window, ViewMenuTitle));
        QStringList keys;
        for (int i = 0; i < DownToWholeDrawing; ++i)
            keys << "Down";
        QVERIFY(x.pressKeys(keys << "Return"));

        // the view "看全图" gives for a window of that size, here
        SingleDocUtil *util = SingleDocUtil::instance();
        util->newDocument();
        QVERIFY(util->load(path));
        const QSize size = x.windowSize(window);
        com::vorlen::utils::zoomToFit(size.width(), size.height());
        QVERIFY(view()->zoom() < 100);
        QString why;
        QVERIFY2(comesToShowAWholeRender(run, window, &why), qPrintable("看全图: " + why));

        // a notch in about a point of the canvas
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "700", "500"}));
        QVERIFY(xdo({"click", "4"}));
        com::vorlen::utils::zoomStepAt(700, 500, 1);
        QVERIFY2(comesToShowAWholeRender(run, window, &why), qPrintable("a wheel notch: " + why));
        run.stop();
    }
};

QTEST_MAIN(TestWholeDrawingProgram)
#include "tst_wholedrawing_program.moc"
