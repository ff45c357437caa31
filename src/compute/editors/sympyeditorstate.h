// Joins the canvas and the calculator: a drag of canvas elements may enter the calculator; a
// plain drop of the one selected formula shape inserts its formula at the cursor of the current
// tab, and a drop with exactly Ctrl held writes the current tab's text into every selected
// formula shape as formula notation and renders each one's picture, as one undo step. Built at
// start, it lives for the whole run.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QDragEnterEvent;
class QDropEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class SympyEditorState : public FeatureModule {
public:
    // Shows the calculator.
    static void openEditor(MainWindow *window);
    // Lets in only a drag of canvas elements.
    static void acceptDrag(MainWindow *window, QDragEnterEvent *event);
    // A drop from the canvas: with exactly Ctrl, posts applyEditor; otherwise inserts the
    // formula of the one selected formula shape. Either way the canvas function ends.
    static void dropIntoEditor(MainWindow *window, QDropEvent *event);
    // Writes the current tab's text into every selected formula shape (mode SYMPY_EX) and
    // renders its picture; a failed render keeps the picture it had.
    static void applyEditor();
};
extern SympyEditorState *sympyEditorStateModule;

void registerSympyEditorState();

}}}}} // namespace com::vorlen::pinwell::ui::crud
