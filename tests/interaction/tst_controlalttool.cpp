// The Ctrl+Alt link tool on a real (offscreen) main window: which key events start the mode and
// which events end it, the disc cursor (its size at each zoom, colour and hot spot), and what the
// wheel and a press do to links (the offset steps, each an undo step; connection points; the last
// of overlapping links; points beyond the ends or merely in line; notes over links; links on
// missing layers).
#include "shell/events/docevents.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/view/cursorutil.h"
#include "interaction/controlalttool.h"
#include "interaction/selectiontest.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <limits>

using namespace selectiontest;
using namespace windowtest;
using namespace com::vorlen::pinwell::ui::crud;

namespace {

const Qt::KeyboardModifiers CtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// Notes X and Y joined by XY (layer 0, width 4); notes P and Q joined diagonally by PQ; a
// connection point C joined to Y by YC.
struct Scene : NamedScene {
    Scene()
    {
        layer(4);
        named["X"] = placed(0, 0, 30, 30, "X");
        named["Y"] = placed(300, 0, 30, 30, "Y");
        named["XY"] = join(node("X"), node("Y"));
        named["P"] = placed(0, 200, 10, 10, "P");
        named["Q"] = placed(100, 300, 10, 10, "Q");
        named["PQ"] = join(node("P"), node("Q"));
        auto *c = placed(300, 400, 20, 20, "");
        c->setConnector(true);
        named["C"] = c;
        named["YC"] = join(node("Y"), c);
        registerElements();
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
    GeNode *node(const QString &name) const { return static_cast<GeNode *>(named[name]); }
    LinkRef *linkNamed(const QString &name) const { return static_cast<LinkRef *>(named[name]); }
    // "from>to:offset" per link placement, in the list's order.
    QString links() const
    {
        QStringList out;
        for (LinkRef *r : root->linkRefList()->list())
            out << QString("%1>%2:%3").arg(nameOf(r->fromNoteRef()), nameOf(r->toNoteRef())).arg(r->offset());
        return out.join(' ');
    }
};

} // namespace

class TestControlAltTool : public SelectionWindowTest {
    Q_OBJECT

    // A key event with the keys held; of a modifier key, Qt reports the keys with that key's own
    // toggled.
    void key(QEvent::Type type, Qt::KeyboardModifiers m, int k = Qt::Key_F)
    {
        QKeyEvent e(type, k, m);
        if (type == QEvent::KeyPress)
            OnMainWinKeyPress::fire(window, &e);
        else
            OnMainWinKeyRelease::fire(window, &e);
    }
    void moveWith(Qt::KeyboardModifiers m) { sendMouse(window, QEvent::MouseMove, 200, 200, Qt::NoButton, Qt::NoButton, m); }
    void wheel(const QPoint &at, int delta, Qt::Orientation axis = Qt::Vertical)
    {
        const QPointF p(at.x() + 0.7, at.y() + top + 0.7);
        const QPoint angle = axis == Qt::Vertical ? QPoint(0, delta) : QPoint(delta, 0);
        QWheelEvent e(p, QPointF(window->mapToGlobal(at)), QPoint(), angle, Qt::NoButton, CtrlAlt, Qt::NoScrollPhase, false);
        OnMainWinWheelEvent::fire(window, &e);
    }
    void click(const QPoint &at, Qt::MouseButton b = Qt::LeftButton)
    {
        sendMouse(window, QEvent::MouseButtonPress, at.x(), at.y() + top, b, b, CtrlAlt);
        sendMouse(window, QEvent::MouseButtonRelease, at.x(), at.y() + top, b, Qt::NoButton, CtrlAlt);
    }
    bool on() const { return controlAltToolCtx()->linkToolMode; }
    void enter()
    {
        key(QEvent::KeyPress, CtrlAlt);
        QVERIFY(on());
    }
    void runPosted() { QCoreApplication::sendPostedEvents(window, ToInvokeEvent::TypeId); }
    int undoSteps() const { return SingleDocUtil::instance()->undoList.size(); }

private slots:
    void initTestCase()
    {
        installParts();
        registerControlAltTool();
        com::vorlen::pinwell::AppStart::fire();
    }
    void cleanupTestCase() { stopListening(); }
    void init() { QVERIFY(openCanvas(0)); }
    void cleanup()
    {
        // any key ends the mode
        key(QEvent::KeyRelease, Qt::NoModifier);
        QVERIFY(!on());
        runPosted();
        closeCanvas();
    }

    // Each row: the key event, its keys, the drawing tool; whether the mode starts.
    void entering_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("tool");
        QTest::addColumn<bool>("starts");
        QTest::newRow("a press with Ctrl+Alt") << int(QEvent::KeyPress) << int(CtrlAlt) << int(Qt::Key_F) << 0 << true;
        QTest::newRow("Alt pressed while Ctrl is held") << int(QEvent::KeyPress) << int(Qt::ControlModifier)
                                                        << int(Qt::Key_Alt) << 0 << true;
        QTest::newRow("a release with Ctrl+Alt") << int(QEvent::KeyRelease) << int(CtrlAlt) << int(Qt::Key_F) << 0 << true;
        QTest::newRow("Ctrl+Alt with a keypad key") << int(QEvent::KeyPress) << int(CtrlAlt | Qt::KeypadModifier)
                                                    << int(Qt::Key_5) << 0 << true;
        QTest::newRow("Ctrl pressed alone") << int(QEvent::KeyPress) << int(Qt::NoModifier) << int(Qt::Key_Control) << 0
                                            << false;
        QTest::newRow("Alt alone") << int(QEvent::KeyPress) << int(Qt::AltModifier) << int(Qt::Key_F) << 0 << false;
        QTest::newRow("Ctrl+Alt+Shift") << int(QEvent::KeyPress) << int(CtrlAlt | Qt::ShiftModifier) << int(Qt::Key_F) << 0
                                        << false;
        QTest::newRow("a drawing tool") << int(QEvent::KeyPress) << int(CtrlAlt) << int(Qt::Key_F) << 3 << false;
    }
    void entering()
    {
        QFETCH(int, type);
        QFETCH(int, keys);
        QFETCH(int, key);
        QFETCH(int, tool);
        QFETCH(bool, starts);
        Scene scene;
        showDocumentAtTop();
        canvastest::view()->setCurrentTool(tool);
        this->key(QEvent::Type(type), Qt::KeyboardModifiers(keys), key);
        QCOMPARE(on(), starts);
        runPosted();
        QCOMPARE(window->cursor().shape(), starts ? Qt::BitmapCursor : Qt::ArrowCursor);
        canvastest::view()->setCurrentTool(0);
    }

    // Each row: what happens while the mode is on; whether it stays on.
    void leaving_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("stays");
        QTest::newRow("a key press, Ctrl and Alt still held") << "press" << false;
        QTest::newRow("a key release") << "release" << false;
        QTest::newRow("a move without keys") << "move" << false;
        QTest::newRow("a move with Shift added") << "move shift" << false;
        QTest::newRow("a move with Ctrl and Alt") << "move ctrl alt" << true;
    }
    void leaving()
    {
        QFETCH(QString, event);
        QFETCH(bool, stays);
        Scene scene;
        showDocumentAtTop();
        enter();
        runPosted();
        const QCursor *first = controlAltToolCtx()->circleCursor.get();
        if (event == "press")
            key(QEvent::KeyPress, CtrlAlt, Qt::Key_X);
        else if (event == "release")
            key(QEvent::KeyRelease, Qt::ControlModifier);
        else if (event == "move")
            moveWith(Qt::NoModifier);
        else if (event == "move shift")
            moveWith(CtrlAlt | Qt::ShiftModifier);
        else
            moveWith(CtrlAlt);
        QCOMPARE(on(), stays);
        runPosted();
        QCOMPARE(window->cursor().shape(), stays ? Qt::BitmapCursor : Qt::ArrowCursor);
        // a move in the mode makes the disc again
        if (stays)
            QVERIFY(controlAltToolCtx()->circleCursor.get() != first);
        // off, the wheel does nothing; the next key event with Ctrl and Alt starts it again
        if (!stays) {
            wheel(QPoint(165, 15), 120);
            QCOMPARE(scene.links(), QString("X>Y:0 P>Q:0 Y>C:0"));
            key(QEvent::KeyPress, CtrlAlt);
            QVERIFY(on());
        }
    }

    // The disc: int(scale x 10 + 1) pixels across, up to 256; the text colour at alpha 100 in the
    // middle, transparent in the corners; the hot spot in the middle.
    void disc_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("side");
        QTest::newRow("1:1") << 100 << 11;
        QTest::newRow("about 2:1") << 131 << 21;
        QTest::newRow("1:10") << 0 << 2;
        QTest::newRow("10:1") << 200 << 101;
        QTest::newRow("the largest zoom: held at 256") << 500 << 256;
    }
    void disc()
    {
        QFETCH(int, zoom);
        QFETCH(int, side);
        Scene scene;
        canvastest::setView(zoom, 0, top);
        enter();
        const QCursor *cursor = controlAltToolCtx()->circleCursor.get();
        QVERIFY(cursor);
        const QImage picture = cursor->pixmap().toImage();
        QCOMPARE(picture.size(), QSize(side, side));
        QCOMPARE(cursor->hotSpot(), QPoint(side / 2, side / 2));
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
        if (side > 2) {
            const QColor middle = picture.pixelColor(side / 2, side / 2);
            QCOMPARE(middle.alpha(), 100);
            // stored premultiplied
            QVERIFY(qAbs(middle.blue() - 160) <= 3);
            QCOMPARE(middle.red(), 0);
        }
        runPosted();
        QCOMPARE(window->cursor().pixmap().size(), QSize(side, side));
    }

    // A wheel step over XY: towards the user 2 less, away from the user (or no step) 2 more; each
    // step is its own undo step. Horizontal wheels count the same.
    void wheelShifts_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("offset");
        QTest::newRow("towards the user") << -120 << int(Qt::Vertical) << -2;
        QTest::newRow("away from the user") << 120 << int(Qt::Vertical) << 2;
        QTest::newRow("no step") << 0 << int(Qt::Vertical) << 2;
        QTest::newRow("sideways") << -15 << int(Qt::Horizontal) << -2;
    }
    void wheelShifts()
    {
        QFETCH(int, delta);
        QFETCH(int, axis);
        QFETCH(int, offset);
        Scene scene;
        showDocumentAtTop();
        enter();
        wheel(QPoint(165, 15), delta, Qt::Orientation(axis));
        QCOMPARE(scene.links(), QString("X>Y:%1 P>Q:0 Y>C:0").arg(offset));
        QCOMPARE(undoSteps(), 1);
        // the shifted link is met on its shifted line: 6 from it is within 2 + 5, 8 from where it
        // was is not
        wheel(QPoint(165, 15 + offset * 4), delta, Qt::Orientation(axis));
        QCOMPARE(scene.links(), QString("X>Y:%1 P>Q:0 Y>C:0").arg(2 * offset));
        QCOMPARE(undoSteps(), 2);
        SingleDocUtil::instance()->undo();
        QCOMPARE(scene.links(), QString("X>Y:%1 P>Q:0 Y>C:0").arg(offset));
    }

    // Where the wheel and a press find a link, and which one.
    void hits_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("afterWheel");
        QTest::addColumn<QString>("afterClick");
        QTest::newRow("on a link") << "" << QPoint(165, 20) << "X>Y:2 P>Q:0 Y>C:0" << "P>Q:0 Y>C:0";
        QTest::newRow("8 off it: nothing") << "" << QPoint(165, 23) << "X>Y:0 P>Q:0 Y>C:0" << "X>Y:0 P>Q:0 Y>C:0";
        QTest::newRow("beyond both ends of a diagonal link") << "" << QPoint(112, 312) << "X>Y:0 P>Q:0 Y>C:0"
                                                             << "X>Y:0 P>Q:0 Y>C:0";
        QTest::newRow("a link to a connection point: the press only") << "" << QPoint(312, 200) << "X>Y:0 P>Q:0 Y>C:0"
                                                                      << "X>Y:0 P>Q:0";
        QTest::newRow("overlapping links: the last of the list") << "twin" << QPoint(165, 15)
                                                                 << "X>Y:0 P>Q:0 Y>C:0 X>Y:2" << "X>Y:0 P>Q:0 Y>C:0";
        QTest::newRow("a link on a missing layer: nothing") << "missing" << QPoint(165, 15) << "X>Y:0 P>Q:0 Y>C:0"
                                                            << "X>Y:0 P>Q:0 Y>C:0";
        // In line with a link is not on it: the linked note's middle, or far beyond the end.
        QTest::newRow("the middle of a linked note: nothing") << "" << QPoint(15, 15) << "X>Y:0 P>Q:0 Y>C:0"
                                                              << "X>Y:0 P>Q:0 Y>C:0";
        QTest::newRow("in line, far beyond the end: nothing") << "" << QPoint(700, 15) << "X>Y:0 P>Q:0 Y>C:0"
                                                              << "X>Y:0 P>Q:0 Y>C:0";
        QTest::newRow("a note lying over the link: nothing") << "note over" << QPoint(165, 15) << "X>Y:0 P>Q:0 Y>C:0"
                                                             << "X>Y:0 P>Q:0 Y>C:0";
        QTest::newRow("a background shape under the link: the link")
            << "tray under" << QPoint(165, 20) << "X>Y:2 P>Q:0 Y>C:0" << "P>Q:0 Y>C:0";
    }
    void hits()
    {
        QFETCH(QString, setting);
        QFETCH(QPoint, at);
        QFETCH(QString, afterWheel);
        QFETCH(QString, afterClick);
        Scene scene;
        showDocumentAtTop();
        if (setting == "twin") {
            scene.named["XY2"] = scene.join(scene.node("X"), scene.node("Y"));
            registerElements();
        } else if (setting == "missing") {
            scene.linkNamed("XY")->link()->setLayer(3);
        } else if (setting == "note over") {
            scene.placed(150, 5, 30, 20, "N");
            registerElements();
        } else if (setting == "tray under") {
            scene.shapeAt(100, -50, 200, 100)->setAsBackground(true);
            registerElements();
        }
        enter();
        wheel(at, 120);
        QCOMPARE(scene.links(), afterWheel);
        const int steps = undoSteps();
        click(at, Qt::RightButton);
        QCOMPARE(scene.links(), afterClick);
        QCOMPARE(undoSteps(), steps + (afterClick != afterWheel ? 1 : 0));
        if (afterClick != afterWheel) {
            SingleDocUtil::instance()->undo();
            QCOMPARE(scene.links(), afterWheel);
        }
    }

    // The offset stops at the ends of its range.
    void offsetSaturates_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("delta");
        QTest::newRow("the largest, up") << std::numeric_limits<int>::max() << 120;
        QTest::newRow("the smallest, down") << std::numeric_limits<int>::min() << -120;
    }
    void offsetSaturates()
    {
        QFETCH(int, from);
        QFETCH(int, delta);
        Scene scene;
        showDocumentAtTop();
        LinkRef *xy = scene.linkNamed("XY");
        enter();
        // the point on the shifted line, as the tool computes it
        xy->setOffset(from);
        const std::optional<com::vorlen::utils::LinkSegment> s = com::vorlen::utils::offsetLinkSegment(xy);
        QVERIFY(s);
        wheelLinkOffset(window, (s->toEnd.x() + s->fromEnd.x()) / 2, (s->toEnd.y() + s->fromEnd.y()) / 2, delta);
        QCOMPARE(xy->offset(), from);
    }
};

QTEST_MAIN(TestControlAltTool)
#include "tst_controlalttool.moc"
