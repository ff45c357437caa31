// The GIF writer on its own: the exact bytes of a file without images, frames read back by an
// independent reader (Qt's), by Pillow and by the tests' own reader (which sees the indices as
// coded), the transparent coding of unchanged pixels, the palette's defined entries when few pixels
// change, the median ordering and the pruned colour search against a plain one, dithering, and the
// file left whole when a writer fails or is abandoned.
#include "docmodel/filetesting.h"
#include "support/gifdecode.h"
#include "support/pythonscript.h"
#include "tools/export/gifwriter.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <numeric>

using com::vorlen::pinwell::ui::impexp::GifWriter;

namespace {

// Four blocks of flat colour, one per quarter.
QImage fourBlocks(int w, int h)
{
    QImage image(w, h, QImage::Format_RGBA8888);
    const QRgb colours[4] = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(10, 20, 230), qRgb(250, 250, 250)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, colours[(y >= h / 2) * 2 + (x >= w / 2)]);
    }
    return image;
}

// Every pixel a random colour.
QImage noise(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    }
    return image;
}

// Writes the frames (each with its delay) and returns the file's bytes; empty on a failure.
QByteArray animation(const QString &path, const QVector<QImage> &frames, const QVector<int> &delays, bool dither = false)
{
    GifWriter gif;
    const int w = frames.first().width();
    const int h = frames.first().height();
    if (!gif.begin(path, w, h, 100))
        return QByteArray();
    for (int i = 0; i < frames.size(); ++i) {
        if (!gif.writeFrame(frames[i].constBits(), w, h, delays[i], 8, dither))
            return QByteArray();
    }
    if (!gif.end())
        return QByteArray();
    return filetesting::readAll(path);
}

// The frames as Qt's reader composes them.
QVector<QImage> qtFrames(const QString &path)
{
    QImageReader reader(path);
    QVector<QImage> frames;
    QImage frame;
    while (reader.read(&frame))
        frames << frame.convertToFormat(QImage::Format_ARGB32);
    return frames;
}

QImage opaque(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

int countNonZero(const QByteArray &indices)
{
    return int(std::count_if(indices.begin(), indices.end(), [](char c) { return c != 0; }));
}

} // namespace

class TestGifWriter : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void fileWithoutImages_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray header = QByteArray::fromHex("474946383961" "2003" "5802" "f0" "00" "00" "000000000000");
        QTest::newRow("looping") << 100 << header + QByteArray::fromHex("21ff0b") + "NETSCAPE2.0"
                                             + QByteArray::fromHex("0301000000") + ";";
        QTest::newRow("delay 0: no loop") << 0 << header + ";";
    }
    void fileWithoutImages()
    {
        QFETCH(int, delay);
        QFETCH(QByteArray, expected);
        const QString path = dir.filePath("empty.gif");
        GifWriter gif;
        QVERIFY(gif.begin(path, 800, 600, delay));
        QVERIFY(gif.end());
        QCOMPARE(filetesting::readAll(path).toHex(), expected.toHex());
        QCOMPARE(filetesting::readAll(path).size(), delay ? 39 : 20);
    }

    // The first frame of flat colours comes back exactly; the same frame again codes nothing but
    // transparent pixels.
    void flatBlocksExactly()
    {
        const QString path = dir.filePath("blocks.gif");
        const QImage blocks = fourBlocks(64, 48);
        const QByteArray bytes = animation(path, {blocks, blocks}, {1, 100});
        QVERIFY(!bytes.isEmpty());

        const gifdecode::File f = gifdecode::read(bytes);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(f.width, 64);
        QCOMPARE(f.height, 48);
        QCOMPARE(f.flags, 0xf0);
        QCOMPARE(f.loops, 0);
        QCOMPARE(f.frames.size(), 2);
        for (const gifdecode::Frame &frame : f.frames) {
            QCOMPARE(frame.disposal, 1);
            QVERIFY(frame.transparency);
            QCOMPARE(frame.transparentIndex, 0);
            QCOMPARE(frame.colours.size(), 256);
            QCOMPARE(frame.colours[0], qRgb(0, 0, 0));
            QCOMPARE(QRect(frame.left, frame.top, frame.width, frame.height), QRect(0, 0, 64, 48));
        }
        QCOMPARE(f.frames[0].delay, 1);
        QCOMPARE(f.frames[1].delay, 100);
        QCOMPARE(countNonZero(f.frames[0].indices), 64 * 48);
        QCOMPARE(countNonZero(f.frames[1].indices), 0);
        QCOMPARE(opaque(gifdecode::compose(f, 0)), opaque(blocks));
        QCOMPARE(opaque(gifdecode::compose(f, 1)), opaque(blocks));

        // Qt's reader
        const QVector<QImage> frames = qtFrames(path);
        QCOMPARE(frames.size(), 2);
        QCOMPARE(opaque(frames[0]), opaque(blocks));
        QCOMPARE(opaque(frames[1]), opaque(blocks));

        // Pillow: the frames' times in milliseconds and the colours of the quarters
        const pythonscript::Result pil = pythonscript::run(
            "import sys\n"
            "from PIL import Image\n"
            "im = Image.open(sys.argv[1])\n"
            "out = [str(im.n_frames), '%dx%d' % im.size]\n"
            "for i in range(im.n_frames):\n"
            "    im.seek(i)\n"
            "    rgb = im.convert('RGB')\n"
            "    out.append('%d:%s' % (im.info['duration'], ','.join('%02x%02x%02x' % rgb.getpixel(p) for p in [(5, 5), (60, 5), (5, 40), (60, 40)])))\n"
            "print(' '.join(out))\n",
            {path});
        QVERIFY2(pil.ran, qPrintable(pil.err));
        QCOMPARE(pil.out, QString("2 64x48 10:c81e28,14b43c,0a14e6,fafafa 1000:c81e28,14b43c,0a14e6,fafafa"));
    }

    // A later frame codes only the pixels that changed; the others stay transparent, and what a
    // viewer shows is the new frame.
    void laterFramesCodeTheirChanges()
    {
        const QString path = dir.filePath("changes.gif");
        const QImage first = fourBlocks(40, 30);
        QImage second = first;
        for (int y = 3; y < 8; ++y) {
            for (int x = 4; x < 10; ++x)
                second.setPixel(x, y, qRgb(90, 90, 0));
        }
        second.setPixel(39, 29, qRgb(1, 2, 3));
        const QByteArray bytes = animation(path, {first, second}, {100, 100});
        const gifdecode::File f = gifdecode::read(bytes);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(f.frames.size(), 2);
        QCOMPARE(countNonZero(f.frames[1].indices), 5 * 6 + 1);
        QCOMPARE(uchar(f.frames[1].indices[29 * 40 + 39]) != 0, true);
        QCOMPARE(opaque(gifdecode::compose(f, 1)), opaque(second));
        QCOMPARE(opaque(qtFrames(path).value(1)), opaque(second));
    }

    // One changed pixel fills one palette entry (the last: the splits send a single pixel to the
    // right); every other entry is written black, so the same frames always give the same bytes.
    void entriesWithoutPixelsAreBlack()
    {
        const QImage first = fourBlocks(16, 16);
        QImage second = first;
        second.setPixel(7, 9, qRgb(17, 34, 51));
        const QByteArray bytes = animation(dir.filePath("one.gif"), {first, second}, {100, 100});
        const gifdecode::File f = gifdecode::read(bytes);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        const QVector<QRgb> table = f.frames.value(1).colours;
        QCOMPARE(table.size(), 256);
        for (int i = 0; i < 255; ++i)
            QVERIFY2(table[i] == qRgb(0, 0, 0), qPrintable(QString("entry %1").arg(i)));
        QCOMPARE(table[255], qRgb(17, 34, 51));
        QCOMPARE(uchar(f.frames[1].indices[9 * 16 + 7]), uchar(255));
        QCOMPARE(animation(dir.filePath("again.gif"), {first, second}, {100, 100}), bytes);
    }

    // Thousands of colours: the dictionary fills and starts again many times; Qt's reader and the
    // tests' reader agree on every pixel, and writing again gives the same bytes.
    void manyColours()
    {
        const QString path = dir.filePath("noise.gif");
        const QImage a = noise(160, 120, 7);
        // the second picture: flat blocks above, noise below
        QImage b = noise(160, 120, 8);
        const QImage flat = fourBlocks(160, 120);
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 160; ++x)
                b.setPixel(x, y, flat.pixel(x, y));
        }
        const QByteArray bytes = animation(path, {a, b, b}, {1, 100, 100});
        QVERIFY(!bytes.isEmpty());
        const gifdecode::File f = gifdecode::read(bytes);
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        const QVector<QImage> frames = qtFrames(path);
        QCOMPARE(frames.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(opaque(frames[i]), opaque(gifdecode::compose(f, i)));
        // The same picture again codes what the palette before did not reproduce, nothing else.
        const QImage second = gifdecode::compose(f, 1);
        int missed = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                const bool exact = (second.pixel(x, y) & 0xffffff) == (b.pixel(x, y) & 0xffffff);
                missed += !exact;
                QCOMPARE(f.frames[2].indices[y * 160 + x] != 0, !exact);
            }
        }
        QVERIFY2(missed > 50 * 160 && missed <= 60 * 160, qPrintable(QString::number(missed)));
        // each pixel close to its source: the median splits give every entry a small box
        const QImage shown = gifdecode::compose(f, 0);
        qint64 error = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 160; ++x) {
                const QRgb s = a.pixel(x, y);
                const QRgb d = shown.pixel(x, y);
                error += qAbs(qRed(s) - qRed(d)) + qAbs(qGreen(s) - qGreen(d)) + qAbs(qBlue(s) - qBlue(d));
            }
        }
        QVERIFY2(error / (160 * 120) < 60, qPrintable(QString::number(error / (160 * 120))));
        QCOMPARE(animation(dir.filePath("noise2.gif"), {a, b, b}, {1, 100, 100}), bytes);
    }

    void partitionByMedian_data()
    {
        QTest::addColumn<QVector<int>>("values");
        QTest::addColumn<int>("wanted");
        QRandomGenerator random(3);
        QVector<int> mixed;
        for (int i = 0; i < 301; ++i)
            mixed << int(random.bounded(256));
        QVector<int> sorted(200);
        std::iota(sorted.begin(), sorted.end(), 0);
        QVector<int> reversed = sorted;
        std::reverse(reversed.begin(), reversed.end());
        QVector<int> twoValues;
        for (int i = 0; i < 100; ++i)
            twoValues << (i % 3 ? 9 : 200);
        QTest::newRow("random, the middle") << mixed << 150;
        QTest::newRow("random, near the start") << mixed << 1;
        QTest::newRow("random, the last") << mixed << 300;
        QTest::newRow("sorted") << sorted << 77;
        QTest::newRow("reversed") << reversed << 120;
        QTest::newRow("all equal") << QVector<int>(64, 42) << 32;
        QTest::newRow("two values") << twoValues << 50;
        QTest::newRow("one pixel") << QVector<int>{5} << 0;
    }
    void partitionByMedian()
    {
        QFETCH(QVector<int>, values);
        QFETCH(int, wanted);
        for (int channel = 0; channel < 3; ++channel) {
            QVector<uint8_t> pixels;
            for (int i = 0; i < values.size(); ++i) {
                uint8_t p[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i * 7), uint8_t(i)};
                p[channel] = uint8_t(values[i]);
                pixels << p[0] << p[1] << p[2] << p[3];
            }
            QVector<uint8_t> before = pixels;
            GifWriter::partitionByMedian(pixels.data(), 0, values.size(), channel, wanted);
            QVector<int> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            const int v = pixels[wanted * 4 + channel];
            QCOMPARE(v, sorted[wanted]);
            for (int i = 0; i < values.size(); ++i) {
                const int x = pixels[i * 4 + channel];
                QVERIFY(i < wanted ? x <= v : i > wanted ? x >= v : true);
            }
            // whole pixels moved: the same four-byte units as before
            QVector<quint32> a, b;
            for (int i = 0; i < values.size(); ++i) {
                a << (quint32(before[i * 4]) | quint32(before[i * 4 + 1]) << 8 | quint32(before[i * 4 + 2]) << 16
                      | quint32(before[i * 4 + 3]) << 24);
                b << (quint32(pixels[i * 4]) | quint32(pixels[i * 4 + 1]) << 8 | quint32(pixels[i * 4 + 2]) << 16
                      | quint32(pixels[i * 4 + 3]) << 24);
            }
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            QCOMPARE(a, b);
        }
    }

    // With every entry filled, the pruned search through the tree finds a colour as close as
    // the closest of all entries (entry 0 never).
    void closestColourIsTheNearest()
    {
        QRandomGenerator random(11);
        QVector<uint8_t> pixels;
        for (int i = 0; i < 4000; ++i) {
            const quint32 c = random.generate();
            pixels << uint8_t(c) << uint8_t(c >> 8) << uint8_t(c >> 16) << 255;
        }
        GifWriter::Palette palette;
        GifWriter::makePalette(pixels.data(), 4000, 8, false, &palette);
        for (int q = 0; q < 3000; ++q) {
            const quint32 c = random.generate();
            const int r = int(c & 0xff), g = int((c >> 8) & 0xff), b = int((c >> 16) & 0xff);
            int best = 1;
            int difference = 1000000;
            GifWriter::closestPaletteColor(palette, r, g, b, best, difference);
            int plain = 1000000;
            for (int i = 1; i < 256; ++i)
                plain = std::min(plain, qAbs(r - palette.r[i]) + qAbs(g - palette.g[i]) + qAbs(b - palette.b[i]));
            QCOMPARE(difference, plain);
            QVERIFY(best >= 1 && best <= 255);
            QCOMPARE(qAbs(r - palette.r[best]) + qAbs(g - palette.g[best]) + qAbs(b - palette.b[best]), plain);
        }
    }

    // Dithering: a flat colour stays exact; a smooth ramp keeps its local average.
    void dithering()
    {
        QImage flat(32, 16, QImage::Format_RGBA8888);
        flat.fill(qRgb(120, 60, 30));
        const gifdecode::File f = gifdecode::read(animation(dir.filePath("flat.gif"), {flat, flat}, {100, 100}, true));
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(opaque(gifdecode::compose(f, 1)), opaque(flat));

        QImage ramp(256, 64, QImage::Format_RGBA8888);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 256; ++x)
                ramp.setPixel(x, y, qRgb(x, (x * 3 + y * 2) & 255, 255 - y * 2));
        }
        const QByteArray bytes = animation(dir.filePath("ramp.gif"), {ramp}, {100}, true);
        const gifdecode::File g = gifdecode::read(bytes);
        QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
        const QImage shown = gifdecode::compose(g, 0);
        QCOMPARE(opaque(qtFrames(dir.filePath("ramp.gif")).value(0)), opaque(shown));
        qint64 total[3] = {0, 0, 0};
        for (int by = 0; by < 64; by += 8) {
            for (int bx = 0; bx < 256; bx += 8) {
                int diff[3] = {0, 0, 0};
                for (int y = by; y < by + 8; ++y) {
                    for (int x = bx; x < bx + 8; ++x) {
                        diff[0] += qRed(shown.pixel(x, y)) - qRed(ramp.pixel(x, y));
                        diff[1] += qGreen(shown.pixel(x, y)) - qGreen(ramp.pixel(x, y));
                        diff[2] += qBlue(shown.pixel(x, y)) - qBlue(ramp.pixel(x, y));
                    }
                }
                // the green ramp wraps within some blocks; red and blue are smooth
                QVERIFY2(qAbs(diff[0]) / 64 <= 12 && qAbs(diff[2]) / 64 <= 12,
                         qPrintable(QString("block %1,%2: %3 %4").arg(bx).arg(by).arg(diff[0] / 64).arg(diff[2] / 64)));
                for (int ch = 0; ch < 3; ++ch)
                    total[ch] += diff[ch];
            }
        }
        // the errors carried on cancel out over the picture
        for (int ch = 0; ch < 3; ++ch)
            QVERIFY2(qAbs(total[ch]) / (256 * 64) <= 2, qPrintable(QString("channel %1: %2").arg(ch).arg(total[ch] / (256 * 64))));
    }

    void misuse()
    {
        GifWriter gif;
        const QImage frame = fourBlocks(8, 8);
        QVERIFY(!gif.writeFrame(frame.constBits(), 8, 8, 100));
        QVERIFY(!gif.end());
        QVERIFY(!gif.begin(dir.filePath("no/such/folder/x.gif"), 8, 8, 100));
        QVERIFY(!QFile::exists(dir.filePath("no/such/folder/x.gif")));
        QVERIFY(!gif.begin(dir.filePath("zero.gif"), 0, 8, 100));
        QVERIFY(!gif.begin(dir.filePath("huge.gif"), 70000, 8, 100));
        QVERIFY(gif.begin(dir.filePath("ok.gif"), 8, 8, 100));
        QVERIFY(!gif.begin(dir.filePath("second.gif"), 8, 8, 100));
        QVERIFY(!gif.writeFrame(frame.constBits(), 8, 7, 100));
        QVERIFY(!gif.writeFrame(frame.constBits(), 8, 8, 100, 9));
        QVERIFY(gif.writeFrame(frame.constBits(), 8, 8, 100));
        QVERIFY(gif.end());
        QVERIFY(!gif.end());
        QCOMPARE(qtFrames(dir.filePath("ok.gif")).size(), 1);
    }

    // Until end() the file keeps its earlier content; a writer given up leaves it so and leaves
    // nothing else behind.
    void earlierFileStaysUntilTheEnd()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("kept.gif");
        filetesting::writeAll(path, "earlier");
        const QImage frame = fourBlocks(8, 8);
        {
            GifWriter gif;
            QVERIFY(gif.begin(path, 8, 8, 100));
            QVERIFY(gif.writeFrame(frame.constBits(), 8, 8, 100));
            QCOMPARE(filetesting::readAll(path), QByteArray("earlier"));
        }
        QCOMPARE(filetesting::readAll(path), QByteArray("earlier"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.gif"});
        GifWriter gif;
        QVERIFY(gif.begin(path, 8, 8, 100));
        QVERIFY(gif.writeFrame(frame.constBits(), 8, 8, 100));
        QVERIFY(gif.end());
        QVERIFY(filetesting::readAll(path).startsWith("GIF89a"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.gif"});
    }
};

QTEST_MAIN(TestGifWriter)
#include "tst_gifwriter.moc"
