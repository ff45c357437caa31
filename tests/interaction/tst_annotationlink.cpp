// Annotating by dropping on a real (offscreen) main window with the moving, linking and
// annotating modules in the program's order and Qt's drag replaced by a run that sends the drag's
// events: the annotation a drop makes (its ratio, colours, place and paint order, one step), the
// drops left to the move, a second link taking an annotation from the first, a shifted link, the
// last of overlapping links, and the frame at the pointer rendered in place.
#include "shell/events/interactionevents.h"
#include "canvas/geometry/selection.h"
#include "interaction/annotationlink.h"
#include "interaction/clipboardjson.h"
#include "interaction/dragtest.h"
#include "interaction/linknotes.h"
#include "interaction/movenotes.h"

using namespace dragtest;
using com::vorlen::pinwell::ui::basic::PastedElements;
using com::vorlen::pinwell::ui::basic::readPastedElements;
using com::vorlen::pinwell::ui::basic::selectionToJson;
using com::vorlen::utils::zOrderIndexOf;

namespace {

// Notes X and Y joined by the link XY (X to Y, on L0, red); U and V joined by UV (on L1, green);
// a note AN below both links in the paint order; a note B beside it; a note GN in a group.
struct Scene : NamedScene {
    Scene()
    {
        root->props()->setHalfDragNoteEdgeWidth(2);
        layer(4)->setColor(new QColor(255, 0, 0));
        layer(2)->setColor(new QColor(0, 160, 0));
        named["X"] = placed(0, 0, 30, 30, "X");
        named["Y"] = placed(300, 0, 30, 30, "Y");
        named["U"] = placed(0, 300, 30, 30, "U");
        named["V"] = placed(300, 300, 30, 30, "V");
        named["AN"] = placed(100, 100, 40, 20, "AN");
        named["B"] = placed(160, 100, 40, 20, "B");
        named["GN"] = placed(100, 160, 40, 20, "GN");
        auto *g = attached(new Group());
        root->appendToGroupList(g);
        g->appendToMemberList(named["GN"]);
        node("GN")->setGrouped(true);
        named["XY"] = join(node("X"), node("Y"), 0);
        named["UV"] = join(node("U"), node("V"), 1);
        registerElements();
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
    GeNode *node(const QString &name) const { return static_cast<GeNode *>(named[name]); }
    LinkRef *linkNamed(const QString &name) const { return static_cast<LinkRef *>(named[name]); }
    // "link:ratio" per annotation of every link, in the lists' order.
    QString annotations() const
    {
        QStringList out;
        for (LinkRef *r : root->linkRefList()->list()) {
            for (Annotation *a : r->annotationList()->list())
                out << QString("%1 %2:%3").arg(nameOf(r), nameOf(a->annotationNoteRef())).arg(a->annotationRatio(), 0, 'f', 3);
        }
        return out.join(" | ");
    }
};

// Whether the pixel shows the pen over white: not white, every channel between the pen's and
// white (the frame's edge is antialiased).
bool inkOf(QRgb pixel, const QColor &pen)
{
    const QColor c(pixel);
    const auto between = [](int v, int p) { return std::min(p, 255) <= v && v <= 255; };
    return c != QColor(Qt::white) && between(c.red(), pen.red()) && between(c.green(), pen.green())
           && between(c.blue(), pen.blue());
}

} // namespace

class TestAnnotationLink : public DragWindowTest {
    Q_OBJECT

    // The pointer as the frame reads it, at a document point.
    QPoint pointer;

    QString boundOf(const Scene &scene, const QString &name) const { return rectText(scene.node(name)->bound()); }
    // A drag event with the pointer there.
    void dragTo(const QPoint &p)
    {
        pointer = p;
        dragEvent(QEvent::DragMove, p);
    }
    QImage shot() { return window->grab().toImage(); }
    QImage fullShot()
    {
        paintMainCtx()->documentDirty = true;
        return shot();
    }

private slots:
    void initTestCase()
    {
        installParts();
        registerPaintMain();
        registerMoveNotes();
        com::vorlen::pinwell::ui::crud::registerLinkNotes();
        registerAnnotationLink();
        com::vorlen::pinwell::AppStart::fire();
        replaceDragRun();
        // (a window being opened paints before it is known here)
        setPointerPositionHook([this] { return window ? window->mapToGlobal(QPoint(pointer.x(), pointer.y() + top)) : QPoint(); });
    }
    void cleanupTestCase()
    {
        setPointerPositionHook(nullptr);
        setExecDragHook(nullptr);
        stopListening();
    }
    void init()
    {
        QVERIFY(openCanvas(0));
        resetDrag();
    }
    void cleanup()
    {
        settle();
        closeCanvas();
    }

    // A note dropped in the middle of a link annotates it half way from the to-end, in the layer's
    // colour, above the link; the layout places it there, the drop does not move it; one step.
    void annotates()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"AN"});
        auto *an = static_cast<NoteRef *>(scene.node("AN"));
        LinkRef *xy = scene.linkNamed("XY");
        QVERIFY(zOrderIndexOf(an) < zOrderIndexOf(xy));
        dragAlong(QPoint(110, 105), "140,60; 165,15");
        QCOMPARE(scene.annotations(), QString("XY AN:0.500"));
        QCOMPARE(an->linkToAnnotation(), xy);
        // centred on the line at the ratio: (165, 15)
        QCOMPARE(boundOf(scene, "AN"), QString("145,5,40,20"));
        QCOMPARE(*an->textColor(), QColor(255, 0, 0));
        QCOMPARE(*an->borderColor(), QColor(255, 0, 0));
        QVERIFY(!an->useDefaultStyle());
        QVERIFY(zOrderIndexOf(an) > zOrderIndexOf(xy));
        QCOMPARE(undoSteps(), 1);
        QVERIFY(!FunctionCheck::inFunction());
        SingleDocUtil::instance()->undo();
        QCOMPARE(scene.annotations(), QString());
        QCOMPARE(boundOf(scene, "AN"), QString("100,100,40,20"));
        QVERIFY(zOrderIndexOf(an) < zOrderIndexOf(xy));
    }

    // The ratio counts from the to-end of the drawn line.
    void ratioFromTheToEnd()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"AN"});
        dragAlong(QPoint(110, 105), "84,15");
        // (84 - 30) / 270 of the way from X's border, so 0.8 from Y's
        QCOMPARE(scene.annotations(), QString("XY AN:0.800"));
    }

    // Drops that annotate nothing: the move acts.
    void leftToTheMove_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("moved");
        QTest::newRow("two selected") << QStringList{"AN", "B"} << "110,105" << "165,15" << "AN:155,10,40,20";
        QTest::newRow("a grouped note") << QStringList{"GN"} << "110,165" << "165,15" << "GN:155,10,40,20";
        QTest::newRow("on its own link") << QStringList{"Y"} << "310,15" << "165,15" << "Y:155,0,30,30";
        QTest::newRow("beside the link") << QStringList{"AN"} << "110,105" << "165,25" << "AN:155,20,40,20";
        QTest::newRow("beyond its end") << QStringList{"AN"} << "110,105" << "340,16" << "AN:330,11,40,20";
    }
    void leftToTheMove()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, moved);
        Scene scene;
        showDocumentAtTop();
        scene.select(selection);
        dragAlong(pointOf(from), to);
        QCOMPARE(scene.annotations(), QString());
        const QString name = moved.section(':', 0, 0);
        QCOMPARE(boundOf(scene, name), moved.section(':', 1));
        QCOMPARE(undoSteps(), 1);
    }

    // A pasted copy of a group member is in no group, so it annotates as any note does.
    void pastedCopyOfAGroupMemberAnnotates()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"GN"});
        const QJsonObject copied = selectionToJson();
        com::vorlen::utils::deselectAll();
        const std::unique_ptr<PastedElements> pasted = readPastedElements(copied);
        QVERIFY(pasted && pasted->placements.size() == 1);
        pasted->attach();
        pasted->place(0, 60);
        SingleDocUtil::instance()->commit();
        scene.named["copy"] = pasted->placements.first();
        QCOMPARE(boundOf(scene, "copy"), QString("100,220,40,20"));
        dragAlong(QPoint(110, 225), "140,60; 165,15");
        QCOMPARE(scene.annotations(), QString("XY copy:0.500"));
        QVERIFY(scene.node("GN")->grouped());
    }

    // A link on a layer the document does not have is neither a candidate nor annotated.
    void linkOnAMissingLayer()
    {
        Scene scene;
        showDocumentAtTop();
        scene.linkNamed("XY")->link()->setLayer(9);
        scene.select({"AN"});
        press(QPoint(110, 105));
        moveHeld(QPoint(111, 105));
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(111, 105));
            dragTo(QPoint(165, 15));
            QVERIFY(!annotationLinkCtx()->candidateFound);
            dragEvent(QEvent::Drop, QPoint(165, 15));
        };
        runPosted();
        QCOMPARE(scene.annotations(), QString());
        QCOMPARE(boundOf(scene, "AN"), QString("155,10,40,20"));
    }

    // An annotation moves from its link to the link it is dropped on.
    void takenFromAnotherLink()
    {
        Scene scene;
        showDocumentAtTop();
        scene.annotate(scene.linkNamed("UV"), scene.node("AN"))->setAnnotationRatio(0.25);
        scene.select({"AN"});
        dragAlong(QPoint(110, 105), "165,15");
        QCOMPARE(scene.annotations(), QString("XY AN:0.500"));
        QCOMPARE(scene.node("AN")->linkToAnnotation(), scene.linkNamed("XY"));
    }

    // A shifted link is met on its shifted line only: XY runs from X to Y, so an offset of 20 puts
    // it at y 35.
    void shiftedLink_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("annotated");
        QTest::newRow("on the shifted line") << "165,35" << true;
        QTest::newRow("on the centre line") << "165,15" << false;
    }
    void shiftedLink()
    {
        QFETCH(QString, to);
        QFETCH(bool, annotated);
        Scene scene;
        showDocumentAtTop();
        scene.linkNamed("XY")->setOffset(20);
        scene.select({"AN"});
        dragAlong(QPoint(110, 105), to);
        QCOMPARE(scene.annotations(), QString(annotated ? "XY AN:0.500" : ""));
    }

    // Of two links on the same line, the last of the list is the candidate, framed in its layer's
    // colour, and the one annotated.
    void lastOfOverlappingLinks()
    {
        Scene scene;
        showDocumentAtTop();
        scene.named["XY2"] = scene.join(scene.node("X"), scene.node("Y"), 1);
        registerElements();
        scene.select({"AN"});
        press(QPoint(110, 105));
        moveHeld(QPoint(111, 105));
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(111, 105));
            dragTo(QPoint(165, 15));
            QCOMPARE(scene.nameOf(annotationLinkCtx()->candidateLink), QString("XY2"));
            const QImage image = shot();
            // the frame's left edge, below the lines
            QVERIFY(inkOf(image.pixel(155, 25 + top), QColor(0, 160, 0)));
            dragEvent(QEvent::Drop, QPoint(165, 15));
        };
        runPosted();
        QCOMPARE(scene.annotations(), QString("XY2 AN:0.500"));
    }

    // The frame follows the pointer: only its old and new places are rendered again, and the
    // window shows what a full render shows. A candidate that went draws nothing.
    void frameRenderedInPlace()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"AN"});
        PaintMainCtx *canvas = paintMainCtx();
        const QColor red(255, 0, 0);
        const QPoint edge(155, 25 + top);
        press(QPoint(110, 105));
        moveHeld(QPoint(111, 105));
        whileDragging = [&] {
            pointer = QPoint(111, 105);
            dragEvent(QEvent::DragEnter, QPoint(111, 105));
            shot();
            const quint64 renders = canvas->documentRenders;
            const quint64 parts = canvas->partRenders;
            dragTo(QPoint(165, 15));
            QVERIFY(annotationLinkCtx()->candidateFound);
            QImage framed = shot();
            QCOMPARE(canvas->documentRenders, renders);
            QVERIFY(canvas->partRenders > parts);
            QVERIFY(inkOf(framed.pixel(edge), red));
            QVERIFY(framed == fullShot());
            // along the link: the frame moves with the pointer
            dragTo(QPoint(175, 16));
            framed = shot();
            QCOMPARE(QColor(framed.pixel(edge)), QColor(Qt::white));
            QVERIFY(inkOf(framed.pixel(edge + QPoint(10, 1)), red));
            QVERIFY(framed == fullShot());
            // off the link: gone
            dragTo(QPoint(150, 150));
            QVERIFY(!annotationLinkCtx()->candidateFound);
            const QImage off = shot();
            QCOMPARE(QColor(off.pixel(edge + QPoint(10, 1))), QColor(Qt::white));
            QVERIFY(off == fullShot());
            // a candidate removed before the paint
            dragTo(QPoint(165, 15));
            scene.named["XY"]->removeOnce();
            updateCanvas(window);
            QCOMPARE(QColor(shot().pixel(edge)), QColor(Qt::white));
            dragEvent(QEvent::Drop, QPoint(165, 15));
        };
        runPosted();
        QCOMPARE(scene.annotations(), QString());
    }
};

QTEST_MAIN(TestAnnotationLink)
#include "tst_annotationlink.moc"
