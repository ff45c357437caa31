// The last-click marker on a real (offscreen) main window: which clicks are recorded (any
// button, the release point, no drag beyond 10 pixels from the press), the cross it draws and
// when it draws none, the menu item's toggle, and that a click moves the cross on the screen at
// once without a full render; a drag of the window's own ends its press.
#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/ui/helpers.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/marks/lastclick.h"
#include "canvas/view/panzoom.h"
#include "canvas/painttest.h"
#include "canvas/windowtest.h"

#include <QDrag>
#include <memory>

using namespace painttest;
using namespace windowtest;

namespace {

using Points = QVector<QPoint>;

// The document painted as the canvas paints it at zoom 200 (scale 10) and centre (0, 0), the
// document origin at picture point (50, 100).
QImage picture()
{
    QImage image = blank(QSize(400, 300));
    QPainter p(&image);
    p.translate(50, 100);
    p.scale(10, 10);
    paintWholeDocument(nullptr, &p, true);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Points)

class TestLastClick : public QObject {
    Q_OBJECT
    FrameParts parts;
    MainWindow *window = nullptr;

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        registerPaintMain();
        registerRecordLastClick();
        registerCoordinatesTranslation();
        window = openWindow();
        QVERIFY(window);
        com::vorlen::pinwell::AppStart::fire();
        OnMainWinInitComplete::fire(window);
        QVERIFY(recordLastClickModule);
    }
    void cleanupTestCase()
    {
        closeWindow(window);
    }
    void init() { paintMainCtx()->documentDirty = true; }

    void records_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<Points>("moves"); // then the release at the last point
        QTest::addColumn<QPoint>("recorded"); // (-1, -1): nothing recorded
        const QPoint none(-1, -1);
        QTest::newRow("moved a little") << int(Qt::LeftButton) << Points{{110, 95}, {108, 96}} << QPoint(108, 96);
        QTest::newRow("no move") << int(Qt::LeftButton) << Points{{100, 100}} << QPoint(100, 100);
        QTest::newRow("10 away in x and y") << int(Qt::LeftButton) << Points{{110, 110}} << QPoint(110, 110);
        QTest::newRow("10 away the other way") << int(Qt::LeftButton) << Points{{90, 90}} << QPoint(90, 90);
        QTest::newRow("11 away") << int(Qt::LeftButton) << Points{{111, 100}} << none;
        QTest::newRow("11 away in y") << int(Qt::LeftButton) << Points{{100, 89}} << none;
        QTest::newRow("away and back") << int(Qt::LeftButton) << Points{{111, 100}, {100, 100}} << none;
        QTest::newRow("right button") << int(Qt::RightButton) << Points{{104, 103}} << QPoint(104, 103);
        QTest::newRow("middle button") << int(Qt::MiddleButton) << Points{{100, 100}} << QPoint(100, 100);
    }
    void records()
    {
        QFETCH(int, button);
        QFETCH(Points, moves);
        QFETCH(QPoint, recorded);
        canvastest::Canvas canvas;
        canvastest::view()->setLastOx(-1);
        canvastest::view()->setLastOy(-1);
        const auto b = Qt::MouseButton(button);
        sendMouse(window, QEvent::MouseButtonPress, 100, 100, b, b);
        for (const QPoint &m : moves)
            sendMouse(window, QEvent::MouseMove, m.x(), m.y(), Qt::NoButton, b);
        sendMouse(window, QEvent::MouseButtonRelease, moves.last().x(), moves.last().y(), b, Qt::NoButton);
        QCOMPARE(QPoint(canvastest::view()->lastOx(), canvastest::view()->lastOy()), recorded);
        // the next press starts afresh
        sendMouse(window, QEvent::MouseButtonPress, 50, 60, b, b);
        sendMouse(window, QEvent::MouseButtonRelease, 50, 60, b, Qt::NoButton);
        QCOMPARE(QPoint(canvastest::view()->lastOx(), canvastest::view()->lastOy()), QPoint(50, 60));
    }

    // A drag of the window's own takes the release that ends it, as Qt's drag does: the drag's
    // end closes the press, and the very next click is recorded, wherever the drag went.
    void firstClickAfterADrag_data()
    {
        QTest::addColumn<QPoint>("dragTo"); // the pointer's last place before the drag ran
        QTest::newRow("far from the press") << QPoint(200, 180);
        QTest::newRow("within the slack") << QPoint(101, 100);
    }
    void firstClickAfterADrag()
    {
        QFETCH(QPoint, dragTo);
        canvastest::Canvas canvas;
        canvastest::view()->setLastOx(-1);
        canvastest::view()->setLastOy(-1);
        setExecDragHook([](QDrag *, Qt::DropActions, Qt::DropAction) { return Qt::MoveAction; });
        sendMouse(window, QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::LeftButton);
        sendMouse(window, QEvent::MouseMove, dragTo.x(), dragTo.y(), Qt::NoButton, Qt::LeftButton);
        execDrag(new QDrag(window), Qt::MoveAction);
        setExecDragHook(nullptr);
        QCOMPARE(QPoint(canvastest::view()->lastOx(), canvastest::view()->lastOy()), QPoint(-1, -1));
        sendMouse(window, QEvent::MouseButtonPress, 300, 250, Qt::LeftButton, Qt::LeftButton);
        sendMouse(window, QEvent::MouseMove, 304, 252, Qt::NoButton, Qt::LeftButton);
        sendMouse(window, QEvent::MouseButtonRelease, 304, 252, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(QPoint(canvastest::view()->lastOx(), canvastest::view()->lastOy()), QPoint(304, 252));
    }

    // Zoom 200, centre (0, 0), last click at window (100, 40): a cross of arms 10 document units
    // about document point (10, 4), in 60 % text colour and 40 % background.
    void crossAtTheClick()
    {
        Styled doc;
        canvastest::setView(200, 0, 0);
        canvastest::view()->setLastOx(100);
        canvastest::view()->setLastOy(40);
        auto *options = ConfigUtil::currentConfig()->options();
        options->setShowLastClick(false);
        const QImage without = picture();
        options->setShowLastClick(true);
        const QImage with = picture();
        // the arms run from (0, 4) to (20, 4) and from (10, -6) to (10, 14), 10 pixels thick
        QVERIFY(near(inkBox(with, without), QRect(QPoint(45, 35), QPoint(254, 244)), 1));
        const std::unique_ptr<QColor> blend(blendColors(QColor(0, 0, 160), 0.6, Qt::white, 0.4));
        QCOMPARE(QColor(with.pixel(150, 140)), *blend);
        QCOMPARE(QColor(with.pixel(60, 140)), *blend);
        QCOMPARE(QColor(with.pixel(150, 50)), *blend);
        QCOMPARE(QColor(with.pixel(60, 50)), QColor(Qt::white));

        // none while a note is edited in place
        doc.root->setEditingNoteRef(doc.placed(1000, 1000, 10, 10, "")); // out of the picture
        QCOMPARE(inkBox(picture(), without), QRect());
        doc.root->setEditingNoteRef(nullptr);
    }

    void menuItemToggles()
    {
        canvastest::Canvas canvas;
        auto *options = ConfigUtil::currentConfig()->options();
        const bool shown = options->showLastClick();
        paintMainCtx()->documentDirty = false;
        OnLastClickedAction::fire(window);
        QCOMPARE(options->showLastClick(), !shown);
        QVERIFY(paintMainCtx()->documentDirty);
        OnLastClickedAction::fire(window);
        QCOMPARE(options->showLastClick(), shown);
    }

    // A click repaints the cross's old and new places at once, rendering only those two: the
    // screen then shows what a full render shows, without another paint, and no piece of the
    // old cross stays. Clicks again and again, each somewhere else, the last two overlapping.
    void clickMovesTheCrossAtOnce()
    {
        Styled doc;
        doc.placed(20, 20, 200, 100, "a note under the cross");
        ConfigUtil::currentConfig()->options()->setShowLastClick(true);
        canvastest::setView(120, 30, window->toolBarsHeight() + 10);
        PaintMainCtx *ctx = paintMainCtx();
        PaintCounter paints(window);
        window->update();
        QTRY_VERIFY(paints.count > 0);
        const quint64 renders = ctx->documentRenders;
        QImage before = onScreen(window);
        for (const QPoint &click : {QPoint(150, 160), QPoint(300, 80), QPoint(100, 250), QPoint(108, 256)}) {
            const int painted = paints.count;
            const quint64 parts = ctx->partRenders;
            sendMouse(window, QEvent::MouseButtonPress, click.x(), click.y(), Qt::LeftButton, Qt::LeftButton);
            sendMouse(window, QEvent::MouseButtonRelease, click.x(), click.y(), Qt::LeftButton, Qt::NoButton);
            QVERIFY(!ctx->documentDirty);
            QTRY_VERIFY(paints.count > painted);
            const QImage shown = onScreen(window);
            QCOMPARE(ctx->documentRenders, renders);
            QVERIFY(ctx->partRenders > parts);
            QVERIFY(inkBox(shown, before).contains(QRect(click - QPoint(10, 10), QSize(21, 21))));
            ctx->documentDirty = true;
            window->repaint();
            QCOMPARE(inkBox(shown, onScreen(window)), QRect());
            ctx->documentRenders = renders;
            before = shown;
        }
    }

    // While a pan is held the cross keeps its place in the window: at every step the window
    // shows it where a whole render of the view the pan reached puts it, and nothing of it where
    // the picture held it (each step of a pan down and right left one behind, in the margins it
    // rendered). The release puts it where the pan ended.
    void panKeepsTheCrossInTheWindow()
    {
        Styled doc;
        doc.root->props()->setBackgroundColor(new QColor(Qt::white));
        doc.placed(20, 20, 200, 100, "a note under the cross");
        doc.placed(-300, -200, 120, 60, "a note above");
        ConfigUtil::currentConfig()->options()->setShowLastClick(true);
        const int B = window->toolBarsHeight();
        canvastest::setView(100, 30, B + 10);
        canvastest::view()->setLastOx(60);
        canvastest::view()->setLastOy(B + 40);
        updateCanvas(window);
        window->grab();
        const QPoint from(300, B + 150);
        sendMouse(window, QEvent::MouseButtonPress, from.x(), from.y(), Qt::RightButton, Qt::RightButton);
        QVERIFY(coordinatesTranslationCtx()->panning);
        for (int step = 1; step <= 8; ++step) {
            const QPoint to = from + QPoint(25, 20) * step;
            sendMouse(window, QEvent::MouseMove, to.x(), to.y(), Qt::NoButton, Qt::RightButton);
            const QImage during = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // the document at the view reached, in the window's pixels: rendered into a
            // transparent picture laid over the background, as the canvas does
            QImage picture(during.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.translate(canvastest::view()->centerX(), canvastest::view()->centerY());
            paintWholeDocument(nullptr, &p, true);
            p.end();
            QImage whole(during.size(), QImage::Format_RGB32);
            whole.fill(Qt::white);
            QPainter over(&whole);
            over.drawImage(0, 0, picture);
            over.end();
            const QRect canvas(0, B, during.width(), during.height() - B);
            const QRect differs = inkBox(during.copy(canvas), whole.copy(canvas));
            QVERIFY2(differs.isNull(), qPrintable(QString("step %1: pixels differ in %2,%3 %4 x %5")
                                                      .arg(step)
                                                      .arg(differs.x())
                                                      .arg(differs.y() + B)
                                                      .arg(differs.width())
                                                      .arg(differs.height())));
        }
        sendMouse(window, QEvent::MouseButtonRelease, from.x() + 200, from.y() + 160, Qt::RightButton, Qt::NoButton);
        QVERIFY(!coordinatesTranslationCtx()->panning);
        QCOMPARE(QPoint(canvastest::view()->lastOx(), canvastest::view()->lastOy()), from + QPoint(200, 160));
    }
};

QTEST_MAIN(TestLastClick)
#include "tst_lastclick.moc"
