// Picture conversions between Qt, OpenCV and Leptonica, and the pre-processing of a region before
// recognition. Only the recognition library and its tests include this.
#pragma once

#include <QImage>

#include <opencv2/core.hpp>

struct Pix;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// Wraps the picture's pixels without copying them (the picture must outlive the matrix):
// Indexed8 gives one channel, RGB32 and both ARGB32 forms four (blue, green, red, alpha as stored),
// RGB888 three; any other format an empty matrix.
cv::Mat qImageToMat(const QImage &image);
// One channel gives an Indexed8 picture with a grey table, three an RGB888 picture with red and
// blue swapped, four an RGB32 picture; any other type a null picture. One- and four-channel
// pictures share the matrix's pixels: copy them before the matrix goes.
QImage matToQImage(const cv::Mat &mat);
// A new 8-bit Leptonica picture of a one-channel 8-bit matrix; the caller destroys it.
Pix *matToPix(const cv::Mat &mat);
// The non-zero bytes of the matrix with mode 1, else the zero bytes.
int countPixels(const cv::Mat &mat, int mode);
// A Leptonica picture as Qt shows it; a null picture for null.
QImage pixToQImage(Pix *pix);

// The region picture as the engine gets it: scaled by stretch / 10 in each direction, grey with the
// first stored byte weighted as red, box-blurred with a side of 2 x radius + 1 when the radius is
// positive, and with a positive threshold binarised so that the majority of pixels ends up 0.
// Empty when the picture is, when its pixels are not colour ones, or when a scale leaves less
// than one pixel.
cv::Mat preprocessRegion(const QImage &region, int stretchX, int stretchY, int blurRadius, int threshold);

}}}}} // namespace com::vorlen::pinwell::ui::basic
