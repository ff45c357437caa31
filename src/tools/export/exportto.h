// Image export: the file menu's "导出 png", "导出 jpg" and "导出 bmp" save the drawing as a picture
// at scale 1 (the selected elements when there are any, else all), framed by 100 on every side
// and filled with the document's background. The format is the menu item's, whatever extension
// the chosen name has. Built at start, the module lives for the whole run.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace impexp {

class ExportTo : public FeatureModule {
public:
    // Makes the picture, asks for the file with the filter ("PNG (*.png)") and writes it in
    // `format`. A picture that cannot be made or written shows "保存失败！" and leaves the file as
    // it was; a cancelled question writes nothing.
    static void exportImage(MainWindow *window, const QString &filter, const char *format);
};
extern ExportTo *exportToModule;

void registerExportTo();

}}}}} // namespace com::vorlen::pinwell::ui::impexp
