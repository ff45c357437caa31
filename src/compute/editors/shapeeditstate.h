// Joins the canvas and the shape formula editor: the context menu's "编辑图形(公式)" opens the
// editor; a drag of canvas elements may enter it; a plain drop of the one selected formula shape
// loads its text and mode into the editor, and a drop with exactly Ctrl held writes the editor's
// text and mode into every selected shape and renders each one's picture, as one undo step.
// Built at start, it lives for the whole run.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QString>

class MainWindow;
QT_BEGIN_NAMESPACE
class QDragEnterEvent;
class QDropEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class ShapeEditState : public FeatureModule {
public:
    // Shows the editor.
    static void openEditor(MainWindow *window);
    // Lets in only a drag of canvas elements.
    static void acceptDrag(MainWindow *window, QDragEnterEvent *event);
    // A drop from the canvas: with exactly Ctrl, posts applyEditor; otherwise loads the one
    // selected formula shape. Either way the canvas function ends.
    static void dropIntoEditor(MainWindow *window, QDropEvent *event);
    // Writes the editor's text and the configured mode into every selected formula shape and
    // renders its picture; a failed render keeps the picture it had.
    static void applyEditor();
    // Writes the SVG and the editor text, as notation, into the selected shapes.
    static void applySvgUpdate(const QString &svg);
};
extern ShapeEditState *shapeEditStateModule;

void registerShapeEditState();

}}}}} // namespace com::vorlen::pinwell::ui::crud
