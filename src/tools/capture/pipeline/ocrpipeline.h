// Text recognition of a screen region: the region is cut out, scaled, turned grey, optionally
// smoothed and binarised, and handed to Tesseract with its Simplified-Chinese data. Speaks Qt only;
// the OpenCV and Leptonica side is in ocrconvert.h.
//
// The engine is started on the first call that finds its data: "./tessdata" below the working
// folder when it holds "chi_sim", else the library's own data folder. A call whose engine cannot
// start changes nothing, and the next call tries again. Recognition runs on the calling (GUI)
// thread and blocks it.
#pragma once

#include <QImage>
#include <QString>

class QPixmap;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class OcrResult;

// Recognises the region `r` of `picture` with its settings: the processed picture goes to
// `preview` and the engine's text, as it gave it, to `text`. False, with both left as they were,
// when the engine cannot start, there is no region, the region is done, or the region cut out of
// the picture is empty or scaled below one pixel.
bool recognizeRegion(const QPixmap &picture, const OcrResult *r, QImage *preview, QString *text);

// The tuning form's recognition of a whole picture: scaled by a whole factor (at least 1),
// greyed, always smoothed with a box of `averageSide` + 1 (at least 0), recognised by an engine
// of its own at the engine's resolution guess. The preview is the picture the engine got.
bool recognizePicture(const QImage &picture, int scale, int averageSide, QImage *preview, QString *text);

}}}}} // namespace com::vorlen::pinwell::ui::basic
