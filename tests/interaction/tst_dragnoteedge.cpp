// Resizing by the borders on a real (offscreen) main window: which band the pointer is on and the
// cursor it shows (the band widening once on it, the node above hiding the bands below,
// background shapes, the note edited in place, drawing tools); what a drag of a note's or a
// shape's border or corner does to its bound within the minimum sizes; the press's side effects,
// the one undo step of the release, the markup notes that hold the element, and an element
// removed during the resize.
#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/view/cursorutil.h"
#include "interaction/dragnoteedge.h"
#include "interaction/selectiontest.h"

#include <limits>

using namespace selectiontest;
using namespace windowtest;

namespace {

// A wide note W, a note N 19 wide and a note M 20 wide, a shape S, a note T whose left border a
// note U above it covers, a background shape G over a note H, and a connection point C.
struct Scene : NamedScene {
    Scene()
    {
        root->props()->setHalfDragNoteEdgeWidth(2);
        named["W"] = placed(0, 0, 200, 50, "W");
        named["N"] = placed(0, 100, 19, 40, "N");
        named["M"] = placed(0, 200, 20, 40, "M");
        named["S"] = shapeAt(300, 0, 100, 100);
        named["T"] = placed(250, 120, 100, 50, "T");
        named["U"] = placed(240, 110, 40, 40, "U");
        named["H"] = placed(320, 420, 60, 40, "H");
        auto *g = shapeAt(300, 400, 100, 100);
        g->setAsBackground(true);
        named["G"] = g;
        auto *c = placed(0, 300, 100, 100, QString());
        c->setConnector(true);
        named["C"] = c;
        registerElements();
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
    NoteRef *note(const QString &name) const { return static_cast<NoteRef *>(named[name]); }
};

QPoint pointOf(const QString &text)
{
    const QStringList xy = text.simplified().split(',');
    return QPoint(xy[0].toInt(), xy[1].toInt());
}

} // namespace

class TestDragNoteEdge : public SelectionWindowTest {
    Q_OBJECT

    // The cursor the window has once the deferred changes are applied.
    Qt::CursorShape cursor()
    {
        QCoreApplication::sendPostedEvents();
        return window->cursor().shape();
    }
    void hover(const QPoint &p) { hoverAt(window, p.x(), p.y() + top); }
    void hoverAll(const QString &points)
    {
        for (const QString &p : points.split(';'))
            hover(pointOf(p));
    }
    // A press on the point after the pointer came there, moves with the button held, a release.
    void drag(const QPoint &from, const QString &moves, Qt::MouseButton button = Qt::LeftButton)
    {
        hover(from);
        mouse(QEvent::MouseButtonPress, from.x(), from.y(), Qt::NoModifier, button);
        QPoint last = from;
        for (const QString &p : moves.split(';', Qt::SkipEmptyParts)) {
            last = pointOf(p);
            mouse(QEvent::MouseMove, last.x(), last.y(), Qt::NoModifier, button);
        }
        mouse(QEvent::MouseButtonRelease, last.x(), last.y(), Qt::NoModifier, button);
    }
    // "left,width" of a note (its height follows its text), the whole bound of a shape.
    static QString boundText(const GraphicElement *e)
    {
        const auto *node = static_cast<const GeNode *>(e);
        const Rect *b = node->bound();
        if (node->typeCode() == TypeNoteRef)
            return QString("%1,%2").arg(b->left).arg(b->width);
        return rectText(b);
    }

private slots:
    void initTestCase()
    {
        installParts();
        registerPaintMain();
        registerDragNoteEdge();
        com::vorlen::pinwell::AppStart::fire();
        listen(com::vorlen::utils::makeLoop(OnFunctionStart::create([this](MainWindow *, QString name) { log << "start:" + name; })));
        listen(com::vorlen::utils::makeLoop(OnDragNoteEdgeWidthChanged::create([this](MainWindow *, NoteRef *n) {
            log << "width:" + QString::number(n->bound()->width);
        })));
    }
    void cleanupTestCase() { stopListening(); }
    void init() { QVERIFY(openCanvas(0)); }
    void cleanup()
    {
        // a pointer away from every element leaves the state as a new run has it
        QCoreApplication::sendPostedEvents();
        closeCanvas();
    }

    // Each row: pointer positions (document points) without buttons; the cursor after the last,
    // the element and the code of the band found.
    void band_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("edge");
        const int hor = Qt::SizeHorCursor;
        const int ver = Qt::SizeVerCursor;
        const int fdiag = Qt::SizeFDiagCursor;
        const int bdiag = Qt::SizeBDiagCursor;
        const int none = Qt::ArrowCursor;
        QTest::newRow("3 right of a wide note's left border") << "" << "3,25" << hor << "W" << int(EdgeLeft);
        QTest::newRow("6 right of it: nothing") << "" << "100,25; 6,25" << none << "none" << 0;
        QTest::newRow("the band is wider once on it: 14") << "" << "3,25; 14,25" << hor << "W" << int(EdgeLeft);
        QTest::newRow("but not 15") << "" << "3,25; 15,25" << none << "none" << 0;
        QTest::newRow("the right border") << "" << "197,25" << hor << "W" << int(EdgeRight);
        QTest::newRow("on the border line itself") << "" << "0,25" << hor << "W" << int(EdgeLeft);
        QTest::newRow("a note 19 wide is not widened") << "" << "3,120; 6,120" << none << "none" << 0;
        QTest::newRow("a note 20 wide is") << "" << "3,220; 9,220" << hor << "M" << int(EdgeLeft);
        QTest::newRow("above a note's top: nothing") << "" << "3,-1" << none << "none" << 0;
        QTest::newRow("a note's top border is no band") << "" << "100,1" << none << "none" << 0;
        QTest::newRow("a note above hides the band below") << "" << "253,140" << none << "none" << 0;
        QTest::newRow("shape left") << "" << "301,50" << hor << "S" << int(EdgeLeft);
        QTest::newRow("shape right") << "" << "399,50" << hor << "S" << int(EdgeRight);
        QTest::newRow("shape top") << "" << "350,1" << ver << "S" << int(EdgeTop);
        QTest::newRow("shape bottom") << "" << "350,99" << ver << "S" << int(EdgeBottom);
        QTest::newRow("shape top-left") << "" << "301,1" << fdiag << "S" << int(EdgeTopLeft);
        QTest::newRow("shape bottom-left") << "" << "301,99" << bdiag << "S" << int(EdgeBottomLeft);
        QTest::newRow("shape top-right") << "" << "399,1" << bdiag << "S" << int(EdgeTopRight);
        QTest::newRow("shape bottom-right") << "" << "399,99" << fdiag << "S" << int(EdgeBottomRight);
        QTest::newRow("shape widened once on a band") << "" << "301,50; 313,50" << hor << "S" << int(EdgeLeft);
        QTest::newRow("shape middle") << "" << "350,50" << none << "none" << 0;
        QTest::newRow("a background shape has no band") << "" << "301,450" << none << "none" << 0;
        QTest::newRow("and hides nothing") << "" << "321,440" << hor << "H" << int(EdgeLeft);
        QTest::newRow("selectable background: a band") << "background" << "301,450" << hor << "G" << int(EdgeLeft);
        QTest::newRow("selectable background hides") << "background" << "321,440" << none << "none" << 0;
        QTest::newRow("a drawing tool: no band") << "tool" << "3,25" << none << "none" << 0;
        // a file may hold any band width: the sums do not overflow
        QTest::newRow("the largest band width: everywhere") << "largest" << "100,25" << hor << "S" << int(EdgeRight);
        QTest::newRow("the largest band width, not widened") << "largest" << "100,25; 100,26" << hor << "S"
                                                             << int(EdgeRight);
        QTest::newRow("a negative band width: none") << "negative" << "0,25" << none << "none" << 0;
    }
    void band()
    {
        QFETCH(QString, setting);
        QFETCH(QString, points);
        QFETCH(int, shape);
        QFETCH(QString, element);
        QFETCH(int, edge);
        Scene scene;
        showDocumentAtTop();
        canvastest::view()->setSelectBackgroundGe(setting == "background");
        if (setting == "tool")
            canvastest::view()->setCurrentTool(1);
        else if (setting == "largest")
            scene.root->props()->setHalfDragNoteEdgeWidth(std::numeric_limits<int>::max());
        else if (setting == "negative")
            scene.root->props()->setHalfDragNoteEdgeWidth(-3);
        // away from everything first: no band found before
        hover(QPoint(-5000, -5000));
        hoverAll(points);
        const DragNoteEdgeState *st = dragNoteEdgeState();
        QCOMPARE(scene.nameOf(st->element.data()), element);
        QCOMPARE(st->onEdge, element != "none");
        if (element != "none")
            QCOMPARE(st->edgeCode, edge);
        if (setting != "tool")
            QCOMPARE(int(cursor()), shape);
        const QPoint last = pointOf(points.split(';').last());
        if (setting != "tool") {
            QCOMPARE(st->pointX, last.x());
            QCOMPARE(st->pointY, last.y());
        }
    }

    // While a note is edited in place, the pointer over its text leaves the cursor to the editor;
    // its bands still work.
    void editedTextKeepsItsCursor_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("edited") << true;
        QTest::newRow("not edited") << false;
    }
    void editedTextKeepsItsCursor()
    {
        QFETCH(bool, editing);
        Scene scene;
        showDocumentAtTop();
        if (editing)
            scene.root->setEditingNoteRef(scene.note("W"));
        hover(QPoint(3, 25));
        QCOMPARE(cursor(), Qt::SizeHorCursor);
        hover(QPoint(100, 25));
        QCOMPARE(dragNoteEdgeState()->insideEditedText, editing);
        QCOMPARE(cursor(), editing ? Qt::SizeHorCursor : Qt::ArrowCursor);
        // the text begins twice the band's half width in
        hover(QPoint(3, 25));
        QVERIFY(!dragNoteEdgeState()->insideEditedText);
        hover(QPoint(4, 25));
        QCOMPARE(dragNoteEdgeState()->insideEditedText, editing);
        scene.root->setEditingNoteRef(nullptr);
    }

    // Each row: the press point, the moves with the button held; the bound after the release.
    void resize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QString>("after");
        QTest::newRow("note's left border, stopping at 30")
            << "W" << "1,25" << "100,25; 171,25; 190,25" << "170,30";
        QTest::newRow("note's right border, stopping at 30")
            << "W" << "199,25" << "100,25; 29,25; 20,25" << "0,30";
        QTest::newRow("note's right border outward") << "W" << "199,25" << "259,25" << "0,260";
        QTest::newRow("connection point stops at 20")
            << "C" << "1,350" << "81,350; 82,350; 95,350" << "80,20";
        QTest::newRow("shape's bottom-right corner past its top-left")
            << "S" << "399,99" << "300,0; 250,-50" << "300,0,30,30";
        QTest::newRow("shape's left border past right - 30: unchanged")
            << "S" << "301,50" << "380,50" << "300,0,100,100";
        QTest::newRow("shape's left border stays at its last width")
            << "S" << "301,50" << "351,50; 380,50" << "350,0,50,100";
        QTest::newRow("shape's left border") << "S" << "301,50" << "321,50" << "320,0,80,100";
        QTest::newRow("shape's right border") << "S" << "399,50" << "419,50" << "300,0,120,100";
        QTest::newRow("shape's top border") << "S" << "350,1" << "350,21" << "300,20,100,80";
        QTest::newRow("shape's bottom border") << "S" << "350,99" << "350,119" << "300,0,100,120";
        QTest::newRow("shape's bottom border past the top: unchanged") << "S" << "350,99" << "350,10" << "300,0,100,100";
        QTest::newRow("top-left corner clamps") << "S" << "301,1" << "500,500" << "370,70,30,30";
        QTest::newRow("bottom-left corner") << "S" << "301,99" << "311,89" << "310,0,90,90";
        QTest::newRow("top-right corner clamps") << "S" << "399,1" << "200,200" << "300,70,30,30";
        QTest::newRow("top-right corner") << "S" << "399,1" << "409,-9" << "300,-10,110,110";
    }
    void resize()
    {
        QFETCH(QString, name);
        QFETCH(QString, press);
        QFETCH(QString, moves);
        QFETCH(QString, after);
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            Scene scene;
            showDocumentAtTop();
            log.clear();
            drag(pointOf(press), moves, button);
            QCOMPARE(boundText(scene.named[name]), after);
            QVERIFY(!dragNoteEdgeState()->resizing);
            QCOMPARE(log.first(), QString("start:resize"));
        }
    }

    // Neither border makes a note narrower than its widest character and its two edges.
    void neverBelowTheWidestCharacter_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("rightStays");
        QTest::newRow("left border") << "1,25" << "160,25" << true;
        QTest::newRow("right border") << "199,25" << "40,25" << false;
    }
    void neverBelowTheWidestCharacter()
    {
        QFETCH(QString, press);
        QFETCH(QString, move);
        QFETCH(bool, rightStays);
        Scene scene;
        showDocumentAtTop();
        NoteRef *w = scene.note("W");
        w->note()->setText("WM");
        w->setUseDefaultStyle(false);
        w->setFontName(TestFamily);
        w->setFontSize(48);
        const int least = com::vorlen::utils::minimumNoteWidth(w);
        QVERIFY2(least > 30 && least < 160, qPrintable(QString::number(least)));
        drag(pointOf(press), move);
        QCOMPARE(w->bound()->width, least);
        QCOMPARE(w->bound()->left, rightStays ? 200 - least : 0);
    }

    // The press announces the resize and changes nothing; the first change of the width turns the
    // note's auto-fit off; every change of the width is announced with the note, measured
    // already; the release closes one undo step.
    void noteResizeIsOneUndoStep()
    {
        Scene scene;
        showDocumentAtTop();
        NoteRef *w = scene.note("W");
        w->setAutofit(true);
        auto *util = SingleDocUtil::instance();
        hover(QPoint(199, 25));
        mouse(QEvent::MouseButtonPress, 199, 25);
        QVERIFY(w->autofit());
        QVERIFY(dragNoteEdgeState()->resizing);
        mouse(QEvent::MouseMove, 199, 30); // the same width: no change
        QVERIFY(w->autofit());
        mouse(QEvent::MouseMove, 219, 25);
        QVERIFY(!w->autofit());
        mouse(QEvent::MouseMove, 219, 30); // the same width: no change
        mouse(QEvent::MouseMove, 239, 25);
        QCOMPARE(log, (QStringList{"start:resize", "width:220", "width:240"}));
        QVERIFY(w->bound()->height < 50); // measured to its one line
        QCOMPARE(util->undoList.size(), 0);
        mouse(QEvent::MouseButtonRelease, 239, 25);
        QCOMPARE(util->undoList.size(), 1);
        util->undo();
        QCOMPARE(rectText(w->bound()), QString("0,0,200,50"));
        QVERIFY(w->autofit());
    }

    // A press and release on a band that change no bound (no move, a move along the border, a
    // move the minimum refuses) leave the document as it was: no undo step, the redo steps kept,
    // nothing recorded, a note still fitting its text and its holders not measured again.
    void pressAndReleaseWithoutAChange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::newRow("note's left border") << "W" << "3,25" << "" << Qt::KeyboardModifiers();
        QTest::newRow("note's right border") << "W" << "197,25" << "" << Qt::KeyboardModifiers();
        QTest::newRow("note's left border, Ctrl+Alt") << "W" << "3,25" << "" << (Qt::ControlModifier | Qt::AltModifier);
        QTest::newRow("along a note's border") << "W" << "197,25" << "197,40; 197,10" << Qt::KeyboardModifiers();
        QTest::newRow("a note narrower than 30 refused") << "W" << "3,25" << "190,25" << Qt::KeyboardModifiers();
        QTest::newRow("shape's corner") << "S" << "399,99" << "" << Qt::KeyboardModifiers();
        QTest::newRow("shape's border past the other") << "S" << "301,50" << "390,50" << Qt::KeyboardModifiers();
    }
    void pressAndReleaseWithoutAChange()
    {
        QFETCH(QString, name);
        QFETCH(QString, press);
        QFETCH(QString, moves);
        QFETCH(Qt::KeyboardModifiers, keys);
        Scene scene;
        showDocumentAtTop();
        NoteRef *w = scene.note("W");
        w->setAutofit(true);
        // a shape S shown in the markup note H: a change of S would measure H again
        auto *s = static_cast<ShapeRef *>(scene.named["S"]);
        NoteRef *holder = scene.note("H");
        holder->note()->setText(QStringLiteral("\\<inc:\"a\">"));
        holder->setTextMode(int(TextMode::OX_TEXT));
        auto *c = scene.attached(new Container());
        holder->appendToIncContainerList(c);
        c->setId("a");
        c->setNode(s);
        s->setContainer(c);
        registerElements();
        const QString holderBound = rectText(holder->bound());
        auto *util = SingleDocUtil::instance();
        // a step taken back: a click must not cost its redo
        static_cast<GeNode *>(scene.named["U"])->modifyBound(new Rect(240, 110, 41, 40));
        util->commit();
        util->undo();
        QCOMPARE(util->redoList.size(), 1);
        const QString before = boundText(scene.named[name]);
        const QPoint at = pointOf(press);
        hover(at);
        mouse(QEvent::MouseButtonPress, at.x(), at.y(), keys);
        QPoint last = at;
        for (const QString &p : moves.split(';', Qt::SkipEmptyParts)) {
            last = pointOf(p);
            mouse(QEvent::MouseMove, last.x(), last.y(), keys);
        }
        mouse(QEvent::MouseButtonRelease, last.x(), last.y(), keys);
        QVERIFY(!dragNoteEdgeState()->resizing);
        QCOMPARE(log.first(), QString("start:resize"));
        QCOMPARE(boundText(scene.named[name]), before);
        QVERIFY(w->autofit());
        QCOMPARE(rectText(holder->bound()), holderBound);
        QCOMPARE(util->undoList.size(), 0);
        QCOMPARE(util->redoList.size(), 1);
        QVERIFY(!util->transaction);
    }

    // A shape shown in a markup note's container: the release measures that note again, and the
    // note holding that one, and so on up; a circle of holders is walked once.
    void releaseMeasuresTheHolders_data()
    {
        QTest::addColumn<bool>("circle");
        QTest::newRow("a chain") << false;
        QTest::newRow("a circle") << true;
    }
    void releaseMeasuresTheHolders()
    {
        QFETCH(bool, circle);
        Scene scene;
        showDocumentAtTop();
        ShapeRef *s = static_cast<ShapeRef *>(scene.named["S"]);
        const auto holder = [&](const QString &text, const QString &id, GeNode *shown, int left) {
            NoteRef *n = scene.placed(left, 600, 10, 10, text);
            n->setTextMode(int(TextMode::OX_TEXT));
            auto *c = scene.attached(new Container());
            n->appendToIncContainerList(c);
            c->setId(id);
            c->setNode(shown);
            shown->setContainer(c);
            return n;
        };
        const QString inc = QStringLiteral("\\<inc:\"%1\">");
        NoteRef *inner = holder(circle ? inc.arg("a") + inc.arg("c") : inc.arg("a"), "a", s, 600);
        NoteRef *outer = holder(inc.arg("b"), "b", inner, 800);
        if (circle) {
            auto *back = scene.attached(new Container());
            inner->appendToIncContainerList(back);
            back->setId("c");
            back->setNode(outer);
            outer->setContainer(back);
        }
        registerElements();
        hover(QPoint(399, 50));
        mouse(QEvent::MouseButtonPress, 399, 50);
        mouse(QEvent::MouseMove, 419, 50);
        QCOMPARE(inner->bound()->width, 10);
        mouse(QEvent::MouseButtonRelease, 419, 50);
        QCOMPARE(s->bound()->width, 120);
        QVERIFY(!dragNoteEdgeState()->resizing);
        if (circle)
            return; // each holds the other: their sizes feed each other, the walk ends all the same
        QCOMPARE(inner->bound()->width, 120 + 2 * Edge);
        QCOMPARE(outer->bound()->width, 120 + 4 * Edge);
    }

    // The element removed while it is resized (a Delete): the moves leave it alone and the
    // release closes the resize all the same.
    void elementRemovedDuringTheResize()
    {
        Scene scene;
        showDocumentAtTop();
        QPointer<GraphicElement> s = scene.named["S"];
        hover(QPoint(399, 50));
        mouse(QEvent::MouseButtonPress, 399, 50);
        mouse(QEvent::MouseMove, 419, 50);
        s->removeOnce();
        mouse(QEvent::MouseMove, 439, 50);
        mouse(QEvent::MouseButtonRelease, 439, 50);
        QVERIFY(!dragNoteEdgeState()->resizing);
        QVERIFY(!dragNoteEdgeState()->elementInDocument());
    }

    // With a drawing tool a press on a band starts nothing.
    void noResizeWithADrawingTool()
    {
        Scene scene;
        showDocumentAtTop();
        hover(QPoint(3, 25));
        canvastest::view()->setCurrentTool(2);
        mouse(QEvent::MouseButtonPress, 3, 25);
        QVERIFY(!dragNoteEdgeState()->resizing);
        mouse(QEvent::MouseMove, 50, 25);
        mouse(QEvent::MouseButtonRelease, 50, 25);
        QCOMPARE(boundText(scene.named["W"]), QString("0,200"));
    }
};

QTEST_MAIN(TestDragNoteEdge)
#include "tst_dragnoteedge.moc"
