// Shape pictures: style, content and placement, the cache and its bound, the Qt renderer kept
// from reading files that a document's SVG names, and malformed content.
#include <QBuffer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "canvas/paint/shapepainter.h"
#include "canvas/paint/svgfilerefs.h"
#include "canvas/painttest.h"

using namespace painttest;

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);

QString pngBase64(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QImage filled(int width, int height, const QColor &colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A red rectangle over the whole view box.
const char *const RedSquare = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 10 10'>"
                              "<rect width='10' height='10' fill='#ff0000'/></svg>";

// A gzip stream of stored blocks: what an ".svgz" holds, without a compressor.
QByteArray gzipped(const QByteArray &data)
{
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    int at = 0;
    do {
        const int n = std::min(65535, data.size() - at);
        out += char(at + n == data.size() ? 1 : 0);
        out += char(n & 0xff);
        out += char(n >> 8);
        out += char(~n & 0xff);
        out += char((~n >> 8) & 0xff);
        out += data.mid(at, n);
        at += n;
    } while (at < data.size());
    quint32 crc = 0xffffffff;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    crc = ~crc;
    for (const quint32 v : {crc, quint32(data.size())})
        for (int k = 0; k < 4; ++k)
            out += char((v >> (8 * k)) & 0xff);
    return out;
}

const QString SvgOpen = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                        "width='10' height='10' viewBox='0 0 10 10'>";

// The picture as an <image> of a 10 x 10 SVG, embedded as a data: URL of that type.
QString embeddedIn(const QByteArray &picture, const QString &type = "image/svg+xml")
{
    return SvgOpen + "<image x='0' y='0' width='10' height='10' xlink:href='data:" + type + ";base64,"
           + QString::fromLatin1(picture.toBase64()) + "'/></svg>";
}

// The box around every pixel that is not transparent.
QRect opaqueBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

int countOf(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    }
    return n;
}

struct Shapes : Styled {
    Shapes() { root->props()->setShapeBorder(0); }
    ShapeRef *placedShape(int left, int top, int width, int height, const QString &svg = QString(),
                          const QString &image = QString())
    {
        ShapeRef *r = shapeAt(left, top, width, height);
        r->shape()->setSvg(svg);
        r->shape()->setImage(image);
        r->setUseDefaultStyle(true);
        return r;
    }
    // Own style: a background and a border of their own.
    static void ownStyle(ShapeRef *r, const QColor &background, int border, int outline = int(NoteOutline::None))
    {
        r->setUseDefaultStyle(false);
        r->setBackgroundColor(new QColor(background));
        r->setBorder(border);
        r->setBorderColor(new QColor(Blue));
        r->setOutline(outline);
    }
};

// Every test starts from an empty cache with the usual limit.
void freshCache()
{
    ShapePictures::instance().clear();
    ShapePictures::instance().setLimit(ShapePictures::defaultLimit);
}

QImage documentPicture(QSize size = QSize(400, 200))
{
    return picture([](QPainter *p, const QFontMetrics *) {
        for (ShapeRef *r : SingleDocUtil::currentDocument()->shapeRefList()->list())
            paintShape(nullptr, p, r, false);
    }, size);
}

} // namespace

class TestShapePainter : public QObject {
    Q_OBJECT
private slots:
    void init() { freshCache(); }
    void cleanupTestCase() { freshCache(); }

    // The picture of a 20 x 20 shape is 60 x 60 with the shape's area at (20, 20, 20, 20); what
    // is not drawn stays transparent.
    void pictureStyle_data()
    {
        QTest::addColumn<bool>("byDocument");
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("outline");
        QTest::addColumn<QRect>("opaque");
        QTest::newRow("default style, no border") << true << 0 << int(NoteOutline::None) << QRect();
        // a 3-pixel pen centred on the rectangle from (19, 19) to (42, 42)
        QTest::newRow("default style, border 3") << true << 3 << int(NoteOutline::None) << QRect(18, 18, 26, 26);
        QTest::newRow("own style: background") << false << 0 << int(NoteOutline::None) << QRect(20, 20, 20, 20);
        QTest::newRow("own style: background and border 3") << false << 3 << int(NoteOutline::None)
                                                            << QRect(18, 18, 26, 26);
        // the ellipse is the frame's: the picture has no border
        QTest::newRow("outline ellipse") << false << 3 << int(NoteOutline::Ellipse) << QRect(20, 20, 20, 20);
    }
    void pictureStyle()
    {
        QFETCH(bool, byDocument);
        QFETCH(int, border);
        QFETCH(int, outline);
        QFETCH(QRect, opaque);
        Shapes s;
        ShapeRef *r = s.placedShape(0, 0, 20, 20);
        if (byDocument) {
            s.root->props()->setShapeBorder(border);
            s.root->props()->setOutline(outline);
        } else {
            Shapes::ownStyle(r, Red, border, outline);
        }
        const QImage image = shapePixmap(r);
        QCOMPARE(image.size(), QSize(60, 60));
        QCOMPARE(opaqueBox(image), opaque);
        if (!byDocument)
            QCOMPARE(image.pixelColor(30, 30), Red);
        if (border > 0 && outline == int(NoteOutline::None))
            QCOMPARE(image.pixelColor(19, 30), byDocument ? QColor(0, 128, 0) : Blue);
    }

    // SVG goes into the area inset by one pixel at its top and left; an image is drawn at that
    // corner, stretched to the inset area when scalable, else at its own size and cut to the
    // picture.
    void pictureContent_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("scalable");
        QTest::addColumn<QRect>("opaque");
        QTest::addColumn<QColor>("inside");
        const QString red = pngBase64(filled(100, 100, Red));
        QTest::newRow("svg") << RedSquare << "" << false << QRect(21, 21, 19, 19) << Red;
        QTest::newRow("image, own size") << "" << red << false << QRect(21, 21, 39, 39) << Red;
        QTest::newRow("image, scalable") << "" << red << true << QRect(21, 21, 19, 19) << Red;
        QTest::newRow("svg over the image") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                               "<rect width='10' height='10' fill='#0000ff'/></svg>"
                                            << red << true << QRect(21, 21, 19, 19) << Blue;
        QTest::newRow("image that is no PNG, svg present") << RedSquare << "bm90IGEgcG5n" << true << QRect() << QColor();
        QTest::newRow("neither") << "" << "" << true << QRect() << QColor();
    }
    void pictureContent()
    {
        QFETCH(QString, svg);
        QFETCH(QString, image);
        QFETCH(bool, scalable);
        QFETCH(QRect, opaque);
        QFETCH(QColor, inside);
        Shapes s;
        ShapeRef *r = s.placedShape(0, 0, 20, 20, svg, image);
        r->setScalable(scalable);
        const QImage picture = shapePixmap(r);
        QCOMPARE(opaqueBox(picture), opaque);
        if (inside.isValid())
            QCOMPARE(picture.pixelColor(30, 30), inside);
    }

    // The system's own painter draws in one colour, the border colour, whatever the SVG says;
    // one ex is measured in the document font.
    void oxsvgInTheBorderColour()
    {
        Shapes s;
        ShapeRef *r = s.placedShape(0, 0, 40, 40,
                                    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40' viewBox='0 0 400 400'>"
                                    "<rect x='100' y='100' width='200' height='200' fill='#ff0000'/></svg>");
        r->setOxsvg(true);
        const QImage picture = shapePixmap(r);
        QCOMPARE(picture.pixelColor(60, 60), QColor(0, 128, 0));
        QCOMPARE(countOf(picture, Red), 0);
    }

    // The picture is drawn with its corner at (L - W, T - H): the area lands on the bound.
    // Hooks fire around it only when asked.
    void placementAndHooks()
    {
        Shapes s;
        ShapeRef *r = s.placedShape(100, 50, 30, 20);
        Shapes::ownStyle(r, Red, 0);
        QStringList fired;
        OnBeforeDrawOneShape::handlers().append([&](MainWindow *, QPainter *, ShapeRef *) { fired << "before"; });
        QVector<com::vorlen::utils::GU *> flows{
            makeLoop(OnAfterDrawOneShape::create([&](MainWindow *, QPainter *, ShapeRef *) { fired << "after"; })),
            makeLoop(OnAfterDrawOneGeNode::create([&](MainWindow *, QPainter *, GeNode *) { fired << "afterGeNode"; }))};
        for (auto *f : flows)
            f->start();
        const auto paint = [r](bool hooks) {
            return picture([r, hooks](QPainter *p, const QFontMetrics *) { paintShape(nullptr, p, r, hooks); });
        };
        QCOMPARE(inkBox(paint(true)), QRect(100, 50, 30, 20));
        QCOMPARE(fired, (QStringList{"before", "after", "afterGeNode"}));
        fired.clear();
        paint(false);
        QCOMPARE(fired, QStringList());
        for (auto *f : flows)
            com::vorlen::utils::deleteFlow(f);
        OnBeforeDrawOneShape::handlers().clear();
    }

    // Rendered once and reused; a recorded change of the placement, of its shape (all its
    // placements) or of the document style makes the next paint render again, and the stale
    // picture goes.
    void cacheDroppedOnChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("placement") << "placement";
        QTest::newRow("shape") << "shape";
        QTest::newRow("document style") << "style";
    }
    void cacheDroppedOnChange()
    {
        QFETCH(QString, change);
        Shapes s;
        ShapeRef *a = s.placedShape(0, 0, 20, 20, RedSquare);
        ShapeRef *b = s.placedShape(50, 0, 20, 20);
        ShapeRef *twin = s.shapeRef(a->shape()); // a second placement of a's shape
        twin->setBound(new Rect(100, 0, 20, 20));
        twin->setUseDefaultStyle(true);
        const QImage before = documentPicture();
        const quint64 keyA = a->pixmap();
        QVERIFY(keyA && a->painted() && b->painted() && twin->painted());
        QCOMPARE(ShapePictures::instance().count(), 3);
        documentPicture();
        QCOMPARE(a->pixmap(), keyA); // not rendered again

        if (change == "placement")
            a->modifyScalable(!a->scalable());
        else if (change == "shape")
            a->shape()->modifySvg(QString::fromLatin1(RedSquare).replace("ff0000", "0000ff"));
        else
            s.root->props()->modifyShapeBorder(2);
        QCOMPARE(a->painted(), false);
        QCOMPARE(twin->painted(), change == "placement");
        QCOMPARE(b->painted(), change != "style");

        const QImage after = documentPicture();
        QVERIFY(a->painted() && a->pixmap() != keyA);
        QVERIFY(!ShapePictures::instance().find(keyA));
        QCOMPARE(ShapePictures::instance().count(), 3);
        QCOMPARE(after == before, change == "placement"); // scalable alone changes nothing of an SVG
        s.util.discardTransaction();
    }

    // With room for a few pictures only, painting many shapes never holds more than the limit,
    // and what is painted is the same as with room for all.
    void cacheStaysWithinItsLimit()
    {
        Shapes s;
        const QImage ring = filled(16, 16, Red);
        for (int i = 0; i < 12; ++i) {
            ShapeRef *r = s.placedShape(10 + 30 * i, 10 + 5 * i, 20 + i, 20, QString(), pngBase64(ring));
            Shapes::ownStyle(r, QColor(0, 255 - 20 * i, 0), i % 4);
        }
        const QImage unbounded = documentPicture();
        QCOMPARE(ShapePictures::instance().count(), 12);

        freshCache();
        const qint64 limit = 3 * 3 * 31 * 3 * 20 * 4; // room for about three pictures
        ShapePictures::instance().setLimit(limit);
        for (int pass = 0; pass < 3; ++pass) {
            QImage image = blank();
            QPainter p(&image);
            for (ShapeRef *r : s.root->shapeRefList()->list()) {
                paintShape(nullptr, &p, r, false);
                QVERIFY(ShapePictures::instance().size() <= limit);
                QVERIFY(ShapePictures::instance().count() < 5);
            }
            p.end();
            QVERIFY(image == unbounded);
        }
        QVERIFY(ShapePictures::instance().count() > 0);

        // a picture larger than the limit is drawn but not kept
        ShapePictures::instance().setLimit(1024);
        QCOMPARE(ShapePictures::instance().count(), 0);
        QVERIFY(documentPicture() == unbounded);
        QCOMPARE(ShapePictures::instance().count(), 0);
    }

    // Qt's renderer reads the file that an <image> names (and the style sheet of an
    // xml-stylesheet instruction). Shapes keep it from doing so; embedded data: images stay.
    // An embedded SVG picture gets a renderer of its own, which reads what it names in turn
    // (embedding: how the text is embedded once DIR is known; 0 not at all, 2 twice, -1
    // compressed, -2 as a PNG, which the reader takes by content).
    void svgNamingFiles_data()
    {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<int>("embedding");
        QTest::addColumn<bool>("readsFile");
        QTest::addColumn<bool>("red");
        const QString open = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                             "width='10' height='10' viewBox='0 0 10 10'>";
        const QString image = "<image x='0' y='0' width='10' height='10' xlink:href='%1'/>";
        const QString namingFile = open + image.arg("DIR/red.png") + "</svg>";
        const QString redSquare = open + "<rect width='10' height='10' fill='#ff0000'/></svg>";
        QTest::newRow("absolute path") << namingFile << 0 << true << false;
        QTest::newRow("character reference") << open + image.arg("&#47;RELDIR/red.png") + "</svg>" << 0 << true << false;
        QTest::newRow("any prefix") << open + "<q:image x='0' y='0' width='10' height='10' xlink:href='DIR/red.png'/></svg>"
                                    << 0 << true << false;
        QTest::newRow("UTF-7 encoded markup")
            << "<?xml version='1.0' encoding='UTF-7'?>" + open
                   + "+ADw-image x='0' y='0' width='10' height='10' xlink:href='DIR/red.png'/+AD4-</svg>"
            << 0 << true << false;
        QTest::newRow("style sheet") << "<?xml-stylesheet type=\"text/css\" href=\"DIR/red.css\"?>" + open
                                            + "<rect width='10' height='10'/></svg>"
                                     << 0 << true << false;
        QTest::newRow("data: image") << open + image.arg("data:image/png;base64," + pngBase64(filled(4, 4, Red))) + "</svg>"
                                     << 0 << false << true;
        QTest::newRow("embedded SVG naming a file") << namingFile << 1 << true << false;
        QTest::newRow("embedded twice") << namingFile << 2 << true << false;
        QTest::newRow("embedded, compressed") << namingFile << -1 << true << false;
        QTest::newRow("embedded as a PNG") << namingFile << -2 << true << false;
        QTest::newRow("style sheet, embedded") << "<?xml-stylesheet type=\"text/css\" href=\"DIR/red.css\"?>" + open
                                                      + "<rect width='10' height='10'/></svg>"
                                               << 1 << true << false;
        QTest::newRow("embedded SVG naming no file") << redSquare << 1 << false << true;
        QTest::newRow("embedded twice, naming no file") << redSquare << 2 << false << true;
    }
    void svgNamingFiles()
    {
        QFETCH(QString, svg);
        QFETCH(int, embedding);
        QFETCH(bool, readsFile);
        QFETCH(bool, red);
        QTemporaryDir dir;
        QVERIFY(filled(10, 10, Red).save(dir.filePath("red.png")));
        QFile css(dir.filePath("red.css"));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("rect { fill: #ff0000; }");
        css.close();
        svg.replace("RELDIR", dir.path().mid(1)).replace("DIR", dir.path());
        if (embedding == -1)
            svg = embeddedIn(gzipped(svg.toUtf8()));
        else if (embedding == -2)
            svg = embeddedIn(svg.toUtf8(), "image/png");
        for (int i = 0; i < embedding; ++i)
            svg = embeddedIn(svg.toUtf8());

        const auto rendered = [](const QByteArray &text) {
            QImage image = blank(QSize(10, 10));
            QPainter p(&image);
            QSvgRenderer(text).render(&p);
            return countOf(image, Red);
        };
        QCOMPARE(rendered(svg.toUtf8()) > 0, readsFile || red); // what Qt does on its own
        QCOMPARE(svgWithoutFileReads(svg) == svg.toUtf8(), !readsFile);
        QCOMPARE(rendered(svgWithoutFileReads(svg)) > 0, red);

        Shapes s;
        ShapeRef *r = s.placedShape(0, 0, 20, 20, svg);
        QCOMPARE(countOf(shapePixmap(r), Red) > 0, red);
    }

    // The rest of a document stays when a file reference goes.
    void svgWithoutFileReadsKeepsTheRest()
    {
        const QString svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                            "width='10' height='10'><image xlink:href='/nonexistent.png'><title>t</title></image>"
                            "<rect width='10' height='10' fill='#ff0000'/></svg>";
        const QByteArray kept = svgWithoutFileReads(svg);
        QVERIFY(!kept.contains("image") && !kept.contains("title"));
        QVERIFY(kept.contains("<rect"));
        QImage image = blank(QSize(10, 10));
        QPainter p(&image);
        QSvgRenderer(kept).render(&p);
        p.end();
        QCOMPARE(countOf(image, Red), 100);
        QCOMPARE(svgWithoutFileReads(svg.left(svg.size() - 3)), QByteArray()); // not well-formed
        QCOMPARE(svgWithoutFileReads(RedSquare), QByteArray(RedSquare));

        // embedded, the rest stays embedded: a blue square over the whole picture
        const QString blue = QString(svg).replace("ff0000", "0000ff");
        const QByteArray outer = svgWithoutFileReads(embeddedIn(blue.toUtf8()));
        QVERIFY(outer.contains("data:image/svg+xml;base64,"));
        const int at = outer.indexOf("base64,") + 7;
        const QByteArray inner = QByteArray::fromBase64(outer.mid(at, outer.indexOf('\'', at) - at));
        QVERIFY(inner.contains("<rect") && !inner.contains("nonexistent"));
        QImage both = blank(QSize(10, 10));
        QPainter q(&both);
        QSvgRenderer(outer).render(&q);
        q.end();
        QCOMPARE(countOf(both, Blue), 100);
        QCOMPARE(svgWithoutFileReads(QString::fromUtf8(outer)), outer); // clean now
        // an embedded picture that is not well-formed after a file reference goes
        const QByteArray cut = svgWithoutFileReads(embeddedIn(blue.left(blue.size() - 3).toUtf8()));
        QVERIFY(!cut.isEmpty() && !cut.contains("base64"));
    }

    // A named pipe named inside an embedded picture would block the window until something
    // writes to it: a paint must not open it. Should it, a watcher lets the reader go after a
    // while, and the test fails.
    void embeddedPictureNamingAPipe()
    {
        QTemporaryDir dir;
        const QByteArray pipe = QFile::encodeName(dir.filePath("pipe.png"));
        QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
        const QString inner = SvgOpen + "<image x='0' y='0' width='10' height='10' xlink:href='" + QString::fromUtf8(pipe)
                              + "'/><rect width='5' height='5' fill='#ff0000'/></svg>";
        QSemaphore painted;
        std::atomic<bool> blocked{false};
        std::thread watcher([&] {
            if (painted.tryAcquire(1, 60000))
                return;
            blocked = true;
            const int fd = ::open(pipe.constData(), O_WRONLY); // the blocked reader gets an empty picture
            if (fd >= 0)
                ::close(fd);
        });
        Shapes s;
        ShapeRef *r = s.placedShape(0, 0, 20, 20, embeddedIn(embeddedIn(inner.toUtf8()).toUtf8()));
        const QImage picture = shapePixmap(r);
        painted.release();
        watcher.join();
        QVERIFY(!blocked);
        QVERIFY(countOf(picture, Red) > 0); // the rest of the inner picture shows
    }

    // Zoomed out, every line of a shape shows as when the same drawing is rendered at that scale:
    // the border rectangle of a new shape and the stroke of a small SVG rectangle, wherever the
    // shape lands between device pixels.
    void linesShowZoomedOut_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<bool>("bordered"); // else the SVG rectangle
        for (const double scale : {0.1, 0.25, 0.5, 0.75}) {
            for (const QPointF shift : {QPointF(20, 10), QPointF(13.4, 7.6)}) {
                const QString at = QString("%1 at (%2, %3)").arg(scale).arg(shift.x()).arg(shift.y());
                QTest::newRow(qPrintable("border, " + at)) << scale << shift << true;
                QTest::newRow(qPrintable("svg stroke, " + at)) << scale << shift << false;
            }
        }
    }
    void linesShowZoomedOut()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, shift);
        QFETCH(bool, bordered);
        Shapes s;
        s.root->props()->setShapeBorder(bordered ? 1 : 0);
        ShapeRef *r = bordered ? s.placedShape(100, 60, 200, 100)
                               : s.placedShape(100, 60, 40, 30,
                                               "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30' "
                                               "viewBox='0 0 40 30'><rect x='1' y='1' width='38' height='28' "
                                               "fill='none' stroke='#ff0000' stroke-width='2'/></svg>");
        const QImage image = picture([&](QPainter *p, const QFontMetrics *) {
            p->translate(shift);
            p->scale(scale, scale);
            paintShape(nullptr, p, r, false);
        });
        const Rect &b = *r->bound();
        const auto device = [&](double x, double y) { return QPointF(shift.x() + scale * x, shift.y() + scale * y); };
        // ink within two pixels across the side, at a quarter, half and three quarters along it
        const auto inkNear = [&](QPointF at, bool across_x) {
            for (int d = -2; d <= 2; ++d) {
                const QPoint p = across_x ? QPoint(int(std::floor(at.x())) + d, int(std::floor(at.y())))
                                          : QPoint(int(std::floor(at.x())), int(std::floor(at.y())) + d);
                if (image.rect().contains(p) && image.pixel(p) != qRgb(255, 255, 255))
                    return true;
            }
            return false;
        };
        for (const double f : {0.25, 0.5, 0.75}) {
            const double x = b.left + f * b.width;
            const double y = b.top + f * b.height;
            QVERIFY2(inkNear(device(b.left + 0.5, y), true), "left side");
            QVERIFY2(inkNear(device(b.left + b.width - 0.5, y), true), "right side");
            QVERIFY2(inkNear(device(x, b.top + 0.5), false), "top side");
            QVERIFY2(inkNear(device(x, b.top + b.height - 0.5), false), "bottom side");
        }
        // inside stays clear where there is room between the sides
        if (scale * b.height >= 8)
            QCOMPARE(image.pixel(device(b.left + b.width / 2.0, b.top + b.height / 2.0).toPoint()), qRgb(255, 255, 255));
    }

    // Zoomed in, a part of a picture painted again under a clip (a rectangle, or a region that
    // is none, as the canvas clips a part it renders again) shows the pixels a paint of the whole
    // shows there: the picture's pixels are taken alike wherever the clip starts. Large shapes,
    // whose parts are drawn the same way, too.
    void partsPaintAsTheWholeZoomedIn_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("large");
        // about 150 %, 200 % and 400 %
        for (const int zoom : {118, 130, 160}) {
            QTest::newRow(qPrintable(QString("zoom %1").arg(zoom))) << zoom << false;
            QTest::newRow(qPrintable(QString("zoom %1, large").arg(zoom))) << zoom << true;
        }
    }
    void partsPaintAsTheWholeZoomedIn()
    {
        QFETCH(int, zoom);
        QFETCH(bool, large);
        Shapes s;
        const QString circle = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30' viewBox='0 0 40 30'>"
                               "<circle cx='20' cy='15' r='12' fill='#e02020'/></svg>";
        ShapeRef *shape = large ? s.placedShape(-3000, -2000, 7700, 7700, circle) : s.placedShape(3, 2, 80, 60, circle);
        QCOMPARE(wholePictureFits(*shape->bound()), !large);
        const double scale = std::pow(10.0, (zoom - 100) / 100.0);
        const QSize size(500, 400);
        // the small circle at a few places between pixels, the large one's top in the middle
        const QVector<QPointF> shifts = large ? QVector<QPointF>{QPointF(250.3 - 850 * scale, 200.6 + 1230 * scale)}
                                              : QVector<QPointF>{QPointF(13.4, 7.6), QPointF(101.5, 33.25)};
        int compared = 0;
        for (const QPointF &shift : shifts) {
            // the antialiasing hint as what was painted before left it
            const auto paint = [&](const QRegion &clip, bool antialiased) {
                return picture([&](QPainter *p, const QFontMetrics *) {
                    if (!clip.isEmpty())
                        p->setClipRegion(clip);
                    p->setRenderHint(QPainter::Antialiasing, antialiased);
                    p->translate(shift);
                    p->scale(scale, scale);
                    paintShape(nullptr, p, shape, false);
                }, size);
            };
            const QImage whole = paint(QRegion(), false);
            QVERIFY(countOf(whole, QColor(0xe0, 0x20, 0x20)) > 1000);
            for (int top = 0; top < size.height(); top += 23) {
                for (const int left : {0, 71}) {
                    const QRect part(left, top, 150, 61);
                    QRegion notARectangle(part);
                    notARectangle -= QRegion(part.right(), part.bottom(), 1, 1);
                    for (const QRegion &clip : {QRegion(), QRegion(part), notARectangle}) {
                        for (const bool antialiased : {false, true}) {
                            const QImage again = paint(clip, antialiased);
                            for (const QRect &r : clip.isEmpty() ? QRegion(whole.rect()) : clip) {
                                const QRect differs = inkBox(again.copy(r), whole.copy(r));
                                QVERIFY2(differs.isNull(),
                                         qPrintable(QString("shift %1,%2, clip at %3,%4 (%5 rectangles)%6: pixels differ at %7,%8")
                                                        .arg(shift.x())
                                                        .arg(shift.y())
                                                        .arg(left)
                                                        .arg(top)
                                                        .arg(clip.rectCount())
                                                        .arg(antialiased ? ", antialiased" : "")
                                                        .arg(differs.x() + r.x())
                                                        .arg(differs.y() + r.y())));
                            }
                            ++compared;
                        }
                    }
                }
            }
        }
        QVERIFY(compared > 100);
    }

    // A shape whose whole picture would be larger than the bound: only what the painter can show
    // is rendered, kept while later paints fall inside it at the same scale, and drawn where the
    // whole picture would be.
    void largeShapesPaintWhatShows()
    {
        Shapes s;
        ShapeRef *r = s.placedShape(0, 0, 7700, 7700, RedSquare);
        QVERIFY(!wholePictureFits(*r->bound()));
        QVERIFY(shapePixmap(r).isNull());
        const auto paintAt = [r](double scale, QPointF shift) {
            return picture([&](QPainter *p, const QFontMetrics *) {
                p->translate(shift);
                p->scale(scale, scale);
                paintShape(nullptr, p, r, false);
            });
        };
        // 1:1 the area is red from (1, 1) on, over the whole picture
        const QImage near = paintAt(1, QPointF());
        QCOMPARE(countOf(near, Red), 399 * 199);
        QCOMPARE(near.pixelColor(0, 0), QColor(Qt::white));
        const quint64 key = r->pixmap();
        QVERIFY(key != 0);
        QCOMPARE(ShapePictures::instance().count(), 1);
        QVERIFY(ShapePictures::instance().size() <= ShapePictures::pictureBound);
        QCOMPARE(ShapePictures::instance().findPicture(key)->scale, 1.0);
        // a pan within what was rendered renders nothing again
        QCOMPARE(countOf(paintAt(1, QPointF(-100, -50)), Red), 400 * 200);
        QCOMPARE(r->pixmap(), key);
        // far out, the whole shape shows at the painter's scale: the part is no finer
        const QImage far = paintAt(0.01, QPointF(100, 50));
        QVERIFY(r->pixmap() != key);
        QCOMPARE(ShapePictures::instance().count(), 1);
        QCOMPARE(ShapePictures::instance().findPicture(r->pixmap())->scale, 0.01);
        QVERIFY(qAbs(countOf(far, Red) - 77 * 77) <= 2 * 77);
        QCOMPARE(far.pixelColor(100 + 38, 50 + 38), Red);
        QCOMPARE(far.pixelColor(100 + 80, 50 + 38), QColor(Qt::white));
        // a change of the shape renders again
        r->shape()->modifySvg(QString::fromLatin1(RedSquare).replace("ff0000", "0000ff"));
        QCOMPARE(countOf(paintAt(1, QPointF()), Blue), 399 * 199);
        s.util.discardTransaction();
    }

    // Random and truncated SVG text, images and sizes paint or fail cleanly through both
    // renderers.
    void malformedContent()
    {
        Shapes s;
        QRandomGenerator random(19);
        const QStringList pieces{"<svg", " xmlns='http://www.w3.org/2000/svg'", " viewBox='0 0 1e308 -5'", " width='2ex'",
                                 " height='0'", ">", "</svg>", "<defs>", "</defs>", "<path id='a' d='M10 20Q1 2 3 4T5 6Z'/>",
                                 "<use xlink:href='#a' transform='scale(0) translate(1e308)'/>", "<g transform='scale(-1e-300)'>",
                                 "</g>", "<rect x='nan' width='inf' height='-3'/>", "<image xlink:href='/dev/zero'/>",
                                 "<?xml-stylesheet href='/dev/zero'?>", "&amp;", "<!--", "-->", "\"", "'", "\x01", "<![CDATA["};
        const QString pngText = pngBase64(filled(6, 6, Red));
        for (int i = 0; i < 150; ++i) {
            QString svg;
            const int n = random.bounded(1, 14);
            for (int k = 0; k < n; ++k)
                svg += pieces.at(random.bounded(pieces.size()));
            if (random.bounded(2))
                svg = svg.left(random.bounded(svg.size() + 1));
            QString image;
            if (random.bounded(3) == 0)
                image = pngText.left(random.bounded(pngText.size() + 1));
            else if (random.bounded(3) == 0)
                image = QString::fromLatin1(QByteArray::number(random.generate64()).toBase64());
            ShapeRef *r = s.placedShape(0, 0, random.bounded(-2, 40), random.bounded(-2, 40), svg, image);
            r->setOxsvg(random.bounded(2));
            r->setScalable(random.bounded(2));
            picture([r](QPainter *p, const QFontMetrics *) { paintShape(nullptr, p, r, false); }, QSize(60, 60));
        }
        // sizes whose picture no image can hold
        ShapeRef *huge = s.placedShape(0, 0, 1 << 30, 1 << 30, RedSquare);
        QVERIFY(shapePixmap(huge).isNull());
        documentPicture(QSize(60, 60));
    }
};

QTEST_MAIN(TestShapePainter)
#include "tst_shapepainter.moc"
