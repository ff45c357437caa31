// Dashed outlines drawn in parts: every pixel as QPainter::drawPath gives it, on the canvas's
// picture format, at zoom levels around 1:1 and far in, with thin and wide pens, semi-transparent
// colours, clips large and small (where the dashes far from the clip are left out), outlines
// reaching beyond the picture, slanted edges and long dashed links; and the borders of groups of
// many notes, whose long rows of dots are what the parts are for.
#include "canvas/paint/dashedstroke.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

using namespace com::vorlen::pinwell::ui::basic;

namespace {

// A closed polygon: a group border's rectangle of corners, or a slanted hull.
QPainterPath outlineOf(const QPolygonF &points)
{
    QPainterPath path;
    path.addPolygon(points);
    return path;
}

QPolygonF box(double l, double t, double w, double h)
{
    return QPolygonF({{l, t}, {l, t + h}, {l + w, t + h}, {l + w, t}, {l, t}});
}

QPolygonF slanted(double l, double t, double w, double h)
{
    return QPolygonF({{l + w * 0.3, t}, {l, t + h * 0.6}, {l + w * 0.2, t + h}, {l + w, t + h * 0.8}, {l + w * 0.9, t + h * 0.1},
                      {l + w * 0.3, t}});
}

// The clip a render of a part of the picture sets (not a rectangle): a large part, or a small one
// such as a selection frame's place.
const QRect largePart(120, 80, 600, 400);
const QRect smallPart(300, 200, 90, 60);

QImage drawn(const QPainterPath &path, const QPen &pen, const QTransform &t, const QRect &clip, bool parts)
{
    QImage image(QSize(900, 600), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // the canvas has switched antialiasing on by the time the borders are drawn
    p.setRenderHint(QPainter::Antialiasing, true);
    if (!clip.isNull()) {
        QRegion region(clip);
        region -= QRegion(clip.left(), clip.top(), 1, 1);
        p.setClipRegion(region);
    }
    p.setTransform(t);
    p.setPen(pen);
    if (parts)
        drawDashedPath(&p, path);
    else
        p.drawPath(path);
    return image;
}

QString firstDifference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QString("%1,%2: %3 against %4").arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
        }
    }
    return QString();
}

} // namespace

class TestDashedStroke : public QObject {
    Q_OBJECT

private slots:
    void asDrawPath_data()
    {
        QTest::addColumn<QPolygonF>("points");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QRect>("clip");
        const QPolygonF border = box(-10, -10, 620, 70);
        const QPolygonF beyond = box(-300, 150, 1400, 900);
        const QPolygonF hull = slanted(30, 20, 500, 300);
        QTest::newRow("a group border, one notch in") << border << 110 << 1 << int(Qt::DotLine) << 255 << QRect();
        QTest::newRow("a group border, 1:1 (the thin-line stroker)") << border << 100 << 1 << int(Qt::DotLine) << 255 << QRect();
        QTest::newRow("a group border, 1:2 (the thin-line stroker)") << border << 70 << 1 << int(Qt::DotLine) << 255 << QRect();
        QTest::newRow("a group border, 5:1") << border << 170 << 1 << int(Qt::DotLine) << 255 << QRect();
        QTest::newRow("a wide pen, half transparent") << border << 120 << 4 << int(Qt::DotLine) << 128 << QRect();
        QTest::newRow("clipped") << border << 130 << 1 << int(Qt::DotLine) << 255 << largePart;
        QTest::newRow("beyond the picture") << beyond << 115 << 1 << int(Qt::DotLine) << 255 << QRect();
        QTest::newRow("beyond the picture, clipped, wide") << beyond << 140 << 3 << int(Qt::DotLine) << 200 << largePart;
        QTest::newRow("slanted edges") << hull << 110 << 1 << int(Qt::DotLine) << 255 << QRect();
        QTest::newRow("slanted edges, dashes") << hull << 125 << 2 << int(Qt::DashLine) << 255 << largePart;
        QTest::newRow("slanted edges, dash and dot") << hull << 105 << 1 << int(Qt::DashDotLine) << 255 << QRect();
        QTest::newRow("a solid pen") << hull << 120 << 2 << int(Qt::SolidLine) << 255 << QRect();
        // a link: a line on its own, which the engine dashes otherwise (drawPath draws it)
        const QPolygonF link(QVector<QPointF>{{-900, 640}, {1700, -130}});
        QTest::newRow("a link, a small part") << link << 80 << 4 << int(Qt::DashLine) << 255 << smallPart;
        QTest::newRow("a group border, a small part") << border << 120 << 2 << int(Qt::DotLine) << 255 << QRect(20, 40, 70, 50);
        QTest::newRow("slanted edges, a small part, wide") << hull << 150 << 4 << int(Qt::DashLine) << 200 << smallPart;
        QTest::newRow("wholly outside") << box(5000, 5000, 100, 50) << 110 << 1 << int(Qt::DotLine) << 255 << QRect();
    }
    void asDrawPath()
    {
        QFETCH(QPolygonF, points);
        const QPainterPath path = outlineOf(points);
        QFETCH(int, zoom);
        QFETCH(int, width);
        QFETCH(int, style);
        QFETCH(int, alpha);
        QFETCH(QRect, clip);
        const double s = std::pow(10.0, (zoom - 100) / 100.0);
        const QTransform t = QTransform::fromTranslate(61, 37.5).scale(s, s);
        const QPen pen(QColor(40, 90, 200, alpha), width, Qt::PenStyle(style));
        const QImage whole = drawn(path, pen, t, clip, false);
        const QImage parts = drawn(path, pen, t, clip, true);
        QVERIFY2(whole == parts, qPrintable(firstDifference(parts, whole)));
    }

    // Hulls of any shape and place at zoom levels where the engine fills the dashes' outline.
    void randomOutlinesAsDrawPath()
    {
        QRandomGenerator random(20240611);
        for (int k = 0; k < 200; ++k) {
            QPolygonF points;
            const double l = random.bounded(1400) - 400;
            const double top = random.bounded(900) - 200;
            // every fourth a link: one long line, dashed
            const bool line = k % 4 == 3;
            for (int i = 0; i < (line ? 2 : 6); ++i)
                points << QPointF(l + random.bounded(line ? 2500 : 700), top + random.bounded(line ? 1200 : 400));
            if (!line)
                points << points.first();
            const double s = std::pow(10.0, (101 + random.bounded(90) - 100) / 100.0);
            const QTransform t = QTransform::fromTranslate(random.bounded(100), random.bounded(100)).scale(s, s);
            const QPen pen(QColor(10, 20, 30, 255 - random.bounded(200)), 1 + random.bounded(3), line ? Qt::DashLine : Qt::DotLine);
            // the small part where the outline passes through it, somewhere else when it does not
            const QRect clip = k % 3 == 0 ? largePart : k % 3 == 1 ? QRect(int(l) + 200, int(top) + 100, 80, 50) : QRect();
            const QImage whole = drawn(outlineOf(points), pen, t, clip, false);
            const QImage parts = drawn(outlineOf(points), pen, t, clip, true);
            QVERIFY2(whole == parts, qPrintable(QString("case %1: %2").arg(k).arg(firstDifference(parts, whole))));
        }
    }
};

QTEST_MAIN(TestDashedStroke)
#include "tst_dashedstroke.moc"
