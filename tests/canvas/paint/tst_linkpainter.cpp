// Link painting: the line or arrow between the borders of two nodes, shifted by the offset,
// the z-order number, links that are not drawn, and connection points with their curves and
// circles.
#include <QLineF>

#include "canvas/paint/linkpainter.h"
#include "canvas/painttest.h"

using namespace painttest;

namespace {

// Two notes 100 by 50, from (0, 0) to (toLeft, toTop), joined on a layer of the given width.
struct Pair : Styled {
    NoteRef *from;
    NoteRef *to;
    LinkRef *ref;
    Layer *onLayer;
    explicit Pair(int width = 2, int toLeft = 200, int toTop = 0)
    {
        onLayer = layer(width);
        onLayer->setColor(new QColor(200, 0, 0, 255));
        from = placed(0, 0, 100, 50, QString());
        to = placed(toLeft, toTop, 100, 50, QString());
        ref = join(from, to);
        ref->link()->setDirection(true);
    }
    QImage paint(int number = 7) const
    {
        return picture([this, number](QPainter *p, const QFontMetrics *) { paintLink(nullptr, p, ref, number, true); });
    }
};

double length(const QPointF &a, const QPointF &b) { return QLineF(a, b).length(); }

QString pointText(const QPointF &p) { return QString("%1 %2").arg(p.x()).arg(p.y()); }

// A connection point at (200, 100), 20 by 20, on layer 0 of width 2.
struct Junction : Styled {
    NoteRef *point;
    Junction()
    {
        layer(2);
        layer(2);
        point = placed(200, 100, 20, 20, QString());
        point->setConnector(true);
    }
    LinkRef *into(int layerIndex, bool directed = true)
    {
        LinkRef *r = join(placed(0, 100, 40, 20, QString()), point, layerIndex);
        r->link()->setDirection(directed);
        return r;
    }
    LinkRef *outOf(int layerIndex, bool directed = true)
    {
        LinkRef *r = join(point, placed(400, 100, 40, 20, QString()), layerIndex);
        r->link()->setDirection(directed);
        return r;
    }
    QStringList paint()
    {
        hooks().clear();
        picture([this](QPainter *p, const QFontMetrics *) { paintConnectionPoint(nullptr, p, point, true); });
        return hooks().events;
    }
};

} // namespace

class TestLinkPainter : public QObject {
    Q_OBJECT
    HookRecorder *m_recorder = nullptr;

private slots:
    void initTestCase() { m_recorder = new HookRecorder; }
    void cleanupTestCase() { delete m_recorder; }

    // A directed link from (0, 0, 100, 50) to (200, 0, 100, 50) runs from S = (100, 25) to the
    // tip E = (200, 25): head and shaft in one filled shape of seven points.
    void arrowShape_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("offset");
        QTest::addColumn<double>("y");     // of the shifted line
        QTest::addColumn<double>("barb");  // length of each barb's side
        QTest::addColumn<double>("shaft"); // width of the shaft
        QTest::newRow("width 2") << 2 << 0 << 25.0 << 10.0 << 2.0;
        QTest::newRow("offset 6") << 2 << 6 << 31.0 << 10.0 << 2.0;
        QTest::newRow("offset -6") << 2 << -6 << 19.0 << 10.0 << 2.0;
        QTest::newRow("width 1") << 1 << 0 << 25.0 << 9.0 << 1.0;
        QTest::newRow("width 9") << 9 << 0 << 25.0 << 18.0 << 9.0;
        QTest::newRow("width 12") << 12 << 0 << 25.0 << 24.0 << 12.0;
    }
    void arrowShape()
    {
        QFETCH(int, width);
        QFETCH(int, offset);
        QFETCH(double, y);
        QFETCH(double, barb);
        QFETCH(double, shaft);
        Pair p(width);
        p.ref->setOffset(offset);
        p.paint();
        QCOMPARE(hooks().events, (QStringList{"linkArrow", QString("link 200 %1 100 %1").arg(int(y))}));
        const QPolygonF &a = hooks().polygon;
        QCOMPARE(a.size(), 7);
        const QPointF tip(200, y);
        QCOMPARE(pointText(a[0]), pointText(tip));
        QCOMPARE(length(a[1], tip), barb);
        QCOMPARE(length(a[6], tip), barb);
        QCOMPARE(length(a[1], a[6]), barb); // the head is as wide at its base as its sides are long
        QVERIFY(a[1].x() < 200 && a[6].x() < 200); // towards S
        QCOMPARE(length(a[3], a[4]), shaft);
        QCOMPARE(pointText((a[3] + a[4]) / 2), pointText(QPointF(100, y)));
        QCOMPARE(hooks().penStyle, Qt::SolidLine);
    }

    // An undirected link is a dashed line, both ends pulled in by half the pen width; a directed
    // link into a connection point gets its arrow only when the configuration asks for it.
    void plainLines_data()
    {
        QTest::addColumn<bool>("directed");
        QTest::addColumn<bool>("intoConnector");
        QTest::addColumn<bool>("showConnectArrow");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("pen");
        QTest::newRow("undirected") << false << false << false << "linkLine" << int(Qt::DashLine);
        QTest::newRow("undirected into a connection point") << false << true << true << "linkLine" << int(Qt::DashLine);
        QTest::newRow("into a connection point") << true << true << false << "linkLine" << int(Qt::SolidLine);
        QTest::newRow("into a connection point, arrows shown") << true << true << true << "linkArrow" << int(Qt::SolidLine);
    }
    void plainLines()
    {
        QFETCH(bool, directed);
        QFETCH(bool, intoConnector);
        QFETCH(bool, showConnectArrow);
        QFETCH(QString, kind);
        QFETCH(int, pen);
        Pair p(2);
        p.ref->link()->setDirection(directed);
        p.to->setConnector(intoConnector);
        view()->setShowConnectArrow(showConnectArrow);
        p.paint();
        QCOMPARE(hooks().events, (QStringList{kind, "link 200 25 100 25"}));
        QCOMPARE(int(hooks().penStyle), pen);
        if (kind == "linkLine")
            QCOMPARE(hooks().polygon, QPolygonF(QVector<QPointF>{{199, 25}, {101, 25}}));
    }

    // The number at the middle of the two centres, baseline there, while numbers are shown.
    void numberAtTheMiddle()
    {
        Pair p(2);
        view()->setShowZOrder(false);
        const QImage without = p.paint(7);
        view()->setShowZOrder(true);
        const QImage with = p.paint(7);
        const QFontMetrics m(documentFont());
        QVERIFY(near(inkBox(with, without), m.tightBoundingRect("7").translated(150, 25), 2));
    }

    // Overlapping nodes whose border points cross get only the number; ends closer than one
    // unit get nothing at all; a layer the document does not have, nothing either.
    void linksNotDrawn_data()
    {
        QTest::addColumn<int>("toLeft");
        QTest::addColumn<int>("toTop");
        QTest::addColumn<int>("layerIndex");
        QTest::addColumn<bool>("numberShows");
        QTest::newRow("crossing border points") << 50 << 20 << 0 << true;
        QTest::newRow("touching nodes") << 100 << 0 << 0 << false;
        QTest::newRow("same centre") << 0 << 0 << 0 << true;
        QTest::newRow("layer past the list") << 200 << 0 << 1 << false;
        QTest::newRow("negative layer") << 200 << 0 << -1 << false;
    }
    void linksNotDrawn()
    {
        QFETCH(int, toLeft);
        QFETCH(int, toTop);
        QFETCH(int, layerIndex);
        QFETCH(bool, numberShows);
        Pair p(2, toLeft, toTop);
        p.ref->link()->setLayer(layerIndex);
        view()->setShowZOrder(true);
        const QImage image = p.paint(3);
        QVERIFY(hooks().events.isEmpty());
        QCOMPARE(!inkBox(image).isNull(), numberShows);
    }

    // Connection points: through-curves for pairs of the same layer and direction, hierarchy
    // curves, and the double circle when nothing is drawn and the point is unconnected.
    void connectionPoints()
    {
        {
            Junction j;
            j.into(0);
            j.outOf(0);
            QCOMPARE(j.paint(), (QStringList{"beforeBackground", "afterBackground", "curve 200 110 210 110 220 110 w2 1",
                                             "afterNote"}));
        }
        {
            Junction j;
            j.into(0);
            j.outOf(1);
            j.into(0, false);
            view()->setShowNotConnected(false);
            QCOMPARE(j.paint(), (QStringList{"beforeBackground", "afterBackground", "afterNote"}));
            view()->setShowNotConnected(true);
            QCOMPARE(j.paint().filter("ellipse").size(), 2);
        }
        {
            Junction j;
            QCOMPARE(j.paint(), (QStringList{"beforeBackground", "afterBackground", "ellipse Inner 200 100 20 20",
                                             "ellipse Outer 203 103 14 14", "afterNote"}));
        }
        {
            // a pair on a layer the document does not have counts as not drawn
            Junction j;
            j.into(5);
            j.outOf(5);
            view()->setShowNotConnected(true);
            QCOMPARE(j.paint().filter("curve").size(), 0);
            QCOMPARE(j.paint().filter("ellipse").size(), 2);
        }
        {
            // an upper and a lower node: one curve through the centre, no circle
            Junction j;
            NoteRef *upper = j.placed(180, 0, 60, 20, QString());
            upper->setLowerArrangement(int(MindArrangement::TopAndBottom));
            NoteRef *lower = j.placed(180, 300, 60, 20, QString());
            j.point->setLowerArrangement(int(MindArrangement::TopAndBottom));
            j.point->appendToUpperNodeList(upper);
            j.point->appendToLowerNodeList(lower);
            const QImage without = picture([](QPainter *, const QFontMetrics *) {});
            hooks().clear();
            const QImage with =
                picture([&j](QPainter *p, const QFontMetrics *) { paintConnectionPoint(nullptr, p, j.point, false); });
            QVERIFY(hooks().events.isEmpty());
            // from the top middle (210, 100) through the centre to the bottom middle (210, 120)
            QVERIFY(near(inkBox(with, without), QRect(209, 99, 3, 23), 1));
        }
    }
};

QTEST_MAIN(TestLinkPainter)
#include "tst_linkpainter.moc"
