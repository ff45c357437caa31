// The boxes of a document walk filed by place: for any point, the entries whose placed box can
// hold it (a link's grown as withinHitArea grows it) are all named, highest first, each once;
// whatever the boxes' sizes, places and kinds.
#include "canvas/paint/documentpainter.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <limits>

#include "canvas/geometry/elementgeometry.h"

using namespace com::vorlen::pinwell::ui::basic;

namespace {

PlacedBox node(double l, double t, double r, double b)
{
    PlacedBox p;
    p.kind = PlacedBox::Node;
    p.box = QRectF(QPointF(l, t), QPointF(r, b));
    return p;
}

PlacedBox link(double l, double t, double r, double b, int tolerance)
{
    PlacedBox p = node(l, t, r, b);
    p.kind = PlacedBox::Link;
    p.tolerance = tolerance;
    return p;
}

bool holds(const PlacedBox &p, double x, double y, double scale)
{
    switch (p.kind) {
    case PlacedBox::Node:
        return p.box.left() <= x && x <= p.box.right() && p.box.top() <= y && y <= p.box.bottom();
    case PlacedBox::Link:
        return com::vorlen::utils::withinHitArea(p.box, p.tolerance, x, y, scale);
    default:
        return false;
    }
}

// Every entry that holds the point is named; the names are descending and distinct.
QString check(const DocumentWalk &walk, double x, double y)
{
    const QVector<int> found = walk.entriesAt(x, y);
    for (int i = 1; i < found.size(); ++i) {
        if (found[i] >= found[i - 1])
            return QString("not descending at %1").arg(i);
    }
    for (int i = 0; i < walk.placedBoxes.size(); ++i) {
        if (holds(walk.placedBoxes[i], x, y, walk.scale) && !found.contains(i))
            return QString("entry %1 missing at %2,%3").arg(i).arg(x).arg(y);
    }
    return QString();
}

} // namespace

class TestPlacedGrid : public QObject {
    Q_OBJECT
private slots:
    void fixedBoxes_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("holding");
        QTest::newRow("inside the first") << QPointF(5, 5) << "0";
        QTest::newRow("on its right edge") << QPointF(10, 5) << "0";
        QTest::newRow("the corner of a box of no size") << QPointF(50, 50) << "2";
        QTest::newRow("near a link, inside its tolerance") << QPointF(200, 96) << "3";
        QTest::newRow("a huge shape under a small note") << QPointF(1000, 1000) << "5 4";
        QTest::newRow("outside everything") << QPointF(-500, -500) << "";
        QTest::newRow("beyond the largest box") << QPointF(1e7, 1e7) << "";
    }
    void fixedBoxes()
    {
        QFETCH(QPointF, point);
        QFETCH(QString, holding);
        DocumentWalk walk;
        walk.scale = 1;
        walk.placedBoxes << node(0, 0, 10, 10) << PlacedBox() << node(50, 50, 50, 50)
                         << link(100, 100, 300, 100, 7) << node(900, 900, 5000, 5000) << node(990, 990, 1010, 1010);
        QCOMPARE(check(walk, point.x(), point.y()), QString());
        QStringList held;
        for (int i : walk.entriesAt(point.x(), point.y())) {
            if (holds(walk.placedBoxes[i], point.x(), point.y(), walk.scale))
                held << QString::number(i);
        }
        QCOMPARE(held.join(' '), holding);
    }

    // Random documents of many sizes and shapes, asked at random points and at box corners.
    void randomBoxes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("scale");
        QTest::newRow("empty") << 0 << 1.0;
        QTest::newRow("one") << 1 << 1.0;
        QTest::newRow("a hundred") << 100 << 1.0;
        QTest::newRow("ten thousand") << 10000 << 1.0;
        QTest::newRow("ten thousand, zoomed out") << 10000 << 0.1;
        QTest::newRow("ten thousand, zoomed in") << 10000 << 10.0;
    }
    void randomBoxes()
    {
        QFETCH(int, count);
        QFETCH(double, scale);
        QRandomGenerator random(count + 17);
        DocumentWalk walk;
        walk.scale = scale;
        for (int i = 0; i < count; ++i) {
            const double l = random.bounded(-5000, 5000);
            const double t = random.bounded(-5000, 5000);
            const int kind = random.bounded(10);
            // mostly small, some long, some of no size
            const double w = kind == 0 ? random.bounded(6000) : kind == 1 ? 0 : random.bounded(120);
            const double h = kind == 0 ? random.bounded(300) : kind == 1 ? 0 : random.bounded(60);
            if (kind < 6)
                walk.placedBoxes << node(l, t, l + w, t + h);
            else if (kind < 9)
                walk.placedBoxes << link(l, t, l + w, t + h, random.bounded(12));
            else
                walk.placedBoxes << PlacedBox();
        }
        for (int q = 0; q < 300; ++q) {
            const double x = random.bounded(-6000.0) + random.bounded(12000.0);
            const double y = random.bounded(-6000.0) + random.bounded(12000.0);
            const QString fault = check(walk, x, y);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        for (int i = 0; i < std::min(int(walk.placedBoxes.size()), 300); ++i) {
            const PlacedBox &p = walk.placedBoxes[i];
            // a link reaches as far as its tolerance at the scale and a unit more
            const double d = p.kind == PlacedBox::Link ? p.tolerance / scale + 1 : 0;
            for (const QPointF &corner : {QPointF(p.box.right() + d, p.box.bottom() + d), QPointF(p.box.left() - d, p.box.top() - d)}) {
                const QString fault = check(walk, corner.x(), corner.y());
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            }
        }
    }

    // A walk learnt again (more entries) files its boxes again; boxes without a finite place are
    // named for every point.
    void refiledAndUnplaced()
    {
        DocumentWalk walk;
        walk.placedBoxes << node(0, 0, 10, 10);
        QCOMPARE(walk.entriesAt(5, 5), QVector<int>{0});
        walk.placedBoxes << node(0, 0, 20, 20) << node(0, 0, std::numeric_limits<double>::infinity(), 10);
        QCOMPARE(walk.entriesAt(5, 5), (QVector<int>{2, 1, 0}));
        QCOMPARE(walk.entriesAt(-100, -100), QVector<int>{2});
    }
};

QTEST_MAIN(TestPlacedGrid)
#include "tst_placedgrid.moc"
