// The recognition pipeline on pictures the tests paint: what the engine is given after scaling,
// greying, smoothing and binarising, the conversions between Qt, OpenCV and Leptonica, the text
// clean-up, and real recognition of a Chinese line with the installed language data.
#include "shell/ui/rect.h"
#include "tools/capture/pipeline/ocrconvert.h"
#include "tools/capture/pipeline/ocrpipeline.h"
#include "tools/capture/pipeline/ocrresult.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <leptonica/allheaders.h>

using namespace com::vorlen::pinwell::ui::basic;
using com::vorlen::graphic::Rect;

namespace {

// A screen-like picture (RGB32) of one colour.
QImage filled(int width, int height, QColor colour)
{
    // RGB32 keeps four bytes per pixel, on a little-endian machine in the order blue, green, red,
    // filler. The grey and channel-order expectations below depend on that order.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The grey matrix as rows of values, for readable comparisons.
QVector<QVector<int>> values(const cv::Mat &m)
{
    // Works only for single-channel 8-bit matrices, because elements are read as uchar; check the
    // type first, as the grey test does. An empty matrix gives an empty list.
    QVector<QVector<int>> rows;
    for (int y = 0; y < m.rows; ++y) {
        QVector<int> row;
        for (int x = 0; x < m.cols; ++x)
            row << m.at<uchar>(y, x);
        rows << row;
    }
    return rows;
}

// Both the painted text and the expected result, so the two cannot drift apart. Its 13 characters
// at 40 pixels take about 520 pixels, which fits the 800 pixel layout box.
const QString chineseLine = QStringLiteral("今天天气很好我们去公园散步");

// A line of black text on white as a screen shows it, drawn large in the packaged CJK font;
// null when that font is missing.
QPixmap chineseScreen(QRect *lineRect)
{
    const QString family = QStringLiteral("Noto Sans CJK SC");
    // Asked explicitly because QFont silently substitutes another family, and a font without these
    // glyphs would look like a recognition failure. On this path lineRect is left unset, so
    // callers must test the pixmap before using it.
    if (!QFontDatabase().families().contains(family))
        return QPixmap();
    QImage image(900, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Measured rather than fixed, since the text's extent depends on the font's metrics. The 20
    // pixel margin added below stays inside the image because layout starts at (60, 60).
    const QRect text = painter.boundingRect(QRect(60, 60, 800, 80), Qt::AlignLeft | Qt::AlignTop, chineseLine);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, chineseLine);
    painter.end();
    *lineRect = text.adjusted(-20, -20, 20, 20);
    return QPixmap::fromImage(image);
}

} // namespace

// Qt Test runs each private slot as a test, except that one ending in _data fills the table for
// the slot of the same name. That slot then runs once per row, and its QFETCH names and types must
// match the columns.
class TestOcrPipeline : public QObject {
    Q_OBJECT

private slots:
    // The usual weights are 0.299 red, 0.587 green and 0.114 blue. With the ends swapped, pure red
    // gives 255 * 0.114 = 29 and pure blue 255 * 0.299 = 76, while green stays at 255 * 0.587 =
    // 150.
    void greyWeighsTheStoredBytes_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("grey");
        // The first stored byte (blue on a screen picture) is weighted as red, and the other way round.
        QTest::newRow("red") << QColor(255, 0, 0) << 29;
        QTest::newRow("blue") << QColor(0, 0, 255) << 76;
        QTest::newRow("green") << QColor(0, 255, 0) << 150;
        QTest::newRow("white") << QColor(255, 255, 255) << 255;
    }
    void greyWeighsTheStoredBytes()
    {
        QFETCH(QColor, colour);
        QFETCH(int, grey);
        // Stretch 10 keeps the size, and radius 0 and threshold 0 switch smoothing and binarising
        // off, so only the grey conversion can affect the values.
        const cv::Mat out = preprocessRegion(filled(4, 3, colour), 10, 10, 0, 0);
        QCOMPARE(out.type(), CV_8UC1);
        // The outer list is the height and the inner one the width: 3 rows of 4 values.
        QCOMPARE(values(out), QVector<QVector<int>>(3, QVector<int>(4, grey)));
    }

    // The factor is the stretch divided by 10, so 8x6 at 20 becomes 16x12, and a vertical stretch
    // of 15 turns 6 rows into 6 * 15 / 10 = 9.
    void stretchScalesInTenths_data()
    {
        QTest::addColumn<int>("stretchX");
        QTest::addColumn<int>("stretchY");
        QTest::addColumn<QSize>("size");
        QTest::newRow("defaults double") << 20 << 20 << QSize(16, 12);
        QTest::newRow("5 halves the width") << 5 << 10 << QSize(4, 6);
        QTest::newRow("each direction alone") << 10 << 15 << QSize(8, 9);
    }
    void stretchScalesInTenths()
    {
        QFETCH(int, stretchX);
        QFETCH(int, stretchY);
        QFETCH(QSize, size);
        const cv::Mat out = preprocessRegion(filled(8, 6, Qt::gray), stretchX, stretchY, 0, 0);
        QCOMPARE(QSize(out.cols, out.rows), size);
    }

    // A radius r averages a square of 2r + 1 pixels a side. One white pixel is therefore shared
    // out as 255 / 9 = 28.3 or 255 / 25 = 10.2, stored as 28 and 10.
    void blurRadiusSpreadsOverItsBox_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("spread");
        QTest::addColumn<int>("value");
        QTest::newRow("none keeps the pixel") << 0 << 0 << 255;
        // 255 / 9 and 255 / 25.
        QTest::newRow("1 spreads over 3x3") << 1 << 1 << 28;
        QTest::newRow("2 spreads over 5x5") << 2 << 2 << 10;
    }
    void blurRadiusSpreadsOverItsBox()
    {
        QFETCH(int, radius);
        QFETCH(int, spread);
        QFETCH(int, value);
        QImage picture = filled(9, 9, Qt::black);
        // The white pixel sits in the centre of 9x9, so even the 5x5 box covers only 2 to 6 and
        // the way the blur treats picture edges cannot influence the result.
        picture.setPixelColor(4, 4, Qt::white);
        const cv::Mat out = preprocessRegion(picture, 10, 10, radius, 0);
        QVector<QVector<int>> expected(9, QVector<int>(9, 0));
        for (int y = 4 - spread; y <= 4 + spread; ++y)
            for (int x = 4 - spread; x <= 4 + spread; ++x)
                expected[y][x] = value;
        QCOMPARE(values(out), expected);
    }

    // The picture has 24 pixels and 2 of them are marks, so the background decides whether the
    // binarised picture is inverted.
    void thresholdLeavesTheMajorityBlack_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("mark");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("backgroundOut");
        QTest::addColumn<int>("markOut");
        // Mostly white: binarised to 255, then inverted, so the engine gets white text on black.
        QTest::newRow("white background inverted") << QColor(Qt::white) << QColor(Qt::black) << 1 << 0 << 255;
        // Here 22 pixels binarise to 0 and 2 to 255; black already leads, so nothing is inverted.
        QTest::newRow("black background kept") << QColor(Qt::black) << QColor(Qt::white) << 1 << 0 << 255;
        // Grey 128 is above 100 but not above 200.
        QTest::newRow("the threshold decides") << QColor(128, 128, 128) << QColor(Qt::white) << 200 << 0 << 255;
        // Neither binarised nor inverted: the background keeps its 128 although it is the
        // majority.
        QTest::newRow("0 keeps the greys") << QColor(128, 128, 128) << QColor(Qt::white) << 0 << 128 << 255;
    }
    void thresholdLeavesTheMajorityBlack()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, mark);
        QFETCH(int, threshold);
        QFETCH(int, backgroundOut);
        QFETCH(int, markOut);
        QImage picture = filled(6, 4, background);
        picture.setPixelColor(1, 1, mark);
        picture.setPixelColor(2, 1, mark);
        const cv::Mat out = preprocessRegion(picture, 10, 10, 0, threshold);
        // OpenCV addresses by row, then column, while QImage takes x, then y. The marks painted at
        // (1, 1) and (2, 1) are therefore read at (1, 1) and (1, 2).
        QCOMPARE(int(out.at<uchar>(0, 0)), backgroundOut);
        QCOMPARE(int(out.at<uchar>(1, 1)), markOut);
        QCOMPARE(int(out.at<uchar>(1, 2)), markOut);
    }

    // Four white and four black pixels make a tie. Inversion needs strictly more white than black,
    // so the white row stays white.
    void equalCountsAreNotInverted()
    {
        QImage picture = filled(4, 2, Qt::black);
        for (int x = 0; x < 4; ++x)
            picture.setPixelColor(x, 0, Qt::white);
        const cv::Mat out = preprocessRegion(picture, 10, 10, 0, 1);
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into further macro arguments.
        QCOMPARE(values(out), (QVector<QVector<int>>{{255, 255, 255, 255}, {0, 0, 0, 0}}));
    }

    // OpenCV would throw on a target below one pixel and end the program.
    void regionsWithoutPixelsGiveNothing_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<int>("stretch");
        // 4 * 1 / 10 is 0.4, which leaves no whole pixel in either direction.
        QTest::newRow("stretch 1 on 4 px") << filled(4, 4, Qt::white) << 1;
        // The height still scales to 4 pixels, but the width falls below one, so each direction
        // has to be checked by itself.
        QTest::newRow("stretch 1 on 4 px wide only") << filled(4, 40, Qt::white) << 1;
        QTest::newRow("empty picture") << QImage() << 20;
        // This format has no matrix counterpart in qImageToMat, so the pipeline has to stop at an
        // empty matrix.
        QTest::newRow("grey picture") << QImage(4, 4, QImage::Format_Grayscale8) << 20;
    }
    void regionsWithoutPixelsGiveNothing()
    {
        QFETCH(QImage, picture);
        QFETCH(int, stretch);
        // Blur and threshold are both switched on, so the empty result must also get past those
        // steps without reaching an OpenCV call that throws.
        QVERIFY(preprocessRegion(picture, stretch, stretch, 1, 1).empty());
    }

    // A type of -1 marks formats that must give an empty matrix. The format travels as an int and
    // is cast back when the image is made.
    void qImageToMatWrapsThePixels_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("type");
        QTest::newRow("Indexed8") << int(QImage::Format_Indexed8) << CV_8UC1;
        QTest::newRow("RGB32") << int(QImage::Format_RGB32) << CV_8UC4;
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32) << CV_8UC4;
        QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << CV_8UC4;
        QTest::newRow("RGB888") << int(QImage::Format_RGB888) << CV_8UC3;
        QTest::newRow("Grayscale8") << int(QImage::Format_Grayscale8) << -1;
        QTest::newRow("Mono") << int(QImage::Format_Mono) << -1;
    }
    void qImageToMatWrapsThePixels()
    {
        QFETCH(int, format);
        QFETCH(int, type);
        // 5 pixels of 3 bytes leave the rows padded: the row step must be the picture's.
        const QImage image(5, 3, QImage::Format(format));
        const cv::Mat m = qImageToMat(image);
        if (type < 0) {
            QVERIFY(m.empty());
            return;
        }
        QCOMPARE(m.type(), type);
        QCOMPARE(QSize(m.cols, m.rows), QSize(5, 3));
        // Qt pads rows to a multiple of 4 bytes: 15 bytes of RGB888 become 16, and 5 of Indexed8
        // become 8. A step computed from the width would shift every row after the first.
        QCOMPARE(int(m.step), image.bytesPerLine());
        // The same address shows that no pixels are copied, so the matrix is valid only as long as
        // the image's data lives.
        QCOMPARE(static_cast<const uchar *>(m.data), image.constBits());
    }

    void matToQImageByChannels()
    {
        cv::Mat grey(2, 3, CV_8UC1, cv::Scalar(77));
        const QImage g = matToQImage(grey);
        QCOMPARE(g.format(), QImage::Format_Indexed8);
        QCOMPARE(g.colorCount(), 256);
        // Indexed pixels mean nothing without a colour table; entry i has to be the grey i for the
        // picture to look like the matrix.
        QCOMPARE(g.color(200), qRgb(200, 200, 200));
        QCOMPARE(g.pixel(1, 1), qRgb(77, 77, 77));

        // Three channels are taken as blue, green, red.
        cv::Mat three(2, 3, CV_8UC3, cv::Scalar(10, 20, 30));
        const QImage t = matToQImage(three);
        QCOMPARE(t.format(), QImage::Format_RGB888);
        // RGB888 stores red first, so the outer channels trade places: 10, 20, 30 reads back as
        // red 30, green 20, blue 10.
        QCOMPARE(t.pixel(2, 1), qRgb(30, 20, 10));

        cv::Mat four(2, 3, CV_8UC4, cv::Scalar(10, 20, 30, 255));
        const QImage f = matToQImage(four);
        QCOMPARE(f.format(), QImage::Format_RGB32);
        QCOMPARE(f.pixel(0, 0), qRgb(30, 20, 10));

        // Sixteen-bit depth is refused with a null image although it has a single channel.
        QVERIFY(matToQImage(cv::Mat(2, 2, CV_16UC1)).isNull());
        QVERIFY(matToQImage(cv::Mat()).isNull());
    }

    void countPixelsCountsBytes()
    {
        const cv::Mat m = (cv::Mat_<uchar>(2, 3) << 0, 5, 0, 255, 0, 0);
        // With 1 the bytes other than zero are counted, here 5 and 255.
        QCOMPARE(countPixels(m, 1), 2);
        QCOMPARE(countPixels(m, 0), 4);
        // No byte is 7, yet the answer is 4: the second argument is not a value to look for, and
        // anything but 1 counts zeros.
        QCOMPARE(countPixels(m, 7), 4);
        // A window into a larger matrix counts its own bytes only.
        const cv::Mat big(4, 4, CV_8UC1, cv::Scalar(9));
        // The window's rows are 2 bytes wide but 4 apart in memory, so counting must go row by row
        // instead of through one continuous block.
        QCOMPARE(countPixels(big(cv::Rect(1, 1, 2, 2)), 1), 4);
    }

    void leptonicaRoundTrip()
    {
        // Five columns do not fill whole 32-bit words, and Leptonica pads its lines to words and
        // keeps pixels in word order. Distinct values expose any byte left swapped or shifted.
        const cv::Mat m = (cv::Mat_<uchar>(2, 5) << 0, 1, 2, 3, 4, 250, 251, 252, 253, 254);
        Pix *pix = matToPix(m);
        QVERIFY(pix);
        QCOMPARE(pixGetDepth(pix), 8);
        l_uint32 v = 0;
        pixGetPixel(pix, 3, 1, &v);
        QCOMPARE(int(v), 253);
        // An 8-bit Pix without a colour map comes back as indexed pixels of the same values.
        const QImage back = pixToQImage(pix);
        QCOMPARE(back.format(), QImage::Format_Indexed8);
        QCOMPARE(back.size(), QSize(5, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(back.pixelIndex(x, y), int(m.at<uchar>(y, x)));
        // The test owns each Pix and must free it; pixDestroy also sets the pointer to null.
        pixDestroy(&pix);

        Pix *colour = pixCreate(2, 1, 32);
        pixSetRGBPixel(colour, 1, 0, 10, 20, 30);
        const QImage rgb = pixToQImage(colour);
        QCOMPARE(rgb.format(), QImage::Format_RGB32);
        QCOMPARE(rgb.pixel(1, 0), qRgb(10, 20, 30));
        pixDestroy(&colour);

        Pix *mono = pixCreate(10, 1, 1);
        // Pixel 9 lies beyond the first byte, so this also checks the byte order within a word.
        // Its neighbour stays 0 because pixCreate clears the picture.
        pixSetPixel(mono, 9, 0, 1);
        const QImage bits = pixToQImage(mono);
        QCOMPARE(bits.format(), QImage::Format_Mono);
        QCOMPARE(bits.pixelIndex(9, 0), 1);
        QCOMPARE(bits.pixelIndex(8, 0), 0);
        pixDestroy(&mono);

        QVERIFY(pixToQImage(nullptr).isNull());
    }

    void cleanUp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spaces");
        QTest::addColumn<bool>("breaks");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("both") << QStringLiteral("a b\r\nc d\n") << true << true << QStringLiteral("abcd");
        QTest::newRow("spaces only") << QStringLiteral("a b\r\nc") << true << false << QStringLiteral("ab\r\nc");
        // Carriage return and line feed both vanish and nothing takes their place, so b and c end
        // up joined.
        QTest::newRow("breaks only") << QStringLiteral("a b\r\nc") << false << true << QStringLiteral("a bc");
        QTest::newRow("neither") << QStringLiteral("a b\r\n") << false << false << QStringLiteral("a b\r\n");
        // Only U+0020 goes: the full-width blank and tabs stay.
        QTest::newRow("full-width blank stays") << QStringLiteral("中\u3000文 字\t!") << true << true
                                                << QStringLiteral("中\u3000文字\t!");
    }
    void cleanUp()
    {
        QFETCH(QString, text);
        QFETCH(bool, spaces);
        QFETCH(bool, breaks);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanOcrText(text, spaces, breaks), cleaned);
    }

    void recordDefaults()
    {
        // These defaults double the region in both directions and leave smoothing and binarising
        // off.
        const OcrResult r(new Rect(1, 2, 3, 4), QString());
        QCOMPARE(r.stretchX, 20);
        QCOMPARE(r.stretchY, 20);
        QCOMPARE(r.blurRadius, 0);
        QCOMPARE(r.ppi, 70);
        QCOMPARE(r.threshold, 0);
        QVERIFY(r.removeSpaces && r.removeLineBreaks && !r.done);
    }

    void recognisesAChineseLineWithTheDefaults()
    {
        QRect line;
        const QPixmap screen = chineseScreen(&line);
        QVERIFY2(!screen.isNull(), "the CJK font of scripts/packages.txt is missing");
        OcrResult r(new Rect(line.left(), line.top(), line.width(), line.height()), QString());
        QImage preview;
        QString text;
        QVERIFY(recognizeRegion(screen, &r, &preview, &text));
        // The engine got the region doubled and grey.
        QCOMPARE(preview.size(), line.size() * 2);
        QCOMPARE(preview.format(), QImage::Format_Indexed8);
        // Cleaned first because the engine may put blanks between Chinese characters and ends
        // lines with breaks; contains() tolerates stray characters around the line.
        QVERIFY2(cleanOcrText(text, true, true).contains(chineseLine), qPrintable(text));
    }

    // A call that cannot work leaves what the window shows as it was.
    void unusableRegionsChangeNothing_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<int>("stretch");
        QTest::addColumn<bool>("done");
        // Both regions lie inside the 200x100 screen, so the refusal can come only from the done
        // flag here and from the scaling, 4 * 1 / 10, in the next row.
        QTest::newRow("done") << QRect(10, 10, 50, 50) << 20 << true;
        QTest::newRow("scaled below a pixel") << QRect(10, 10, 4, 4) << 1 << false;
    }
    void unusableRegionsChangeNothing()
    {
        QFETCH(QRect, region);
        QFETCH(int, stretch);
        QFETCH(bool, done);
        const QPixmap screen = QPixmap::fromImage(filled(200, 100, Qt::white));
        OcrResult r(new Rect(region.left(), region.top(), region.width(), region.height()), QString());
        r.stretchX = r.stretchY = stretch;
        r.done = done;
        QImage preview(3, 3, QImage::Format_RGB32);
        preview.fill(Qt::red);
        // The copy shares its pixels until one side is changed through QImage, so it keeps the red
        // 3x3 picture to compare with.
        const QImage before = preview;
        QString text = QStringLiteral("kept");
        QVERIFY(!recognizeRegion(screen, &r, &preview, &text));
        QCOMPARE(preview, before);
        QCOMPARE(text, QStringLiteral("kept"));
        QVERIFY(!recognizeRegion(screen, nullptr, &preview, &text));
        // Nothing to cut from.
        QVERIFY(!recognizeRegion(QPixmap(), &r, &preview, &text));
        QCOMPARE(preview, before);
    }

    void tuningFormRecognisesTheWholePicture()
    {
        QRect line;
        const QPixmap screen = chineseScreen(&line);
        QVERIFY2(!screen.isNull(), "the CJK font of scripts/packages.txt is missing");
        // Cuts out by hand what recognizeRegion cuts from the screen itself, since this form takes
        // the picture as a whole.
        const QImage picture = screen.copy(line).toImage();
        QImage preview;
        QString text;
        // The scale is a plain factor here, not tenths: 2 doubles the picture, as 20 does in the
        // record.
        QVERIFY(recognizePicture(picture, 2, 0, &preview, &text));
        // The preview is the engine's own 8-bit picture.
        QCOMPARE(preview.size(), line.size() * 2);
        QCOMPARE(preview.format(), QImage::Format_Indexed8);
        QVERIFY2(cleanOcrText(text, true, true).contains(chineseLine), qPrintable(text));
        QVERIFY(!recognizePicture(QImage(), 2, 0, &preview, &text));
    }
};

// Creates the application object first, which the pixmaps and the font database need.
QTEST_MAIN(TestOcrPipeline)
#include "tst_ocrpipeline.moc"
