// Plane geometry: inclusive rectangle tests, the union, distances, line and segment
// intersections with their tolerance, and where a line to a rectangle's centre meets its border.
#include "canvas/geometry/geometry.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

using namespace com::vorlen::utils::math;

namespace {

// "x,y" of a point, "null" for none; the point is freed.
QString take(DPoint *p)
{
    // Takes over the point, so it is freed on return, after its values have been read. A null
    // pointer is fine here too.
    std::unique_ptr<DPoint> owned(p);
    return p ? QString("%1,%2").arg(p->x).arg(p->y) : QString("null");
}

} // namespace

// Functions that compute a point or a rectangle return a new object that the caller has to delete,
// or null when there is no result. The tests pass points to take() and hold the rectangle in a
// unique_ptr.
class TestGeometry : public QObject {
    Q_OBJECT

private slots:
    void pointInRectangle_data()
    {
        QTest::addColumn<QList<int>>("args"); // x, y, width, height, px, py
        QTest::addColumn<bool>("inside");
        QTest::newRow("far corner belongs") << QList<int>{0, 0, 10, 10, 10, 10} << true;
        QTest::newRow("near corner belongs") << QList<int>{0, 0, 10, 10, 0, 0} << true;
        QTest::newRow("beyond the right edge") << QList<int>{0, 0, 10, 10, 11, 10} << false;
        QTest::newRow("above the top edge") << QList<int>{0, 0, 10, 10, 5, -1} << false;
        // The right edge is 2147483600 + 1000 = 2147484600, above the largest int. Added as int,
        // the sum would overflow and the point would seem to be outside.
        QTest::newRow("far edge beyond the int range") << QList<int>{2147483600, 0, 1000, 10, 2147483647, 5} << true;
    }
    void pointInRectangle()
    {
        QFETCH(QList<int>, args);
        QFETCH(bool, inside);
        QCOMPARE(pointInRect(args[0], args[1], args[2], args[3], args[4], args[5]), inside);
        // The form that takes a Rect has to agree with the one that takes plain numbers.
        Rect r(args[0], args[1], args[2], args[3]);
        QCOMPARE(rectContainsPoint(&r, args[4], args[5]), inside);
    }

    void rectanglesOverlap_data()
    {
        QTest::addColumn<QList<int>>("a");
        QTest::addColumn<QList<int>>("b");
        QTest::addColumn<bool>("overlap");
        QTest::newRow("corner contact") << QList<int>{0, 0, 10, 10} << QList<int>{10, 10, 5, 5} << true;
        QTest::newRow("edge contact") << QList<int>{0, 0, 10, 10} << QList<int>{10, 3, 5, 5} << true;
        QTest::newRow("one apart") << QList<int>{0, 0, 10, 10} << QList<int>{11, 0, 5, 5} << false;
        QTest::newRow("apart vertically only") << QList<int>{0, 0, 10, 10} << QList<int>{0, 11, 5, 5} << false;
        QTest::newRow("inside") << QList<int>{0, 0, 10, 10} << QList<int>{2, 2, 3, 3} << true;
        QTest::newRow("around") << QList<int>{2, 2, 3, 3} << QList<int>{0, 0, 10, 10} << true;
        // The second rectangle ends at x = 19, one short of the first at x = 20, although they
        // overlap in y. It also covers the order in which the left one comes second.
        QTest::newRow("second starts first") << QList<int>{20, 20, 5, 5} << QList<int>{0, 0, 19, 30} << false;
    }
    void rectanglesOverlap()
    {
        QFETCH(QList<int>, a);
        QFETCH(QList<int>, b);
        QFETCH(bool, overlap);
        QCOMPARE(rectsOverlap(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]), overlap);
        // Overlap is symmetric, so swapping the two must not change the answer.
        QCOMPARE(rectsOverlap(b[0], b[1], b[2], b[3], a[0], a[1], a[2], a[3]), overlap);
        Rect ra(a[0], a[1], a[2], a[3]);
        Rect rb(b[0], b[1], b[2], b[3]);
        QCOMPARE(rectIntersectsRect(&ra, &rb), overlap);
        QCOMPARE(rectIntersects(&ra, b[0], b[1], b[2], b[3]), overlap);
    }

    // Null input gives false from the tests, null from the functions that return an object, and
    // NaN from the distance. NaN is not equal even to itself, hence isnan instead of a comparison.
    void nullRectsMeetNothing()
    {
        Rect r(0, 0, 10, 10);
        QVERIFY(!rectContainsPoint(nullptr, 0, 0));
        QVERIFY(!rectIntersectsRect(&r, nullptr));
        QVERIFY(!rectIntersects(nullptr, 0, 0, 5, 5));
        QVERIFY(!rectUnited(&r, nullptr));
        QVERIFY(!rectCenter(nullptr));
        QVERIFY(std::isnan(dpointDistance(nullptr, nullptr)));
    }

    void unitedRectangle()
    {
        Rect a(0, 0, 10, 10);
        Rect b(20, 5, 10, 10);
        std::unique_ptr<Rect> u(rectUnited(&a, &b));
        // The union is as wide as the distance between its outer edges, 30 - 0 = 30 and 15 - 0 =
        // 15. boundingRectOfNodes adds 1 to each for the same two rectangles.
        QCOMPARE(QString("%1,%2,%3,%4").arg(u->left).arg(u->top).arg(u->width).arg(u->height), QString("0,0,30,15"));
        // With a parent, the rectangle would have a second owner besides the unique_ptr.
        QVERIFY(!u->parent());
    }

    void centreAndDistances()
    {
        Rect r(1, 2, 5, 7);
        // The halves are kept: 1 + 5 / 2.0 = 3.5 and 2 + 7 / 2.0 = 5.5.
        QCOMPARE(take(rectCenter(&r)), QString("3.5,5.5"));
        QCOMPARE(pointDistance(0, 0, 3, 4), 5.0);
        DPoint a(1, 1);
        DPoint b(4, 5);
        QCOMPARE(dpointDistance(&a, &b), 5.0);
        QCOMPARE(distanceToLine(0, 5, 0, 0, 10, 0), 5.0);
        // The point lies on the other side of the line than the one before; the distance carries
        // no sign.
        QCOMPARE(distanceToLine(7, -3, 0, 0, 10, 0), 3.0);
        // Both points of the line are (1, 1), so it has no direction and the distance is
        // undefined.
        QVERIFY(std::isnan(distanceToLine(4, 4, 1, 1, 1, 1)));
    }

    void intersections_data()
    {
        QTest::addColumn<bool>("segments");
        QTest::addColumn<QList<double>>("args");
        QTest::addColumn<QString>("point");
        using L = QList<double>;
        // The eight numbers are x and y of the two points of the first line, then those of the
        // second. As lines they have no ends; as segments they have to meet within both.
        QTest::newRow("lines cross") << false << L{0, 0, 10, 0, 5, -5, 5, 5} << "5,0";
        QTest::newRow("lines beyond the segments") << false << L{0, 0, 1, 0, 5, -5, 5, -4} << "5,0";
        QTest::newRow("parallel lines") << false << L{0, 0, 10, 0, 0, 1, 10, 1} << "null";
        // The directions (1, 0) and (1, 0.000009) have the determinant 0.000009. Below 0.00001
        // lines count as parallel; the next row shows that exactly 0.00001 still gives a point.
        QTest::newRow("determinant below the tolerance") << false << L{0, 0, 1, 0, 0, 0, 1, 0.000009} << "null";
        QTest::newRow("determinant at the tolerance") << false << L{0, 0, 1, 0, 0, 0, 1, 0.00001} << "0,0";
        QTest::newRow("segments meet at an end") << true << L{0, 0, 10, 0, 10, -5, 10, 5} << "10,0";
        QTest::newRow("segments miss by one") << true << L{0, 0, 10, 0, 11, -5, 11, 5} << "null";
        QTest::newRow("crossing segments") << true << L{0, 0, 10, 10, 0, 10, 10, 0} << "5,5";
        QTest::newRow("second segment short of the first") << true << L{0, 0, 10, 0, 5, 1, 5, 5} << "null";
        // The two segments coincide, but being parallel they give no single point.
        QTest::newRow("parallel segments") << true << L{0, 0, 10, 0, 0, 0, 10, 0} << "null";
    }
    void intersections()
    {
        QFETCH(bool, segments);
        QFETCH(QList<double>, args);
        QFETCH(QString, point);
        const auto &a = args;
        DPoint *p = segments ? segmentIntersection(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7])
                             : lineIntersection(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        QCOMPARE(take(p), point);
    }

    void borderIntersection_data()
    {
        QTest::addColumn<QList<double>>("args"); // px, py, rx, ry, rw, rh
        QTest::addColumn<QString>("point");
        using L = QList<double>;
        QTest::newRow("from the right") << L{100, 5, 0, 0, 10, 10} << "10,5";
        QTest::newRow("from the left") << L{-100, 5, 0, 0, 10, 10} << "0,5";
        QTest::newRow("from above") << L{5, -50, 0, 0, 10, 10} << "5,0";
        QTest::newRow("from below") << L{5, 50, 0, 0, 10, 10} << "5,10";
        // The point is the centre itself, so there is no direction in which to leave the
        // rectangle.
        QTest::newRow("from the centre") << L{5, 5, 0, 0, 10, 10} << "null";
        QTest::newRow("on the diagonal: right edge") << L{20, 20, 0, 0, 10, 10} << "10,10";
        // From the centre (5, 5) the point is (10, 20) away. The bottom edge, 5 below, is reached
        // after 5 / 20 of the way, so x = 5 + 10 / 4 = 7.5.
        QTest::newRow("steeper than the diagonal: bottom edge") << L{15, 25, 0, 0, 10, 10} << "7.5,10";
        // The point is (-40, 8) away from the centre. The left edge is reached after 5 / 40 of the
        // way, so y = 5 + 8 / 8 = 6.
        QTest::newRow("flatter than the diagonal: left edge") << L{-35, 13, 0, 0, 10, 10} << "0,6";
        // The point lies between centre and border, so the line is extended past it to the right
        // edge.
        QTest::newRow("from inside, towards the side of the point") << L{7, 5, 0, 0, 10, 10} << "10,5";
        QTest::newRow("wide rectangle") << L{50, 100, 0, 0, 100, 20} << "50,20";
    }
    void borderIntersection()
    {
        QFETCH(QList<double>, args);
        QFETCH(QString, point);
        QCOMPARE(take(rectBorderIntersection(args[0], args[1], args[2], args[3], args[4], args[5])), point);
    }
};

QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
