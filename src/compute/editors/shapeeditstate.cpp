/*
 * Carries formula text, mode and pictures between the selected canvas shapes and the formula
 * window. Registered for application start, the module listens for four events side by side, and
 * its static handlers reach the window through ShapeUtil. A drop either loads one shape into the
 * window or posts applyEditor, which writes the window into the selected shapes and renders each;
 * an SVG update stores a ready picture instead.
 */
#include "compute/editors/shapeeditstate.h"

#include "compute/editors/canvasdrops.h"
#include "compute/editors/shapeeditor.h"
#include "compute/python/latexrequest.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/flow/flow.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;

ShapeEditState *shapeEditStateModule = nullptr;

namespace {

ConfigProps *configProps() { return ConfigUtil::currentConfig()->props(); }

// Goes through instance(), so a handler gets a window even when none has been opened yet.
ShapeEditor *editor() { return ShapeUtil::instance()->editor(); }

// A range test, so LATEX has to stay the lowest mode and PYTHON the highest.
bool isFormulaMode(int mode) { return mode >= int(ShapeRefMLMode::LATEX) && mode <= int(ShapeRefMLMode::PYTHON); }

} // namespace

void ShapeEditState::openEditor(MainWindow *) { ShapeUtil::instance()->showWindow(true); }

void ShapeEditState::acceptDrag(MainWindow *, QDragEnterEvent *event) { acceptCanvasDrag(event); }

void ShapeEditState::dropIntoEditor(MainWindow *, QDropEvent *event)
{
    dropCanvasSelection(event, &ShapeEditState::applyEditor, [](ShapeRef *ref) {
        const int mode = ref->shapeMLMode();
        // The mode is stored before setText, because setText checks the button of the configured
        // mode; the other way round the old mode would show. An unknown mode leaves the
        // configuration alone.
        if (isFormulaMode(mode))
            configProps()->modifyShapeMLMode(mode);
        editor()->setText(ref->shape() ? ref->shape()->formula() : QString());
    });
}

void ShapeEditState::applyEditor()
{
    ShapeEditor *shapeEditor = editor();
    writeSelectedShapes([shapeEditor](ShapeRef *ref, Shape *shape) {
        // Text and mode are read again for each shape, so an edit made while an earlier render
        // waits counts for the shapes after it.
        const QString source = shapeEditor->text();
        shape->modifyFormula(source);
        const int mode = configProps()->shapeMLMode();
        bool notation = false;
        switch (ShapeRefMLMode(mode)) {
        case ShapeRefMLMode::LATEX:
            ref->modifyShapeMLMode(mode);
            ref->modifyOxsvg(true);
            break;
        case ShapeRefMLMode::SYMPY:
        case ShapeRefMLMode::SYMPY_EX:
            ref->modifyShapeMLMode(mode);
            ref->modifyOxsvg(true);
            notation = true;
            break;
        case ShapeRefMLMode::PYTHON:
            ref->modifyShapeMLMode(mode);
            ref->modifyOxsvg(false);
            break;
        }
        // Python always runs here; a formula goes to the web only when the settings and the
        // build allow it. Either way it reaches its renderer as LaTeX once: the local LaTeX
        // route converts notation itself, as the editor's checked button says.
        const bool local = mode == int(ShapeRefMLMode::PYTHON) || !formula::renderOnWeb();
        // With web rendering on, a SYMPY_EX source such as a**b goes through formulaToSvgRequest
        // and a LATEX one through latexToSvgRequest; with it off, both go to renderSvg.
        storeRenderedSvg(shape, local      ? shapeEditor->renderSvg(source)
                                : notation ? formula::formulaToSvgRequest(source)
                                           : formula::latexToSvgRequest(source));
        // Cleared even after a failed render, as the formula may have changed all the same.
        ref->modifyPainted(false);
    });
}

void ShapeEditState::applySvgUpdate(const QString &svg)
{
    const QString text = editor()->text();
    // Sets the notation, not the formula that applyEditor writes, and leaves the shape's mode
    // alone; nothing is rendered here.
    writeSelectedShapes([&text, &svg](ShapeRef *ref, Shape *shape) {
        shape->modifyNotation(text);
        shape->modifySvg(svg);
        ref->modifyPainted(false);
    });
}

void registerShapeEditState()
{
    registerModule<AppStart, ShapeEditState>(shapeEditStateModule, [](ShapeEditState *) -> GU * {
        return makeParallel({
            makeSequenceOfOne(makeWhile(always, OnOpenShapeEditor::create(&ShapeEditState::openEditor))),
            makeSequenceOfOne(makeWhile(always, OnShapeEditorSvgUpdate::create(&ShapeEditState::applySvgUpdate))),
            makeSequenceOfOne(makeWhile(always, OnShapeEditorDragEnterEvent::create(&ShapeEditState::acceptDrag))),
            makeSequenceOfOne(makeWhile(always, OnShapeEditorDropEvent::create(&ShapeEditState::dropIntoEditor))),
        });
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
