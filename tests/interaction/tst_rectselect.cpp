// The rubber band on a real (offscreen) main window, beside click selection as in the program:
// where a band starts, what it selects as it grows and shrinks (exactly Ctrl adds, Shift or Alt
// freeze it), what the overlay shows meanwhile without the document being rendered again, and
// the end of the band at any release.
#include <QElapsedTimer>

#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "canvas/drawing/drawtools.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/state/functioncheck.h"
#include "interaction/mouseselect.h"
#include "interaction/rectselect.h"
#include "interaction/selectiontest.h"

using namespace selectiontest;
using namespace windowtest;
using com::vorlen::pinwell::ui::framework::FunctionCheck;
using com::vorlen::pinwell::ui::framework::functionCheck;

namespace {

// Notes A and B, a shape S, a background shape G, notes L and R joined by a link LR.
struct Scene : NamedScene {
    Scene()
    {
        layer(4);
        named["A"] = placed(0, 0, 100, 50, "A");
        named["B"] = placed(150, 100, 40, 40, "B");
        named["S"] = shapeAt(300, 0, 60, 60);
        auto *g = shapeAt(0, 300, 100, 100);
        g->setAsBackground(true);
        named["G"] = g;
        auto *l = placed(300, 200, 20, 20, "L");
        auto *r = placed(500, 200, 20, 20, "R");
        named["L"] = l;
        named["R"] = r;
        named["LR"] = join(l, r);
        registerElements();
    }
};

// What the band's colour gives over a pixel of that colour (white: the canvas).
QColor bandOverWhite(const QColor &under = Qt::white)
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(under);
    QPainter p(&pixel);
    p.fillRect(0, 0, 1, 1, QColor(51, 51, 179, 100));
    p.end();
    return pixel.pixelColor(0, 0);
}

Qt::KeyboardModifiers modifiersOf(const QString &text)
{
    Qt::KeyboardModifiers m;
    if (text.contains('c'))
        m |= Qt::ControlModifier;
    if (text.contains('s'))
        m |= Qt::ShiftModifier;
    if (text.contains('a'))
        m |= Qt::AltModifier;
    return m;
}

} // namespace

class TestRectSelect : public SelectionWindowTest {
    Q_OBJECT
    QStringList functions;

    QImage shot() { return window->grab().toImage(); }
    QColor at(const QImage &image, int x, int y) { return image.pixelColor(x, y + top); }

    // Where the document picture holds a render, where its pixels differ from a render of the
    // whole document at once at its view (null: nowhere).
    QRect differsFromAWholeRender()
    {
        const PaintMainCtx *ctx = paintMainCtx();
        const QImage picture = ctx->documentCache->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage whole(picture.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter p(&whole);
        p.translate(ctx->renderedDx, ctx->renderedDy);
        p.scale(ctx->renderedScale, ctx->renderedScale);
        paintWholeDocument(window, &p, true);
        p.end();
        QRect differs;
        for (const QRect &r : ctx->renderedPart) {
            const QRect box = inkBox(picture.copy(r), whole.copy(r));
            if (!box.isNull())
                differs |= box.translated(r.topLeft());
        }
        return differs;
    }

private slots:
    void initTestCase()
    {
        installParts();
        registerPaintMain();
        registerMouseSelect();
        registerRectSelect();
        com::vorlen::pinwell::AppStart::fire();
        com::vorlen::pinwell::doc::OnFunctionStart::add([this](MainWindow *, QString name) { functions << name; });
    }
    void cleanupTestCase() { stopListening(); }
    void init()
    {
        // clear of the tool bars, which cover the rows above the canvas
        QVERIFY(openCanvas(50));
        functions.clear();
        functionCheck()->inFunctionFlag = false;
    }
    void cleanup()
    {
        // whatever a test left, the band ends
        if (rectSelectContext()->active)
            mouse(QEvent::MouseButtonRelease, 0, 0);
        closeCanvas();
    }

    void startsOnEmptyCanvasAndLinks_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("starts");
        QTest::newRow("empty canvas") << 250 << 150 << "" << true;
        QTest::newRow("a note") << 10 << 10 << "" << false;
        QTest::newRow("a note's corner") << 190 << 140 << "" << false;
        QTest::newRow("a shape") << 330 << 30 << "" << false;
        QTest::newRow("a link") << 400 << 210 << "" << true;
        QTest::newRow("a background shape") << 50 << 350 << "" << true;
        QTest::newRow("a selectable background shape") << 50 << 350 << "background" << false;
        QTest::newRow("right button") << 250 << 150 << "right" << false;
        QTest::newRow("drawing tool") << 250 << 150 << "tool" << false;
    }
    void startsOnEmptyCanvasAndLinks()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, condition);
        QFETCH(bool, starts);
        Scene scene;
        showDocumentAtTop();
        canvastest::view()->setSelectBackgroundGe(condition == "background");
        if (condition == "tool")
            canvastest::view()->setCurrentTool(3);
        mouse(QEvent::MouseButtonPress, x, y, Qt::NoModifier, condition == "right" ? Qt::RightButton : Qt::LeftButton);
        RectSelectContext *ctx = rectSelectContext();
        QCOMPARE(ctx->active, starts);
        QCOMPARE(functions, starts ? QStringList{"rect-select"} : QStringList());
        QCOMPARE(FunctionCheck::inFunction(), starts);
        if (!starts)
            return;
        QCOMPARE(QString("%1 %2 %3 %4 %5 %6").arg(ctx->startX).arg(ctx->startY).arg(ctx->bandX).arg(ctx->bandY)
                     .arg(ctx->bandWidth).arg(ctx->bandHeight),
                 QString("%1 %2 %1 %2 0 0").arg(x).arg(y));
        // any button ends it; the guard stays open
        announced = 0;
        mouse(QEvent::MouseButtonRelease, x + 50, y + 50, Qt::NoModifier, Qt::RightButton);
        QVERIFY(!ctx->active);
        QCOMPARE(announced, 1);
        QVERIFY(FunctionCheck::inFunction());
    }

    // One band from its start: the moves with their modifiers ("c" Ctrl, "s" Shift, "a" Alt)
    // and the selection after each.
    void selectsWhatItTouches_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QString>("pressModifiers");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<QStringList>("selections");
        QTest::newRow("grows, shrinks, back over its start")
            << "" << QPoint(250, 150) << ""
            << QStringList{"350 250", "340 250", "250 150", "140 40", "191 141", "190 140"}
            << QStringList{"LR L", "LR L", "", "B", "", "B"};
        QTest::newRow("a link that merely crosses it")
            << "" << QPoint(400, 150) << "" << QStringList{"450 250"} << QStringList{"LR"};
        QTest::newRow("Shift and Alt freeze band and selection")
            << "" << QPoint(250, 150) << "" << QStringList{"140 40", "0 0 s", "350 250 a", "350 250 cs", "141 41"}
            << QStringList{"B", "B", "B", "B", "B"};
        QTest::newRow("exactly Ctrl adds to what the band selected")
            << "" << QPoint(250, 150) << "" << QStringList{"140 40", "90 40 c", "250 150 c", "90 40"}
            << QStringList{"B", "B A", "B A", "A B"};
        QTest::newRow("a Ctrl band adds to the selection before it")
            << "S" << QPoint(250, 150) << "c" << QStringList{"140 40 c", "250 150 c", "140 40"} << QStringList{"S B", "S B", "B"};
        QTest::newRow("background shapes by the setting")
            << "" << QPoint(250, 150) << "" << QStringList{"50 350"} << QStringList{""};
    }
    void selectsWhatItTouches()
    {
        QFETCH(QString, before);
        QFETCH(QPoint, start);
        QFETCH(QString, pressModifiers);
        QFETCH(QStringList, moves);
        QFETCH(QStringList, selections);
        Scene scene;
        showDocumentAtTop();
        if (!before.isEmpty())
            scene.select({before});
        mouse(QEvent::MouseButtonPress, start.x(), start.y(), modifiersOf(pressModifiers));
        QVERIFY(rectSelectContext()->active);
        QCOMPARE(scene.selection(), before);
        RectSelectContext *ctx = rectSelectContext();
        QRect band(start, QSize(0, 0));
        for (int i = 0; i < moves.size(); ++i) {
            const QStringList w = moves[i].split(' ');
            const Qt::KeyboardModifiers m = modifiersOf(w.value(2));
            mouse(QEvent::MouseMove, w[0].toInt(), w[1].toInt(), m, Qt::LeftButton);
            if (!(m & (Qt::ShiftModifier | Qt::AltModifier)))
                band = QRect(std::min(w[0].toInt(), start.x()), std::min(w[1].toInt(), start.y()),
                             std::abs(w[0].toInt() - start.x()), std::abs(w[1].toInt() - start.y()));
            QCOMPARE(scene.selection(), selections[i]);
            QCOMPARE(QRect(ctx->bandX, ctx->bandY, ctx->bandWidth, ctx->bandHeight), band);
        }
        QCOMPARE(announced, 0);
    }

    void backgroundShapeWhenSelectable()
    {
        Scene scene;
        showDocumentAtTop();
        mouse(QEvent::MouseButtonPress, 250, 150);
        canvastest::view()->setSelectBackgroundGe(true);
        mouse(QEvent::MouseMove, 50, 350);
        QCOMPARE(scene.selection(), QString("G"));
    }

    // The moves paint the band and the frames into the overlay and render no document; the
    // release clears the overlay and has the document rendered with the marks.
    void overlayDuringTheBand()
    {
        Scene scene;
        showDocumentAtTop();
        PaintMainCtx *ctx = paintMainCtx();
        mouse(QEvent::MouseButtonPress, 250, 150);
        shot();
        const quint64 renders = ctx->documentRenders;
        mouse(QEvent::MouseMove, 200, 120);
        mouse(QEvent::MouseMove, 140, 40);
        QCOMPARE(scene.selection(), QString("B"));
        const QImage during = shot();
        QCOMPARE(ctx->documentRenders, renders);
        QCOMPARE(at(during, 245, 145), bandOverWhite());
        // B's frame (148, 98) 44 x 44, under the band
        QCOMPARE(at(during, 148, 120), bandOverWhite(QColor(160, 80, 80)));
        QCOMPARE(at(during, 135, 120), QColor(Qt::white));

        // a render of the document during the band shows neither the band nor the frame of what
        // it selected: they are the overlay's, drawn over it
        QImage document = blank(QSize(300, 200));
        QPainter p(&document);
        paintWholeDocument(window, &p, true);
        p.end();
        QCOMPARE(document.pixelColor(245, 145), QColor(Qt::white));
        QCOMPARE(document.pixelColor(148, 120), QColor(Qt::white));

        announced = 0;
        mouse(QEvent::MouseButtonRelease, 140, 40);
        QCOMPARE(announced, 1);
        const QImage after = shot();
        // only where the marks changed
        QCOMPARE(ctx->documentRenders, renders);
        QCOMPARE(differsFromAWholeRender(), QRect());
        QCOMPARE(at(after, 245, 145), QColor(Qt::white));
        // the frame now comes from the document picture
        QCOMPARE(at(after, 148, 120), QColor(160, 80, 80));
        // the band's overlay was emptied, and without a drawing tool it goes
        QVERIFY(!ctx->toolOverlay);
        QImage plain = blank(QSize(300, 200));
        QPainter q(&plain);
        paintWholeDocument(window, &q, true);
        q.end();
        QCOMPARE(plain.pixelColor(245, 145), QColor(Qt::white));
    }

    // The selection frames of notes, of a shape and of a link, cut by the edge of a part of the
    // picture or lying alone in it beyond the element's bound: a render of the part through the
    // paint index paints them as a walk over every entry does, at 1:1 and zoomed.
    void selectionFramesInAPartAsAFullWalk_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("part");
        for (double scale : {1.0, 1.7, 0.6}) {
            const QString z = QString::number(scale);
            const auto at = [scale](double x, double y, double w, double h) {
                return QRectF(x * scale, y * scale, w * scale, h * scale).toAlignedRect();
            };
            QTest::newRow(qPrintable("across A's right frame, " + z)) << scale << at(90, 0, 30, 60);
            QTest::newRow(qPrintable("only A's frame beyond its bound, " + z)) << scale << at(101, 10, 4, 30);
            QTest::newRow(qPrintable("across B's corner, " + z)) << scale << at(185, 135, 20, 20);
            QTest::newRow(qPrintable("the shape's frame below it, " + z)) << scale << at(290, 61, 80, 5);
            QTest::newRow(qPrintable("the link's end, " + z)) << scale << at(495, 195, 40, 30);
            QTest::newRow(qPrintable("the link's middle, " + z)) << scale << at(405, 203, 12, 12);
        }
    }
    void selectionFramesInAPartAsAFullWalk()
    {
        QFETCH(double, scale);
        QFETCH(QRect, part);
        Scene scene;
        showDocumentAtTop();
        scene.select({"A", "B", "S", "LR"});
        const auto render = [&](bool indexed) {
            QImage image = blank(QSize(1000, 500));
            QPainter p(&image);
            p.scale(scale, scale);
            if (indexed)
                paintIndexedDocument(window, &p, QRectF(part));
            else
                paintWholeDocument(window, &p, true);
            return image.copy(part);
        };
        const QImage full = render(false);
        // the frames are there to compare
        QVERIFY(!inkBox(full).isNull());
        QCOMPARE(inkBox(render(true), full), QRect());
    }

    // The overlay as the band paints it equals a plain walk of the paint order that frames every
    // selected node, then fills the band: with overlapping frames, a node whose selected flag a
    // file left on outside the selection list, and a selected note without a paint-order entry
    // (no frame).
    void overlayEqualsAWalkOfThePaintOrder()
    {
        Scene scene;
        showDocumentAtTop();
        NoteRef *over = scene.placed(170, 120, 40, 40, "over B");
        NoteRef *flagged = scene.placed(400, 50, 30, 30, "flagged");
        flagged->setSelected(true);
        NoteRef *unplaced = scene.placed(200, 60, 20, 20, "unplaced");
        scene.unplace(unplaced);
        registerElements();
        mouse(QEvent::MouseButtonPress, 250, 150, Qt::ControlModifier);
        mouse(QEvent::MouseMove, 140, 40, Qt::ControlModifier);
        mouse(QEvent::MouseMove, 145, 45, Qt::ControlModifier);
        QCOMPARE(scene.selection(), QString("B ? ?"));
        QVERIFY(over->selected() && unplaced->selected() && flagged->selected());

        const QImage overlay = toolOverlayImage(window);
        QImage expected(overlay.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter p(&expected);
        p.setTransform(overlayTransform(window));
        for (ZOrderRef *z : scene.root->zOrderRefList()->list()) {
            GraphicElement *e = z->geRef();
            if (e->selected() && isKindOf(e->typeCode(), TypeGeNode))
                drawSelectionFrame(&p, static_cast<GeNode *>(e), selectionFrameColour());
        }
        const RectSelectContext *ctx = rectSelectContext();
        p.fillRect(ctx->bandX, ctx->bandY, ctx->bandWidth, ctx->bandHeight, QColor(51, 51, 179, 100));
        p.end();
        QCOMPARE(overlay, expected);
    }

    // At every step of a band the window shows, where its paints left it, what a fresh paint of
    // the whole window shows, and the overlay holds exactly the frames of the selected nodes and
    // the band: a band that shrinks or turns leaves nothing of an earlier, larger frame or band,
    // at any zoom, and frames far from the band are kept.
    void stepsLeaveNoTrace_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("modifiers");
        QTest::addColumn<QStringList>("moves");
        const QStringList path{"350 250", "600 380", "260 160", "140 40", "191 141", "700 -30", "249 149", "251 151"};
        QTest::newRow("1:1") << 100 << "" << "" << path;
        QTest::newRow("zoomed in") << 130 << "" << "" << path;
        QTest::newRow("zoomed out") << 60 << "" << "" << path;
        QTest::newRow("Ctrl, a selection far away") << 100 << "R" << "c" << path;
    }
    void stepsLeaveNoTrace()
    {
        QFETCH(int, zoom);
        QFETCH(QString, before);
        QFETCH(QString, modifiers);
        QFETCH(QStringList, moves);
        Scene scene;
        canvastest::setView(zoom, 0, top);
        if (!before.isEmpty())
            scene.select({before});
        const Qt::KeyboardModifiers m = modifiersOf(modifiers);
        shot();
        mouse(QEvent::MouseButtonPress, 250, 150, m);
        QCoreApplication::processEvents();
        QVERIFY(rectSelectContext()->active);
        for (const QString &move : moves) {
            const QStringList xy = move.split(' ');
            const QPoint to(xy[0].toInt(), xy[1].toInt());
            windowtest::sendMouse(window, QEvent::MouseMove, to.x(), to.y() + top, Qt::NoButton, Qt::LeftButton, m);
            QCoreApplication::processEvents();
            QImage expected(toolOverlayImage(window).size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter p(&expected);
            p.setTransform(overlayTransform(window));
            for (ZOrderRef *z : scene.root->zOrderRefList()->list()) {
                GraphicElement *e = z->geRef();
                if (e->selected() && isKindOf(e->typeCode(), TypeGeNode))
                    drawSelectionFrame(&p, static_cast<GeNode *>(e), selectionFrameColour());
            }
            const RectSelectContext *ctx = rectSelectContext();
            p.fillRect(ctx->bandX, ctx->bandY, ctx->bandWidth, ctx->bandHeight, QColor(51, 51, 179, 100));
            p.end();
            QVERIFY2(toolOverlayImage(window) == expected, qPrintable(move));
            QVERIFY2(onScreen(window) == shot().convertToFormat(QImage::Format_RGB32), qPrintable(move));
        }
    }

    // A band held after it went over many notes and links and shrank, or while the document is
    // rendered again as a whole (a change asks for it), shows what the same band drawn straight
    // to its end shows: the band once, the frames of the nodes it selected, no squares on the
    // links it selected (they come with the release), nothing where the larger band was. More
    // than 64 elements leaving the band at once asked for a whole render that drew the band into
    // the document picture under the overlay's.
    void heldBandAsDrawnStraight_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("renderedAgain");
        QTest::addColumn<QString>("before");
        QTest::newRow("shrunk, 1:1") << 100 << false << "";
        QTest::newRow("shrunk, zoomed out") << 60 << false << "";
        QTest::newRow("shrunk and rendered again") << 100 << true << "";
        QTest::newRow("Ctrl, a selection before it, rendered again") << 100 << true << "LR";
    }
    void heldBandAsDrawnStraight()
    {
        QFETCH(int, zoom);
        QFETCH(bool, renderedAgain);
        QFETCH(QString, before);
        Scene scene;
        // a field of notes, each pair joined, below the scene
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 8; ++column) {
                NoteRef *a = scene.placed(40 + column * 70, 430 + row * 40, 24, 16, "a");
                NoteRef *b = scene.placed(70 + column * 70, 440 + row * 40, 24, 16, "b");
                scene.join(a, b);
            }
        }
        registerElements();
        canvastest::setView(zoom, 0, top);
        const Qt::KeyboardModifiers m = before.isEmpty() ? Qt::NoModifier : Qt::ControlModifier;
        const auto band = [&](const QVector<QPoint> &moves, bool again) {
            com::vorlen::utils::deselectAll();
            if (!before.isEmpty())
                scene.select({before});
            updateCanvas(window);
            shot();
            mouse(QEvent::MouseButtonPress, 10, 420, m);
            for (const QPoint &to : moves) {
                mouse(QEvent::MouseMove, to.x(), to.y(), m);
                QCoreApplication::processEvents();
                shot();
            }
            if (again) {
                updateCanvas(window);
                QCoreApplication::processEvents();
            }
            const QImage shown = shot();
            const QString selection = scene.selection();
            mouse(QEvent::MouseButtonRelease, moves.last().x(), moves.last().y(), m);
            QCoreApplication::processEvents();
            shot();
            return qMakePair(shown, selection);
        };
        // (a Ctrl band only adds: it grows)
        const auto bent = before.isEmpty() ? band({{300, 500}, {700, 700}, {120, 470}, {400, 560}}, renderedAgain)
                                           : band({{200, 480}, {300, 500}, {400, 560}}, renderedAgain);
        const auto straight = band({{400, 560}}, false);
        QCOMPARE(bent.second, straight.second);
        QCOMPARE(inkBox(bent.first, straight.first), QRect());
    }

    // A band that starts on a link (the press selects it) and grows past it without touching it
    // again deselects it: the document picture leaves the link's squares out where they were, as
    // a whole render of the document does.
    void deselectedMarksGo()
    {
        Scene scene;
        showDocumentAtTop();
        shot();
        mouse(QEvent::MouseButtonPress, 410, 210);
        QCOMPARE(scene.selection(), QString("LR"));
        shot();
        mouse(QEvent::MouseMove, 425, 210);
        QVERIFY(rectSelectContext()->active);
        QCOMPARE(scene.selection(), QString());
        shot();
        const PaintMainCtx *ctx = paintMainCtx();
        const QImage picture = ctx->documentCache->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage whole(picture.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        QPainter p(&whole);
        p.setTransform(overlayTransform(window));
        paintWholeDocument(window, &p, true);
        p.end();
        // the squares on the link's ends, away from the band
        const QRectF marks = selectionMarkArea(scene.named["LR"]);
        for (const QRectF &end : {QRectF(marks.left(), marks.top(), 20, marks.height()),
                                  QRectF(marks.right() - 20, marks.top(), 20, marks.height())}) {
            const QRect r = overlayArea(window, end);
            const QRect differs = inkBox(picture.copy(r), whole.copy(r));
            QVERIFY2(differs.isNull(), qPrintable(QString("pixels differ in %1,%2 %3 x %4")
                                                      .arg(differs.x() + r.x())
                                                      .arg(differs.y() + r.y())
                                                      .arg(differs.width())
                                                      .arg(differs.height())));
        }
    }

    // A band step renders again only where the picture may show marks it took away: nothing for
    // what the band itself selected and let go (its frames are in the overlay alone, also after a
    // render during the band). At the release the picture is what a whole render gives, without
    // rendering all of it.
    void stepsRenderWhereThePictureShowsMarks()
    {
        Scene scene;
        showDocumentAtTop();
        PaintMainCtx *ctx = paintMainCtx();
        mouse(QEvent::MouseButtonPress, 250, 150);
        shot();
        const quint64 renders = ctx->documentRenders;
        const quint64 parts = ctx->partRenders;
        mouse(QEvent::MouseMove, 140, 40);
        QCOMPARE(scene.selection(), QString("B"));
        shot();
        mouse(QEvent::MouseMove, 200, 120);
        QCOMPARE(scene.selection(), QString());
        QVERIFY(ctx->staleParts.isEmpty());
        shot();
        QCOMPARE(ctx->partRenders, parts);
        // a render during the band leaves B's frame and the band to the overlay, so the step that
        // deselects B again has nothing to take out of the picture either
        mouse(QEvent::MouseMove, 140, 40);
        updateCanvas(window);
        shot();
        QCOMPARE(ctx->documentRenders, renders + 1);
        mouse(QEvent::MouseMove, 200, 120);
        QCOMPARE(scene.selection(), QString());
        QVERIFY(ctx->staleParts.isEmpty());
        shot();
        QCOMPARE(ctx->partRenders, parts);
        mouse(QEvent::MouseMove, 140, 40);
        mouse(QEvent::MouseButtonRelease, 140, 40);
        shot();
        QCOMPARE(ctx->documentRenders, renders + 1);
        QCOMPARE(scene.selection(), QString("B"));
        QCOMPARE(differsFromAWholeRender(), QRect());
    }

    // A click on empty canvas (a band that never moved) while a render goes in slices lets it go
    // on; what the click changed is rendered once it is done, as a whole render shows it.
    void clickLetsASlicedRenderGoOn()
    {
        Scene scene;
        scene.select({"B"});
        PaintMainCtx *ctx = paintMainCtx();
        PaintMainCtx::Slicing &slicing = ctx->slicing;
        const PaintMainCtx::Slicing was = slicing;
        slicing.above = 2;
        slicing.mostEntries = 1;
        showDocumentAtTop();
        window->repaint();
        QVERIFY(!ctx->pendingPart.isEmpty());
        const quint64 renders = ctx->documentRenders;
        mouse(QEvent::MouseButtonPress, 250, 150);
        QVERIFY(rectSelectContext()->active);
        mouse(QEvent::MouseButtonRelease, 250, 150);
        QCOMPARE(scene.selection(), QString());
        QElapsedTimer clock;
        clock.start();
        while ((!ctx->pendingPart.isEmpty() || !ctx->staleParts.isEmpty()) && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window->repaint();
        slicing.above = was.above;
        slicing.mostEntries = was.mostEntries;
        QCOMPARE(ctx->documentRenders, renders);
        QVERIFY(ctx->pendingPart.isEmpty());
        QCOMPARE(differsFromAWholeRender(), QRect());
    }

    // What changes under a band (and asks for a repaint, as every change does) is seen by its
    // next move.
    void seesChangesDuringTheBand()
    {
        Scene scene;
        showDocumentAtTop();
        mouse(QEvent::MouseButtonPress, 250, 150);
        mouse(QEvent::MouseMove, 200, 100);
        shot();
        mouse(QEvent::MouseMove, 200, 100);
        shot();
        QCOMPARE(scene.selection(), QString());
        static_cast<GeNode *>(scene.named["A"])->modifyBound(new Rect(210, 110, 10, 10));
        updateCanvas(window);
        mouse(QEvent::MouseMove, 200, 100);
        QCOMPARE(scene.selection(), QString("A"));
        shot();
        static_cast<GeNode *>(scene.named["A"])->modifyBound(new Rect(0, 0, 100, 50));
        updateCanvas(window);
        shot();
        mouse(QEvent::MouseMove, 200, 100);
        QCOMPARE(scene.selection(), QString());
    }

    // A band released within 4 pixels of its press is also a click on empty canvas.
    void releasedInPlace()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"A"});
        mouse(QEvent::MouseButtonPress, 250, 150);
        mouse(QEvent::MouseMove, 252, 151);
        mouse(QEvent::MouseButtonRelease, 252, 151);
        QCOMPARE(scene.selection(), QString());
        QVERIFY(!rectSelectContext()->active);
        // the click's announcement, then the band's
        QCOMPARE(announced, 2);
    }
};

QTEST_MAIN(TestRectSelect)
#include "tst_rectselect.moc"
