/*
 * Connects three window events to handlers that carry formula text between canvas shapes and the
 * calculator. Registration gives each event its own endless loop, and the loops sit side by side
 * under one parallel node. A drop passes through dropCanvasSelection, which receives both
 * outcomes: applyEditor for writing to shapes, and a callback that inserts a shape's formula. The
 * handlers share no stored state and fetch the calculator anew through its singleton.
 */
#include "compute/editors/sympyeditorstate.h"

#include "compute/editors/canvasdrops.h"
#include "compute/editors/sympyeditor.h"
#include "compute/python/formulasvg.h"
#include "docmodel/diagram/diagram.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/flow/flow.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;

SympyEditorState *sympyEditorStateModule = nullptr;

namespace {

SympyEditor *calculator() { return SympyEditorUtil::instance()->editor(); }

} // namespace

void SympyEditorState::openEditor(MainWindow *) { SympyEditorUtil::instance()->showWindow(true); }

void SympyEditorState::acceptDrag(MainWindow *, QDragEnterEvent *event) { acceptCanvasDrag(event); }

void SympyEditorState::dropIntoEditor(MainWindow *, QDropEvent *event)
{
    dropCanvasSelection(event, &SympyEditorState::applyEditor, [](ShapeRef *ref) {
        // A reference without a shape inserts nothing, so the tab keeps its text.
        if (ref->shape())
            calculator()->insertText(ref->shape()->formula());
    });
}

void SympyEditorState::applyEditor()
{
    writeSelectedShapes([](ShapeRef *ref, Shape *shape) {
        // Read for every shape: a web render lets other work run while it waits.
        const QString text = calculator()->currentText();
        ref->modifyShapeMLMode(int(ShapeRefMLMode::SYMPY_EX));
        shape->modifyFormula(text);
        // Stored before rendering begins; the picture is then made from this same local copy, so
        // edits to the tab during the wait cannot make formula and picture differ.
        storeRenderedSvg(shape, formula::notationSvg(text));
        ref->modifyOxsvg(true);
        ref->modifyPainted(false);
    });
}

void registerSympyEditorState()
{
    registerModule<AppStart, SympyEditorState>(sympyEditorStateModule, [](SympyEditorState *) -> GU * {
        return makeParallel({
            makeSequenceOfOne(makeWhile(always, OnOpenSympyEditor::create(&SympyEditorState::openEditor))),
            makeSequenceOfOne(makeWhile(always, OnSympyEditorDragEnterEvent::create(&SympyEditorState::acceptDrag))),
            makeSequenceOfOne(makeWhile(always, OnSympyEditorDropEvent::create(&SympyEditorState::dropIntoEditor))),
        });
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
