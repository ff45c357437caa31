// The one-colour SVG painter, checked on offscreen pictures by what they show:
// where the colour lands, and that no other colour appears.
#include "lang/svg/oxsvgrender.h"

#include "lang/svg/oxsvgpathd.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using namespace com::vorlen::lang::parser;

namespace {

// Loads SVG text into a renderer, paints it on a transparent picture and judges the pixels. Most
// cases go through paint, then inked for the bounds of the colour and oneColour for stray colours;
// near allows for soft edges. Path outlines are compared directly as QPainterPath elements,
// without a painter. The last cases feed oversized, deeply nested and damaged documents, which
// must end in a clean picture or a reported failure.
const QColor ink(255, 0, 0);
// Rows that leave these declarations out still paint, even with xlink:href, so the renderer does
// not depend on them.
const QString xmlns = QStringLiteral("xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");

// The results of load and render are dropped on purpose of the callers' checks: a text that does
// not load simply leaves the picture transparent.
QImage paint(const QString &svg, const QRectF &target, bool scalable = false, QSize size = QSize(100, 100))
{
    OxSvgRender render(QString(), 0);
    render.load(svg);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill, leftover bytes could count as
    // ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    render.render(&painter, target, ink, scalable);
    return image;
}

// The pixels at least half covered, as a rectangle in pixel edges; empty when none.
QRectF inked(const QImage &image)
{
    // The bounds start inside out, so the first inked pixel sets all four, and a right edge still
    // at -1 means none was found.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    // Adding 1 turns the last pixel's index into its outer edge: pixels 5 to 34 give a width of
    // 30, from 5 to 35.
    return right < 0 ? QRectF() : QRectF(left, top, right - left + 1, bottom - top + 1);
}

// Every pixel is the ink or transparent (premultiplied red leaves green and blue at 0).
bool oneColour(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qGreen(p) != 0 || qBlue(p) != 0 || qRed(p) != qAlpha(p))
                return false;
        }
    return true;
}

// Compares the four edges one by one, so a shift and a wrong size are both caught once an edge is
// off by more than the tolerance.
bool near(const QRectF &a, const QRectF &b, double tolerance)
{
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.top() - b.top()) <= tolerance &&
           qAbs(a.right() - b.right()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

QString describe(const QRectF &r)
{
    return QString("(%1, %2)-(%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// A small typeset picture: glyph outlines in defs, used through g and use, and a bar.
const QString formula = QStringLiteral(
    "<svg %1 width=\"12ex\" height=\"6ex\" viewBox=\"0 -600 1200 600\">"
    "<defs><path id=\"g1\" d=\"M100 -500L300 -500L300 -100L100 -100Z\"/>"
    "<path id=\"g2\" d=\"M0 0Q100 -200 200 0T400 0v-50h-400z\"/></defs>"
    "<g transform=\"translate(0, 0) scale(1 1)\"><use xlink:href=\"#g1\"/>"
    "<use xlink:href=\"#g2\" transform=\"translate(500 -200)\"/>"
    "<rect x=\"100\" y=\"-80\" width=\"1000\" height=\"40\"/></g></svg>")
                            .arg(xmlns);

} // namespace

// Runs the renderer from its parts to the whole: lengths, loading, placement, outlines, then
// painter state, size limits and damaged input. Qt Test calls each function ending in _data first
// and runs its partner once for every row.
class TestOxSvgRender : public QObject {
    Q_OBJECT
private slots:
    void toLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("ex units") << "2ex" << 16.0;
        QTest::newRow("fraction of ex") << "1.5ex" << 12.0;
        QTest::newRow("plain number") << "12" << 12.0;
        // A unit other than ex makes the whole length 0; the leading number is not used.
        QTest::newRow("other unit") << "12px" << 0.0;
        QTest::newRow("units are case-sensitive") << "2EX" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // QString reads "inf" and "nan" as numbers, so toLength has to turn down values that are
        // not finite.
        QTest::newRow("infinity") << "inf" << 0.0;
        QTest::newRow("not a number") << "nan" << 0.0;
        QTest::newRow("beyond the double range") << QString(400, '9') << 0.0;
    }
    void toLength()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        OxSvgRender render(QString(), 0);
        // Set by hand, so the results do not hang on the installed fonts: 2ex is 2 * 8 = 16.
        render.exPixels = 8;
        QCOMPARE(render.toLength(text), expected);
    }

    void exIsTheWidthOfXInTheDocumentFont()
    {
        OxSvgRender render(QStringLiteral("Noto Sans CJK SC"), 30);
        // Built the same way as the renderer's font; where the family is not installed, Qt picks
        // the same substitute for both.
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(30);
        QCOMPARE(render.exPixels, QFontMetrics(font).horizontalAdvance(QStringLiteral("x")));
        QCOMPARE(render.exSize(), double(render.exPixels));
    }

    void load_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<bool>("loads");
        QTest::newRow("picture") << formula << true;
        QTest::newRow("truncated") << formula.left(formula.size() / 2) << false;
        QTest::newRow("not XML") << "M10 20" << false;
        QTest::newRow("empty") << "" << false;
        // Exactly maxNesting levels still load. The root here is a g, so load does not ask for an
        // svg element.
        QTest::newRow("nested to the limit") << QString("<g>").repeated(OxSvgRender::maxNesting) +
                                                    QString("</g>").repeated(OxSvgRender::maxNesting)
                                             << true;
        // the DOM reader would run out of stack on this
        QTest::newRow("nested far too deep") << QString("<g>").repeated(100000) + QString("</g>").repeated(100000)
                                             << false;
    }
    void load()
    {
        QFETCH(QString, svg);
        QFETCH(bool, loads);
        OxSvgRender render(QString(), 0);
        // A good picture is loaded first, so a failed load must also drop the document that was
        // there before.
        QVERIFY(render.load(formula));
        QCOMPARE(render.load(svg), loads);
        QCOMPARE(render.document.documentElement().isNull(), !loads);
    }

    // Where the ink lands. A rect is filled and outlined with a pen 10 user units
    // wide, so it shows 5 units beyond its edges on every side.
    void geometry_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<bool>("scalable");
        QTest::addColumn<QRectF>("expected"); // null: nothing painted
        const QRectF box(0, 0, 100, 100);
        const QString rect = "<rect x=\"10\" y=\"10\" width=\"20\" height=\"20\"/>";
        // The rect runs from 10 to 30; with 5 units of pen on each side that is 5 to 35, a width
        // of 30.
        const QRectF rectInk(5, 5, 30, 30);
        const QString square = "<path id=\"sq\" d=\"M10 10 L30 10 L30 30 L10 30 Z\"/>";

        // Without a viewBox one user unit is one pixel of the target.
        QTest::newRow("svg without viewBox") << "<svg>" + rect + "</svg>" << box << false << rectInk;
        QTest::newRow("svg x and y") << "<svg x=\"40\" y=\"20\">" + rect + "</svg>" << box << false
                                     << rectInk.translated(40, 20);
        QTest::newRow("g translate") << "<svg><g transform=\"translate(40 20)\">" + rect + "</g></svg>" << box
                                     << false << rectInk.translated(40, 20);
        // The missing second number counts as 0, not as a copy of the first; scale below does copy
        // it.
        QTest::newRow("translate with one number") << "<svg><g transform=\"translate(40)\">" + rect + "</g></svg>"
                                                   << box << false << rectInk.translated(40, 0);
        // The pen is scaled as well: 10 to 30 becomes 20 to 60, and 10 pixels of pen on each side
        // give 10 to 70.
        QTest::newRow("scale with one number scales both axes")
            << "<svg><g transform=\"scale(2)\">" + rect + "</g></svg>" << box << false << QRectF(10, 10, 60, 60);
        QTest::newRow("scale(0) is left out") << "<svg><g transform=\"scale(0)\">" + rect + "</g></svg>" << box
                                              << false << rectInk;
        // The scale is dropped whole, its 2 included: the shift is 40, where a factor of 2 kept on
        // x would make it 80.
        QTest::newRow("scale by 0 on one axis is left out")
            << "<svg><g transform=\"scale(2 0) translate(40)\">" + rect + "</g></svg>" << box << false
            << rectInk.translated(40, 0);
        QTest::newRow("other functions change nothing")
            << "<svg><g transform=\"rotate(30)\">" + rect + "</g></svg>" << box << false << rectInk;
        // Both groups are empty, so a transform left behind by either would move or swallow the
        // rect that follows.
        QTest::newRow("g transform undone after its children")
            << "<svg><g transform=\"scale(3) translate(9 9)\"/><g transform=\"scale(0)\"/>" + rect + "</svg>"
            << box << false << rectInk;
        // A path on its own paints nothing, as the row "path alone" shows, so this ink comes from
        // the use.
        QTest::newRow("use of a path outside defs") << "<svg>" + square + "<use xlink:href=\"#sq\"/></svg>" << box
                                                    << false << rectInk;
        // The path lands on 55 to 85 and the rect stays on 5 to 35, together 5 to 85. The rect
        // comes after the use, so it also shows that the shift is undone. Commas are accepted
        // here, unlike in path data.
        QTest::newRow("use with a transform")
            << "<svg><defs>" + square + "</defs><use xlink:href=\"#sq\" transform=\"translate(50,50)\"/>" + rect +
                   "</svg>"
            << box << false << QRectF(5, 5, 80, 80);
        // A path becomes known only when the painting reaches it, so a use that stands before it
        // finds nothing.
        QTest::newRow("use that refers forward") << "<svg><use xlink:href=\"#sq\"/><defs>" + square + "</defs></svg>"
                                                 << box << false << QRectF();
        QTest::newRow("path alone") << "<svg>" + square + "</svg>" << box << false << QRectF();
        QTest::newRow("use of an unknown id") << "<svg>" + square + "<use xlink:href=\"#nope\"/></svg>" << box
                                              << false << QRectF();
        // A comma makes the parser return an empty list, so the use has no outline to paint.
        QTest::newRow("path data the grammar rejects")
            << "<svg><path id=\"sq\" d=\"M10,10 L30,10 L30,30 Z\"/><use xlink:href=\"#sq\"/></svg>" << box << false
            << QRectF();
        QTest::newRow("malformed XML") << "<svg>" + rect << box << false << QRectF();

        // viewBox: the larger of the two scales, the other axis centred
        QTest::newRow("wide viewBox centred vertically")
            << "<svg " + xmlns + " width=\"100\" height=\"100\" viewBox=\"0 0 200 100\">"
                   "<rect x=\"20\" y=\"20\" width=\"160\" height=\"60\"/></svg>"
            << box << false << QRectF(7.5, 32.5, 85, 35);
        QTest::newRow("tall viewBox centred horizontally")
            << "<svg " + xmlns + " width=\"100\" height=\"100\" viewBox=\"0 0 100 200\">"
                   "<rect x=\"20\" y=\"20\" width=\"60\" height=\"160\"/></svg>"
            << box << false << QRectF(32.5, 7.5, 35, 85);
        // The origin is subtracted: 120 to 180 becomes 20 to 80, and the pen widens that to 15 to
        // 85.
        QTest::newRow("viewBox origin") << "<svg " + xmlns + " width=\"100\" height=\"100\" viewBox=\"100 100 100 100\">"
                                                             "<rect x=\"120\" y=\"120\" width=\"60\" height=\"60\"/></svg>"
                                        << box << false << QRectF(15, 15, 70, 70);
        // Each axis has its own factor, 2 across and 4 down, and the pen follows: 20 to 180 grows
        // by 10 on each side, 40 to 160 by 20.
        QTest::newRow("scalable stretches to the target")
            << "<svg " + xmlns + " width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">"
                   "<rect x=\"10\" y=\"10\" width=\"80\" height=\"30\"/></svg>"
            << QRectF(0, 0, 200, 200) << true << QRectF(10, 20, 180, 160);
        QTest::newRow("not scalable keeps its size")
            << "<svg " + xmlns + " width=\"100\" height=\"50\" viewBox=\"0 0 100 50\">"
                   "<rect x=\"10\" y=\"10\" width=\"80\" height=\"30\"/></svg>"
            << QRectF(0, 0, 200, 200) << false << QRectF(5, 5, 90, 40);
        // The picture starts at the target's corner and the rect covers it fully, so the ink is
        // the target itself.
        QTest::newRow("not scalable is cut to the target")
            << "<svg " + xmlns + " width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                   "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\"/></svg>"
            << QRectF(10, 20, 50, 30) << false << QRectF(10, 20, 50, 30);
        // The inner picture halves its units: 20 to 80 becomes 10 to 40, with pen 7.5 to 42.5, and
        // x="50" moves that to 57.5.
        QTest::newRow("nested picture") << "<svg " + xmlns + " width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                                                             "<svg x=\"50\" y=\"0\" width=\"50\" height=\"50\" viewBox=\"0 0 100 100\">"
                                                             "<rect x=\"20\" y=\"20\" width=\"60\" height=\"60\"/></svg></svg>"
                                        << box << false << QRectF(57.5, 7.5, 35, 35);
        // a nested picture places its viewBox at its own origin
        QTest::newRow("nested picture ignores its viewBox origin")
            << "<svg " + xmlns + " width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                                 "<svg x=\"50\" y=\"0\" width=\"50\" height=\"50\" viewBox=\"500 500 100 100\">"
                                 "<rect x=\"20\" y=\"20\" width=\"60\" height=\"60\"/></svg></svg>"
            << box << false << QRectF(57.5, 7.5, 35, 35);
        // Three numbers are not a viewBox, so the rect keeps its own units and the 50 by 50 size
        // does not scale it.
        QTest::newRow("short viewBox is ignored")
            << "<svg " + xmlns + " width=\"50\" height=\"50\" viewBox=\"0 0 500\">" + rect + "</svg>" << box << false
            << rectInk;
        // Stretching is on here, and still a picture without width shows nothing.
        QTest::newRow("zero width paints nothing")
            << "<svg " + xmlns + " width=\"0\" height=\"100\" viewBox=\"0 0 100 100\">" + rect + "</svg>" << box
            << true << QRectF();
        // toLength gives 0 for "100px", so this ends like the row before it.
        QTest::newRow("unknown unit reads as zero width")
            << "<svg " + xmlns + " width=\"100px\" height=\"100\" viewBox=\"0 0 100 100\">" + rect + "</svg>" << box
            << false << QRectF();
        QTest::newRow("empty viewBox paints nothing")
            << "<svg " + xmlns + " width=\"100\" height=\"100\" viewBox=\"0 0 0 0\">" + rect + "</svg>" << box
            << false << QRectF();
        // 800/80 makes the factor 10: 1 to 9 becomes 10 to 90, and the pen adds 50 on each side.
        // That is -40 to 140, cut at 0.
        QTest::newRow("default size 800 by 600")
            << "<svg " + xmlns + " viewBox=\"0 0 80 60\"><rect x=\"1\" y=\"1\" width=\"8\" height=\"8\"/></svg>"
            << QRectF(0, 0, 200, 200) << false << QRectF(0, 0, 140, 140);
    }
    void geometry()
    {
        QFETCH(QString, svg);
        QFETCH(QRectF, target);
        QFETCH(bool, scalable);
        QFETCH(QRectF, expected);
        // The picture is at least 100 by 100 even for a smaller target, so ink that escapes the
        // target would be seen.
        const QSize size = target.united(QRectF(0, 0, 100, 100)).size().toSize();
        const QImage image = paint(svg, target, scalable, size);
        const QRectF got = inked(image);
        if (expected.isNull())
            QVERIFY2(got.isNull(), qPrintable(describe(got)));
        else
            QVERIFY2(near(got, expected, 1), qPrintable(describe(got) + " wanted " + describe(expected)));
        QVERIFY(oneColour(image));
    }

    void outline_data()
    {
        QTest::addColumn<QString>("d");
        QTest::addColumn<QString>("same"); // path data that must give the same outline
        QTest::newRow("relative line") << "M10 20L30 40" << "M10 20l20 20";
        // After L9 9 a relative move would end at 19,29; the outline has 10,20.
        QTest::newRow("m is absolute") << "M5 5 L9 9 m10 20 L0 0" << "M5 5 L9 9 M10 20 L0 0";
        // From 1,2: H7 keeps y, V9 keeps x, then h-3 goes from 7 to 4 and v-4 from 9 to 5.
        QTest::newRow("horizontal and vertical") << "M1 2 H7 V9 h-3 v-4" << "M1 2 L7 2 L7 9 L4 9 L4 5";
        // The control point 2,0 mirrored about the end point 4,2 is 2*4-2, 2*2-0, that is 6,4.
        QTest::newRow("T reflects the last control point") << "M0 0 Q2 0 4 2 T8 8" << "M0 0 Q2 0 4 2 Q6 4 8 8";
        // With no control point to mirror, the end point serves as one; the element is still a
        // curve, so the element types match.
        QTest::newRow("T without a curve before is straight") << "M0 0 L4 2 T8 8" << "M0 0 L4 2 Q8 8 8 8";
        // The C moves neither the current point nor the remembered control point, so T still
        // mirrors 2,0 about 4,2.
        QTest::newRow("skipped letters keep the curve state") << "M0 0 Q2 0 4 2 C1 1 1 1 1 1 T8 8"
                                                               << "M0 0 Q2 0 4 2 Q6 4 8 8";
        // Closing adds a line back to 1,1 and the next command opens a new subpath there, hence
        // the repeated point in the second text.
        QTest::newRow("Z returns to the start") << "M1 1 L5 1 L5 5 Z l2 0" << "M1 1 L5 1 L5 5 L1 1 M1 1 L3 1";
        // Further pairs after M or L do not become further lines: 3,4 and 7,8 are dropped.
        QTest::newRow("extra numbers ignored") << "M1 2 3 4 L5 6 7 8" << "M1 2 L5 6";
        QTest::newRow("missing numbers read as 0") << "M10 L5" << "M10 0 L5 0";
        QTest::newRow("unknown commands draw nothing") << "M1 1 C 1 2 3 4 5 6 A 1 1 0 0 1 9 9 q1 1 2 2 L3 3"
                                                       << "M1 1 L3 3";
    }
    void outline()
    {
        QFETCH(QString, d);
        QFETCH(QString, same);
        // The outline is a value that does not need the actions any more, so they can be freed
        // before it is returned.
        auto outlineOf = [](const QString &text) {
            QList<QObject *> *actions = svg::OxSvgPathD::instance()->parse(text);
            const QPainterPath path = svgOutline(*actions);
            svg::deleteParseResult(actions);
            return path;
        };
        const QPainterPath a = outlineOf(d);
        const QPainterPath b = outlineOf(same);
        // Two texts that both failed to parse would give equal, empty outlines; this keeps a row
        // from passing that way.
        QVERIFY(!a.isEmpty());
        QCOMPARE(a.elementCount(), b.elementCount());
        for (int i = 0; i < a.elementCount(); ++i) {
            QCOMPARE(a.elementAt(i).type, b.elementAt(i).type);
            QCOMPARE(QPointF(a.elementAt(i)), QPointF(b.elementAt(i)));
        }
    }

    void formulaPaintsInOneColour()
    {
        // with ex units the picture's size follows the font; painted into its own size
        OxSvgRender render(QString(), 0);
        // With 10 pixels to the ex, 12ex by 6ex is 120 by 60, exactly the picture made below, and
        // ten viewBox units make one pixel.
        render.exPixels = 10;
        QVERIFY(render.load(formula));
        QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        render.render(&painter, QRectF(0, 0, 120, 60), ink, false);
        painter.end();
        QVERIFY(oneColour(image));
        // the first glyph (a square 100..300 by -500..-100) and the bar, in tenths of the viewBox
        QCOMPARE(qAlpha(image.pixel(20, 30)), 255);
        // The viewBox starts at y -600, so the bar's -80 to -40 lies 520 to 560 below the top, on
        // pixel rows 52 to 56.
        QCOMPARE(qAlpha(image.pixel(60, 54)), 255);
        // Nothing in the formula reaches this corner: the first glyph starts at pixel 10 on both
        // axes, less half a pixel of pen.
        QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
        QVERIFY(!inked(image).isNull());
    }

    void painterKeepsItsTransformAndBrush()
    {
        OxSvgRender render(QString(), 0);
        // Both the group and the use change the transform while painting, so each has to be
        // undone.
        QVERIFY(render.load("<svg><g transform=\"scale(3) translate(2 2)\"><rect x=\"10\" y=\"10\" width=\"20\" "
                            "height=\"20\"/></g><path id=\"a\" d=\"M40 40 L60 40 L60 60 Z\"/>"
                            "<use xlink:href=\"#a\" transform=\"scale(0.5)\"/></svg>"));
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Starting from a moved painter tells a true restore from a reset to the identity.
        painter.translate(3, 4);
        painter.setBrush(Qt::green); // would fill the outline in a second colour
        const QTransform before = painter.transform();
        render.render(&painter, QRectF(0, 0, 100, 100), ink, false);
        QCOMPARE(painter.transform(), before);
        QCOMPARE(painter.brush().color(), QColor(Qt::green));
        QCOMPARE(painter.pen().color(), ink);
        // Transform and brush come back, but the pen does not: it is left as the ink, 10 wide. A
        // caller that needs its own pen has to set it again.
        QCOMPARE(painter.pen().widthF(), 10.0);
        painter.end();
        QVERIFY(oneColour(image));
        QVERIFY(!inked(image).isNull());
    }

    void picturesAreCapped()
    {
        // a nested picture of 100000 by 100000 pixels, shown 50 by 50 after the outer viewBox
        const QString nested = "<svg " + xmlns + " width=\"100\" height=\"100\" viewBox=\"0 0 100000 100000\">"
                               "<svg width=\"100000\" height=\"100000\" viewBox=\"0 0 100 100\">"
                               "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\"/></svg></svg>";
        // The inner factor of 1000 and the outer one of 1/1000 cancel, so the 50 units end at
        // pixel 50 and the pen at 55; on the left and top it is cut at 0.
        QImage image = paint(nested, QRectF(0, 0, 100, 100));
        QVERIFY(oneColour(image));
        const QRectF got = inked(image);
        QVERIFY2(near(got, QRectF(0, 0, 55, 55), 2), qPrintable(describe(got)));

        // an outermost picture far larger than its target, not scaled to it: only
        // the part inside the target is kept, at full resolution
        image = paint("<svg " + xmlns + " width=\"1000000\" height=\"1000000\" viewBox=\"0 0 1000000 1000000\">"
                                        "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\"/></svg>",
                      QRectF(0, 0, 100, 100));
        QVERIFY(oneColour(image));
        // A viewBox as large as the picture leaves units as pixels, so the result is again 0 to
        // 55, here with a tolerance of 1.
        QVERIFY2(near(inked(image), QRectF(0, 0, 55, 55), 1), qPrintable(describe(inked(image))));

        // pictures inside pictures share one budget, however deep they nest
        QString deep;
        // Without width and height each level takes 800 by 600. Painted in full, 200 of them would
        // need 200 * 480000 = 96 million pixels.
        for (int i = 0; i < 200; ++i)
            deep += "<svg " + QString(i ? "" : xmlns) + " viewBox=\"0 0 800 600\">";
        deep += "<rect x=\"0\" y=\"0\" width=\"800\" height=\"600\"/>" + QString("</svg>").repeated(200);
        image = paint(deep, QRectF(0, 0, 100, 100), true);
        // Only the colour is checked; whether such a depth still shows ink is left open.
        QVERIFY(oneColour(image));
    }

    // Pictures one after the other count as well: past the total the render fails and draws
    // nothing more, while a document within it paints.
    void totalBudgetFailsTheRender()
    {
        // One sibling asks for 16384 * 16384 pixels, about 268 million, and 32 of them for about
        // 8.6 billion.
        const QString sibling = "<svg width=\"16384\" height=\"16384\" viewBox=\"0 0 10 10\">"
                                "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\"/></svg>";
        const QString many = "<svg " + xmlns + " width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                             + sibling.repeated(32) + "</svg>";
        OxSvgRender render(QString(), 0);
        // Loading succeeds, because the budget is counted while painting.
        QVERIFY(render.load(many));
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QVERIFY(!render.render(&painter, QRectF(0, 0, 100, 100), ink, false));
        painter.end();
        // A failed render leaves the target untouched, without a half-painted picture.
        QVERIFY(inked(image).isNull());

        // The same renderer is used again, so neither the spent budget nor the failure may carry
        // over into the next render.
        QVERIFY(render.load(formula));
        painter.begin(&image);
        QVERIFY(render.render(&painter, QRectF(0, 0, 100, 100), ink, false));
        painter.end();
        QVERIFY(!inked(image).isNull());
    }

    void randomAndTruncatedDocumentsFailCleanly()
    {
        // numbers beyond the double range and far beyond any picture among them
        const QString huge(300, '9');
        // The empty entry and "7 8" also change how many numbers a viewBox has, since they are
        // pasted in as they are.
        const QStringList numbers = {"0", "-5", "1", "12.5", "100", "800", "3000", "2ex", "12px", "inf", "nan",
                                     "", "1e3", "7 8", "-99999999999999999999", "1" + QString(300, '0')};
        const QStringList transforms = {"translate(5)", "translate(-3 4)", "scale(0)", "scale(2,0)", "scale(3)",
                                        "scale(.5 2)", "rotate(9)", "translate(1,", "scale(99999999999)",
                                        "scale(" + huge + ")", "translate(" + huge + ")"};
        const QStringList paths = {"M10", "M0 0L50 50Z", "M1 2Q3 4 5 6T7 8", "M1,2", "m5 5 h10 v10 H0 V0 z", "",
                                   "M-5-5l20 0 0 20", "M0 0L" + huge + " 5Z"};
        QRandomGenerator random(19);
        auto pick = [&random](const QStringList &l) { return l.at(random.bounded(l.size())); };
        // mostly sizes that paint, now and then any of the numbers
        const QStringList sizes = {"64", "100", "2ex", "50", "30"};
        // Three draws in four take a size that paints.
        auto size = [&] { return random.bounded(4) ? pick(sizes) : pick(numbers); };
        int painted = 0;
        for (int i = 0; i < 150; ++i) {
            QString doc = "<svg " + xmlns;
            for (const char *a : {"width", "height", "x", "y"})
                if (random.bounded(2))
                    doc += QString(" %1=\"%2\"").arg(a, size());
            // Two documents in three get a viewBox, and one in four of those has its last number
            // left empty.
            if (random.bounded(3))
                doc += QString(" viewBox=\"%1 %2 %3 %4\"")
                           .arg(pick(numbers), pick(numbers), size(), random.bounded(4) ? size() : "");
            doc += ">";
            // Counts the groups still open, so that the whole document can be closed properly at
            // the end.
            int open = 0;
            for (int k = random.bounded(12); k > 0; --k) {
                switch (random.bounded(7)) {
                case 0:
                    doc += QString("<path id=\"p%1\" d=\"%2\"/>").arg(random.bounded(3)).arg(pick(paths));
                    break;
                case 1:
                    // Paths are named p0 to p2, while a use may ask for p3, which is never
                    // defined, or for a path that comes later or not at all.
                    doc += QString("<use xlink:href=\"#p%1\" transform=\"%2\"/>").arg(random.bounded(4)).arg(pick(transforms));
                    break;
                case 2:
                    doc += QString("<g transform=\"%1\">").arg(pick(transforms));
                    ++open;
                    break;
                case 3:
                    doc += QString("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>")
                               .arg(pick(numbers), pick(numbers), size(), size());
                    break;
                case 4:
                    doc += QString("<svg x=\"%1\" width=\"%2\" height=\"%3\" viewBox=\"0 0 %4 %5\">")
                               .arg(pick(numbers), size(), size(), size(), size());
                    doc += "<rect width=\"50\" height=\"50\"/></svg>";
                    break;
                case 5:
                    doc += "<defs>";
                    doc += QString("<path id=\"p%1\" d=\"%2\"/>").arg(random.bounded(3)).arg(pick(paths));
                    doc += "</defs>";
                    break;
                // Closes a group if one is open; otherwise this turn adds nothing.
                default:
                    if (open > 0) {
                        doc += "</g>";
                        --open;
                    }
                }
            }
            doc += QString("</g>").repeated(open) + "</svg>";
            // whole, cut short, and with one character changed
            const int cut = random.bounded(doc.size());
            QString changed = doc;
            // The literal has nine characters, so bounded(9) never picks its closing zero. They
            // are mostly markup characters, which tend to break tags and attributes.
            changed[random.bounded(changed.size())] = QChar("<>/\"= #x9"[random.bounded(9)]);
            for (const QString &text : {doc, doc.left(cut), changed}) {
                const QImage image = paint(text, QRectF(0, 0, 64, 64), random.bounded(2), QSize(64, 64));
                QVERIFY2(oneColour(image), qPrintable(text));
                // Only the unchanged text counts, which includes the rare case where the
                // replacement was the same character.
                painted += text == doc && !inked(image).isNull();
            }
        }
        // Without this the test would pass even if nothing were ever painted, since a blank
        // picture is one colour too.
        QVERIFY2(painted > 20, qPrintable(QString::number(painted))); // the documents do paint
        // Cuts the formula at every seventh length, so the cuts fall inside tags, attribute values
        // and path data.
        for (int n = 0; n <= formula.size(); n += 7)
            QVERIFY(oneColour(paint(formula.left(n), QRectF(0, 0, 64, 64), true, QSize(64, 64))));
    }
};

// Fonts and their metrics need a GUI application object, so the main without GUI used for the path
// data tests would not do here.
QTEST_MAIN(TestOxSvgRender)
#include "tst_oxsvgrender.moc"
