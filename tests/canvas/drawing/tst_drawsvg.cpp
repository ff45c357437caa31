// The SVG texts of the drawing tools: frame, geometry, number formats and the styles taken from
// the pen and fill settings.
#include "canvas/drawing/drawsvg.h"
#include "docmodel/config/configtestutil.h"

#include <QtTest>

using namespace com::vorlen::pinwell::ui::basic;
using com::vorlen::pinwell::config::ConfigUtil;

namespace {
// Every expected text begins with this head, up to and including the opening quote of the viewBox
// value. Each row then adds minX, minY, width and height, where both sizes count the end pixel: x
// from 10 to 31 gives 31 - 10 + 1 = 22.
const QString head = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"");
const QString freeHand = QStringLiteral("fill:none;stroke:rgb(0,0,0);stroke-width:2;stroke-opacity:1");
// The style of rectangles, ellipses and paths while fill is off. Unlike the free-hand style it
// keeps fill-opacity:1 beside fill:none.
const QString filled = QStringLiteral("fill:none;fill-opacity:1;stroke:rgb(0,0,0);stroke-width:2;stroke-opacity:1");

// Pairs up a flat list of x, y values. The list needs an even length, because the loop steps by
// two and stops only when it lands exactly on the end.
DrawPoints pts(std::initializer_list<int> xy)
{
    DrawPoints out;
    for (auto it = xy.begin(); it != xy.end(); it += 2)
        out << QPoint(*it, *(it + 1));
    return out;
}

// Joins the raw corners of the box, without the extra 1 that the viewBox sizes carry: the points
// (10,20) and (31,40) give "10 20 31 40".
QString boxText(const DrawnSvg &d) { return QString("%1 %2 %3 %4").arg(d.minX).arg(d.minY).arg(d.maxX).arg(d.maxY); }

enum Writer { PolyFree, PolyOutline, PolyFilled, Segments, SegmentsClosed, Path, PathClosed, RectW, EllipseW };

// Lets one data table drive all the writers. RectW and EllipseW read p[0] and p[1] as opposite
// corners, so their rows need at least two points.
DrawnSvg write(Writer w, const DrawPoints &p)
{
    switch (w) {
    case PolyFree: return writePolylineSvg(p, PolylineStyle::FreeHand);
    case PolyOutline: return writePolylineSvg(p, PolylineStyle::Outline);
    case PolyFilled: return writePolylineSvg(p, PolylineStyle::Filled);
    case Segments: return writeSegmentsSvg(p, false);
    case SegmentsClosed: return writeSegmentsSvg(p, true);
    case Path: return writePathSvg(p, false);
    case PathClosed: return writePathSvg(p, true);
    case RectW: return writeRectSvg(p[0].x(), p[0].y(), p[1].x(), p[1].y());
    case EllipseW: return writeEllipseSvg(p[0].x(), p[0].y(), p[1].x(), p[1].y());
    }
    return {};
}
} // namespace

// QTest keeps column values in QVariant, so the point list must be a declared metatype before it
// can be used in addColumn and QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(DrawPoints)

class TestDrawSvg : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each data row too, so the pen and fill that styles() sets for one
    // row are replaced before the next.
    void init() { configtest::freshConfig(); }

    // Whole texts with the default pen and no fill.
    void texts_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<DrawPoints>("points");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");

        QTest::newRow("free hand") << int(PolyFree) << pts({10, 20, 30, 25, 31, 40})
                                   << head + "10 20 22 21\"><polyline points=\"10,20 30,25 31,40\" style=\"" + freeHand + "\"/></svg>"
                                   << "10 20 31 40";
        QTest::newRow("one point") << int(PolyFree) << pts({5, 7})
                                   << head + "5 7 1 1\"><polyline points=\"5,7\" style=\"" + freeHand + "\"/></svg>"
                                   << "5 7 5 7";
        QTest::newRow("outline polyline") << int(PolyOutline) << pts({0, 0, -4, 3})
                                          << head + "-4 0 5 4\"><polyline points=\"0,0 -4,3\" style=\"fill:none;stroke:rgb(0,0,0);stroke-width:2\"/></svg>"
                                          << "-4 0 0 3";
        // With fill off, this style comes out the same as the outline one. The two polyline styles
        // carry no opacity at all.
        QTest::newRow("filled polyline") << int(PolyFilled) << pts({1, 1, 2, 2})
                                         << head + "1 1 2 2\"><polyline points=\"1,1 2,2\" style=\"fill:none;stroke:rgb(0,0,0);stroke-width:2\"/></svg>"
                                         << "1 1 2 2";
        // Closing adds Z and does not repeat the first point.
        QTest::newRow("segments closed") << int(SegmentsClosed) << pts({0, 0, 50, 0, 50, 40, 0, 40})
                                         << head + "0 0 51 41\"><path d=\"M 0 0 L 50 0 L 50 40 L 0 40 Z\" style=\"" + filled + "\"/></svg>"
                                         << "0 0 50 40";
        QTest::newRow("segments open") << int(Segments) << pts({0, 0, 30, 20})
                                       << head + "0 0 31 21\"><path d=\"M 0 0 L 30 20\" style=\"" + filled + "\"/></svg>"
                                       << "0 0 30 20";
        // The corners are put in order first, so x and y are the smaller values. The rect is 30 -
        // 10 = 20 wide, one less than the viewBox width of 21.
        QTest::newRow("rect corners reversed") << int(RectW) << pts({30, 40, 10, 20})
                                               << head + "10 20 21 21\"><rect x=\"10\" y=\"20\" width=\"20\" height=\"20\" style=\"" + filled + "\"/></svg>"
                                               << "10 20 30 40";
        QTest::newRow("rect of the drag") << int(RectW) << pts({200, 150, 120, 100})
                                          << head + "120 100 81 51\"><rect x=\"120\" y=\"100\" width=\"80\" height=\"50\" style=\"" + filled + "\"/></svg>"
                                          << "120 100 200 150";
        // The radii reach one past the box: cx = 5 and rx = 5 - 0 + 1 = 6, cy = 3 and ry = 3 - 0 +
        // 1 = 4.
        QTest::newRow("ellipse") << int(EllipseW) << pts({0, 0, 10, 6})
                                 << head + "0 0 11 7\"><ellipse cx=\"5\" cy=\"3\" rx=\"6\" ry=\"4\" style=\"" + filled + "\"/></svg>"
                                 << "0 0 10 6";
        // Halving rounds toward zero: (-1 + 0) / 2 is 0 and (-4 - 3) / 2 is -3. Rounding down
        // would move the centre to -1, -4.
        QTest::newRow("ellipse negative truncates") << int(EllipseW) << pts({-1, -4, 0, -3})
                                                    << head + "-1 -4 2 2\"><ellipse cx=\"0\" cy=\"-3\" rx=\"2\" ry=\"2\" style=\"" + filled + "\"/></svg>"
                                                    << "-1 -4 0 -3";
    }
    void texts()
    {
        QFETCH(int, writer);
        QFETCH(DrawPoints, points);
        const DrawnSvg d = write(Writer(writer), points);
        QTEST(d.text, "text");
        QTEST(boxText(d), "box");
    }

    // The d attribute of the smoothed path.
    void pathData_data()
    {
        QTest::addColumn<DrawPoints>("points");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("d");
        // The inner vertex (10,0) becomes the control point of a curve between the midpoints of
        // its two edges, (5,0) and (10,5). Straight pieces join the first and last points to them.
        QTest::newRow("open three") << pts({0, 0, 10, 0, 10, 10}) << false << "M 0 0 L 5 0 Q 10 0 10 5 L 10 10";
        // A closed path starts at the midpoint of the first edge, bends around each vertex and
        // ends with the first point as control, so no corner stays sharp.
        QTest::newRow("closed three") << pts({0, 0, 10, 0, 10, 10}) << true << "M 5 0 Q 10 0 10 5 Q 10 10 5 5 Q 0 0 5 0 Z";
        QTest::newRow("open two") << pts({0, 0, 7, 3}) << false << "M 0 0 L 7 3";
        QTest::newRow("open one") << pts({4, 4}) << false << "M 4 4 L 4 4";
        // Both edges of a two-point loop share the midpoint (4,1), so the curve goes out and back
        // through it.
        QTest::newRow("closed two") << pts({0, 0, 8, 2}) << true << "M 4 1 Q 8 2 4 1 Q 0 0 4 1 Z";
        // The midpoint of -3 and -4 is -7 / 2, which gives -3; rounding down would give -4.
        QTest::newRow("negative midpoints") << pts({-3, 0, -4, 0}) << true << "M -3 0 Q -4 0 -3 0 Q -3 0 -3 0 Z";
        QTest::newRow("closed one stays open") << pts({4, 4}) << true << "M 4 4 L 4 4";
    }
    void pathData()
    {
        QFETCH(DrawPoints, points);
        QFETCH(bool, closed);
        QFETCH(QString, d);
        const QString text = writePathSvg(points, closed).text;
        // Cuts out what lies between d=" and the next quote.
        QCOMPARE(text.section("d=\"", 1).section('"', 0, 0), d);
        QVERIFY(text.endsWith("style=\"" + filled + "\"/></svg>"));
    }

    // Colours and width come from the configuration at every call.
    void styles_data()
    {
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QColor>("fillColor");
        QTest::addColumn<QColor>("pen");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("filledStyle");
        QTest::addColumn<QString>("plainStyle");
        QTest::addColumn<QString>("freeStyle");
        // Alpha is written as a fraction of 255 with six significant digits: 128 / 255 gives
        // 0.501961.
        QTest::newRow("fill half red") << true << QColor(255, 0, 0, 128) << QColor(0, 0, 0, 255) << 2
                                       << "fill:rgb(255,0,0);fill-opacity:0.501961;stroke:rgb(0,0,0);stroke-width:2;stroke-opacity:1"
                                       << "fill:rgb(255,0,0);stroke:rgb(0,0,0);stroke-width:2"
                                       << "fill:none;stroke:rgb(0,0,0);stroke-width:2;stroke-opacity:1";
        // With fill off the fill colour is ignored. A fully transparent pen still keeps its rgb
        // and shows only as stroke-opacity:0, which the plain style leaves out.
        QTest::newRow("pen alpha 0") << false << QColor(1, 2, 3, 255) << QColor(10, 20, 30, 0) << 5
                                     << "fill:none;fill-opacity:1;stroke:rgb(10,20,30);stroke-width:5;stroke-opacity:0"
                                     << "fill:none;stroke:rgb(10,20,30);stroke-width:5"
                                     << "fill:none;stroke:rgb(10,20,30);stroke-width:5;stroke-opacity:0";
        // 64 / 255 is 0.250980 to six digits, and the trailing zero is dropped. Width 0 is written
        // as it is.
        QTest::newRow("pen alpha 64") << true << QColor(7, 8, 9, 255) << QColor(255, 255, 255, 64) << 0
                                      << "fill:rgb(7,8,9);fill-opacity:1;stroke:rgb(255,255,255);stroke-width:0;stroke-opacity:0.25098"
                                      << "fill:rgb(7,8,9);stroke:rgb(255,255,255);stroke-width:0"
                                      << "fill:none;stroke:rgb(255,255,255);stroke-width:0;stroke-opacity:0.25098";
    }
    void styles()
    {
        QFETCH(bool, fill);
        QFETCH(QColor, fillColor);
        QFETCH(QColor, pen);
        QFETCH(int, width);
        auto *props = ConfigUtil::currentConfig()->props();
        props->setFill(fill);
        props->setFillColor(new QColor(fillColor));
        props->setPenColor(new QColor(pen));
        props->setPenWidth(width);
        auto style = [](const QString &text) { return text.section("style=\"", 1).section('"', 0, 0); };
        QTEST(style(writeRectSvg(0, 0, 1, 1).text), "filledStyle");
        QTEST(style(writeEllipseSvg(0, 0, 1, 1).text), "filledStyle");
        // One point is enough here, since only the style attribute is compared.
        QTEST(style(writeSegmentsSvg(pts({0, 0}), false).text), "filledStyle");
        QTEST(style(writePolylineSvg(pts({0, 0}), PolylineStyle::Filled).text), "plainStyle");
        QTEST(style(writePolylineSvg(pts({0, 0}), PolylineStyle::FreeHand).text), "freeStyle");
    }

    // Far-apart corners: sizes are written in full, not wrapped.
    void extremeCorners()
    {
        const int lo = std::numeric_limits<int>::min();
        const int hi = std::numeric_limits<int>::max();
        const QString text = writeRectSvg(lo, lo, hi, hi).text;
        // The size is hi - lo + 1 = 4294967296, which does not fit a 32-bit int, so the writer
        // must compute it in a wider type.
        QVERIFY(text.contains("viewBox=\"-2147483648 -2147483648 4294967296 4294967296\""));
        QVERIFY(text.contains("width=\"4294967295\""));
        // lo + hi is -1, and half of it rounds toward zero to 0.
        QVERIFY(writeEllipseSvg(lo, 0, hi, 0).text.contains("cx=\"0\""));
    }
};

// Only strings and value types such as QColor are used, so a core application without a display is
// enough.
QTEST_GUILESS_MAIN(TestDrawSvg)
#include "tst_drawsvg.moc"
