// Linking by dragging on a real (offscreen) main window with the moving, linking and annotating
// modules in the program's order and Qt's drag replaced by a run that sends the drag's events:
// the toggle of one dragged note and its keys, the match rules of several, the hierarchy with
// Ctrl and Alt, which elements can be targets (Shift and the setting, backgrounds, places of the
// carried elements, the topmost), placing into a markup note's box, the highlight rendered in
// place, and what is left of a target that went or of a drag that ended elsewhere.
#include "shell/events/interactionevents.h"
#include "canvas/geometry/selection.h"
#include "canvas/paint/notepainter.h"
#include "interaction/annotationlink.h"
#include "interaction/dragtest.h"
#include "interaction/linknotes.h"
#include "interaction/movenotes.h"

#include <QPainter>

using namespace dragtest;
using namespace com::vorlen::pinwell::ui::crud;

namespace {

// Notes N, M and a target T; a shape S with a note W on it; a background shape BG; a note O that
// overlaps N; a markup note K with an include box; a shape SH grouped with a note G. Layers L0
// (offset 0) and L1 (offset 6, the chosen one).
struct Scene : NamedScene {
    Scene()
    {
        layer(4);
        Layer *l1 = layer(2);
        l1->setOffset(6);
        l1->setColor(new QColor(0, 0, 255));
        root->props()->setSelectedLayer(1);
        named["N"] = placed(0, 0, 50, 30, "N");
        named["M"] = placed(0, 100, 50, 30, "M");
        named["T"] = placed(200, 0, 50, 30, "T");
        named["S"] = shapeAt(200, 200, 100, 60);
        named["W"] = placed(270, 240, 20, 15, "W");
        auto *bg = shapeAt(400, 200, 60, 40);
        bg->setAsBackground(true);
        named["BG"] = bg;
        named["O"] = placed(40, 20, 50, 30, "O");
        auto *k = placed(600, 0, 60, 40, "\\<inc:\"m\">");
        k->setTextMode(int(TextMode::OX_TEXT));
        named["K"] = k;
        measureNoteText(k);
        named["SH"] = shapeAt(600, 300, 30, 20);
        named["G"] = placed(700, 300, 30, 20, "G");
        auto *g = attached(new Group());
        root->appendToGroupList(g);
        for (const char *n : {"SH", "G"}) {
            g->appendToMemberList(named[n]);
            node(n)->setGrouped(true);
        }
        registerElements();
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
    GeNode *node(const QString &name) const { return static_cast<GeNode *>(named[name]); }
    // A link placed plainly, as a read document has it.
    LinkRef *linked(const QString &from, const QString &to, bool directed, int layerIndex)
    {
        LinkRef *ref = join(node(from), node(to), layerIndex);
        ref->link()->setDirection(directed);
        registerElements();
        return ref;
    }
    // "from>to u|d L<layer> o<offset>" per link placement, in the list's order.
    QString links() const
    {
        QStringList out;
        for (LinkRef *r : root->linkRefList()->list()) {
            out << QString("%1>%2 %3 L%4 o%5")
                       .arg(nameOf(r->fromNoteRef()), nameOf(r->toNoteRef()), r->link()->direction() ? "d" : "u")
                       .arg(r->link()->layer())
                       .arg(r->offset());
        }
        return out.join(" | ");
    }
};

// Each link placement is entered in its ends' and its link's lists, its link in its contents',
// and it has an entry in the paint order.
QString attachment(const LinkRef *r)
{
    const Link *l = r->link();
    QStringList faults;
    if (!r->fromNoteRef()->outGeList()->contains(const_cast<LinkRef *>(r)))
        faults << "from node";
    if (!r->toNoteRef()->inGeList()->contains(const_cast<LinkRef *>(r)))
        faults << "to node";
    if (!l->linkRefList()->contains(const_cast<LinkRef *>(r)))
        faults << "link";
    if (!l->fromNote()->outDeList()->contains(const_cast<Link *>(l)) || !l->toNote()->inDeList()->contains(const_cast<Link *>(l)))
        faults << "contents";
    if (com::vorlen::utils::zOrderIndexOf(const_cast<LinkRef *>(r)) < 0)
        faults << "paint order";
    return faults.join(' ');
}

} // namespace

class TestLinkNotes : public DragWindowTest {
    Q_OBJECT

    // Drags the named element from its middle onto the document point and drops it there.
    void dropOn(Scene &scene, const QString &name, const QPoint &at, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        const Rect *b = scene.node(name)->bound();
        const QPoint from(b->left + b->width / 2, b->top + b->height / 2);
        dragAlong(from, QString("%1,%2").arg(at.x()).arg(at.y()), m);
    }
    QString boundOf(const Scene &scene, const QString &name) const { return rectText(scene.node(name)->bound()); }

private slots:
    void initTestCase()
    {
        installParts();
        registerPaintMain();
        registerMoveNotes();
        registerLinkNotes();
        registerAnnotationLink();
        com::vorlen::pinwell::AppStart::fire();
        replaceDragRun();
    }
    void cleanupTestCase()
    {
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

    // One dragged note dropped on another: a link by the keys on the chosen layer with its
    // offset; the same drop again removes it. Neither drop moves the note; each is one step.
    void toggle_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("linked");
        QTest::newRow("no keys: undirected from the dragged note") << int(Qt::NoModifier) << "N>T u L1 o6";
        QTest::newRow("Ctrl: directed from the target") << int(Qt::ControlModifier) << "T>N d L1 o6";
        QTest::newRow("Alt: directed to the target") << int(Qt::AltModifier) << "N>T d L1 o6";
        QTest::newRow("Shift: no note is a target, the note moves") << int(Qt::AltModifier | Qt::ShiftModifier) << "";
    }
    void toggle()
    {
        QFETCH(int, keys);
        QFETCH(QString, linked);
        Scene scene;
        showDocumentAtTop();
        scene.select({"N"});
        const Qt::KeyboardModifiers m(keys);
        const bool moves = linked.isEmpty();
        dropOn(scene, "N", QPoint(225, 15), m);
        QCOMPARE(scene.links(), linked);
        QCOMPARE(boundOf(scene, "N"), QString(moves ? "200,0,50,30" : "0,0,50,30"));
        QCOMPARE(undoSteps(), 1);
        QVERIFY(!FunctionCheck::inFunction());
        QVERIFY(!linkNotesContext()->target);
        if (moves)
            return;
        LinkRef *made = scene.root->linkRefList()->at(0);
        QCOMPARE(attachment(made), QString());
        QCOMPARE(com::vorlen::utils::zOrderIndexOf(made), scene.root->zOrderRefList()->count() - 1);
        dropOn(scene, "N", QPoint(225, 15), m);
        QCOMPARE(scene.links(), QString());
        QCOMPARE(boundOf(scene, "N"), QString("0,0,50,30"));
        QCOMPARE(undoSteps(), 2);
        SingleDocUtil::instance()->undo();
        QCOMPARE(scene.links(), linked);
        SingleDocUtil::instance()->undo();
        QCOMPARE(scene.links(), QString());
    }

    // Which links the keys name: one dragged element removes them (and makes nothing), several
    // let them stand and make no other. A link on another layer names nothing.
    void matchRules_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("existing"); // "from>to d|u layer"
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("after");
        QTest::newRow("one, no keys: a link to the note goes") << QStringList{"N"} << "T>N d 1" << int(Qt::NoModifier)
                                                             << "";
        QTest::newRow("one, Ctrl: an undirected link is no match")
            << QStringList{"N"} << "T>N u 1" << int(Qt::ControlModifier) << "T>N u L1 o0 | T>N d L1 o6";
        QTest::newRow("one, Alt: a link from the target is no match")
            << QStringList{"N"} << "T>N d 1" << int(Qt::AltModifier) << "T>N d L1 o0 | N>T d L1 o6";
        QTest::newRow("one, another layer: no match") << QStringList{"N"} << "N>T u 0" << int(Qt::NoModifier)
                                                      << "N>T u L0 o0 | N>T u L1 o6";
        QTest::newRow("two, no keys: an undirected link stands")
            << QStringList{"N", "M"} << "N>T u 1" << int(Qt::NoModifier) << "N>T u L1 o0 | M>T u L1 o6";
        QTest::newRow("two, no keys: a directed one does not")
            << QStringList{"N", "M"} << "N>T d 1" << int(Qt::NoModifier) << "N>T d L1 o0 | N>T u L1 o6 | M>T u L1 o6";
        QTest::newRow("two, Ctrl: any link from the target stands")
            << QStringList{"N", "M"} << "T>N u 1" << int(Qt::ControlModifier) << "T>N u L1 o0 | T>M d L1 o6";
        QTest::newRow("two, Alt: a directed link to the target stands")
            << QStringList{"N", "M"} << "N>T d 1" << int(Qt::AltModifier) << "N>T d L1 o0 | M>T d L1 o6";
    }
    void matchRules()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, existing);
        QFETCH(int, keys);
        QFETCH(QString, after);
        Scene scene;
        showDocumentAtTop();
        const QStringList e = existing.split(' ');
        const QStringList ends = e[0].split('>');
        scene.linked(ends[0], ends[1], e[1] == "d", e[2].toInt());
        scene.select(selection);
        dropOn(scene, "N", QPoint(225, 15), Qt::KeyboardModifiers(keys));
        QCOMPARE(scene.links(), after);
        QCOMPARE(boundOf(scene, "N"), QString("0,0,50,30"));
        QVERIFY(!FunctionCheck::inFunction());
    }

    // Two notes dropped twice: two links, then nothing changes and nothing is recorded; nothing
    // moves either.
    void twoDroppedTwice()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"N", "M"});
        dropOn(scene, "N", QPoint(225, 15));
        QCOMPARE(scene.links(), QString("N>T u L1 o6 | M>T u L1 o6"));
        QCOMPARE(undoSteps(), 1);
        dropOn(scene, "N", QPoint(225, 15));
        QCOMPARE(scene.links(), QString("N>T u L1 o6 | M>T u L1 o6"));
        QCOMPARE(undoSteps(), 1);
        QCOMPARE(boundOf(scene, "M"), QString("0,100,50,30"));
        QVERIFY(!FunctionCheck::inFunction());
    }

    // Ctrl and Alt: the dragged notes become the target's children, placements and contents
    // alike; again, they stop being them. A connection point that has a parent gets no other.
    void hierarchy()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"N", "M"});
        const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
        const auto names = [&scene](const QVector<GeNode *> &nodes) {
            QStringList out;
            for (GeNode *n : nodes)
                out << scene.nameOf(n);
            return out.join(' ');
        };
        GeNode *t = scene.node("T");
        auto *tNote = static_cast<NoteRef *>(t)->note();
        dropOn(scene, "N", QPoint(225, 15), ctrlAlt);
        QCOMPARE(names(t->lowerNodeList()->list()), QString("N M"));
        QCOMPARE(names(scene.node("N")->upperNodeList()->list()), QString("T"));
        QCOMPARE(tNote->lowerNodeList()->count(), 2);
        QCOMPARE(static_cast<NoteRef *>(scene.node("M"))->note()->upperNodeList()->list(), QVector<PdeNode *>{tNote});
        QCOMPARE(scene.links(), QString());
        QCOMPARE(undoSteps(), 1);
        dropOn(scene, "N", QPoint(225, 15), ctrlAlt);
        QCOMPARE(names(t->lowerNodeList()->list()), QString());
        QCOMPARE(names(scene.node("N")->upperNodeList()->list()), QString());
        QCOMPARE(tNote->lowerNodeList()->count(), 0);
        QCOMPARE(undoSteps(), 2);

        // only one is a child: the other becomes one too
        scene.root->selectedRefList()->clear();
        scene.select({"N"});
        dropOn(scene, "N", QPoint(225, 15), ctrlAlt);
        scene.select({"M"});
        static_cast<NoteRef *>(scene.node("M"))->setConnector(true);
        scene.node("M")->appendToUpperNodeList(scene.node("K"));
        dropOn(scene, "N", QPoint(225, 15), ctrlAlt);
        QCOMPARE(names(t->lowerNodeList()->list()), QString("N"));
        QCOMPARE(names(scene.node("M")->upperNodeList()->list()), QString("K"));
        QCOMPARE(boundOf(scene, "N"), QString("0,0,50,30"));
    }

    // What can be a target: a note without Shift; a shape that is no background, with Shift
    // exactly when the setting links shapes with Shift; nothing that is carried or lies where a
    // carried element lies; the topmost qualifying element. Without a target the move acts.
    void targets_data()
    {
        QTest::addColumn<bool>("shiftLinksShapes");
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("dropAt");
        QTest::addColumn<QString>("linked"); // empty: N moved instead
        QTest::newRow("a note") << false << int(Qt::NoModifier) << "225,15" << "N>T u L1 o6";
        QTest::newRow("a note, Shift: none") << false << int(Qt::ShiftModifier) << "225,15" << "";
        QTest::newRow("a shape") << false << int(Qt::NoModifier) << "220,210" << "N>S u L1 o6";
        QTest::newRow("a shape, Shift: none") << false << int(Qt::ShiftModifier) << "220,210" << "";
        QTest::newRow("linked by Shift: a shape with Shift") << true << int(Qt::ShiftModifier) << "220,210" << "N>S u L1 o6";
        QTest::newRow("linked by Shift: no shape without") << true << int(Qt::NoModifier) << "220,210" << "";
        QTest::newRow("linked by Shift: still a note without") << true << int(Qt::NoModifier) << "225,15" << "N>T u L1 o6";
        QTest::newRow("a background shape: none") << false << int(Qt::NoModifier) << "420,210" << "";
        QTest::newRow("overlapping the dragged note's place: none") << false << int(Qt::NoModifier) << "80,40" << "";
        QTest::newRow("the topmost: the note on the shape") << false << int(Qt::NoModifier) << "280,245" << "N>W u L1 o6";
        QTest::newRow("the topmost with Shift: the shape under the note") << true << int(Qt::ShiftModifier) << "280,245"
                                                                           << "N>S u L1 o6";
    }
    void targets()
    {
        QFETCH(bool, shiftLinksShapes);
        QFETCH(int, keys);
        QFETCH(QString, dropAt);
        QFETCH(QString, linked);
        Scene scene;
        showDocumentAtTop();
        canvastest::view()->setShiftLinkShape(shiftLinksShapes);
        scene.select({"N"});
        const QPoint at = pointOf(dropAt);
        dropOn(scene, "N", at, Qt::KeyboardModifiers(keys));
        canvastest::view()->setShiftLinkShape(false);
        QCOMPARE(scene.links(), linked);
        if (linked.isEmpty())
            QCOMPARE(boundOf(scene, "N"), QString("%1,%2,50,30").arg(at.x() - 25).arg(at.y() - 15));
        else
            QCOMPARE(boundOf(scene, "N"), QString("0,0,50,30"));
    }

    // A chosen layer the document does not have makes no link nobody would see; the drop on the
    // target still ends the function, so nothing moves.
    void chosenLayerMissing()
    {
        Scene scene;
        showDocumentAtTop();
        scene.root->props()->setSelectedLayer(7);
        scene.select({"N"});
        dropOn(scene, "N", QPoint(225, 15));
        QCOMPARE(scene.links(), QString());
        QCOMPARE(boundOf(scene, "N"), QString("0,0,50,30"));
        QCOMPARE(undoSteps(), 0);
        QVERIFY(!FunctionCheck::inFunction());
    }

    // A single shape dropped in the empty box of a markup note goes into it and is laid out over
    // the box; the grouped note carried with it follows by as much. The second drop finds the box
    // taken: a link instead.
    void intoAMarkupNotesBox()
    {
        Scene scene;
        showDocumentAtTop();
        Container *box = static_cast<NoteRef *>(scene.node("K"))->incContainerList()->at(0);
        QVERIFY(box->bound());
        const int e = scene.root->props()->edgeWidth();
        const QPoint inside(600 + box->bound()->left + e + 1, box->bound()->top + e + 1);
        scene.select({"SH"});
        dropOn(scene, "SH", inside);
        QCOMPARE(box->node(), scene.node("SH"));
        QCOMPARE(scene.node("SH")->container(), box);
        const Rect *sh = scene.node("SH")->bound();
        QCOMPARE(QPoint(sh->left, sh->top), QPoint(600 + box->bound()->left + e, box->bound()->top + e));
        QCOMPARE(boundOf(scene, "G"), QString("%1,%2,30,20").arg(700 + sh->left - 600).arg(300 + sh->top - 300));
        QCOMPARE(scene.links(), QString());
        QCOMPARE(undoSteps(), 1);
        QVERIFY(!FunctionCheck::inFunction());
    }

    // The highlight is rendered where the target is and where it was, and nothing else: the
    // window then shows what a full render shows.
    void highlightRenderedInPlace()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"N"});
        PaintMainCtx *canvas = paintMainCtx();
        const auto shot = [this] { return window->grab().toImage(); };
        const auto fullShot = [&] {
            canvas->documentDirty = true;
            return shot();
        };
        const QColor blend(127, 127, 207); // half the text colour (0, 0, 160), half white
        const QPoint inT(240, 25 + top); // right of T's text
        QImage over;
        QImage overFull;
        QImage off;
        QImage offFull;
        quint64 rendersOver = 0;
        quint64 rendersOff = 0;
        quint64 before = 0;
        press(QPoint(25, 15));
        moveHeld(QPoint(26, 15));
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(26, 15));
            shot();
            before = canvas->documentRenders;
            dragEvent(QEvent::DragMove, QPoint(225, 15));
            QCOMPARE(linkNotesContext()->target.data(), scene.node("T"));
            over = shot();
            rendersOver = canvas->documentRenders;
            overFull = fullShot();
            dragEvent(QEvent::DragMove, QPoint(150, 150));
            QVERIFY(!linkNotesContext()->target);
            off = shot();
            rendersOff = canvas->documentRenders;
            offFull = fullShot();
            dragEvent(QEvent::Drop, QPoint(26, 15));
        };
        runPosted();
        QCOMPARE(rendersOver, before);
        QCOMPARE(rendersOff, rendersOver + 1);
        QCOMPARE(QColor(over.pixel(inT)), blend);
        QVERIFY(over == overFull);
        QCOMPARE(QColor(off.pixel(inT)), QColor(Qt::white));
        QVERIFY(off == offFull);
    }

    // A target removed during the drag is no target at the drop: the move acts; nothing of it is
    // painted.
    void targetRemovedDuringTheDrag()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"N"});
        press(QPoint(25, 15));
        moveHeld(QPoint(26, 15));
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(26, 15));
            dragEvent(QEvent::DragMove, QPoint(225, 15));
            QVERIFY(linkNotesContext()->target);
            scene.named["T"]->removeOnce();
            updateCanvas(window);
            window->grab();
            dragEvent(QEvent::Drop, QPoint(225, 15));
        };
        runPosted();
        QCOMPARE(scene.links(), QString());
        QCOMPARE(boundOf(scene, "N"), QString("200,0,50,30"));
    }

    // A drag that ended elsewhere shades no target once it is over; when its pointer came back
    // into the window the module is left following: the next drag links without a new start,
    // from what that drag carries.
    void aDragThatEndedElsewhere()
    {
        Scene scene;
        showDocumentAtTop();
        scene.select({"N"});
        press(QPoint(25, 15));
        moveHeld(QPoint(26, 15));
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, QPoint(26, 15));
            dragEvent(QEvent::DragMove, QPoint(225, 15));
        };
        runPosted();
        // the drag's end takes the target's shade away, before the pointer comes back
        QVERIFY(!linkNotesContext()->target);
        settle();
        QCOMPARE(QColor(window->grab().toImage().pixel(QPoint(240, 25 + top))), QColor(Qt::white));
        QEvent enter(QEvent::Enter);
        OnMainEnterEvent::fire(window, &enter);
        QVERIFY(linkNotesContext()->active);
        QVERIFY(!linkNotesContext()->target);
        settle();
        scene.root->selectedRefList()->clear();
        scene.named["N"]->setSelected(false);
        scene.select({"M"});
        dropOn(scene, "M", QPoint(225, 15));
        QCOMPARE(scene.links(), QString("M>T u L1 o6"));
        QVERIFY(!linkNotesContext()->active);
    }
};

QTEST_MAIN(TestLinkNotes)
#include "tst_linknotes.moc"
