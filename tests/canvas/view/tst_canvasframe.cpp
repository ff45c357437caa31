// The canvas frame with panning and wheel zoom on a real (offscreen) main window: where the
// document lands, renders counted during a pan, the zoom step about the pointer; the deferred
// cursor; the view-area button; and that skipping elements outside the picture changes no pixel.
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/flow/flow.h"
#include "shell/ui/mainwindow.h"
#include "canvas/view/canvasframe.h"
#include "canvas/view/cursorutil.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/view/panzoom.h"
#include "canvas/view/viewareatoolbar.h"
#include "canvas/view/viewtransform.h"
#include "canvas/painttest.h"
#include "canvas/windowtest.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

using namespace painttest;
using namespace com::vorlen::pinwell::ui;
using namespace com::vorlen::pinwell::ui::basic;
using com::vorlen::ui::CursorUtil;

namespace {

using windowtest::FrameParts;
using windowtest::sendMouse;

const QColor NoteColour(200, 0, 0);

struct Scene : Styled {
    NoteRef *origin;
    Scene()
    {
        origin = placed(0, 0, 20, 20, QString());
        origin->setUseDefaultStyle(false);
        origin->setBackgroundColor(new QColor(NoteColour));
        origin->setBorder(0);
        origin->setOutline(int(NoteOutline::None));
    }
};

void press(MainWindow *w, Qt::MouseButton button, int x, int y) { sendMouse(w, QEvent::MouseButtonPress, x, y, button, button); }
// A move of a right-button drag.
void move(MainWindow *w, int x, int y) { sendMouse(w, QEvent::MouseMove, x, y, Qt::NoButton, Qt::RightButton); }
void release(MainWindow *w, Qt::MouseButton button, int x, int y)
{
    sendMouse(w, QEvent::MouseButtonRelease, x, y, button, Qt::NoButton);
}
void wheel(MainWindow *w, int x, int y, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent e(QPointF(x, y), QPointF(x, y), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                  false);
    OnMainWinWheelEvent::fire(w, &e);
}

// Counts the cursor changes a widget sees.
struct CursorChanges : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::CursorChange)
            ++count;
        return false;
    }
};

struct Document : Styled {
    Document() { root->props()->setBorderColor(new QColor(Qt::black)); }
    ShapeRef *box(int left, int top, int width, int height, const QColor &fill)
    {
        ShapeRef *r = shapeAt(left, top, width, height);
        r->setUseDefaultStyle(false);
        r->setBackgroundColor(new QColor(fill));
        r->setBorderColor(new QColor(Qt::black));
        return r;
    }
};

} // namespace

class TestCanvasFrame : public QObject {
    Q_OBJECT
    FrameParts parts;
    MainWindow *window = nullptr;

    // The window shown instead, so that a grab paints at the window's size without resizing it
    // and the tool bars have their height.
    void reopenShown()
    {
        setMainWindow(nullptr);
        delete window;
        window = windowtest::openWindow();
        QVERIFY(window);
    }

    // The strongest of a pixel's red, green and blue, as a pure colour of the shapes here.
    static QColor hueOf(QRgb pixel)
    {
        const QColor c(pixel);
        return c.red() > std::max(c.green(), c.blue()) ? QColor(200, 0, 0)
               : c.green() > c.blue()                  ? QColor(0, 160, 0)
                                                       : QColor(0, 0, 200);
    }

    // Where the picture holds a render, whether it has the pixels of a render of the whole
    // document at once at its view; an empty text, or where they differ.
    static QString pictureDiffers()
    {
        const PaintMainCtx *ctx = paintMainCtx();
        const QImage picture = ctx->documentCache->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage whole(picture.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter p(&whole);
        p.translate(ctx->renderedDx, ctx->renderedDy);
        p.scale(ctx->renderedScale, ctx->renderedScale);
        paintWholeDocument(nullptr, &p, true);
        p.end();
        for (const QRect &r : ctx->renderedPart) {
            const QRect diff = inkBox(picture.copy(r), whole.copy(r));
            if (!diff.isNull())
                return QString("pixels differ at %1,%2").arg(diff.x() + r.x()).arg(diff.y() + r.y());
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        registerPaintMain();
        registerCoordinatesTranslation();
        registerCoordinatesZoom();
        com::vorlen::pinwell::AppStart::fire();
    }
    void init()
    {
        window = new MainWindow;
        setMainWindow(window);
        window->resize(500, 400);
        paintMainCtx()->documentDirty = true;
        coordinatesTranslationCtx()->panning = false;
    }
    void cleanup()
    {
        setMainWindow(nullptr);
        delete window;
        window = nullptr;
    }

    void documentOriginAtCentre()
    {
        Scene scene;
        const int B = window->toolBarsHeight();
        canvastest::setView(100, 150, B + 120);
        const QImage shot = window->grab().toImage();
        QCOMPARE(QColor(shot.pixel(150, B + 120)), NoteColour);
        QCOMPARE(QColor(shot.pixel(169, B + 139)), NoteColour);
        QVERIFY(QColor(shot.pixel(149, B + 120)) != NoteColour);
        QVERIFY(QColor(shot.pixel(150, B + 119)) != NoteColour);
        // the picture is three window sizes (plus one) wide and high, of which a render draws the
        // window part; with nothing drawn there is no overlay
        PaintMainCtx *ctx = paintMainCtx();
        QCOMPARE(ctx->pictureSize, QSize(3 * 501, 3 * 401));
        QCOMPARE(ctx->documentCache->size(), QSize(3 * 501, 3 * 401));
        QCOMPARE(ctx->renderedPart, QRegion(QRect(501, 401 - B, 500, 400)));
        QVERIFY(!ctx->toolOverlay);
        // pans, the first one too, and the renders after them keep the picture: none makes one
        const QPixmap *held = ctx->documentCache;
        // the serial number of the pixels, kept while they are painted on
        const qint64 pixels = held->cacheKey() >> 32;
        for (int dx : {2, 20}) {
            press(window, Qt::RightButton, 10, 10);
            move(window, 10 + dx, 10);
            window->grab();
            QCOMPARE(ctx->documentCache, held);
            QCOMPARE(ctx->documentCache->cacheKey() >> 32, pixels);
            release(window, Qt::RightButton, 10 + dx, 10);
            window->grab();
            QCOMPARE(ctx->documentCache, held);
            QCOMPARE(ctx->renderedPart, QRegion(QRect(501, 401 - B, 500, 400)));
        }
        window->resize(520, 400);
        window->grab();
        QCOMPARE(ctx->documentCache->size(), QSize(3 * 521, 3 * 401));
    }

    // Of the overlay only the part drawn into is held, shown where it lies in the whole picture;
    // emptied, it goes at the next paint. A drawing tool alone makes none, and a drawing outside
    // the whole picture makes none either.
    void overlayHoldsWhatWasDrawn()
    {
        Scene scene;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const int B = window->toolBarsHeight();
        canvastest::setView(100, 150, B + 120);
        PaintMainCtx *ctx = paintMainCtx();
        canvastest::view()->setCurrentTool(3);
        window->grab();
        QVERIFY(!ctx->toolOverlay);
        canvastest::view()->setCurrentTool(0);
        const QColor blue(0, 0, 255);
        if (const auto p = overlayPainter(window, overlayArea(window, QRectF(30, 10, 40, 20))))
            p->fillRect(30, 10, 40, 20, blue);
        QVERIFY(ctx->toolOverlay);
        QVERIFY(ctx->toolOverlay->width() < 200 && ctx->toolOverlay->height() < 200);
        QVERIFY(!overlayPainter(window, overlayArea(window, QRectF(1e6, 0, 10, 10))));
        QCOMPARE(overlayAreaOf(window, [](QPainter *p) { p->drawRect(QRectF(1e6, 0, 10, 10)); }), QRect());
        const QImage whole = toolOverlayImage(window);
        QCOMPARE(whole.size(), QSize(3 * (window->width() + 1), 3 * (window->height() + 1)));
        QCOMPARE(whole.pixelColor(overlayTransform(window).map(QPoint(30, 10))), blue);
        ctx->toolDirty = true;
        QImage shot = window->grab().toImage();
        QCOMPARE(QColor(shot.pixel(150 + 30, B + 120 + 10)), blue);
        QCOMPARE(QColor(shot.pixel(150 + 69, B + 120 + 29)), blue);
        QVERIFY(QColor(shot.pixel(150 + 70, B + 120 + 29)) != blue);
        QVERIFY(QColor(shot.pixel(150 + 29, B + 120 + 10)) != blue);
        clearToolOverlay();
        ctx->toolDirty = true;
        shot = window->grab().toImage();
        QVERIFY(!ctx->toolOverlay);
        QVERIFY(QColor(shot.pixel(150 + 30, B + 120 + 10)) != blue);
    }

    void panShiftsThePictureWithoutRendering()
    {
        Scene scene;
        const int B = window->toolBarsHeight();
        canvastest::setView(100, 150, B + 120);
        window->grab();
        PaintMainCtx *ctx = paintMainCtx();
        const quint64 renders = ctx->documentRenders;
        const quint64 margins = ctx->marginRenders;

        press(window, Qt::RightButton, 100, 200);
        QVERIFY(coordinatesTranslationCtx()->panning);
        // nothing is rendered at the press; the paint that first shows a part of the margins
        // renders that part, at the picture's view
        QCOMPARE(ctx->marginRenders, margins);
        move(window, 140, 175);
        QCOMPARE(canvastest::viewText(), QString("100 190 %1").arg(B + 95));
        const QImage during = window->grab().toImage();
        QCOMPARE(ctx->documentRenders, renders);
        QCOMPARE(ctx->marginRenders, margins + 1);
        window->grab();
        QCOMPARE(ctx->marginRenders, margins + 1);
        QCOMPARE(QColor(during.pixel(190, B + 95)), NoteColour);
        QVERIFY(QColor(during.pixel(189, B + 95)) != NoteColour);

        release(window, Qt::RightButton, 140, 175);
        QVERIFY(!coordinatesTranslationCtx()->panning);
        QCOMPARE(canvastest::view()->lastOx(), 140);
        QCOMPARE(canvastest::view()->lastOy(), 175);
        const QImage after = window->grab().toImage();
        QCOMPARE(ctx->documentRenders, renders + 1);
        QCOMPARE(ctx->marginRenders, margins + 1);
        QCOMPARE(after, during);
    }

    // While a pan is held still, the window shows what a whole render at the view it reached
    // shows (the release renders one without moving the view), in every direction, on the first
    // pan after a render and on later ones: also along the bottom of the canvas, which the
    // margins show as much as any other edge.
    void panShowsWhatAWholeRenderShows_data()
    {
        QTest::addColumn<QVector<QPoint>>("moves");
        QTest::newRow("up") << QVector<QPoint>{{0, -150}};
        QTest::newRow("down") << QVector<QPoint>{{0, 150}};
        QTest::newRow("left") << QVector<QPoint>{{-200, 0}};
        QTest::newRow("right") << QVector<QPoint>{{200, 0}};
        QTest::newRow("up and left") << QVector<QPoint>{{-120, -90}};
        QTest::newRow("a small step up") << QVector<QPoint>{{0, -20}};
        QTest::newRow("one pan after another") << QVector<QPoint>{{-150, -100}, {-150, -100}, {100, -150}};
    }
    void panShowsWhatAWholeRenderShows()
    {
        QFETCH(QVector<QPoint>, moves);
        setMainWindow(nullptr);
        delete window;
        window = windowtest::openWindow();
        QVERIFY(window);
        Document doc;
        const int B = window->toolBarsHeight();
        // coloured notes in rows and columns over three window sizes each way
        QVector<NoteRef *> notes;
        for (int row = 0; row < 14; ++row) {
            for (int column = 0; column < 12; ++column) {
                NoteRef *n = doc.placed(-520 + 130 * column, -420 + 90 * row, 90, 40, QString("%1.%2").arg(row).arg(column));
                n->setUseDefaultStyle(false);
                n->setBackgroundColor(new QColor(QColor::fromHsv((row * 12 + column) * 7 % 360, 120, 255)));
                notes << n;
            }
        }
        doc.layer(2);
        for (int i = 0; i + 13 < notes.size(); i += 5)
            doc.join(notes[i], notes[i + 13]);
        canvastest::setView(100, 100, B + 80);
        updateCanvas(window);
        window->grab();
        const QPoint from(250, B + 150);
        for (const QPoint &by : moves) {
            press(window, Qt::RightButton, from.x(), from.y());
            const QPoint to = from + by;
            move(window, to.x(), to.y());
            const QImage during = window->grab().toImage();
            release(window, Qt::RightButton, to.x(), to.y());
            QVERIFY(!coordinatesTranslationCtx()->panning);
            const QImage whole = window->grab().toImage();
            const QRect differs = inkBox(during, whole);
            QVERIFY2(differs.isNull(), qPrintable(QString("pan by %1,%2: pixels differ in %3,%4 %5 x %6")
                                                      .arg(by.x())
                                                      .arg(by.y())
                                                      .arg(differs.x())
                                                      .arg(differs.y())
                                                      .arg(differs.width())
                                                      .arg(differs.height())));
        }
    }

    // Thin dashed lines (links and group borders where their pen is a pixel wide or less) that
    // reach beyond the picture: held still, a pan shows the dashes a whole render at the view it
    // reached draws, although the picture of the last view cut the lines elsewhere.
    void panShowsThinDashesAsAWholeRender_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPoint>("by");
        QTest::newRow("20 %, right") << 30 << QPoint(200, 0);
        QTest::newRow("20 %, down and left") << 30 << QPoint(-170, 130);
        QTest::newRow("1:2, up") << 70 << QPoint(0, -150);
        QTest::newRow("1:1, up and right") << 100 << QPoint(160, -90);
    }
    void panShowsThinDashesAsAWholeRender()
    {
        QFETCH(int, zoom);
        QFETCH(QPoint, by);
        reopenShown();
        Document doc;
        doc.root->props()->setShowGroupBorder(true);
        doc.root->props()->setBorder(1);
        doc.layer(1);
        const int B = window->toolBarsHeight();
        // document units per pixel
        const double u = std::pow(10.0, (100 - zoom) / 100.0);
        const auto far = [&](double x, double y, const char *text) {
            return doc.placed(int(x * u), int(y * u), 90, 40, text);
        };
        // long dashed links across the picture and out of it on both sides, slanted either way
        doc.join(far(-5000, -3100, "a"), far(5200, 3300, "b"));
        doc.join(far(-4700, 2900, "c"), far(4900, -2600, "d"));
        // a group whose dotted border runs out of the picture
        auto *group = doc.attached(new Group());
        doc.root->appendToGroupList(group);
        for (NoteRef *member : {far(-4500, -800, "e"), far(4400, 700, "f")}) {
            group->appendToMemberList(member);
            member->setGrouped(true);
        }
        canvastest::setView(zoom, 300, B + 200);
        updateCanvas(window);
        window->grab();
        const QPoint from(400, B + 250);
        press(window, Qt::RightButton, from.x(), from.y());
        const QPoint to = from + by;
        move(window, to.x(), to.y());
        const QImage during = window->grab().toImage();
        release(window, Qt::RightButton, to.x(), to.y());
        QVERIFY(!coordinatesTranslationCtx()->panning);
        const QImage whole = window->grab().toImage();
        const QRect differs = inkBox(during, whole);
        QVERIFY2(differs.isNull(), qPrintable(QString("pixels differ in %1,%2 %3 x %4")
                                                  .arg(differs.x())
                                                  .arg(differs.y())
                                                  .arg(differs.width())
                                                  .arg(differs.height())));
    }

    // The window's part first and the margins piece by piece, as a pan shows them, give the
    // picture a render of the whole makes; the margins keep what the window part holds.
    void windowFirstThenMarginsEqualsWhole()
    {
        Document doc;
        const int B = window->toolBarsHeight();
        for (int i = 0; i < 40; ++i) {
            NoteRef *n = doc.placed(-700 + 61 * i, -500 + 43 * i, 80, 30, QString("note %1 with a longer text").arg(i));
            n->setOutline(i % 5);
        }
        doc.layer(3);
        doc.join(doc.box(-600, -400, 50, 50, Qt::darkGreen), doc.box(900, 700, 40, 40, Qt::darkBlue));
        canvastest::setView(120, 250, B + 200);
        PaintMainCtx *ctx = paintMainCtx();
        window->grab();
        window->grab(); // the picture reused
        const QRect whole(QPoint(0, 0), ctx->pictureSize);
        QVERIFY(ctx->renderedPart != QRegion(whole));
        // the margins a piece at a time, as a pan shows them, then the rest
        completeDocumentCache(window, QRect(200, 300, 400, 250));
        completeDocumentCache(window, QRect(0, 0, 50, 1200));
        completeDocumentCache(window);
        QCOMPARE(ctx->renderedPart, QRegion(whole));
        const QImage inParts = ctx->documentCache->toImage();
        // a render during a pan renders the whole picture
        ctx->documentDirty = true;
        coordinatesTranslationCtx()->panning = true;
        window->grab();
        coordinatesTranslationCtx()->panning = false;
        QCOMPARE(ctx->renderedPart, QRegion(whole));
        const QImage all = ctx->documentCache->toImage();
        QCOMPARE(inkBox(inParts, all), QRect());
        QCOMPARE(inParts, all);
    }

    // Once a pan has made the whole picture held, the window shows a copy of its window part:
    // after parts rendered again, parts prepared ahead, a full render and another pan, the copy
    // holds the whole picture's pixels, and the window shows them.
    void shownCopyFollowsTheWholePicture()
    {
        // shown, so that a grab paints at the window's size without resizing it
        setMainWindow(nullptr);
        delete window;
        window = windowtest::openWindow();
        QVERIFY(window);
        Document doc;
        const int B = window->toolBarsHeight();
        QVector<NoteRef *> notes;
        for (int i = 0; i < 16; ++i) {
            NoteRef *n = doc.placed(-300 + 47 * i, -200 + 29 * i, 60, 25, QString("note %1").arg(i));
            n->setUseDefaultStyle(false);
            n->setBackgroundColor(new QColor(Qt::white));
            notes << n;
        }
        doc.layer(2);
        doc.join(notes[2], notes[12]);
        canvastest::setView(100, 250, B + 200);
        PaintMainCtx *ctx = paintMainCtx();
        window->grab();
        press(window, Qt::RightButton, 100, 200);
        move(window, 130, 220);
        window->grab();
        release(window, Qt::RightButton, 130, 220);
        const QRect windowPart(window->width() + 1, window->height() + 1 - B, window->width(), window->height());
        QImage shot;
        const auto holds = [&] {
            shot = window->grab().toImage();
            return ctx->shownCopy && ctx->documentCache->size() == ctx->pictureSize
                   && ctx->shownCopy->toImage() == ctx->documentCache->copy(windowPart).toImage();
        };
        // the window point of a note's middle
        const auto middle = [&](const NoteRef *n) {
            return QPoint(canvastest::view()->centerX() + n->bound()->left + 30,
                          canvastest::view()->centerY() + n->bound()->top + 12);
        };
        const auto areaOf = [](const NoteRef *n) { return QRectF(n->bound()->left, n->bound()->top, 60, 25); };
        // the strongest of a shown pixel's red, green and blue (a note's fill is shaded)
        const auto hue = [&](const NoteRef *n) {
            const QColor c(shot.pixel(middle(n)));
            return c.red() > std::max(c.green(), c.blue()) ? QColor(Qt::red)
                   : c.green() > c.blue()                  ? QColor(Qt::green)
                                                           : QColor(Qt::blue);
        };
        // a note's fill changed and told by its area alone, as the editing does
        const auto recolour = [ctx](NoteRef *n, const QColor &colour) {
            n->setBackgroundColor(new QColor(colour));
            ctx->documentDirty = false;
        };
        QVERIFY(holds());
        const quint64 renders = ctx->documentRenders;

        recolour(notes[7], Qt::red);
        updateCanvasArea(window, areaOf(notes[7]));
        QVERIFY(holds());
        QCOMPARE(hue(notes[7]), QColor(Qt::red));

        for (int i : {5, 9, 12})
            recolour(notes[i], Qt::green);
        for (int i : {5, 9, 12})
            updateCanvasArea(window, areaOf(notes[i]));
        QVERIFY(holds());
        QCOMPARE(hue(notes[9]), QColor(Qt::green));

        // rendered ahead, then taken by the paint
        const QVector<QRectF> areas{areaOf(notes[8])};
        const quint64 serial = prepareCanvasAreas(
            window, areas, [&] { recolour(notes[8], Qt::blue); }, [&] { recolour(notes[8], Qt::white); });
        QVERIFY(serial);
        QVERIFY(holds());
        QCOMPARE(QColor(shot.pixel(middle(notes[8]))), QColor(shot.pixel(middle(notes[10]))));
        recolour(notes[8], Qt::blue);
        updatePreparedCanvasAreas(window, areas, serial);
        QVERIFY(ctx->prepared.armed);
        QVERIFY(holds());
        QCOMPARE(hue(notes[8]), QColor(Qt::blue));
        QCOMPARE(ctx->documentRenders, renders);

        wheel(window, 200, 200, 120);
        QVERIFY(holds());
        press(window, Qt::RightButton, 200, 200);
        move(window, 150, 170);
        window->grab();
        release(window, Qt::RightButton, 150, 170);
        QVERIFY(holds());
        QCOMPARE(hue(notes[8]), QColor(Qt::blue));
    }

    // Once the window has idled after a render, the margins around the window part are rendered:
    // the first steps of a pan render nothing, and the picture holds there what a render of the
    // whole gives.
    void firstPanStepsFindTheMarginsRendered()
    {
        reopenShown();
        Document doc;
        for (int i = 0; i < 30; ++i)
            doc.placed(-150 + 37 * i, -120 + 29 * (i % 9), 70, 25, QString("note %1").arg(i))->setOutline(i % 5);
        doc.layer(2);
        doc.join(doc.box(-100, -80, 40, 40, Qt::darkGreen), doc.box(700, 500, 40, 40, Qt::darkBlue));
        const int B = window->toolBarsHeight();
        canvastest::setView(100, 30, B + 20);
        PaintMainCtx *ctx = paintMainCtx();
        updateCanvas(window);
        window->grab();
        QVERIFY(ctx->aheadMargin >= 40);
        QTRY_VERIFY(!ctx->slicing.posted);
        const quint64 margins = ctx->marginRenders;
        const quint64 renders = ctx->documentRenders;
        press(window, Qt::RightButton, 200, 200);
        for (const QPoint &to : {QPoint(205, 198), QPoint(230, 180), QPoint(160, 240)}) {
            move(window, to.x(), to.y());
            window->grab();
            QCOMPARE(ctx->marginRenders, margins);
            QCOMPARE(ctx->documentRenders, renders);
        }
        release(window, Qt::RightButton, 160, 240);
        QCOMPARE(pictureDiffers(), QString());
        window->grab();
    }

    // A pan shows the document down to the window's bottom edge: the margin below the window
    // that comes into view is rendered, across the last rows as high as the tool bars as well.
    void panShowsTheCanvasDownToTheBottom()
    {
        reopenShown();
        Styled doc;
        const int B = window->toolBarsHeight();
        QVERIFY(B > 40);
        const int h = window->height();
        // below the window's bottom edge at the view (0, B), further than a render of the window
        // part draws around it
        NoteRef *low = doc.placed(100, h - B + 200, 20, 20, QString());
        low->setUseDefaultStyle(false);
        low->setBackgroundColor(new QColor(NoteColour));
        low->setBorder(0);
        low->setOutline(int(NoteOutline::None));
        PaintMainCtx *ctx = paintMainCtx();
        const int ahead = ctx->aheadMargin;
        ctx->aheadMargin = 0;
        canvastest::setView(100, 0, B);
        updateCanvas(window);
        window->grab();
        // 240 up: the note comes 40 to 20 pixels above the bottom edge
        press(window, Qt::RightButton, 200, 300);
        move(window, 200, 60);
        const QImage shot = window->grab().toImage();
        release(window, Qt::RightButton, 200, 60);
        ctx->aheadMargin = ahead;
        QCOMPARE(QColor(shot.pixel(110, h - 40)), NoteColour);
        QCOMPARE(QColor(shot.pixel(119, h - 21)), NoteColour);
    }

    // While a render goes in slices, the window shows the last picture moved and scaled to the
    // view, never a half-painted one: after a pan its pixels moved as far (the background where
    // it held no render), after a zoom step its shapes where they are now. Once the slices are done
    // the window shows what a render at once shows.
    void slicesShowTheLastPictureMeanwhile()
    {
        reopenShown();
        Document doc;
        QVector<QPair<QRectF, QColor>> boxes;
        const QColor colours[] = {QColor(200, 0, 0), QColor(0, 160, 0), QColor(0, 0, 200)};
        for (int i = 0; i < 9; ++i) {
            const QRectF area(-60 + 110 * (i % 4), -40 + 90 * (i / 4), 60, 40);
            doc.box(int(area.x()), int(area.y()), 60, 40, colours[i % 3]);
            boxes << qMakePair(area, colours[i % 3]);
        }
        for (int i = 0; i < 10; ++i)
            doc.placed(-80 + 45 * i, 250, 40, 20, QString("n%1").arg(i));
        doc.layer(2);
        doc.join(doc.placed(-100, 300, 30, 20, "a"), doc.placed(400, 320, 30, 20, "b"));
        const int B = window->toolBarsHeight();
        PaintMainCtx *ctx = paintMainCtx();
        const int above = ctx->slicing.above;
        const int ahead = ctx->aheadMargin;
        ctx->aheadMargin = 0;
        canvastest::setView(100, 150, B + 120);
        updateCanvas(window);
        const QImage before = window->grab().toImage();

        ctx->slicing.above = 0;
        ctx->slicing.mostEntries = 1;
        // the view moved as a pan moves it
        canvastest::setView(100, 150 + 37, B + 120 + 21);
        updateCanvas(window);
        const QImage during = window->grab().toImage();
        QVERIFY(!ctx->pendingPart.isEmpty());
        const QColor background = *SingleDocUtil::currentDocument()->props()->backgroundColor();
        int differ = 0;
        // (what showed under the tool bars before is not seen here)
        for (int y = B + 21; y < window->height(); ++y) {
            for (int x = 0; x < window->width(); ++x) {
                const QColor expected = x >= 37 ? QColor(before.pixel(x - 37, y - 21)) : background;
                differ += QColor(during.pixel(x, y)) != expected;
            }
        }
        QCOMPARE(differ, 0);
        QTRY_VERIFY(ctx->pendingPart.isEmpty());
        const QImage done = window->grab().toImage();
        ctx->slicing.above = above;
        updateCanvas(window);
        QCOMPARE(done, window->grab().toImage());

        // a zoom step: each shape's middle shows its fill
        ctx->slicing.above = 0;
        wheel(window, 300, 200, 120);
        const QImage zoomed = window->grab().toImage();
        QVERIFY(!ctx->pendingPart.isEmpty());
        QTRY_VERIFY(ctx->pendingPart.isEmpty());
        const QImage zoomedDone = window->grab().toImage();
        int shown = 0;
        for (const auto &box : qAsConst(boxes)) {
            const QPoint middle(int(com::vorlen::utils::documentToScreenX(box.first.center().x())),
                                int(com::vorlen::utils::documentToScreenY(box.first.center().y())));
            if (!QRect(5, B + 5, window->width() - 10, window->height() - B - 10).contains(middle))
                continue;
            ++shown;
            QCOMPARE(QColor(zoomed.pixel(middle)), QColor(zoomedDone.pixel(middle)));
            QCOMPARE(hueOf(zoomed.pixel(middle)), box.second);
        }
        QVERIFY(shown >= 4);
        QCOMPARE(pictureDiffers(), QString());
        ctx->slicing.above = above;
        ctx->slicing.mostEntries = 0;
        ctx->aheadMargin = ahead;
    }

    // Another document: the pictures kept for later renders (the last stand-in, the ring kept
    // for part renders) go with their memory, which holds the last one's drawing; the window
    // shows the new document as a whole render does.
    void anotherDocumentLetsTheKeptPicturesGo()
    {
        reopenShown();
        {
            Document doc;
            for (int i = 0; i < 12; ++i)
                doc.box(-200 + 70 * i, -100 + 40 * i, 50, 30, QColor(0, 160, 0));
            PaintMainCtx *ctx = paintMainCtx();
            const int above = ctx->slicing.above;
            ctx->slicing.above = 0;
            canvastest::setView(100, 150, window->toolBarsHeight() + 120);
            updateCanvas(window);
            window->grab();
            canvastest::setView(100, 150 + 37, window->toolBarsHeight() + 141);
            updateCanvas(window);
            window->grab();
            QTRY_VERIFY(ctx->pendingPart.isEmpty());
            ctx->slicing.above = above;
            completeDocumentCache(window, QRect(0, 0, 60, 60));
            QVERIFY(ctx->spare && ctx->partRing);
        }
        Scene scene;
        const int B = window->toolBarsHeight();
        canvastest::setView(100, 150, B + 120);
        OnDocInit::fire(window);
        PaintMainCtx *ctx = paintMainCtx();
        QVERIFY(!ctx->spare && !ctx->partRing);
        updateCanvas(window);
        const QImage shown = window->grab().toImage();
        QCOMPARE(pictureDiffers(), QString());
        QCOMPARE(QColor(shown.pixel(150 + 10, B + 120 + 10)), NoteColour);
        // a part rendered again takes a ring of its own; the margins given back render as a
        // whole render has them
        completeDocumentCache(window, QRect(0, 0, 60, 60));
        QVERIFY(ctx->partRing);
        completeDocumentCache(window);
        QCOMPARE(ctx->renderedPart, QRegion(QRect(QPoint(0, 0), ctx->pictureSize)));
        QCOMPARE(pictureDiffers(), QString());
    }

    void otherButtonsAndPlainClicks()
    {
        Scene scene;
        canvastest::setView(100, 0, 0);
        press(window, Qt::LeftButton, 10, 10);
        press(window, Qt::MiddleButton, 10, 10);
        QVERIFY(!coordinatesTranslationCtx()->panning);
        move(window, 50, 50);
        QCOMPARE(canvastest::viewText(), QString("100 0 0"));
        // a right click without moving keeps the centre, records the release point, repaints
        paintMainCtx()->documentDirty = false;
        press(window, Qt::RightButton, 30, 40);
        release(window, Qt::RightButton, 30, 40);
        QCOMPARE(canvastest::viewText(), QString("100 0 0"));
        QCOMPARE(canvastest::view()->lastOx(), 30);
        QVERIFY(paintMainCtx()->documentDirty);
        // a left release ends a pan; the later right release is not seen
        press(window, Qt::RightButton, 100, 100);
        press(window, Qt::LeftButton, 100, 100);
        release(window, Qt::LeftButton, 110, 120);
        QVERIFY(!coordinatesTranslationCtx()->panning);
        move(window, 300, 300);
        release(window, Qt::RightButton, 300, 300);
        QCOMPARE(canvastest::view()->lastOx(), 110);
        QCOMPARE(canvastest::viewText(), QString("100 0 0"));
    }

    void wheelZoom_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expectedZoom");
        QTest::newRow("up 120") << 100 << 120 << int(Qt::NoModifier) << 110;
        QTest::newRow("up 360") << 100 << 360 << int(Qt::NoModifier) << 110;
        QTest::newRow("down") << 100 << -120 << int(Qt::NoModifier) << 90;
        QTest::newRow("below 0 refused") << 5 << -120 << int(Qt::NoModifier) << 5;
        QTest::newRow("ctrl") << 100 << 120 << int(Qt::ControlModifier) << 100;
        QTest::newRow("shift") << 100 << -120 << int(Qt::ShiftModifier) << 100;
    }
    void wheelZoom()
    {
        QFETCH(int, zoom);
        QFETCH(int, delta);
        QFETCH(int, modifiers);
        QFETCH(int, expectedZoom);
        Scene scene;
        canvastest::setView(zoom, 40, 30);
        const double docX = com::vorlen::utils::screenToDocumentX(200);
        const double docY = com::vorlen::utils::screenToDocumentY(150);
        paintMainCtx()->documentDirty = false;
        wheel(window, 200, 150, delta, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(canvastest::view()->zoom(), expectedZoom);
        QVERIFY(qAbs(com::vorlen::utils::documentToScreenX(docX) - 200) <= 1);
        QVERIFY(qAbs(com::vorlen::utils::documentToScreenY(docY) - 150) <= 1);
        if (expectedZoom == zoom)
            QCOMPARE(canvastest::viewText(), QString("%1 40 30").arg(zoom));
        // without modifiers the canvas repaints, also when the step is refused
        QCOMPARE(paintMainCtx()->documentDirty, modifiers == int(Qt::NoModifier));
    }

    void toolOverlayOnlyWhenDirtyAndNotPanning()
    {
        Scene scene;
        int overlayPaints = 0;
        auto *unit = com::vorlen::utils::makeLoop(
            OnDrawToolPaint::create([&](MainWindow *, QPaintEvent *, QPixmap *) { ++overlayPaints; }));
        unit->start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        QVERIFY(overlayPaints > 0); // both flags start set
        overlayPaints = 1;
        window->grab(); // nothing marked
        QCOMPARE(overlayPaints, 1);
        paintMainCtx()->toolDirty = true;
        press(window, Qt::RightButton, 10, 10);
        window->grab(); // panning
        QCOMPARE(overlayPaints, 1);
        release(window, Qt::RightButton, 10, 10);
        window->grab(); // the release asked for a full repaint
        QCOMPARE(overlayPaints, 2);
        com::vorlen::utils::deleteFlow(unit);
    }

    // What was drawn into the overlay belongs to the old size: it goes, and the tools draw again.
    void resizeDropsTheOverlay()
    {
        Scene scene;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        canvastest::view()->setCurrentTool(3);
        window->grab();
        if (const auto p = overlayPainter(window, overlayArea(window, QRectF(0, 0, 10, 10))))
            p->fillRect(0, 0, 10, 10, Qt::blue);
        QVERIFY(paintMainCtx()->toolOverlay);
        const QSize before = paintMainCtx()->documentCache->size();
        window->resize(window->width() + 200, window->height() + 100);
        const QSize after(3 * (window->width() + 1), 3 * (window->height() + 1));
        QVERIFY(!paintMainCtx()->toolOverlay);
        QCOMPARE(toolOverlayImage(window).size(), after);
        QVERIFY(paintMainCtx()->documentDirty);
        QCOMPARE(paintMainCtx()->documentCache->size(), before); // until the next paint
        window->grab();
        QCOMPARE(paintMainCtx()->pictureSize, after);
        QCOMPARE(paintMainCtx()->documentCache->size(), after);
        canvastest::view()->setCurrentTool(0);
    }

    void cursorRequestsCoalesce()
    {
        Scene scene;
        CursorUtil *cursors = CursorUtil::instance();
        CursorChanges changes;
        window->installEventFilter(&changes);
        QCoreApplication::processEvents();
        changes.count = 0;

        cursors->setCursorShape(Qt::WaitCursor);
        canvastest::view()->setCurrentTool(3);
        cursors->setToolCursor();
        QCoreApplication::processEvents();
        QCOMPARE(changes.count, 1);
        QCOMPARE(window->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(window->cursor().pixmap().toImage(), cursors->rectCursor()->pixmap().toImage());

        QCursor custom(Qt::CrossCursor);
        cursors->setCursor(&custom);
        cursors->setCursorShape(Qt::SizeHorCursor);
        QCoreApplication::processEvents();
        QCOMPARE(changes.count, 2);
        QCOMPARE(window->cursor().shape(), Qt::SizeHorCursor);

        canvastest::view()->setCurrentTool(9);
        cursors->setToolCursor();
        QVERIFY(!cursors->pending());
        canvastest::view()->setCurrentTool(0);
        window->removeEventFilter(&changes);
    }

    void cursorPictures()
    {
        CursorUtil *cursors = CursorUtil::instance();
        for (QCursor *c : {cursors->arrowCursor(), cursors->addCursor(), cursors->linkCursor(), cursors->lineCursor(),
                           cursors->lineSegmentsCursor(), cursors->rectCursor(), cursors->ellipseCursor(),
                           cursors->bezierCursor()}) {
            const QImage image = c->pixmap().toImage();
            QCOMPARE(image.size(), QSize(50, 50));
            QCOMPARE(c->hotSpot(), QPoint(25, 25));
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // white made transparent
        }
        QImage sample(2, 1, QImage::Format_ARGB32);
        sample.setPixel(0, 0, qRgba(255, 255, 255, 128));
        sample.setPixel(1, 0, qRgba(254, 255, 255, 255));
        QPixmap pixmap = QPixmap::fromImage(sample);
        const QImage done = cursors->replaceColor(pixmap, Qt::white, QColor(0, 0, 0, 0)).toImage();
        QCOMPARE(qAlpha(done.pixel(0, 0)), 0);
        QCOMPARE(QColor(done.pixel(1, 0)), QColor(254, 255, 255));
    }

    void viewAreaButton()
    {
        Scene scene;
        using com::vorlen::pinwell::ui::framework::toolbar::area::ViewAreaToolBar;
        ViewAreaToolBar bar;
        canvastest::view()->setCurrentTool(3);
        bar.pushButton()->click();
        QCOMPARE(canvastest::view()->currentTool(), 0);
        QVERIFY(!bar.pushButton()->isChecked());
        bar.pushButton()->click();
        QCOMPARE(canvastest::view()->currentTool(), 1);
        QVERIFY(bar.pushButton()->isChecked());
        canvastest::view()->setCurrentTool(0);
    }

    // A small picture of a part of the document equals the same part cut from a picture that
    // holds the whole document: what the painter skips outside the small one shows nowhere.
    void skippingOutsideChangesNoPixel_data()
    {
        QTest::addColumn<bool>("numbers");
        QTest::newRow("plain") << false;
        QTest::newRow("z-order numbers") << true;
    }
    void skippingOutsideChangesNoPixel()
    {
        Document doc;
        const QString longText = QString("overflowing text ").repeated(40);
        // around, across and beyond the edges of the small picture at (300, 250) 200 x 150
        for (int i = 0; i < 12; ++i) {
            NoteRef *n = doc.placed(220 + 37 * i, 180 + 23 * (i % 5), 60, 20, i % 3 == 0 ? longText : "note");
            n->setOutline(i % 4);
            n->setUseDefaultStyle(i % 2 == 0);
            n->setBorder(i % 3);
            n->setBorderColor(new QColor(Qt::black));
        }
        doc.placed(200, 100, 50, 10, longText); // above the picture, its text runs into it
        doc.placed(250, 240, 0, 0, "no size");
        // right of the picture, beyond every margin the painter allows a note, right-aligned in a
        // font so large that the glyph, wider than the note, runs left into the picture (a line
        // too wide for the room comes below an empty one)
        const int docHeight = QFontMetrics(com::vorlen::utils::noteFont(doc.placed(0, -900, 10, 10, "x"))).height();
        const int noteLeft = 500 + 4 + 30 + 64 + 4 * docHeight + 80;
        QFont big;
        int size = 100;
        for (big.setPixelSize(size); QFontMetrics(big).horizontalAdvance('W') < noteLeft - 420; big.setPixelSize(size))
            size += 20;
        const QFontMetrics bigMetrics(big);
        const int secondBaseline = 10 + (bigMetrics.ascent() - bigMetrics.descent()) / 2 + bigMetrics.height() / 2
                                   + bigMetrics.height() + com::vorlen::utils::noteLineGap;
        NoteRef *wide = doc.placed(noteLeft, 325 + bigMetrics.ascent() / 2 - secondBaseline, 4, 30, "W");
        wide->setUseDefaultStyle(false);
        wide->setAlignment(int(Alignment::AlignRight));
        wide->setFontName(big.family());
        wide->setFontSize(size);
        wide->setTextColor(new QColor(Qt::black));
        wide->setBackgroundColor(new QColor(Qt::transparent));
        doc.box(560, 330, -80, -50, Qt::red)->setOutline(int(NoteOutline::Diamond)); // negative size
        ShapeRef *s1 = doc.box(150, 150, 120, 90, QColor(0, 120, 0));
        ShapeRef *s2 = doc.box(520, 420, 40, 40, QColor(0, 0, 120));
        doc.layer(6);
        doc.join(s1, s2);
        doc.join(doc.placed(0, 0, 20, 20, "a"), doc.placed(900, 700, 20, 20, "b"));
        canvastest::view()->setShowZOrder(true);

        auto render = [](const QRect &part) {
            QImage image = blank(QSize(1200, 1000));
            QPainter p(&image);
            p.translate(100, 100);
            if (part.isEmpty())
                paintWholeDocument(nullptr, &p, true);
            else
                paintWholeDocumentIn(nullptr, &p, true, part);
            return image;
        };
        QFETCH(bool, numbers);
        canvastest::view()->setShowZOrder(numbers);
        const QImage whole = render(QRect());
        const QRect part(400, 350, 200, 150);
        const QImage image = render(part);
        QCOMPARE(inkBox(image.copy(part), whole.copy(part)), QRect());
        canvastest::view()->setShowZOrder(false);
    }
};

QTEST_MAIN(TestCanvasFrame)
#include "tst_canvasframe.moc"
