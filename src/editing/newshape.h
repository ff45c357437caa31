// New shapes on the canvas: an empty shape ("新建(图形)", the double click), a shape holding SVG
// text (an icon dragged out of the shape library and dropped on the canvas), and a picture pasted
// from the clipboard, either as a new shape at the last click or into the selected shapes.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QString>
#include <functional>

class MainWindow;
class QDropEvent;
class QObject;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class NewShape : public FeatureModule {};
class SvgIconOperate : public FeatureModule {};
class PasteImageToShape : public FeatureModule {};
extern NewShape *newShapeModule;
extern SvgIconOperate *svgIconOperateModule;
extern PasteImageToShape *pasteImageToShapeModule;

// Each built at start; they live for the whole run.
void registerNewShape();
void registerSvgIconOperate();
void registerPasteImageToShape();

// A 200 x 100 shape in the document's style centred on window point (x, y); an SVG shape is
// 100 x 100, transparent, borderless and with a style of its own. Nothing where a shape already
// covers the point (edges included); a note there does not count. One undo step; the new shape is
// not selected.
void newShapeAt(MainWindow *window, int x, int y);
void newSvgShapeAt(MainWindow *window, int x, int y, const QString &svg);

// The shape library, which lives above the canvas and tells it through this hook which widget
// its icon drags come from and what the chosen icon's SVG is. Until one is installed no drop is
// an icon drop.
struct IconLibrary {
    std::function<const QObject *()> iconListView;
    std::function<QString()> currentSvg;
};
void setIconLibrary(IconLibrary library);

// A drop from the library's icon list with a chosen icon makes an SVG shape of that icon where it
// was dropped, when the canvas shows there (not over the tool bars, nor onto another window over
// it); other drops belong to other modules.
void dropSvgIcon(MainWindow *window, QDropEvent *event);

// The clipboard's picture as PNG: with nothing selected a new shape of the picture's pixel size
// centred on the last click, selected; else the picture of every selected shape. Selected notes
// and links are left alone; the commit and repaint happen all the same. Nothing without a picture.
void pasteImageToShape(MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::crud
