/*
 * Converts pictures between QImage, cv::Mat and Leptonica's Pix, and prepares a cut-out region for
 * Tesseract. For a region, preprocessRegion wraps the QImage, then scales, greys, smooths and
 * binarises it; recognizeRegion sends the result through matToPix to the engine and through
 * matToQImage for the preview. recognizePicture does its own scaling and smoothing between
 * qImageToMat and matToPix, and takes its preview from pixToQImage. Some results borrow their
 * source's pixels, so the source has to stay alive while they are in use.
 */
#include "tools/capture/pipeline/ocrconvert.h"

#include <QVector>

#include <leptonica/allheaders.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// Scan lines are padded to 4 bytes, so the stride goes along: five RGB888 pixels fill 15 bytes of
// a 16-byte line. A null picture has no valid format and takes the default case.
cv::Mat qImageToMat(const QImage &image)
{
    int type = -1;
    switch (image.format()) {
    case QImage::Format_Indexed8:
        // The channel holds the palette indexes as stored; the colour table is not consulted.
        type = CV_8UC1;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        type = CV_8UC4;
        break;
    case QImage::Format_RGB888:
        type = CV_8UC3;
        break;
    default:
        return cv::Mat();
    }
    // The matrix only reads; constBits keeps a shared picture from detaching.
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar *>(image.constBits()),
                   size_t(image.bytesPerLine()));
}

// Maps index i to grey i, so a matrix byte shows as its own brightness. Built once, on first use.
static const QVector<QRgb> &greyTable()
{
    static const QVector<QRgb> table = [] {
        QVector<QRgb> t(256);
        for (int i = 0; i < 256; ++i)
            t[i] = qRgb(i, i, i);
        return t;
    }();
    return table;
}

QImage matToQImage(const cv::Mat &mat)
{
    switch (mat.type()) {
    case CV_8UC1: {
        QImage image(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_Indexed8);
        image.setColorTable(greyTable());
        return image;
    }
    case CV_8UC3:
        // rgbSwapped makes a new picture, so this result does not depend on the matrix.
        return QImage(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_RGB888).rgbSwapped();
    case CV_8UC4:
        return QImage(mat.data, mat.cols, mat.rows, int(mat.step), QImage::Format_RGB32);
    default:
        return QImage();
    }
}

Pix *matToPix(const cv::Mat &mat)
{
    Pix *pix = pixCreate(mat.cols, mat.rows, 8);
    if (!pix)
        return nullptr;
    for (int y = 0; y < mat.rows; ++y) {
        const uchar *row = mat.ptr<uchar>(y);
        // pixSetPixel finds each byte's place within Leptonica's words, so no byte swap is needed
        // here.
        for (int x = 0; x < mat.cols; ++x)
            pixSetPixel(pix, x, y, row[x]);
    }
    return pix;
}

int countPixels(const cv::Mat &mat, int mode)
{
    // Counts bytes, not pixels: ten four-channel pixels count as 40.
    const int bytesPerRow = int(mat.cols * mat.elemSize());
    int nonZero = 0;
    int total = 0;
    for (int y = 0; y < mat.rows; ++y) {
        const uchar *row = mat.ptr<uchar>(y);
        for (int i = 0; i < bytesPerRow; ++i)
            nonZero += row[i] != 0;
        total += bytesPerRow;
    }
    return mode == 1 ? nonZero : total - nonZero;
}

QImage pixToQImage(Pix *pix)
{
    if (!pix)
        return QImage();
    const int width = pixGetWidth(pix);
    const int height = pixGetHeight(pix);
    const int depth = pixGetDepth(pix);
    QImage::Format format = QImage::Format_RGB32;
    if (depth == 1)
        format = QImage::Format_Mono;
    else if (depth == 8)
        format = QImage::Format_Indexed8;
    else if (depth == 24)
        format = QImage::Format_RGB888;
    QImage image(width, height, format);
    if (image.isNull())
        return QImage();
    if (format == QImage::Format_RGB32) {
        const l_uint32 *data = pixGetData(pix);
        const int wpl = pixGetWpl(pix);
        for (int y = 0; y < height; ++y) {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            const l_uint32 *row = data + size_t(y) * wpl;
            for (int x = 0; x < width; ++x) {
                l_int32 r = 0, g = 0, b = 0;
                // Colours are shifted out of the whole word, so the machine's byte order does not
                // matter here.
                extractRGBValues(row[x], &r, &g, &b);
                out[x] = qRgb(r, g, b);
            }
        }
    } else {
        // Leptonica keeps its 32-bit words in the machine's byte order, so on a little-endian
        // machine the bytes of each word stand reversed against the pixels' order: the rows are
        // copied from a copy in picture order.
        Pix *ordered = pixEndianByteSwapNew(pix);
        if (!ordered)
            return QImage();
        const auto *data = reinterpret_cast<const uchar *>(pixGetData(ordered));
        const size_t rowBytes = size_t(pixGetWpl(ordered)) * 4;
        // Ten 8-bit pixels take three words, 12 bytes; the smaller row length keeps the copy
        // inside both buffers.
        const size_t copied = std::min(rowBytes, size_t(image.bytesPerLine()));
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), data + size_t(y) * rowBytes, copied);
        // Releases only the swapped picture; `pix` stays the caller's.
        pixDestroy(&ordered);
    }
    if (PIXCMAP *map = pixGetColormap(pix)) {
        QVector<QRgb> table;
        const int n = pixcmapGetCount(map);
        for (int i = 0; i < n; ++i) {
            l_int32 r = 0, g = 0, b = 0;
            pixcmapGetColor(map, i, &r, &g, &b);
            table.append(qRgb(r, g, b));
        }
        image.setColorTable(table);
    }
    return image;
}

cv::Mat preprocessRegion(const QImage &region, int stretchX, int stretchY, int blurRadius, int threshold)
{
    const cv::Mat source = qImageToMat(region);
    // Grey is made from colour pixels only.
    if (source.empty() || (source.channels() != 3 && source.channels() != 4))
        return cv::Mat();
    // Stretches are in tenths: 25 gives 2.5, so with 25 both ways a 40 x 12 region becomes 100 x
    // 30.
    const double fx = stretchX / 10.0;
    const double fy = stretchY / 10.0;
    // OpenCV throws on a target of no pixels; such a region is left as it is.
    if (cvRound(source.cols * fx) < 1 || cvRound(source.rows * fy) < 1)
        return cv::Mat();
    cv::Mat scaled;
    // Writes into memory of its own, so the returned matrix does not need `region` to stay alive.
    cv::resize(source, scaled, cv::Size(), fx, fy, cv::INTER_LINEAR);
    // The channels are taken in their stored order, blue first on a screen picture.
    cv::Mat grey;
    cv::cvtColor(scaled, grey, cv::COLOR_RGB2GRAY);
    cv::Mat smooth = grey;
    if (blurRadius > 0) {
        // The side is odd so that the box centres on its pixel: radius 2 averages 5 x 5.
        const int side = 2 * blurRadius + 1;
        cv::blur(grey, smooth, cv::Size(side, side), cv::Point(-1, -1), cv::BORDER_DEFAULT);
    }
    if (threshold <= 0)
        return smooth;
    cv::Mat binary;
    // Values above the threshold become 255, the rest 0: with 128, 128 turns 0 and 129 turns 255.
    // With 900 of 1000 pixels at 255 the picture is then inverted, leaving 900 zeros; an even
    // split stays as it is.
    cv::threshold(smooth, binary, threshold, 255.0, cv::THRESH_BINARY);
    // The engine gets the majority of pixels as 0.
    if (countPixels(binary, 1) > countPixels(binary, 0))
        cv::bitwise_not(binary, binary);
    return binary;
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
