// Hyperlink badges on a real (offscreen) main window: the badge box and which linked element the
// pointer is over, the picture at (left - 25, top, 20, 20), the frame and when it is left out,
// the double click that opens the hovered link once through the URL hook, and the frame leaving
// the screen with the pointer.
#include "shell/events/docevents.h"
#include "shell/ui/helpers.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/marks/hyperlinkbadges.h"
#include "canvas/state/movenotescontext.h"
#include "canvas/view/panzoom.h"
#include "canvas/view/viewtransform.h"
#include "canvas/painttest.h"
#include "canvas/windowtest.h"

using namespace painttest;
using namespace windowtest;

namespace {

// Notes with a link: N (100, 50, 80, 30) and, with an overlapping badge box, M (110, 35, 40, 20)
// later in the paint order; P (300, 50, 40, 20) without a link.
struct Linked : Styled {
    NoteRef *n;
    NoteRef *m;
    NoteRef *p;
    Linked()
    {
        n = placed(100, 50, 80, 30, "N");
        n->note()->setHyperlink("https://example.org/n");
        m = placed(110, 35, 40, 20, "M");
        m->note()->setHyperlink("file:///tmp/m.txt");
        p = placed(300, 50, 40, 20, "P");
        registerElements();
    }
    QString nameOf(const GeNode *e) const { return e == n ? "N" : e == m ? "M" : e == p ? "P" : e ? "?" : "none"; }
};

QImage picture(QSize size = QSize(400, 200))
{
    QImage image = blank(size);
    QPainter p(&image);
    paintWholeDocument(nullptr, &p, true);
    return image;
}

} // namespace

class TestHyperlinkBadges : public QObject {
    Q_OBJECT
    FrameParts parts;
    MainWindow *window = nullptr;
    QStringList opened;

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        registerPaintMain();
        registerCoordinatesTranslation();
        registerHyperlink();
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(hyperlinkModule);
        setOpenUrlHook([this](const QString &url) { opened << url; });
        window = openWindow();
        QVERIFY(window);
    }
    void cleanupTestCase()
    {
        setOpenUrlHook(nullptr);
        closeWindow(window);
    }
    void init()
    {
        // window coordinates are document coordinates
        canvastest::setView(100, 0, 0);
        paintMainCtx()->documentDirty = true;
        hyperlinkCtx()->hoveredElement = nullptr;
        hyperlinkCtx()->framedArea = QRectF();
        opened.clear();
    }

    void badgeUnderThePointer_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QString>("hovered");
        QTest::newRow("top left corner") << QPoint(75, 50) << "N";
        QTest::newRow("bottom right corner") << QPoint(95, 70) << "N";
        QTest::newRow("right of the box") << QPoint(96, 60) << "none";
        QTest::newRow("below the box") << QPoint(80, 71) << "none";
        QTest::newRow("overlap: the later one") << QPoint(90, 52) << "M";
        QTest::newRow("no link, no box") << QPoint(280, 55) << "none";
        QTest::newRow("on the note itself") << QPoint(120, 55) << "none";
    }
    void badgeUnderThePointer()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QString, hovered);
        Linked doc;
        // any buttons, any tool
        canvastest::view()->setCurrentTool(1);
        sendMouse(window, QEvent::MouseMove, pointer.x(), pointer.y(), Qt::NoButton, Qt::LeftButton);
        canvastest::view()->setCurrentTool(0);
        QCOMPARE(doc.nameOf(hyperlinkCtx()->hoveredElement), hovered);
    }

    // The arrow in the square (left - 25, top, 20, 20); its frame around the same square while
    // the pointer is over it, but not while a drawing tool is chosen or elements are dragged.
    void badgeAndFrame()
    {
        Linked doc;
        doc.m->note()->setHyperlink(QString());
        doc.n->note()->setHyperlink(QString());
        const QImage bare = picture();
        doc.n->note()->setHyperlink("https://example.org/n");
        const QImage badge = picture();
        // the arrow spans the square's width and y 1 to 19 of it; its outline reaches out 3
        const QRect ink = inkBox(badge, bare);
        QVERIFY(ink.contains(QRect(75, 51, 20, 18)));
        QVERIFY(QRect(75, 50, 20, 20).adjusted(-3, -3, 3, 3).contains(ink));
        // green fill at 30 % in the shaft
        const QColor shaft(badge.pixel(80, 60));
        QVERIFY2(shaft.green() == 255 && shaft.red() < 200 && shaft.red() == shaft.blue(), qPrintable(shaft.name()));

        hoverAt(window, 80, 60);
        QCOMPARE(doc.nameOf(hyperlinkCtx()->hoveredElement), QString("N"));
        const QImage framed = picture();
        QVERIFY(near(inkBox(framed, badge), QRect(75, 50, 21, 21), 1));
        QCOMPARE(QColor(framed.pixel(75, 60)), QColor(0, 0, 160));

        canvastest::view()->setCurrentTool(1);
        QCOMPARE(inkBox(picture(), badge), QRect());
        canvastest::view()->setCurrentTool(0);
        moveNotesContext()->dragging = true;
        QCOMPARE(inkBox(picture(), badge), QRect());
        moveNotesContext()->dragging = false;
        doc.n->removeOnce();
        QVERIFY(!hyperlinkCtx()->hoveredElement);
        picture(); // nothing to frame
    }

    void doubleClickOpensTheHoveredLink()
    {
        Linked doc;
        hoverAt(window, 80, 60);
        sendMouse(window, QEvent::MouseButtonDblClick, 80, 60, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(opened, QStringList{"https://example.org/n"});
        hoverAt(window, 90, 52);
        sendMouse(window, QEvent::MouseButtonDblClick, 90, 52, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last(), QString("file:///tmp/m.txt"));
        // off the badges the move cleared the hover
        hoverAt(window, 250, 150);
        sendMouse(window, QEvent::MouseButtonDblClick, 250, 150, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(opened.size(), 2);
        // a removed element opens nothing
        hoverAt(window, 80, 60);
        doc.n->removeOnce();
        sendMouse(window, QEvent::MouseButtonDblClick, 80, 60, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(opened.size(), 2);
    }

    // Moving onto a badge renders only the frame's place again, with the pixels of a full render.
    // The frame goes from the screen at once when the pointer leaves the badge: onto the canvas
    // beside it, onto a tool bar, or out of the window.
    void frameRenderedInPlace_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("beside the badge") << "canvas";
        QTest::newRow("tool bar") << "toolbar";
        QTest::newRow("out of the window") << "outside";
    }
    void frameRenderedInPlace()
    {
        QFETCH(QString, to);
        Linked doc;
        canvastest::setView(110, 10, window->toolBarsHeight() + 20);
        PaintMainCtx *ctx = paintMainCtx();
        PaintCounter paints(window);
        window->update();
        QTRY_VERIFY(paints.count > 0);
        const QImage plain = onScreen(window);
        const quint64 renders = ctx->documentRenders;
        pointerTo(window, QPoint(int(std::lround(com::vorlen::utils::documentToScreenX(85))),
                                 int(std::lround(com::vorlen::utils::documentToScreenY(60)))));
        QCOMPARE(doc.nameOf(hyperlinkCtx()->hoveredElement), QString("N"));
        QTRY_VERIFY(onScreen(window) != plain);
        const QImage framed = onScreen(window);
        QCOMPARE(ctx->documentRenders, renders);
        ctx->documentDirty = true;
        window->repaint();
        QCOMPARE(inkBox(framed, onScreen(window)), QRect());
        ctx->documentRenders = renders;

        const quint64 parts = ctx->partRenders;
        const int painted = paints.count;
        const QPoint target = to == "canvas" ? QPoint(450, 350) : to == "toolbar" ? onToolBar(window)
                                                                                 : QPoint(window->width() + 40, 200);
        pointerTo(window, target);
        QVERIFY(!hyperlinkCtx()->hoveredElement);
        QVERIFY(!ctx->documentDirty);
        QTRY_VERIFY(paints.count > painted);
        QCOMPARE(inkBox(onScreen(window), plain), QRect());
        QCOMPARE(ctx->documentRenders, renders);
        QVERIFY(ctx->partRenders > parts);
    }
};

QTEST_MAIN(TestHyperlinkBadges)
#include "tst_hyperlinkbadges.moc"
