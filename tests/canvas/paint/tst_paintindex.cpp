// The paint index: inside the part it is asked for, a render through it has the pixels of a walk
// over every entry, at every zoom, with everything that draws beyond an element's own bound
// (links with their arrows and offsets, group borders, hierarchy connectors, connection points,
// outlines, text running out of its note, hyperlink badges and the hover mark) crossing the
// part's edge, and with the antialiasing that entries outside the part switch on for the ones
// inside. And it follows the document's recorded changes, undo and redo as a fresh build sees the
// document, so that the canvas still shows what a full walk paints.
#include "shell/events/docevents.h"
#include "shell/ui/helpers.h"
#include "canvas/marks/hover.h"
#include "canvas/marks/hyperlinkbadges.h"
#include "canvas/paint/documentpainter.h"
#include "canvas/paint/paintindex.h"
#include "canvas/view/panzoom.h"
#include "canvas/view/viewtransform.h"
#include "canvas/painttest.h"
#include "canvas/windowtest.h"

using namespace painttest;
using namespace windowtest;

namespace {

const QString svgRect = "<svg width=\"40\" height=\"40\"><rect x=\"2\" y=\"2\" width=\"30\" height=\"36\"/></svg>";

// A drawing of about sixty elements of every kind, strewn over (-150, -100) to (950, 700), built
// plainly and known to the document utility as a read one is. Its first entries switch no
// antialiasing on (their contents name no layer); a markup table does, far left of everything.
struct Drawing : Styled {
    QVector<GeNode *> nodes;
    QVector<LinkRef *> links;
    Layer *hidden = nullptr;

    Drawing()
    {
        SingleDocProps *p = root->props();
        p->setShowGroupBorder(true);
        p->setBorder(1);
        layer(2)->setColor(new QColor(200, 0, 0));
        layer(12)->setColor(new QColor(0, 0, 200));
        hidden = layer(3);
        hidden->setColor(new QColor(0, 150, 0));
        hidden->setVisible(false);
        const QStringList texts{"short",
                                "a longer line of words that wraps in a narrow note and runs out of it below",
                                "tab\there\r\nnext line\r\n",
                                QString::fromUtf8("中文的文字在这里换行"),
                                "W",
                                ""};
        for (int i = 0; i < 6; ++i) {
            NoteRef *n = placed(40 + 130 * i, 20, 90, 30, texts[i]);
            n->note()->setLayer(7);
            nodes << n;
        }
        NoteRef *table = placed(-150, 300, 60, 40, "\\<table>{a\\<;>b}");
        table->setTextMode(int(TextMode::OX_TEXT));
        table->note()->setLayer(7);
        for (int i = 0; i < 36; ++i) {
            const int x = (i * 137) % 1000 - 100;
            const int y = (i * 89) % 700 - 60;
            const int w = 30 + (i * 53) % 140;
            const int h = 20 + (i * 31) % 90;
            GeNode *node = nullptr;
            switch (i % 6) {
            case 0:
            case 1: {
                NoteRef *n = placed(x, y, w, h, texts[i % texts.size()]);
                n->setUseDefaultStyle(i % 2 == 0);
                n->setOutline(i % 6);
                n->setBorder(i % 4);
                n->setBorderColor(new QColor(0, 0, 0));
                n->setBackgroundColor(new QColor(240, 240, 200, 128));
                n->setTextColor(new QColor(90, 0, 90));
                n->setAlignment(i % 3);
                n->setFontName(TestFamily);
                n->setFontSize(i % 4 == 1 ? 60 : 14);
                node = n;
                break;
            }
            case 2: {
                NoteRef *n = placed(x, y, w, h, i % 4 == 2 ? "\\<.size:30>Hello\n{\\<.bold:true>world} wide" : "\\<table>{x\\<;>y}");
                n->setTextMode(int(TextMode::OX_TEXT));
                node = n;
                break;
            }
            case 3: {
                ShapeRef *s = shapeAt(x, y, i % 5 == 3 ? -w : w, h);
                s->shape()->setSvg(svgRect);
                s->setUseDefaultStyle(false);
                s->setOutline(i % 6);
                s->setBorder(2);
                s->setBorderColor(new QColor(0, 100, 0));
                s->setBackgroundColor(new QColor(200, 230, 255));
                node = s;
                break;
            }
            case 4: {
                NoteRef *n = placed(x, y, 24, 24, QString());
                n->setConnector(true);
                node = n;
                break;
            }
            default: {
                NoteRef *n = placed(x, y, w, h, "hyperlinked");
                n->note()->setHyperlink("https://example.org/");
                n->setShadow(true);
                node = n;
                break;
            }
            }
            nodes << node;
        }
        // links across the drawing, some long, on every layer, both kinds, shifted
        for (int i = 0; i < 30; ++i) {
            GeNode *from = nodes[(i * 7 + 3) % nodes.size()];
            GeNode *to = nodes[(i * 11 + 5) % nodes.size()];
            if (from == to)
                continue;
            LinkRef *link = join(from, to, i % 3);
            link->link()->setDirection(i % 2 == 0);
            link->setOffset((i % 5 - 2) * 4);
            links << link;
        }
        // hierarchy connectors from a note to three others, by every arrangement
        for (int k = 0; k < 4; ++k) {
            GeNode *upper = nodes[8 + k];
            upper->setLowerArrangement(k);
            upper->setCascadeOffset(k == 3 ? 30 : 0);
            for (int j = 1; j <= 3; ++j) {
                GeNode *lower = nodes[(8 + k + 9 * j) % nodes.size()];
                upper->appendToLowerNodeList(lower);
                lower->appendToUpperNodeList(upper);
            }
        }
        // groups whose borders run across the parts
        for (int g = 0; g < 3; ++g) {
            auto *group = attached(new Group());
            root->appendToGroupList(group);
            for (int m = 0; m < 3; ++m) {
                GeNode *member = nodes[(g * 13 + m * 17 + 2) % nodes.size()];
                group->appendToMemberList(member);
                member->setGrouped(true);
            }
        }
        registerElements();
    }
};

// The view as the canvas sets it, and the transform it paints with.
QTransform viewOf(int zoom, int centerX, int centerY)
{
    canvastest::setView(zoom, centerX, centerY);
    const double s = com::vorlen::utils::currentScale();
    return QTransform::fromTranslate(centerX, centerY).scale(s, s);
}

// The document painted with the transform on white: through the index for `part` (device
// pixels), or by a walk over every entry.
QImage render(MainWindow *window, const QTransform &t, const QRect &part, bool indexed)
{
    QImage image = blank(QSize(720, 540));
    QPainter p(&image);
    p.setTransform(t);
    if (indexed)
        paintIndexedDocument(window, &p, QRectF(part));
    else
        paintWholeDocument(window, &p, true);
    return image;
}

// Runs the window's events until the canvas has painted `count` slices of a render; false when
// it does not come to that.
bool slicesUntil(quint64 count)
{
    QElapsedTimer clock;
    clock.start();
    while (paintMainCtx()->sliceRenders < count && clock.elapsed() < 20000)
        QCoreApplication::processEvents();
    return paintMainCtx()->sliceRenders >= count;
}

// The canvas's picture against a walk over every entry at the canvas's transform, wherever the
// picture holds the last render; the first pixel that differs, or an empty text.
QString canvasDiffers(MainWindow *window)
{
    window->grab();
    const PaintMainCtx *ctx = paintMainCtx();
    const QImage cache = ctx->documentCache->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage full(cache.size(), QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::transparent);
    QPainter p(&full);
    p.translate(ctx->renderedDx, ctx->renderedDy);
    p.scale(ctx->renderedScale, ctx->renderedScale);
    paintWholeDocument(window, &p, true);
    p.end();
    for (const QRect &r : ctx->renderedPart) {
        const QRect held = r & cache.rect();
        const QRect diff = inkBox(cache.copy(held), full.copy(held));
        if (!diff.isNull())
            return QString("pixels differ at %1,%2 (%3 x %4)")
                .arg(diff.x() + held.x())
                .arg(diff.y() + held.y())
                .arg(diff.width())
                .arg(diff.height());
    }
    return QString();
}

// Recorded changes of every kind to the drawing, each a step of its own.
QVector<std::function<void()>> changesOf(Drawing &d)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    NoteRef *note = static_cast<NoteRef *>(d.nodes[10]);
    GeNode *upper = d.nodes[9];
    return {
        [=, &d] { note->modifyBound(new Rect(400, 250, 120, 60)); },
        [=, &d] { note->note()->modifyText("a text grown long enough to run out of its note on two sides"); },
        [=, &d] { upper->modifyBound(new Rect(-60, 500, 80, 40)); },
        [=, &d] { d.links[3]->modifyOffset(25); },
        [=, &d] { d.hidden->modifyVisible(true); },
        [=, &d] { SingleDocUtil::currentDocument()->props()->modifyBorder(4); },
        [=, &d] {
            ZOrderRef *top = SingleDocUtil::currentDocument()->zOrderRefList()->at(SingleDocUtil::currentDocument()->zOrderRefList()->count() - 1);
            SingleDocUtil::currentDocument()->modifyMoveInZOrderRefList(top, 0);
        },
        [=, &d] {
            NoteRef *made = util->createNoteRef(nullptr, util->createNote(nullptr));
            made->note()->modifyText("new");
            made->modifyBound(new Rect(300, 300, 80, 30));
            util->createZOrderRef(nullptr, made);
        },
        [=, &d] { d.nodes[20]->modifyRemoveOnce(); },
        [=, &d] { note->modifyTextMode(int(TextMode::OX_TEXT)); },
        // every note at once: undo puts back notes of the same texts, measured once
        [=, &d] {
            QVector<QPointer<Note>> notes;
            for (NoteRef *r : SingleDocUtil::currentDocument()->noteRefList()->list()) {
                if (r->note() && !notes.contains(r->note()))
                    notes << r->note();
            }
            for (const QPointer<Note> &n : notes) {
                if (n)
                    n->modifyRemoveOnce();
            }
        },
    };
}

} // namespace

class TestPaintIndex : public QObject {
    Q_OBJECT
    FrameParts parts;
    MainWindow *window = nullptr;

private slots:
    void initTestCase()
    {
        MainWindow::setParts(&parts);
        registerPaintMain();
        registerCoordinatesTranslation();
        registerMouseOverMain();
        registerHyperlink();
        com::vorlen::pinwell::AppStart::fire();
        window = openWindow();
        QVERIFY(window);
    }
    void cleanupTestCase() { closeWindow(window); }

    // Parts of the picture at zoom levels from 1:10 to 5:1, each crossed by links, group borders,
    // connectors and text, with a note and a link hovered.
    void partsAsAFullWalk_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QRect>("part");
        for (int zoom : {0, 60, 100, 140, 170}) {
            const QString z = QString::number(zoom);
            QTest::newRow(qPrintable("whole image, zoom " + z)) << zoom << QRect(0, 0, 720, 540);
            QTest::newRow(qPrintable("middle, zoom " + z)) << zoom << QRect(250, 180, 210, 150);
            QTest::newRow(qPrintable("a strip, zoom " + z)) << zoom << QRect(0, 300, 720, 12);
            QTest::newRow(qPrintable("a corner, zoom " + z)) << zoom << QRect(600, 0, 120, 90);
        }
    }
    void partsAsAFullWalk()
    {
        QFETCH(int, zoom);
        QFETCH(QRect, part);
        Drawing d;
        const QTransform t = viewOf(zoom, 160, 120);
        // a hover mark on a note and one on a link
        const QPointF onNote = t.map(QPointF(d.nodes[6]->bound()->left + 5, d.nodes[6]->bound()->top + 5));
        hoverAt(window, int(onNote.x()), int(onNote.y()));
        const QImage indexed = render(window, t, part, true);
        const QImage full = render(window, t, part, false);
        QCOMPARE(inkBox(indexed.copy(part), full.copy(part)), QRect());
        // the index left out what lies elsewhere
        QVector<int> found;
        PaintIndex::instance().entriesIn(t.inverted().mapRect(QRectF(part)), &found);
        if (zoom >= 100 && part.width() < 300)
            QVERIFY2(found.size() < root()->zOrderRefList()->count() / 2, qPrintable(QString::number(found.size())));
        hoverAt(window, -50, -50);
    }

    // The first entries switch nothing on; a markup table outside the part does, and every entry
    // after it inside the part is drawn antialiased, as a full walk draws it.
    void antialiasingFromOutsideThePart()
    {
        Drawing d;
        const QTransform t = viewOf(100, 300, 50);
        // the table at (-150, 300) is left of the image
        const QRect part(300, 0, 420, 540);
        PaintIndex &index = PaintIndex::instance();
        index.refresh();
        QVERIFY(!index.antialiasedAt(6));
        QVERIFY(index.antialiasedAt(8));
        QCOMPARE(inkBox(render(window, t, part, true).copy(part), render(window, t, part, false).copy(part)), QRect());
    }

    // Changes made as the program makes them, one undo step each, then undone and redone: after
    // each the index holds what a fresh build learns, and the canvas shows what a full walk paints.
    void followsTheDocument()
    {
        Drawing d;
        canvastest::setView(100, 160, window->toolBarsHeight() + 120);
        SingleDocUtil *util = SingleDocUtil::instance();
        util->discardTransaction();
        util->clearHistory();
        PaintIndex &index = PaintIndex::instance();
        updateCanvas(window);
        QCOMPARE(canvasDiffers(window), QString());
        NoteRef *note = static_cast<NoteRef *>(d.nodes[10]);
        const QVector<std::function<void()>> changes = changesOf(d);
        for (int i = 0; i < changes.size(); ++i) {
            changes[i]();
            util->commit();
            updateCanvas(window);
            const PaintIndex::Snapshot followed = index.snapshot();
            const QString differs = canvasDiffers(window);
            QVERIFY2(differs.isEmpty(), qPrintable(QString("change %1: %2").arg(i).arg(differs)));
            index.forget();
            QVERIFY2(index.snapshot() == followed, qPrintable(QString("change %1").arg(i)));
        }
        for (int step = 0; step < changes.size(); ++step) {
            util->undo();
            updateCanvas(window);
            const PaintIndex::Snapshot followed = index.snapshot();
            const QString differs = canvasDiffers(window);
            QVERIFY2(differs.isEmpty(), qPrintable(QString("undo %1: %2").arg(step).arg(differs)));
            index.forget();
            QVERIFY2(index.snapshot() == followed, qPrintable(QString("undo %1").arg(step)));
        }
        for (int step = 0; step < changes.size(); ++step) {
            util->redo();
            updateCanvas(window);
            const PaintIndex::Snapshot followed = index.snapshot();
            const QString differs = canvasDiffers(window);
            QVERIFY2(differs.isEmpty(), qPrintable(QString("redo %1: %2").arg(step).arg(differs)));
            index.forget();
            QVERIFY2(index.snapshot() == followed, qPrintable(QString("redo %1").arg(step)));
        }
        // only the first render of the drawing learnt every entry; the changes after it were
        // followed (the forgetting aside)
        const quint64 builds = index.builds;
        note->modifyBound(new Rect(10, 10, 60, 30));
        util->commit();
        updateCanvas(window);
        window->grab();
        QCOMPARE(index.builds, builds);
    }

    // Where the index tells that a change, its undo and its redo altered the picture, rendering
    // again only there gives the pixels of a full walk; the changes it cannot place (the layers,
    // the document's style, the paint order turned round) render everything.
    void damageAsAFullRender()
    {
        Drawing d;
        canvastest::setView(100, 160, window->toolBarsHeight() + 120);
        SingleDocUtil *util = SingleDocUtil::instance();
        util->discardTransaction();
        util->clearHistory();
        PaintIndex &index = PaintIndex::instance();
        updateCanvas(window);
        QCOMPARE(canvasDiffers(window), QString());
        const QVector<std::function<void()>> changes = changesOf(d);
        // which changes (by their place in the list) render everything: the layers, the style,
        // the paint order turned round, and every note at once (the first that switches
        // antialiasing on among them)
        const QSet<int> whole{4, 5, 6, 10};
        const auto step = [&](const QString &what, int i, const std::function<void()> &change) {
            const quint64 renders = paintMainCtx()->documentRenders;
            index.beginDamage();
            change();
            const PaintIndex::Damage damage = index.endDamage();
            QVERIFY2(damage.whole == whole.contains(i), qPrintable(QString("%1 %2").arg(what).arg(i)));
            if (damage.whole)
                updateCanvas(window);
            for (const QRectF &area : damage.areas)
                updateCanvasArea(window, area);
            const QString differs = canvasDiffers(window);
            QVERIFY2(differs.isEmpty(), qPrintable(QString("%1 %2: %3").arg(what).arg(i).arg(differs)));
            QCOMPARE(paintMainCtx()->documentRenders - renders, quint64(damage.whole ? 1 : 0));
        };
        for (int i = 0; i < changes.size() && !QTest::currentTestFailed(); ++i) {
            step("change", i, [&] {
                changes[i]();
                util->commit();
            });
        }
        for (int i = changes.size() - 1; i >= 0 && !QTest::currentTestFailed(); --i)
            step("undo", i, [&] { util->undo(); });
        for (int i = 0; i < changes.size() && !QTest::currentTestFailed(); ++i)
            step("redo", i, [&] { util->redo(); });
    }

    // A pan shows the margins as a walk over every entry paints them, at every zoom, and a move
    // during the pan leaves the picture as it was rendered.
    void panMarginsAsAFullWalk_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("1:1") << 100;
        QTest::newRow("zoomed out") << 40;
        QTest::newRow("zoomed in") << 150;
    }
    void panMarginsAsAFullWalk()
    {
        QFETCH(int, zoom);
        Drawing d;
        canvastest::setView(zoom, 160, window->toolBarsHeight() + 120);
        updateCanvas(window);
        window->grab();
        sendMouse(window, QEvent::MouseButtonPress, 200, 200, Qt::RightButton, Qt::RightButton);
        for (const QPoint &to : {QPoint(260, 150), QPoint(-100, 450), QPoint(600, -200)}) {
            sendMouse(window, QEvent::MouseMove, to.x(), to.y(), Qt::NoButton, Qt::RightButton);
            QCOMPARE(canvasDiffers(window), QString());
        }
        sendMouse(window, QEvent::MouseButtonRelease, 600, -200, Qt::RightButton, Qt::NoButton);
        QCOMPARE(canvasDiffers(window), QString());
    }

    // A render in slices of the paint order, painted between events, ends with the pixels of a
    // walk over every entry, at zoom levels from 1:10 to 5:1 with slices of one entry and of a few;
    // and so does one that meets a change of a note, a zoom step or a pan half-way.
    void slicesAsAFullWalk_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("most");
        QTest::addColumn<QString>("meanwhile");
        for (int zoom : {0, 60, 100, 170}) {
            for (int most : {1, 7})
                QTest::newRow(qPrintable(QString("zoom %1, %2 a slice").arg(zoom).arg(most))) << zoom << most << "";
        }
        QTest::newRow("a note moved half-way") << 60 << 5 << "move";
        QTest::newRow("a note's text changed half-way") << 100 << 5 << "text";
        QTest::newRow("a zoom step half-way") << 60 << 5 << "zoom";
        QTest::newRow("a pan half-way") << 100 << 5 << "pan";
    }
    void slicesAsAFullWalk()
    {
        QFETCH(int, zoom);
        QFETCH(int, most);
        QFETCH(QString, meanwhile);
        Drawing d;
        PaintMainCtx *ctx = paintMainCtx();
        const int above = ctx->slicing.above;
        ctx->slicing.above = 0;
        ctx->slicing.mostEntries = most;
        const QTransform t = viewOf(zoom, 160, window->toolBarsHeight() + 120);
        // a hover mark on a note
        const QPointF onNote = t.map(QPointF(d.nodes[6]->bound()->left + 5, d.nodes[6]->bound()->top + 5));
        hoverAt(window, int(onNote.x()), int(onNote.y()));
        updateCanvas(window);
        const quint64 slices = ctx->sliceRenders;
        window->grab();
        QVERIFY(!ctx->pendingPart.isEmpty());
        // half-way through the slices the render needs
        const int needed = (ctx->slicing.entries.size() + most - 1) / most;
        QVERIFY2(needed >= 2 || meanwhile.isEmpty(), qPrintable(QString::number(needed)));
        QVERIFY(slicesUntil(slices + needed / 2));
        QVERIFY2(!ctx->pendingPart.isEmpty() || needed < 2, "the slices were done before half-way");
        NoteRef *note = static_cast<NoteRef *>(d.nodes[10]);
        if (meanwhile == "move") {
            updateCanvasNodes(window, {note}, [&] { note->modifyBound(new Rect(420, 260, 110, 50)); });
        } else if (meanwhile == "text") {
            updateCanvasNodes(window, {note}, [&] { note->note()->modifyText("another text, long enough to wrap"); });
        } else if (meanwhile == "zoom") {
            com::vorlen::utils::zoomStepAt(200, 200, 1);
            updateCanvas(window);
        } else if (meanwhile == "pan") {
            sendMouse(window, QEvent::MouseButtonPress, 200, 200, Qt::RightButton, Qt::RightButton);
            sendMouse(window, QEvent::MouseMove, 240, 170, Qt::NoButton, Qt::RightButton);
            window->grab();
            QVERIFY(slicesUntil(ctx->sliceRenders + 2));
            sendMouse(window, QEvent::MouseButtonRelease, 240, 170, Qt::RightButton, Qt::NoButton);
        }
        SingleDocUtil::instance()->commit();
        QTRY_VERIFY(ctx->pendingPart.isEmpty() && !ctx->documentDirty);
        QCOMPARE(canvasDiffers(window), QString());
        QVERIFY(ctx->staleParts.isEmpty());
        ctx->slicing.above = above;
        ctx->slicing.mostEntries = 0;
        hoverAt(window, -50, -50);
    }

private:
    static SingleDoc *root() { return SingleDocUtil::currentDocument(); }
};

QTEST_MAIN(TestPaintIndex)
#include "tst_paintindex.moc"
