// Element geometry: the drawn link segment, link and node hit tests, the rubber-band tests,
// bounds and boxes, the convex hull, and the measuring of plain note text (expected widths from
// the metrics of the font in use).
#include "canvas/geometry/elementgeometry.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QtTest>
#include <cmath>
#include <limits>

#include "canvas/view/viewtransform.h"
#include "canvas/canvastest.h"

using namespace canvastest;
using namespace com::vorlen::utils;
using com::vorlen::doc::OpNone;

namespace {

// Rounds to six decimals, so 4.9999999 reads "5". Adding 0.0 turns a negative zero into a plain
// one; otherwise a tiny negative rest could print as "-0" and fail a text comparison.
QString number(double v) { return QString::number(std::round(v * 1e6) / 1e6 + 0.0); }

// Gives the end at the "to" note first, then the one at the "from" note, as offsetLinkSegment
// computes them. The expected strings in the rows below follow this order, and a link without a
// segment reads "none".
QString segmentText(const LinkRef *link)
{
    const std::optional<LinkSegment> s = offsetLinkSegment(link);
    if (!s)
        return "none";
    return QString("%1,%2 %3,%4")
        .arg(number(s->toEnd.x()), number(s->toEnd.y()), number(s->fromEnd.x()), number(s->fromEnd.y()));
}

// The size is set in pixels, not points, so that the metrics do not change with the screen's
// resolution.
QFontMetrics metricsOf(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return QFontMetrics(font);
}

// Recomputes the expected width independently of the code under test: the advance of each
// character taken alone is added up, which leaves out kerning between neighbours. A tab counts as
// four spaces, a carriage return or line feed as nothing, so "a\tb\n" is a + 4 spaces + b.
int widthOf(const QFontMetrics &m, const QString &text)
{
    int sum = 0;
    for (QChar c : text) {
        if (c != '\r' && c != '\n')
            sum += c == '\t' ? 4 * m.horizontalAdvance(' ') : m.horizontalAdvance(c);
    }
    return sum;
}

QString pngBase64(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A QImage made from a size alone has uninitialised pixels; the fill gives them a defined
    // value before they are encoded.
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Several slots bear the name of the global function they test. Inside the class the plain name
// finds the slot, so the calls need the leading "::" to reach the function. A slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestElementGeometry : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function, and again before each row of one with data, so
    // that rows do not build on the configuration left by an earlier row.
    void init() { configtest::freshConfig(); }

    void segment_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("segment");
        // The shift goes along (-dy, dx) of the direction from the "from" note to the "to" note.
        // Here the direction is (1, 0), which gives (0, 1): an offset of 10 moves y from 5 to 15,
        // one of -10 moves it to -5.
        QTest::newRow("no offset") << 0 << "100,5 10,5";
        QTest::newRow("offset 10") << 10 << "100,15 10,15";
        QTest::newRow("offset -10") << -10 << "100,-5 10,-5";
    }
    void segment()
    {
        QFETCH(int, offset);
        QFETCH(QString, segment);
        LinkedPair c;
        c.link->setOffset(offset);
        QCOMPARE(segmentText(c.link), segment);
    }

    void segmentOfAnUpwardLinkTurnsTheOtherWay()
    {
        Canvas c;
        // The centres are (5, 105) and (5, 5), so the undrawn line is x = 5, cut by the borders at
        // y = 100 and y = 10. An offset of 10 then moves x to 15.
        NoteRef *from = c.noteAt(0, 100, 10, 10);
        NoteRef *to = c.noteAt(0, 0, 10, 10);
        LinkRef *link = c.join(from, to);
        link->setOffset(10);
        // Along (0, -1) the offset moves to the right.
        QCOMPARE(segmentText(link), QString("15,10 15,100"));
    }

    // Covers the ways in which a link has no segment to draw, and checks that the hit test and the
    // rubber-band test answer false for such a link.
    void noSegment()
    {
        Canvas c;
        NoteRef *a = c.noteAt(0, 0, 10, 10);
        // Both centres are (5, 5), so the link has no direction.
        LinkRef *sameCentre = c.join(a, c.noteAt(0, 0, 10, 10));
        // The notes share the border x = 10. The line between the centres meets both borders at
        // (10, 5), which leaves a length of zero.
        LinkRef *touching = c.join(a, c.noteAt(10, 0, 10, 10));
        LinkRef *noBound = c.join(a, c.noteAt(50, 0, 10, 10));
        // Only the far note loses its bound; the near one, shared by the three links, keeps its
        // own.
        noBound->toNoteRef()->setBound(nullptr);
        QCOMPARE(segmentText(sameCentre), QString("none"));
        QCOMPARE(segmentText(touching), QString("none"));
        QCOMPARE(segmentText(noBound), QString("none"));
        QCOMPARE(segmentText(nullptr), QString("none"));
        QVERIFY(!::hitTestLink(sameCentre, 5, 5));
        // The rectangle covers both notes completely, so the missing segment is the only reason
        // for a miss.
        QVERIFY(!::linkIntersectsRect(sameCentre, -100, -100, 300, 300));
    }

    // The distance must be strictly below (half the layer width + 5) divided by the scale. With
    // width 4 that is 7 at 1:1, 0.7 at 10:1 and 70 at 1:10. The zoom values 100, 200 and 0 stand
    // for these three scales. The unshifted link runs from (10, 5) to (100, 5).
    void hitTestLink_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("layerWidth");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("hit");
        QTest::newRow("6 from the line, width 4") << 100 << 4 << 0 << QPointF(50, 11) << true;
        QTest::newRow("7 from the line is not below 2 + 5") << 100 << 4 << 0 << QPointF(50, 12) << false;
        // The point is only 5 away from the end at (10, 5), less than the limit of 7, and still
        // misses: the ends cut the hit area off and do not round it.
        QTest::newRow("on the line beyond the far end") << 100 << 4 << 0 << QPointF(5, 5) << false;
        QTest::newRow("on the line near an end") << 100 << 4 << 0 << QPointF(95, 5) << true;
        // The width is halved as an integer: 5 gives 2 and a limit of 7, which a point 7 away does
        // not get below. Width 6 in the next row gives 3 and a limit of 8, so the same point hits.
        QTest::newRow("width 5 halves to 2") << 100 << 5 << 0 << QPointF(50, 12) << false;
        QTest::newRow("width 6 gives 3 + 5") << 100 << 6 << 0 << QPointF(50, 12) << true;
        QTest::newRow("10:1, half a unit off") << 200 << 4 << 0 << QPointF(50, 5.5) << true;
        QTest::newRow("10:1, 0.8 units off") << 200 << 4 << 0 << QPointF(50, 5.8) << false;
        QTest::newRow("1:10, 65 units off") << 0 << 4 << 0 << QPointF(50, 70) << true;
        QTest::newRow("shifted link: on the shifted line") << 100 << 4 << 10 << QPointF(50, 15) << true;
        // The offset moves the line to y = 15, and the point at y = 5 is then 10 away, beyond the
        // limit of 7.
        QTest::newRow("shifted link: on the unshifted line") << 100 << 4 << 10 << QPointF(50, 5) << false;
    }
    void hitTestLink()
    {
        QFETCH(int, zoom);
        QFETCH(int, layerWidth);
        QFETCH(int, offset);
        QFETCH(QPointF, point);
        QFETCH(bool, hit);
        LinkedPair c(100, 0, layerWidth);
        c.link->setOffset(offset);
        // The view has to be set before the hit test, because the limit depends on the zoom of the
        // row.
        setView(zoom, 0, 0);
        QCOMPARE(::hitTestLink(c.link, point.x(), point.y()), hit);
    }

    // A link whose layer the document does not have is never hit, and nothing reads beyond the
    // layer list.
    void linkOnAMissingLayerIsNotHit_data()
    {
        QTest::addColumn<int>("layerIndex");
        // The pair's document has a single layer, so index 1 is the first one that does not exist.
        QTest::newRow("one past the list") << 1;
        QTest::newRow("far beyond") << 1000;
        QTest::newRow("negative") << -1;
    }
    void linkOnAMissingLayerIsNotHit()
    {
        QFETCH(int, layerIndex);
        LinkedPair c;
        // The index is set on the model object behind the link. The point tested next lies exactly
        // on the line, so nothing but the layer can cause the miss.
        c.link->link()->setLayer(layerIndex);
        QVERIFY(!::hitTestLink(c.link, 50, 5));
    }

    // The test of a drop onto a link and of the link tool: near the (shifted) line and between the
    // ends in x or in y. The link runs from the note at (100, 100) to the one at (0, 0), both 10 by
    // 10: its drawn segment joins (10, 10) and (100, 100).
    void linkSpanHit_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("layer");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("hit");
        // The line is y = x, so a point is |x - y| / 1.414 away from it: (54, 46) gives 5.7, below
        // the limit of 7, and (55, 45) gives 7.1, above it. At 10:1 the limit is 0.7, which 0.5
        // keeps and 0.8 exceeds.
        QTest::newRow("in the middle") << 100 << 0 << 0 << QPointF(50, 50) << true;
        QTest::newRow("5.7 off the line") << 100 << 0 << 0 << QPointF(54, 46) << true;
        QTest::newRow("7.1 off the line") << 100 << 0 << 0 << QPointF(55, 45) << false;
        // The distance is 0 here, but x and y both lie outside 10 to 100. A point fails the span
        // test only when it is outside in both directions.
        QTest::newRow("beyond both ends, on the extension") << 100 << 0 << 0 << QPointF(110, 110) << false;
        QTest::newRow("beyond the other end") << 100 << 0 << 0 << QPointF(6, 6) << false;
        // x = 9 is outside the span but y = 12 is inside, and that is enough. The point is 2.1 off
        // the line.
        QTest::newRow("beyond an end in x, between them in y") << 100 << 0 << 0 << QPointF(9, 12) << true;
        QTest::newRow("on an end") << 100 << 0 << 0 << QPointF(100, 100) << true;
        QTest::newRow("10:1, 0.5 off") << 200 << 0 << 0 << QPointF(50.4, 49.7) << true;
        QTest::newRow("10:1, 0.8 off") << 200 << 0 << 0 << QPointF(50.6, 49.5) << false;
        // The direction is up and to the left, so (-dy, dx) points right and up: an offset of 10
        // moves the line by about (7.1, -7.1), and (50, 50) goes to (57.1, 42.9). The old place is
        // then 10 away, too far for a hit.
        QTest::newRow("shifted: on the shifted line") << 100 << 10 << 0 << QPointF(57, 43) << true;
        QTest::newRow("shifted: on the drawn line's old place") << 100 << 10 << 0 << QPointF(50, 50) << false;
        QTest::newRow("a layer the document does not have") << 100 << 0 << 3 << QPointF(50, 50) << false;
        QTest::newRow("a negative layer") << 100 << 0 << -1 << QPointF(50, 50) << false;
    }
    void linkSpanHit()
    {
        QFETCH(int, zoom);
        QFETCH(int, offset);
        QFETCH(int, layer);
        QFETCH(QPointF, point);
        QFETCH(bool, hit);
        Canvas c;
        c.layer(4);
        // The note at (100, 100) is the "from" end. Swapping the two would turn the shift to the
        // other side and break the rows with an offset.
        LinkRef *link = c.join(c.noteAt(100, 100, 10, 10), c.noteAt(0, 0, 10, 10), layer);
        link->setOffset(offset);
        setView(zoom, 0, 0);
        const std::optional<LinkSegment> s = ::linkSpanHit(link, point.x(), point.y());
        QCOMPARE(bool(s), hit);
        // On a hit the function returns the segment itself, and it has to be the shifted one that
        // offsetLinkSegment gives. A miss has nothing to compare.
        if (s)
            QCOMPARE(QString("%1,%2 %3,%4").arg(number(s->toEnd.x()), number(s->toEnd.y()), number(s->fromEnd.x()), number(s->fromEnd.y())),
                     offsetLinkSegment(link) ? segmentText(link) : QString("none"));
    }

    // Ends closer than 1 make no segment for the hover's test but do for the drop's, down to
    // 0.00001; ends in one point make none.
    void shortSegments_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<bool>("forDrops");
        // A length equal to the minimum is still accepted; only shorter segments are refused.
        QTest::newRow("1") << 1.0 << true << true;
        QTest::newRow("0.5") << 0.5 << false << true;
        QTest::newRow("0.00002") << 0.00002 << false << true;
        QTest::newRow("0.000005") << 0.000005 << false << false;
    }
    void shortSegments()
    {
        QFETCH(double, length);
        QFETCH(bool, drawn);
        QFETCH(bool, forDrops);
        // The segment is built by hand, without notes, so that its length is exactly that of the
        // row.
        const LinkSegment s{QPointF(0, 0), QPointF(length, 0)};
        // Without a third argument the minimum length is 1; the call below lowers it to 0.00001.
        QCOMPARE(bool(shiftSegment(s, 3)), drawn);
        QCOMPARE(bool(shiftSegment(s, 3, 0.00001)), forDrops);
    }

    void linkIntersectsRect_data()
    {
        QTest::addColumn<QRect>("band");
        QTest::addColumn<bool>("meets");
        // The link from (10, 5) to (100, 5) crosses none of the band's sides, so looking for
        // crossings alone would miss it; an end inside the band has to count too.
        QTest::newRow("holds the whole link") << QRect(0, 0, 200, 20) << true;
        QTest::newRow("crossed by the link") << QRect(40, 0, 10, 20) << true;
        QTest::newRow("holds one end") << QRect(95, 0, 10, 10) << true;
        // The band starts at y = 5, exactly on the link: contact with an edge counts as meeting.
        QTest::newRow("touched along its top edge") << QRect(40, 5, 10, 10) << true;
        QTest::newRow("beside the link") << QRect(0, 20, 200, 10) << false;
        // The band ends at x = 9, one short of the segment's end at x = 10, although it overlaps
        // the note there. Only the drawn segment counts, not the notes it joins.
        QTest::newRow("beyond the far end") << QRect(0, 0, 9, 10) << false;
    }
    void linkIntersectsRect()
    {
        QFETCH(QRect, band);
        QFETCH(bool, meets);
        LinkedPair c;
        // Width and height are passed on as they are. QRect::right() and bottom() would give edges
        // one less than x + width and y + height, which the rows do not expect.
        QCOMPARE(::linkIntersectsRect(c.link, band.x(), band.y(), band.width(), band.height()), meets);
    }

    void nodeTests()
    {
        Canvas c;
        NoteRef *n = c.noteAt(10, 20, 30, 40);
        // The far edges belong to the node: 10 + 30 = 40 and 20 + 40 = 60. One unit further, at x
        // = 41, is outside.
        QVERIFY(nodeContainsPoint(n, 40, 60));
        QVERIFY(nodeContainsPoint(n, 10, 20));
        QVERIFY(!nodeContainsPoint(n, 41, 60));
        QVERIFY(nodeIntersectsRect(n, 40, 60, 5, 5));
        // The two rectangles share just the corner (10, 20), which is enough to meet.
        QVERIFY(nodeIntersectsRect(n, 0, 0, 10, 20));
        QVERIFY(!nodeIntersectsRect(n, 41, 0, 5, 100));
        QVERIFY(!nodeContainsPoint(nullptr, 0, 0));
        QVERIFY(!nodeIntersectsRect(nullptr, 0, 0, 5, 5));
    }

    void bounds()
    {
        Canvas c;
        NoteRef *n = c.noteAt(0, 0, 10, 10);
        ShapeRef *s = c.shapeAt(20, 5, 10, 10);
        LinkRef *l = c.join(n, s);
        // boundOf hands out the node's own Rect, not a copy: the pointers are compared. A link has
        // no bound and gives null, as does a null element.
        QCOMPARE(boundOf(n), n->bound());
        QCOMPARE(boundOf(s), s->bound());
        QCOMPARE(boundOf(l), static_cast<Rect *>(nullptr));
        QCOMPARE(boundOf(nullptr), static_cast<Rect *>(nullptr));

        Rect copy;
        // Here the caller supplies the Rect that receives the values, so changing it later does
        // not touch the shape.
        copyBound(s, &copy);
        QCOMPARE(rectText(&copy), QString("20,5,10,10"));

        Rect box;
        boundingRectOfNodes({n, l, s}, &box);
        // The nodes reach from (0, 0) to (30, 15), and the box is one larger in each direction: 31
        // by 16. The link in the list adds nothing.
        QCOMPARE(rectText(&box), QString("0,0,31,16"));
        boundingRectOfNodes({l}, &box);
        // Without any node the starting values stay: a minimum of 1000000000 and a maximum of
        // -1000000000. The width is their difference plus 1, which makes -1999999999. Callers
        // recognise such a box by its negative size. The box of the call before is overwritten,
        // not extended.
        QCOMPARE(rectText(&box), QString("1000000000,1000000000,-1999999999,-1999999999"));
    }

    // The walk begins at the leftmost point and outputs that point last, which is why index 0
    // closes the square. With y pointing down, the order is clockwise on the screen. Points inside
    // the hull are left out.
    void convexHull_data()
    {
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<int>>("hull"); // indexes into points
        QTest::newRow("square and its centre")
            << QList<QPoint>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}} << QList<int>{1, 2, 3, 0};
        QTest::newRow("two points") << QList<QPoint>{{0, 0}, {7, 3}} << QList<int>{1, 0};
        QTest::newRow("two points, the leftmost last") << QList<QPoint>{{7, 3}, {0, 0}} << QList<int>{0, 1};
        // A single point makes no hull: the result is empty, not the point itself.
        QTest::newRow("one point") << QList<QPoint>{{4, 4}} << QList<int>{};
        QTest::newRow("none") << QList<QPoint>{} << QList<int>{};
        // Points 0 and 1 both have x = 0. The first in the list is taken as the start, whatever
        // its y, and so appears last.
        QTest::newRow("equal smallest x: the earliest starts")
            << QList<QPoint>{{0, 10}, {0, 0}, {10, 5}} << QList<int>{1, 2, 0};
        // Coordinate differences reach 4294967295 here, beyond int, and the product of two of them
        // is about 1.8e19, beyond a signed 64-bit integer too. Narrower arithmetic would turn the
        // wrong way at a corner.
        const int lo = std::numeric_limits<int>::min();
        const int hi = std::numeric_limits<int>::max();
        QTest::newRow("corners at the int limits")
            << QList<QPoint>{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {0, 0}} << QList<int>{1, 2, 3, 0};
    }
    void convexHull()
    {
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<int>, hull);
        // The list holds addresses into the local copy of the row, so points must not grow or
        // shrink while list and out are in use.
        QVector<QPoint *> list;
        for (QPoint &p : points)
            list.append(&p);
        QVector<QPoint *> out;
        ::convexHull(list, &out);
        // The result consists of the pointers passed in, so looking each one up by address gives
        // its index, even if two points had equal coordinates.
        QList<int> indexes;
        for (QPoint *p : out)
            indexes.append(list.indexOf(p));
        QCOMPARE(indexes, hull);
    }

    void textWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abcW";
        QTest::newRow("tab") << "\t";
        QTest::newRow("mixed") << "a\tb c\n";
        QTest::newRow("Chinese") << "未命名";
    }
    void textWidth()
    {
        QFETCH(QString, text);
        // Expected and measured width use the same metrics object, so the test does not depend on
        // which font the system puts in place of a missing family.
        const QFontMetrics m = metricsOf("DejaVu Sans", 17);
        QCOMPARE(::textWidth(&m, text), widthOf(m, text));
        QCOMPARE(::textWidth(&m, "\t"), 4 * m.horizontalAdvance(' '));
        // Line breaks add no width and do not start a new count: the result is the sum over the
        // whole text, not the longest line. Text of several lines has to be split before it is
        // measured.
        QCOMPARE(::textWidth(&m, "ab\r\ncd"), ::textWidth(&m, "abcd"));
        QCOMPARE(::textWidth(nullptr, text), 0);
    }

    void forEachCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<QString>("calls");
        // The callback returns true at index 1: that character is still delivered, "c" is not, and
        // the end callback runs all the same.
        QTest::newRow("stops after the character that says so") << "abc" << 1 << "begin 0a 1b end";
        // No index equals -1, so the callback never asks to stop.
        QTest::newRow("whole text") << "abc" << -1 << "begin 0a 1b 2c end";
        QTest::newRow("empty text") << "" << -1 << "begin end";
    }
    // The log records the order of the calls. The closing call passes null for the three
    // callbacks, which are optional: the walk has to skip them without a crash.
    void forEachCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, stopAt);
        QFETCH(QString, calls);
        QStringList log;
        ::forEachCharacter(
            text, [&] { log << "begin"; },
            [&](int i, const QString &c) {
                log << QString::number(i) + c;
                return i == stopAt;
            },
            [&] { log << "end"; });
        QCOMPARE(log.join(' '), calls);
        ::forEachCharacter(text, nullptr, nullptr, nullptr);
    }

    void noteFontFollowsTheStyleSource_data()
    {
        QTest::addColumn<bool>("byDocument");
        QTest::newRow("default style") << true;
        QTest::newRow("own style") << false;
    }
    void noteFontFollowsTheStyleSource()
    {
        QFETCH(bool, byDocument);
        Canvas c;
        // Document and note get different values for family, size and alignment, so each result
        // shows which of the two it was taken from.
        c.root->props()->setFontName("DejaVu Serif");
        c.root->props()->setFontSize(21);
        c.root->props()->setAlignment(int(Alignment::AlignRight));
        NoteRef *n = c.noteAt(0, 0, 10, 10);
        n->setUseDefaultStyle(byDocument);
        n->setFontName("DejaVu Sans Mono");
        n->setFontSize(13);
        n->setAlignment(int(Alignment::AlignCenter));
        const QFont f = noteFont(n);
        QCOMPARE(f.family(), QString(byDocument ? "DejaVu Serif" : "DejaVu Sans Mono"));
        QCOMPARE(f.pixelSize(), byDocument ? 21 : 13);
        QCOMPARE(noteAlignment(n), int(byDocument ? Alignment::AlignRight : Alignment::AlignCenter));
        // A size of 0 keeps the font's own size.
        n->setFontSize(0);
        // Needed for the row with the default style: there the note's own size of 0 would
        // otherwise not be looked at.
        n->setUseDefaultStyle(false);
        // A font sized in points reports a pixel size of -1, so the result is compared with an
        // untouched font of the same family and not with a fixed number.
        QCOMPARE(noteFont(n).pixelSize(), QFont("DejaVu Sans Mono").pixelSize());
    }

    // The minimum is the widest single character plus the edge width on both sides, 2 * 7 = 14; an
    // empty text leaves just the 14. A connection point has a fixed width of 20, whatever its
    // text.
    void minimumNoteWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("connector");
        QTest::newRow("letters") << "iWa" << false;
        QTest::newRow("tab is the widest") << "a\tb" << false;
        QTest::newRow("empty text") << "" << false;
        QTest::newRow("connection point") << "WWWWWWWWWW" << true;
    }
    void minimumNoteWidth()
    {
        QFETCH(QString, text);
        QFETCH(bool, connector);
        Canvas c;
        c.root->props()->setEdgeWidth(7);
        NoteRef *n = c.noteAt(0, 0, 10, 10, text);
        n->setUseDefaultStyle(false);
        n->setFontName("DejaVu Sans");
        n->setFontSize(19);
        n->setConnector(connector);
        const QFontMetrics m = metricsOf("DejaVu Sans", 19);
        int widest = 0;
        // Each character is measured as a text of its own, so a tab counts with the width of four
        // spaces.
        for (QChar ch : text)
            widest = std::max(widest, widthOf(m, ch));
        QCOMPARE(::minimumNoteWidth(n), connector ? 20 : widest + 14);
    }

    // Fitting: text, alignment, the bound before; the expected bound from the metrics.
    void autofitNoteBound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::newRow("empty, left") << "" << int(Alignment::AlignLeft);
        QTest::newRow("one line, left") << "Hello" << int(Alignment::AlignLeft);
        QTest::newRow("two lines, right") << "ab\ncdefg" << int(Alignment::AlignRight);
        // The line feed at the end opens a second, empty line, which counts in the height.
        QTest::newRow("trailing line feed, centre") << "abc\n" << int(Alignment::AlignCenter);
        QTest::newRow("tabs, centre") << "\tx\n\t\ty" << int(Alignment::AlignCenter);
    }
    void autofitNoteBound()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        Canvas c;
        c.root->props()->setEdgeWidth(6);
        c.root->props()->setFontName("DejaVu Sans");
        c.root->props()->setFontSize(18);
        c.root->props()->setAlignment(alignment);
        // The old width is odd, so that centring has to round for some widths, and the old height
        // of 17 must leave no trace in the result.
        NoteRef *n = c.noteAt(100, 50, 301, 17, text);
        n->setAlignment(int(Alignment::AlignLeft)); // not used: the note takes the document's

        const QFontMetrics m = metricsOf("DejaVu Sans", 18);
        int widest = 0;
        const QStringList lines = text.split('\n');
        // Later lines keep the line feed in front of them; widthOf counts it as 0, so it does not
        // widen the expected value.
        for (int i = 0; i < lines.size(); ++i)
            widest = std::max(widest, widthOf(m, (i > 0 ? "\n" : "") + lines[i]));
        const int width = widest + 12;
        // This equals lines * (height + 1) + 12: each line takes the font height plus 1, and the
        // edge width of 6 is added above and below. An empty text still splits into one line.
        const int height = (lines.size() - 1) * (m.height() + 1) + 12 + m.height() + 1;
        // The aligned side stays where it was. Right keeps the right edge at 401; centre moves the
        // left edge by half the change in width, so a new width of 100 gives 100 + 201 / 2 = 200.
        // The top stays at 50.
        const int left = alignment == int(Alignment::AlignRight)    ? 100 + 301 - width
                         : alignment == int(Alignment::AlignCenter) ? 100 + (301 - width) / 2
                                                                    : 100;
        ::autofitNoteBound(n);
        QCOMPARE(rectText(n->bound()), rectText(std::unique_ptr<Rect>(new Rect(left, 50, width, height)).get()));

        // A second fit finds nothing to change and records nothing.
        c.util.discardTransaction();
        ::autofitNoteBound(n);
        QCOMPARE(c.pending().type, OpNone);
        QVERIFY(c.operations().isEmpty());
    }

    // A fit follows every change of what the size follows, also after the same text was fitted
    // in the same font before (a fit measured once is taken again): the size the metrics give.
    void autofitFollowsEachChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "";
        QTest::newRow("document font size") << "size";
        QTest::newRow("document font family") << "family";
        QTest::newRow("text") << "text";
        QTest::newRow("the note's own font") << "own";
    }
    void autofitFollowsEachChange()
    {
        QFETCH(QString, change);
        Canvas c;
        c.root->props()->setEdgeWidth(6);
        c.root->props()->setFontName("DejaVu Sans");
        c.root->props()->setFontSize(18);
        NoteRef *n = c.noteAt(0, 0, 10, 10, "Hello\nwide world");
        // The twin has the same text and font at another place, so its size must match that of the
        // first note, while its position is its own and is not compared.
        NoteRef *twin = c.noteAt(500, 70, 10, 10, "Hello\nwide world");
        ::autofitNoteBound(n);
        ::autofitNoteBound(twin);
        QCOMPARE(twin->bound()->width, n->bound()->width);
        QCOMPARE(twin->bound()->height, n->bound()->height);
        QString family = "DejaVu Sans";
        int size = 18;
        // The assignment inside each call changes the document or note and the expected value
        // together. The row "nothing" matches no branch and fits the unchanged note again.
        if (change == "size")
            c.root->props()->setFontSize(size = 25);
        else if (change == "family")
            c.root->props()->setFontName(family = "DejaVu Serif");
        else if (change == "text")
            n->note()->setText("Hi\nthere, a longer line");
        if (change == "own") {
            // Without this the note would go on following the document's font, and the two
            // settings below would have no effect.
            n->setUseDefaultStyle(false);
            n->setFontName(family = "DejaVu Sans Mono");
            n->setFontSize(size = 11);
        }
        ::autofitNoteBound(n);
        const QFontMetrics m = metricsOf(family, size);
        int widest = 0;
        const QStringList lines = n->note()->text().split('\n');
        for (int i = 0; i < lines.size(); ++i)
            widest = std::max(widest, widthOf(m, (i > 0 ? "\n" : "") + lines[i]));
        const int height = (lines.size() - 1) * (m.height() + 1) + 12 + m.height() + 1;
        QCOMPARE(rectText(n->bound()), QString("0,0,%1,%2").arg(widest + 12).arg(height));
    }

    void emptyNoteFitsItsMargins()
    {
        Canvas c;
        c.root->props()->setEdgeWidth(9);
        // No text is given, so the width is the two margins alone, 2 * 9 = 18, while the height
        // still holds one line of the font.
        NoteRef *n = c.noteAt(3, 4, 100, 100);
        n->setUseDefaultStyle(false);
        n->setFontName("DejaVu Sans");
        n->setFontSize(15);
        ::autofitNoteBound(n);
        QCOMPARE(rectText(n->bound()),
                 QString("3,4,18,%1").arg(18 + metricsOf("DejaVu Sans", 15).height() + 1));
    }

    void fitShapeToImage_data()
    {
        QTest::addColumn<bool>("scalable");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("bound");
        // The picture's 7 by 3 pixels replace the size 50 by 60; the position (5, 6) stays.
        QTest::newRow("picture size") << false << pngBase64(7, 3) << "5,6,7,3";
        QTest::newRow("scalable shapes keep their size") << true << pngBase64(7, 3) << "5,6,50,60";
        QTest::newRow("no picture") << false << "" << "5,6,50,60";
        // The Base64 is valid here but what it holds is not a picture in PNG format. As with text
        // that cannot be decoded, the shape keeps its size.
        QTest::newRow("not a PNG") << false << QString::fromLatin1(QByteArray("GIF89a").toBase64()) << "5,6,50,60";
        QTest::newRow("not Base64") << false << "%%%%" << "5,6,50,60";
    }
    void fitShapeToImage()
    {
        QFETCH(bool, scalable);
        QFETCH(QString, image);
        QFETCH(QString, bound);
        Canvas c;
        ShapeRef *s = c.shapeAt(5, 6, 50, 60);
        // The flag and the picture have to be in place before the fit, which reads both.
        s->setScalable(scalable);
        s->shape()->setImage(image);
        ::fitShapeToImage(s);
        QCOMPARE(rectText(s->bound()), bound);
    }
};

// Supplies main with the application object that fonts and their metrics need. The .moc file is
// included below because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestElementGeometry)
#include "tst_elementgeometry.moc"
