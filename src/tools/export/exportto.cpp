/*
 * Saves the drawing as an image file in one of three formats. Each export event reaches a small
 * handler that supplies a file filter and a format name to the shared exportImage, which makes the
 * picture, asks for a path and writes, in that order.
 */
#include "tools/export/exportto.h"

#include "shell/events/docevents.h"
#include "shell/events/menuevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/helpers.h"
#include "tools/export/pictures.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace impexp {

using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::ui::framework::OnExportBmpAction;
using ::com::vorlen::pinwell::ui::framework::OnExportJpgAction;
using ::com::vorlen::pinwell::ui::framework::OnExportPngAction;

ExportTo *exportToModule = nullptr;

namespace {

void exportBmp(MainWindow *window) { ExportTo::exportImage(window, QStringLiteral("BMP (*.bmp)"), "bmp"); }
void exportPng(MainWindow *window) { ExportTo::exportImage(window, QStringLiteral("PNG (*.png)"), "png"); }
void exportJpg(MainWindow *window) { ExportTo::exportImage(window, QStringLiteral("JPG (*.jpg)"), "jpg"); }

} // namespace

void ExportTo::exportImage(MainWindow *window, const QString &filter, const char *format)
{
    // Made before the file question, so a drawing that yields no picture fails at once instead of
    // after a name was chosen.
    const QImage picture = drawingPicture(window);
    if (picture.isNull()) {
        showInformation(QStringLiteral("保存失败！"));
        return;
    }
    const QString path = chooseSaveFile(QStringLiteral("选择文件"), QString(), filter);
    // An empty path means the question was cancelled, which is no failure and shows no message.
    if (path.isEmpty())
        return;
    if (!savePicture(picture, path, format))
        showInformation(QStringLiteral("保存失败！"));
}

void registerExportTo()
{
    registerModule<AppStart, ExportTo>(exportToModule, [](ExportTo *) -> GU * {
        // Each format waits in a loop of its own, beside the other two.
        return makeSequence({AppStart::create([] {}),
                             makeParallel({makeWhile(always, OnExportBmpAction::create(&exportBmp)),
                                           makeWhile(always, OnExportPngAction::create(&exportPng)),
                                           makeWhile(always, OnExportJpgAction::create(&exportJpg))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::impexp
