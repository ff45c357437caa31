// The view transform: the conversions under given views, the zoom operations with their floor,
// cap and clamped centre, zoom to fit, the order in which the view is written, and a
// round-trip property over random points and rectangles at every reachable zoom.
#include "canvas/view/viewtransform.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>
#include <functional>
#include <limits>

#include "canvas/canvastest.h"

using namespace canvastest;
using namespace com::vorlen::utils;

namespace {

using Conversion = std::function<double(double)>;

// Maps each conversion's name to a call that takes and returns double, so that one test body can
// run them all from a data table.
const QMap<QString, Conversion> &conversions()
{
    // Built once, on the first call. Conversions that take whole numbers get int(v), which drops
    // any fraction before they see it, so a fractional argument in a row only tells something
    // about the conversions that are handed v itself. Each int used in the rows, 2147483647
    // included, is exact as a double.
    static const QMap<QString, Conversion> table{
        {"documentToScreenX", [](double v) { return documentToScreenX(v); }},
        {"documentToScreenY", [](double v) { return documentToScreenY(v); }},
        {"documentToScreenXRounded", [](double v) { return documentToScreenXRounded(int(v)); }},
        {"documentToScreenYRounded", [](double v) { return documentToScreenYRounded(int(v)); }},
        {"screenToDocumentX", [](double v) { return screenToDocumentX(v); }},
        {"screenToDocumentY", [](double v) { return screenToDocumentY(v); }},
        {"screenToDocumentXRounded", [](double v) { return screenToDocumentXRounded(int(v)); }},
        {"screenToDocumentXRoundedF", [](double v) { return screenToDocumentXRoundedF(v); }},
        {"screenToDocumentYRounded", [](double v) { return screenToDocumentYRounded(int(v)); }},
        {"screenToDocumentYRoundedF", [](double v) { return screenToDocumentYRoundedF(v); }},
        {"documentToScreenLength", [](double v) { return documentToScreenLength(int(v)); }},
        {"screenToDocumentLength", [](double v) { return screenToDocumentLength(int(v)); }},
    };
    return table;
}

using ViewOperation = std::function<void()>;

// Records the order of the view writes and any write that bypasses the modify operations.
class RecordingProps : public ConfigProps {
public:
    // The list belongs to the caller and must outlive every write made through this object. In
    // log(log) the outer name is the member and the inner one the parameter.
    explicit RecordingProps(QStringList *log) : log(log) {}
    // Each override notes the write and then forwards it to the base class, so the view still
    // changes as it would without the recorder. The "plain" entries from the set functions make a
    // write that goes round the modify operations show up as an extra entry in the log.
    void modifyZoom(int v) override { *log << "zoom"; ConfigProps::modifyZoom(v); }
    void modifyCenterX(int v) override { *log << "centerX"; ConfigProps::modifyCenterX(v); }
    void modifyCenterY(int v) override { *log << "centerY"; ConfigProps::modifyCenterY(v); }
    void setZoom(int v) override { *log << "plain zoom"; ConfigProps::setZoom(v); }
    void setCenterX(int v) override { *log << "plain centerX"; ConfigProps::setCenterX(v); }
    void setCenterY(int v) override { *log << "plain centerY"; ConfigProps::setCenterY(v); }
    QStringList *log;
};

} // namespace

// Lets Qt store the std::function in a QVariant, which addColumn and QFETCH need. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ViewOperation)

class TestViewTransform : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, not just once per test function, so no row starts
    // from the view that the row before it left behind.
    void init() { configtest::freshConfig(); }

    // Qt Test pairs this slot with conversions() by the _data suffix and runs that one once per
    // row. The type of each value streamed into a row must match its column, which is why the
    // numbers are written as 7.0 and not 7.
    void conversions_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("centerX");
        QTest::addColumn<int>("centerY");
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<double>("argument");
        QTest::addColumn<double>("expected");
        // The leading :: is needed: inside the class the bare name means the test slot, not the
        // table. At zoom 100 with centre 0 every conversion must return its argument, so a name
        // added to the table gets its identity row without further work.
        for (const QString &name : ::conversions().keys())
            QTest::newRow(qPrintable("identity: " + name)) << 100 << 0 << 0 << name << 7.0 << 7.0;
        // Zoom 200 means scale 10, and the centre is the screen position of document 0: 3 * 10 +
        // 50 = 80. The next row gives 3 * 10 + 30 = 60 for y; different centres on the two axes
        // expose a mix-up between them.
        QTest::newRow("10:1 document x") << 200 << 50 << 30 << "documentToScreenX" << 3.0 << 80.0;
        QTest::newRow("10:1 document y") << 200 << 50 << 30 << "documentToScreenY" << 3.0 << 60.0;
        // The inverse subtracts the centre first and then divides: (80 - 50) / 10 = 3, and for y
        // (130 - 30) / 10 = 10.
        QTest::newRow("10:1 screen x") << 200 << 50 << 30 << "screenToDocumentX" << 80.0 << 3.0;
        QTest::newRow("10:1 screen y") << 200 << 50 << 30 << "screenToDocumentY" << 130.0 << 10.0;
        // Lengths ignore the centre: 25 / 10 = 2.5, which rounds to 3. The row below takes -2.5 to
        // -3, so halves go away from zero on both sides.
        QTest::newRow("10:1 screen length, half up") << 200 << 50 << 30 << "screenToDocumentLength" << 25.0 << 3.0;
        QTest::newRow("10:1 screen length, half away from zero") << 200 << 50 << 30 << "screenToDocumentLength"
                                                                 << -25.0 << -3.0;
        // (55 - 50) / 10 = 0.5 becomes 1, while 45 in the next row gives -0.5 and becomes -1, not
        // 0. Points left of the document origin thus mirror those right of it.
        QTest::newRow("10:1 rounded x, half up") << 200 << 50 << 30 << "screenToDocumentXRounded" << 55.0 << 1.0;
        QTest::newRow("10:1 rounded x, half down") << 200 << 50 << 30 << "screenToDocumentXRounded" << 45.0 << -1.0;
        // (44.9 - 30) / 10 = 1.49 rounds to 1. Had the argument been rounded to 45 first, the
        // result would have been 1.5 and then 2.
        QTest::newRow("10:1 rounded y of a fraction") << 200 << 50 << 30 << "screenToDocumentYRoundedF" << 44.9
                                                      << 1.0;
        QTest::newRow("10:1 document length") << 200 << 50 << 30 << "documentToScreenLength" << 3.0 << 30.0;
        // Zoom 0 is scale 0.1, so a screen pixel spans ten document units: 100 becomes 10, and a
        // screen length of 3 becomes 30.
        QTest::newRow("1:10 document x") << 0 << 0 << 0 << "documentToScreenX" << 100.0 << 10.0;
        QTest::newRow("1:10 screen length") << 0 << 0 << 0 << "screenToDocumentLength" << 3.0 << 30.0;
        // 4 * 0.1 = 0.4 rounds to 0, so a short length can vanish on screen at this zoom.
        QTest::newRow("1:10 document length rounds down") << 0 << 0 << 0 << "documentToScreenLength" << 4.0 << 0.0;
        // Results beyond the int range end at its limits instead of wrapping.
        QTest::newRow("rounded beyond the int range") << 500 << 0 << 0 << "documentToScreenXRounded" << 2147483647.0
                                                      << 2147483647.0;
        QTest::newRow("rounded below the int range") << 500 << 0 << 0 << "documentToScreenLength" << -2147483647.0
                                                     << -2147483648.0;
    }
    void conversions()
    {
        QFETCH(int, zoom);
        QFETCH(int, centerX);
        QFETCH(int, centerY);
        QFETCH(QString, conversion);
        QFETCH(double, argument);
        QFETCH(double, expected);
        setView(zoom, centerX, centerY);
        // A name that is missing from the table yields an empty std::function, and calling that
        // throws std::bad_function_call. The comparison of doubles is Qt's fuzzy one, relative to
        // the size of the values.
        QCOMPARE(::conversions().value(conversion)(argument), expected);
    }

    // The scale is 10 to the power of (zoom - 100) / 100: a hundred levels are a factor of ten,
    // and one step of ten levels is about 1.259. At the cap of 500 that makes 10 to the 4th, or
    // 10000.
    void scaleFollowsTheZoomLevel_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<double>("scale");
        QTest::newRow("0") << 0 << 0.1;
        QTest::newRow("100") << 100 << 1.0;
        QTest::newRow("110") << 110 << std::pow(10.0, 0.1);
        QTest::newRow("200") << 200 << 10.0;
        QTest::newRow("cap") << maxZoom << 10000.0;
    }
    void scaleFollowsTheZoomLevel()
    {
        QFETCH(int, zoom);
        QFETCH(double, scale);
        setView(zoom, 0, 0);
        QCOMPARE(currentScale(), scale);
    }

    // The before and after views are written as "zoom centerX centerY", the form that viewText()
    // returns. Each operation is wrapped in ViewOperation because a bare lambda has a type of its
    // own, which would not match the column.
    void zoomOperations_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<ViewOperation>("operation");
        QTest::addColumn<QString>("after");
        QTest::newRow("step down at 0 is refused") << "0 5 7" << ViewOperation([] { zoomStepAt(100, 100, -1); })
                                                   << "0 5 7";
        // The point under the pointer fixes the new centre. The old scale is 0.1259, so document x
        // is (100 - 40) / 0.1259 = 476.6; at scale 0.1 the centre becomes 100 - 47.66 = 52.34,
        // stored as 52. The y axis gives 26.17, stored as 26.
        QTest::newRow("step down from 10 reaches 0") << "10 40 20" << ViewOperation([] { zoomStepAt(100, 50, -1); })
                                                     << "0 52 26";
        // A step is ten levels, so this one would end at -5. It is refused as a whole and not
        // shortened to 0, unlike a step up near the cap, which stops at the cap.
        QTest::newRow("step down from 5 is refused") << "5 3 4" << ViewOperation([] { zoomStepAt(0, 0, -1); })
                                                     << "5 3 4";
        QTest::newRow("direction 0 does nothing") << "100 3 4" << ViewOperation([] { zoomStepAt(200, 100, 0); })
                                                  << "100 3 4";
        // 200 - 200 * 1.2589 = -51.79 is stored as -51 and -25.89 as -25: the centre is cut
        // towards zero, not rounded.
        QTest::newRow("step up by direction 1") << "100 0 0" << ViewOperation([] { zoomStepAt(200, 100, 1); })
                                                << "110 -51 -25";
        // Just the sign of the direction counts: 120 moves one step like 1, and -240 in the next
        // row also moves a single step.
        QTest::newRow("step up by a wheel delta") << "100 0 0" << ViewOperation([] { zoomStepAt(200, 100, 120); })
                                                  << "110 -51 -25";
        QTest::newRow("step down by a wheel delta") << "110 -51 -25"
                                                    << ViewOperation([] { zoomStepAt(200, 100, -240); })
                                                    << "100 0 0";
        QTest::newRow("zoomAt the current zoom keeps the centre")
            << "150 7 9" << ViewOperation([] { zoomAt(300, 300, 150); }) << "150 7 9";
        QTest::newRow("zoomAt a negative zoom is refused") << "100 1 2" << ViewOperation([] { zoomAt(0, 0, -10); })
                                                           << "100 1 2";
        // The pointer is over document point (2, 6): (70 - 50) / 10 and (90 - 30) / 10. At 210 the
        // scale is 12.589, so the centre is 70 - 25.18 = 44.82 and 90 - 75.54 = 14.46, cut to 44
        // and 14.
        QTest::newRow("zoomAt keeps the point under the pointer")
            << "200 50 30" << ViewOperation([] { zoomAt(70, 90, 210); }) << "210 44 14";
        // The fixed point is the middle of the view, (400, 300). At scale 1.585 it shows document
        // (252.4, 189.3), so at 1:1 the centre is 400 - 252.4 = 147.6 and 300 - 189.3 = 110.7, cut
        // to whole pixels.
        QTest::newRow("reset about the middle of the view") << "120 0 0"
                                                            << ViewOperation([] { resetZoom(800, 600); })
                                                            << "100 147 110";
        QTest::newRow("reset at 1:1 does nothing") << "100 3 4" << ViewOperation([] { resetZoom(800, 600); })
                                                   << "100 3 4";
        // The old centre plays no part here: 500 - 20.5 * 10 = 295 and 400 + 10 * 10 = 500.
        QTest::newRow("show a document point") << "100 0 0"
                                               << ViewOperation([] { showDocumentPointAt(500, 400, 20.5, -10, 200); })
                                               << "200 295 500";
        QTest::newRow("show with a negative zoom is refused")
            << "100 1 2" << ViewOperation([] { showDocumentPointAt(500, 400, 20, 10, -1); }) << "100 1 2";
        // The cap: above it the centre of a far point no longer fits an int.
        QTest::newRow("step up at the cap is refused") << "500 3 4" << ViewOperation([] { zoomStepAt(0, 0, 1); })
                                                       << "500 3 4";
        QTest::newRow("step up below the cap stops at it") << "495 0 0" << ViewOperation([] { zoomStepAt(0, 0, 1); })
                                                           << "500 0 0";
        QTest::newRow("zoomAt above the cap takes the cap") << "100 0 0"
                                                            << ViewOperation([] { zoomAt(0, 0, 100000); })
                                                            << "500 0 0";
        QTest::newRow("show above the cap takes the cap")
            << "100 0 0" << ViewOperation([] { showDocumentPointAt(0, 0, 0, 0, 2000); }) << "500 0 0";
        // Adding a step to the largest int would overflow, so this row and the one from the
        // smallest int below guard the arithmetic as well as the result.
        QTest::newRow("a step from far above the cap comes back to it")
            << "2147483647 0 0" << ViewOperation([] { zoomStepAt(0, 0, 1); }) << "500 0 0";
        // A fit may leave the zoom negative. From there a step in must work even though its
        // target, -20, is still below the floor; otherwise the user could not get back by
        // stepping.
        QTest::newRow("below 0 after a fit, a step in is taken")
            << "-30 0 0" << ViewOperation([] { zoomStepAt(0, 0, 1); }) << "-20 0 0";
        QTest::newRow("below 0 after a fit, a step out is refused")
            << "-30 7 9" << ViewOperation([] { zoomStepAt(0, 0, -1); }) << "-30 7 9";
        QTest::newRow("a step from far below 0 is refused")
            << "-2147483648 0 0" << ViewOperation([] { zoomStepAt(0, 0, -1); }) << "-2147483648 0 0";
        // Document x under the pointer is 1000000000, which at scale 10000 calls for a centre of
        // -10^13. The centre ends at 2^30 in size, half the int range, with its sign kept.
        QTest::newRow("the centre of a far point is clamped")
            << "100 -1000000000 1000000000" << ViewOperation([] { zoomAt(0, 0, 500); })
            << "500 -1073741824 1073741824";
        QTest::newRow("show a far point: the centre is clamped")
            << "100 0 0" << ViewOperation([] { showDocumentPointAt(0, 0, 1e12, -1e12, 500); })
            << "500 -1073741824 1073741824";
    }
    void zoomOperations()
    {
        QFETCH(QString, before);
        QFETCH(ViewOperation, operation);
        QFETCH(QString, after);
        const QStringList v = before.split(' ');
        // The view is set directly, without the floor or cap: the rows that start at -30 or at the
        // limits of int depend on that.
        setView(v[0].toInt(), v[1].toInt(), v[2].toInt());
        operation();
        QCOMPARE(viewText(), after);
    }

    // The document point under the pointer stays there, up to the truncation of the centre.
    void zoomAtKeepsTheDocumentPoint()
    {
        // The fixed seed makes a failure come back on the next run. The upper bound of bounded()
        // is exclusive, hence maxZoom + 1 to reach the cap.
        QRandomGenerator random(16);
        for (int i = 0; i < 2000; ++i) {
            // Centres near the view, so that even the cap keeps the new centre inside the clamp.
            setView(random.bounded(0, maxZoom + 1), random.bounded(-1000, 1000), random.bounded(-1000, 1000));
            // Pointer and centre lie less than 3000 pixels apart. Even from zoom 0, where that is
            // 30000 document units, to the cap, the new centre stays near 3 * 10^8, well inside
            // 2^30.
            const double x = random.bounded(2000.0);
            const double y = random.bounded(2000.0);
            const double dx = screenToDocumentX(x);
            const double dy = screenToDocumentY(y);
            zoomAt(x, y, random.bounded(0, maxZoom + 1));
            // Read after zoomAt on purpose: cutting the new centre to an int shifts the drawing by
            // less than one pixel, and at the new zoom a pixel is 1 / scale document units.
            const double unit = 1 / currentScale();
            QVERIFY2(std::abs(screenToDocumentX(x) - dx) <= unit && std::abs(screenToDocumentY(y) - dy) <= unit,
                     qPrintable(viewText()));
        }
    }

    // Which view fits a drawing: document built by the row, view size, resulting view.
    void zoomToFit_data()
    {
        QTest::addColumn<BuildDrawing>("build");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("after");
        // With nothing to show, document 0 lands in the middle of the view, so the centre is
        // simply half of 1000 by 800.
        QTest::newRow("empty document") << BuildDrawing([](Canvas &) {}) << 1000 << 800 << "260 500 400";
        // At 160 the scale is 3.981. The middle of the note, (90, 40), goes to the middle of the
        // view: 500 - 90 * 3.981 = 141.7 and 400 - 40 * 3.981 = 240.8, cut to 141 and 240.
        QTest::newRow("one note") << BuildDrawing([](Canvas &c) { c.noteAt(0, 0, 180, 80); }) << 1000 << 800
                                  << "160 141 240";
        QTest::newRow("a link between placed notes adds nothing")
            << BuildDrawing([](Canvas &c) { c.join(c.noteAt(0, 0, 180, 80), c.noteAt(0, 0, 20, 20)); }) << 1000 << 800
            << "160 141 240";
        // The two notes together span 0 to 180 by 0 to 80, the same area as the single note above,
        // so the same view proves that the ends still count after both were unplaced.
        QTest::newRow("a link counts its ends even when they are not placed") << BuildDrawing([](Canvas &c) {
            NoteRef *a = c.noteAt(0, 0, 20, 20);
            NoteRef *b = c.noteAt(160, 60, 20, 20);
            c.join(a, b);
            c.unplace(a);
            c.unplace(b);
        }) << 1000 << 800 << "160 141 240";
        // At -110 the scale is 0.00794 and the drawing is about 794 pixels high, inside the 800;
        // at -100 it would be 1000. A fit is therefore not held to the floor of 0 that the steps
        // keep.
        QTest::newRow("a drawing ten times the view gives a negative zoom")
            << BuildDrawing([](Canvas &c) { c.noteAt(0, 0, 100000, 100000); }) << 1000 << 800 << "-110 102 2";
        // The size is chosen so that half of it, 1000000000, still lies below the clamp of 2^30.
        // What this row shows is the cap on the zoom alone.
        QTest::newRow("a vast view stops at the cap") << BuildDrawing([](Canvas &) {}) << 2000000000 << 2000000000
                                                      << "500 1000000000 1000000000";
        // Without area the logarithm has no value: the view stays.
        QTest::newRow("view without width") << BuildDrawing([](Canvas &c) { c.noteAt(0, 0, 180, 80); }) << 0 << 800
                                            << "100 3 4";
        QTest::newRow("view without height") << BuildDrawing([](Canvas &) {}) << 1000 << 0 << "100 3 4";
        QTest::newRow("view of negative size") << BuildDrawing([](Canvas &) {}) << -5 << -5 << "100 3 4";
        QTest::newRow("bounds of negative size leave no ratio")
            << BuildDrawing([](Canvas &c) { c.noteAt(0, 0, -100, -100); }) << 1000 << 800 << "100 3 4";
    }
    void zoomToFit()
    {
        QFETCH(BuildDrawing, build);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, after);
        Canvas canvas;
        build(canvas);
        // A start that no successful fit in the table ends at, so "100 3 4" afterwards means that
        // nothing was written. The canvas has to stay in scope until the fit has run, since
        // zoomToFit is given just the view size.
        setView(100, 3, 4);
        ::com::vorlen::utils::zoomToFit(width, height);
        QCOMPARE(viewText(), after);
    }

    // Every zoom operation writes zoom, then centerX, then centerY, and only through the
    // modify operations.
    void viewIsWrittenInOrder_data()
    {
        QTest::addColumn<ViewOperation>("operation");
        QTest::newRow("zoomAt") << ViewOperation([] { zoomAt(10, 20, 130); });
        QTest::newRow("zoomStepAt") << ViewOperation([] { zoomStepAt(10, 20, 1); });
        QTest::newRow("resetZoom") << ViewOperation([] { resetZoom(800, 600); });
        // Qualified in full because the bare name would find the test slot of this class.
        QTest::newRow("zoomToFit") << ViewOperation([] { ::com::vorlen::utils::zoomToFit(800, 600); });
        QTest::newRow("showDocumentPointAt") << ViewOperation([] { showDocumentPointAt(1, 2, 3, 4, 150); });
    }
    void viewIsWrittenInOrder()
    {
        QFETCH(ViewOperation, operation);
        Canvas canvas;
        canvas.noteAt(5, 5, 50, 50);
        QStringList log;
        // Installed after the note is made, so that the log holds writes from this point on and
        // nothing from building the drawing.
        ConfigUtil::currentConfig()->setProps(new RecordingProps(&log));
        // The qualified call skips the virtual override, so this write stays out of the log. The
        // start at 120 matters: at 100 resetZoom would do nothing, and the other operations also
        // need a zoom that differs from their target.
        view()->ConfigProps::setZoom(120);
        operation();
        // The whole list is compared, so a repeated, missing or plain write fails as surely as a
        // wrong order.
        QCOMPARE(log, QStringList({"zoom", "centerX", "centerY"}));
    }

    // A trip through the other space and back lands within one document unit of its start,
    // except where a step rounds to whole pixels while a pixel spans more than a unit: there it
    // lands within that pixel. Random rectangles and points, every zoom from 0 to the cap.
    void conversionsRoundTrip()
    {
        QRandomGenerator random(1616);
        for (int zoom = 0; zoom <= maxZoom; ++zoom) {
            for (int sample = 0; sample < 20; ++sample) {
                // Together with the ranges below, these centres keep the results within int: a
                // corner is under 100000, which at the cap is 10^9 pixels, plus at most 10^6 for
                // the centre. Larger ranges would hit the limits of int and break the round trip.
                setView(zoom, random.bounded(-1000000, 1000000), random.bounded(-1000000, 1000000));
                const double s = currentScale();
                const double unit = 1.0;
                // Half a pixel in document units, where it is wider than a unit.
                const double pixel = std::max(unit, 0.5 / s) + 1e-9;
                // Taken once the view is set, so a failure message names the zoom and centre that
                // caused it.
                const QString where = viewText();
                // A rectangle in document coordinates: its corners and its size.
                const int left = random.bounded(-50000, 50000);
                const int top = random.bounded(-50000, 50000);
                const int width = random.bounded(0, 50000);
                const int height = random.bounded(0, 50000);
                for (const int x : {left, left + width}) {
                    // The first two checks go through an unrounded screen position, so rounding
                    // back must return exactly x. The third rounds to a whole pixel on the way and
                    // may miss by half a pixel: 5 document units at zoom 0, where the scale is
                    // 0.1.
                    QVERIFY2(std::abs(screenToDocumentX(documentToScreenX(x)) - x) < unit, qPrintable(where));
                    QCOMPARE(screenToDocumentXRoundedF(documentToScreenX(x)), x);
                    QVERIFY2(std::abs(screenToDocumentX(documentToScreenXRounded(x)) - x) <= pixel, qPrintable(where));
                }
                for (const int y : {top, top + height}) {
                    QVERIFY2(std::abs(screenToDocumentY(documentToScreenY(y)) - y) < unit, qPrintable(where));
                    QCOMPARE(screenToDocumentYRoundedF(documentToScreenY(y)), y);
                    QVERIFY2(std::abs(screenToDocumentY(documentToScreenYRounded(y)) - y) <= pixel, qPrintable(where));
                }
                // Lengths are rounded twice: to whole pixels, which costs up to 0.5 / s units, and
                // back to whole units, which costs up to 0.5. At zoom 0 a length of 4 becomes 0
                // pixels and returns as 0, an error of 4 within the allowed 5.5.
                for (const int length : {width, height})
                    QVERIFY2(std::abs(screenToDocumentLength(documentToScreenLength(length)) - length)
                                 <= std::max(unit, 0.5 + 0.5 / s) + 1e-9,
                             qPrintable(where));
                // A point in window coordinates, taken to the document and back.
                const int px = random.bounded(-5000, 5000);
                const int py = random.bounded(-5000, 5000);
                // The difference is in pixels here, and 1 / s turns it into document units, so
                // that the bound means the same as above.
                QVERIFY2(std::abs(documentToScreenX(screenToDocumentX(px)) - px) * (1 / s) < unit, qPrintable(where));
                QVERIFY2(std::abs(documentToScreenY(screenToDocumentY(py)) - py) * (1 / s) < unit, qPrintable(where));
                // Rounding to a whole document unit moves the point by at most half a unit. The
                // way through the screen adds no rounding, so one unit is enough at every zoom.
                QVERIFY2(std::abs(screenToDocumentX(documentToScreenX(screenToDocumentXRounded(px)))
                                  - screenToDocumentX(px)) <= unit,
                         qPrintable(where));
                QVERIFY2(std::abs(screenToDocumentY(documentToScreenY(screenToDocumentYRounded(py)))
                                  - screenToDocumentY(py)) <= unit,
                         qPrintable(where));
                const int screenLength = random.bounded(0, 5000);
                // The same two roundings in the other order, with the error divided by s to get
                // document units. At the cap a screen length of 4999 is 0.4999 units and rounds to
                // 0; the loss of 4999 pixels is just 0.4999 units.
                QVERIFY2(std::abs(documentToScreenLength(screenToDocumentLength(screenLength)) - screenLength) / s
                             <= std::max(unit, 0.5 + 0.5 / s) + 1e-9,
                         qPrintable(where));
            }
        }
    }
};

// Supplies main(), which runs the slots above. The moc include after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestViewTransform)
#include "tst_viewtransform.moc"
