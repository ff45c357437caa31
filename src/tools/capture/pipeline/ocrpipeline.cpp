#include "tools/capture/pipeline/ocrpipeline.h"

#include "shell/ui/rect.h"
#include "tools/capture/pipeline/ocrconvert.h"
#include "tools/capture/pipeline/ocrresult.h"

#include <QFileInfo>
#include <QPixmap>

#include <leptonica/allheaders.h>
#include <omp.h>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

namespace {

// A process-wide engine; its language data is loaded once, by the first call that finds it.
struct OcrEngine {
    tesseract::TessBaseAPI *api = nullptr;
    bool ready = false;
};

// Never destroyed: the engine's data stays loaded for the life of the program.
OcrEngine &regionEngine()
{
    static OcrEngine *engine = new OcrEngine;
    return *engine;
}
OcrEngine &pictureEngine()
{
    static OcrEngine *engine = new OcrEngine;
    return *engine;
}

bool startEngine(OcrEngine &e)
{
    if (!e.ready) {
        if (!e.api) {
            // The engine runs its networks on several threads that spin while they wait for each
            // other: on a busy machine that costs many times the work. Let the runtime take no
            // more threads than there are idle cores.
            omp_set_dynamic(1);
            e.api = new tesseract::TessBaseAPI;
        }
        static const char language[] = "chi_sim";
        // Data beside the program's working folder wins; Debian's package puts "chi_sim" into the
        // library's own folder, which a null path means. A folder without the data is not tried,
        // so a missing one costs no error text.
        const bool local = QFileInfo::exists(QStringLiteral("./tessdata/chi_sim.traineddata"));
        if (local && e.api->Init("./tessdata", language, tesseract::OEM_DEFAULT) == 0)
            e.ready = true;
        else if (e.api->Init(nullptr, language, tesseract::OEM_DEFAULT) == 0)
            e.ready = true;
        if (!e.ready)
            return false;
    }
    e.api->SetPageSegMode(tesseract::PSM_AUTO);
    e.api->SetVariable("save_best_choices", "T");
    return true;
}

// Recognises the grey matrix; `ppi` 0 leaves the engine's own guess of the resolution. The preview
// is made by `makePreview` from the matrix and the Leptonica picture before they go.
template <class Preview>
bool recognizeMatrix(OcrEngine &e, const cv::Mat &grey, int ppi, Preview makePreview, QImage *preview,
                     QString *text)
{
    Pix *pix = matToPix(grey);
    if (!pix)
        return false;
    e.api->SetImage(pix);
    if (ppi > 0)
        e.api->SetSourceResolution(ppi);
    e.api->Recognize(nullptr);
    if (preview)
        *preview = makePreview(grey, pix);
    char *found = e.api->GetUTF8Text();
    if (text)
        *text = found ? QString::fromUtf8(found) : QString();
    delete[] found;
    pixDestroy(&pix);
    return true;
}

} // namespace

bool recognizeRegion(const QPixmap &picture, const OcrResult *r, QImage *preview, QString *text)
{
    OcrEngine &e = regionEngine();
    if (!startEngine(e))
        return false;
    if (!r || r->done || !r->region)
        return false;
    const graphic::Rect *g = r->region;
    // An empty rectangle cuts the whole picture, as QPixmap::copy does.
    const QImage region = picture.copy(QRect(g->left, g->top, g->width, g->height)).toImage();
    const cv::Mat grey = preprocessRegion(region, r->stretchX, r->stretchY, r->blurRadius, r->threshold);
    if (grey.empty())
        return false;
    return recognizeMatrix(
        e, grey, r->ppi, [](const cv::Mat &m, Pix *) { return matToQImage(m).copy(); }, preview, text);
}

bool recognizePicture(const QImage &picture, int scale, int averageSide, QImage *preview, QString *text)
{
    OcrEngine &e = pictureEngine();
    if (!startEngine(e))
        return false;
    const cv::Mat source = qImageToMat(picture);
    if (source.empty() || (source.channels() != 3 && source.channels() != 4) || scale < 1 || averageSide < 0)
        return false;
    cv::Mat scaled;
    cv::resize(source, scaled, cv::Size(source.cols * scale, source.rows * scale), 0, 0, cv::INTER_LINEAR);
    cv::Mat grey;
    cv::cvtColor(scaled, grey, cv::COLOR_BGR2GRAY);
    cv::Mat smooth;
    cv::blur(grey, smooth, cv::Size(averageSide + 1, averageSide + 1));
    return recognizeMatrix(
        e, smooth, 0, [](const cv::Mat &, Pix *pix) { return pixToQImage(pix); }, preview, text);
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
