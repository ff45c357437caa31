// Hierarchy connectors: the route from a node to each lower node by arrangement and corner
// style, the bus positions, the side ticks, and the nodes that draw nothing.
#include "canvas/paint/arrangementpainter.h"
#include "canvas/painttest.h"

using namespace painttest;

namespace {

// Ten significant digits drop the rounding noise that recovering a control point leaves, so 110
// prints as "110" and the expected strings can be compared exactly.
QString num(double v) { return QString::number(v, 'g', 10); }

// "M x y", "L x y" and "Q cx cy x y" (a quadratic segment, which the path keeps as a cubic).
QString describe(const QPainterPath &path)
{
    QStringList out;
    // The current point of the path, needed because a curve's control point is recovered relative
    // to where the curve starts.
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out << "M " + num(e.x) + " " + num(e.y);
        } else if (e.isLineTo()) {
            out << "L " + num(e.x) + " " + num(e.y);
        } else if (e.isCurveTo()) {
            const QPointF c1(e.x, e.y);
            const QPainterPath::Element end = path.elementAt(i + 2);
            // quadTo stores its first cubic control two thirds of the way from the start to the
            // quadratic control, so 1.5 times that step restores it: from (150, 90) with c1 at y
            // 103.33, 90 + 1.5 * 13.33 = 110. This holds only for curves made by quadTo, as the
            // second cubic control is not looked at.
            const QPointF control = last + 1.5 * (c1 - last);
            out << "Q " + num(control.x()) + " " + num(control.y()) + " " + num(end.x) + " " + num(end.y);
            // A cubic takes three elements; with the loop's own ++i this steps past its two data
            // elements.
            i += 2;
            // The continue skips the shared update below, so the end point is kept here for a
            // curve that follows directly.
            last = QPointF(end.x, end.y);
            continue;
        }
        last = QPointF(e.x, e.y);
    }
    return out.join(' ');
}

// Connectors come first and then ticks, both in the order the painter returned them without
// sorting, so the expected lists check that order too.
QStringList describe(const ArrangementLines &lines)
{
    QStringList out;
    for (const QPainterPath &p : lines.connectors)
        out << describe(p);
    for (const ArrangementTick &t : lines.ticks)
        out << QString("%1 %2 %3 %4 %5").arg(t.side).arg(t.line.x1()).arg(t.line.y1()).arg(t.line.x2()).arg(t.line.y2());
    return out;
}

// A change that routes() makes to the finished tree before asking for its lines; Plain makes none.
enum Variant { Plain, HiddenLayer, ConnectionPoint, MissingLayer };

// The node (0, 0, 100, 40) on a layer of width 2, with the given lower nodes.
struct Tree : Styled {
    NoteRef *node;
    Tree(int arrangement, int mode, int cascade, const QVector<QRect> &lower)
    {
        layer(2);
        node = placed(0, 0, 100, 40, QString());
        node->setLowerArrangement(arrangement);
        node->setMindLinkMode(mode);
        node->setCascadeOffset(cascade);
        // The list order matters: the "both sides" row expects its connectors in this order,
        // though its ticks come left first.
        for (const QRect &r : lower)
            node->appendToLowerNodeList(placed(r.x(), r.y(), r.width(), r.height(), QString()));
    }
};

} // namespace

class TestArrangementPainter : public QObject {
    Q_OBJECT
    HookRecorder *m_recorder = nullptr;

private slots:
    void initTestCase() { m_recorder = new HookRecorder; }
    void cleanupTestCase() { delete m_recorder; }

    // In every row the node's centre is (50, 20). Connectors start 1 outside its edge and stop 1
    // short of the lower node, half the layer's width of 2, and a tick is 12 long about the middle
    // of its side.
    void routes_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("cascade");
        QTest::addColumn<QVector<QRect>>("lower");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("lines");
        const int lr = int(MindArrangement::LeftAndRight);
        const int tb = int(MindArrangement::TopAndBottom);
        const int vh = int(MindArrangement::VertToHorz);
        const int hv = int(MindArrangement::HorzToVert);
        const int line = int(MindLinkMode::Line);
        const int tangent = int(MindLinkMode::Tangent);
        const QRect rightBelow(200, 100, 80, 20);
        // The bus lies halfway between the facing edges, (100 + 200) / 2 = 150. The corner is 20,
        // so the vertical run stops at 90, before the lower node's centre line at 110.
        QTest::newRow("right, corner") << lr << line << 0 << QVector<QRect>{rightBelow} << int(Plain)
                                       << QStringList{"M 101 20 L 150 20 L 150 90 Q 150 110 170 110 L 199 110",
                                                      "Right 100 14 100 26"};
        // A cascade offset other than 0 fixes the bus at that distance from the node's edge, 100 +
        // 10 = 110, instead of halfway.
        QTest::newRow("right, cascade offset 10")
            << lr << line << 10 << QVector<QRect>{rightBelow} << int(Plain)
            << QStringList{"M 101 20 L 110 20 L 110 90 Q 110 110 130 110 L 199 110", "Right 100 14 100 26"};
        // The curve starts at the same point as with a corner but runs on to the lower node,
        // leaving no straight last piece.
        QTest::newRow("right, tangent") << lr << tangent << 0 << QVector<QRect>{rightBelow} << int(Plain)
                                        << QStringList{"M 101 20 L 150 20 L 150 90 Q 150 110 199 110", "Right 100 14 100 26"};
        QTest::newRow("left") << lr << line << 0 << QVector<QRect>{QRect(-200, 100, 80, 20)} << int(Plain)
                              << QStringList{"M -1 20 L -60 20 L -60 90 Q -60 110 -80 110 L -119 110", "Left 0 14 0 26"};
        // The centre lines are only 10 apart (20 and 30), less than the usual corner of 20, so the
        // corner shrinks to 10 and starts right on the bus.
        QTest::newRow("near the centre line, a shorter corner")
            << lr << line << 0 << QVector<QRect>{QRect(200, 20, 80, 20)} << int(Plain)
            << QStringList{"M 101 20 L 150 20 Q 150 30 160 30 L 199 30", "Right 100 14 100 26"}; // no bus run left
        QTest::newRow("both sides, left tick first")
            << lr << line << 0 << QVector<QRect>{rightBelow, QRect(-200, 100, 80, 20)} << int(Plain)
            << QStringList{"M 101 20 L 150 20 L 150 90 Q 150 110 170 110 L 199 110",
                           "M -1 20 L -60 20 L -60 90 Q -60 110 -80 110 L -119 110", "Left 0 14 0 26",
                           "Right 100 14 100 26"};
        // Same rule with the axes swapped: the bus is at y (40 + 200) / 2 = 120 and the line ends
        // over the lower node's centre, x 140.
        QTest::newRow("below") << tb << line << 0 << QVector<QRect>{QRect(100, 200, 80, 20)} << int(Plain)
                               << QStringList{"M 50 41 L 50 120 L 120 120 Q 140 120 140 140 L 140 199",
                                              "Bottom 44 40 56 40"};
        QTest::newRow("above") << tb << line << 0 << QVector<QRect>{QRect(100, -200, 80, 20)} << int(Plain)
                               << QStringList{"M 50 -1 L 50 -90 L 120 -90 Q 140 -90 140 -110 L 140 -179",
                                              "Top 44 0 56 0"};
        // No bus here: the line leaves the bottom centre and turns once, at the height of the
        // lower node's centre.
        QTest::newRow("vertical to horizontal") << vh << line << 0 << QVector<QRect>{rightBelow} << int(Plain)
                                                << QStringList{"M 50 41 L 50 90 Q 50 110 70 110 L 199 110",
                                                               "Bottom 44 40 56 40"};
        QTest::newRow("vertical to horizontal, tangent")
            << vh << tangent << 0 << QVector<QRect>{rightBelow} << int(Plain)
            << QStringList{"M 50 41 L 50 90 Q 50 110 199 110", "Bottom 44 40 56 40"};
        QTest::newRow("horizontal to vertical") << hv << line << 0 << QVector<QRect>{rightBelow} << int(Plain)
                                                << QStringList{"M 101 20 L 220 20 Q 240 20 240 40 L 240 99",
                                                               "Right 100 14 100 26"};
        // The lower node's centre is x -260 and its bottom edge -80, so the line leaves on the
        // left and ends at -79, coming from below.
        QTest::newRow("horizontal to vertical, up and left")
            << hv << line << 0 << QVector<QRect>{QRect(-300, -100, 80, 20)} << int(Plain)
            << QStringList{"M -1 20 L -240 20 Q -260 20 -260 0 L -260 -79", "Left 0 14 0 26"};
        // An arrangement value outside the four used above yields neither connector nor tick.
        QTest::newRow("unknown arrangement") << 7 << line << 0 << QVector<QRect>{rightBelow} << int(Plain) << QStringList{};
        QTest::newRow("no lower nodes") << lr << line << 0 << QVector<QRect>{} << int(Plain) << QStringList{};
        QTest::newRow("hidden layer") << lr << line << 0 << QVector<QRect>{rightBelow} << int(HiddenLayer) << QStringList{};
        QTest::newRow("layer the document does not have")
            << lr << line << 0 << QVector<QRect>{rightBelow} << int(MissingLayer) << QStringList{};
        // The connector equals that of the first row; only the tick is dropped.
        QTest::newRow("connection point: no ticks")
            << lr << line << 0 << QVector<QRect>{rightBelow} << int(ConnectionPoint)
            << QStringList{"M 101 20 L 150 20 L 150 90 Q 150 110 170 110 L 199 110"};
    }
    void routes()
    {
        QFETCH(int, arrangement);
        QFETCH(int, mode);
        QFETCH(int, cascade);
        QFETCH(QVector<QRect>, lower);
        QFETCH(int, variant);
        QFETCH(QStringList, lines);
        // Built anew for each row, so a hidden layer or changed note does not carry over to the
        // next.
        Tree t(arrangement, mode, cascade, lower);
        if (variant == HiddenLayer)
            t.root->layerList()->at(0)->setVisible(false);
        if (variant == ConnectionPoint)
            t.node->setConnector(true);
        if (variant == MissingLayer)
            t.node->note()->setLayer(4);
        QCOMPARE(describe(arrangementLines(t.node)), lines);
    }

    // Each tick is followed by its hook; connectors are drawn in the layer's width.
    void paintingFiresTheTickHooks()
    {
        Tree t(int(MindArrangement::LeftAndRight), int(MindLinkMode::Line), 0, {QRect(200, 100, 80, 20)});
        const QImage image = picture([&t](QPainter *p, const QFontMetrics *) { paintArrangementLines(p, t.node); });
        // The list must match whole: one tick gives one event, and the connector adds none.
        QCOMPARE(hooks().events, (QStringList{"tick Right 100 14 100 26"}));
        // From the tick's top at y 14 down to the connector at y 110, whose width of 2 inks rows
        // 109 and 110: 111 - 14 = 97 rows. The last argument allows a pixel of difference at the
        // edges.
        QVERIFY(near(inkBox(image), QRect(100, 14, 100, 97), 1));
    }
};

QTEST_MAIN(TestArrangementPainter)
#include "tst_arrangementpainter.moc"
