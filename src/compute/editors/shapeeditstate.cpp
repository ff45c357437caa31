#include "compute/editors/shapeeditstate.h"

#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "compute/editors/shapeeditor.h"
#include "compute/python/latexrequest.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "lang/formula/oxsympyml.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::lang::parser::OxSymPyML;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::basic::moveNotesContext;
using ::com::vorlen::pinwell::ui::framework::FunctionCheck;

ShapeEditState *shapeEditStateModule = nullptr;

namespace {

ConfigProps *configProps() { return ConfigUtil::currentConfig()->props(); }

ShapeEditor *editor() { return ShapeUtil::instance()->editor(); }

bool isFormulaMode(int mode) { return mode >= int(ShapeRefMLMode::LATEX) && mode <= int(ShapeRefMLMode::PYTHON); }

// The selected placements, copied: rendering may run other work while it waits.
QVector<GraphicElement *> selection() { return SingleDocUtil::currentDocument()->selectedRefList()->list(); }

void finishShapeChanges()
{
    SingleDocUtil::instance()->commit();
    updateCanvas(mainWindow());
}

} // namespace

void ShapeEditState::openEditor(MainWindow *) { ShapeUtil::instance()->showWindow(true); }

void ShapeEditState::acceptDrag(MainWindow *, QDragEnterEvent *event)
{
    if (moveNotesContext()->dragging)
        event->accept();
}

void ShapeEditState::dropIntoEditor(MainWindow *, QDropEvent *event)
{
    if (!moveNotesContext()->dragging)
        return;
    if (event->keyboardModifiers() == Qt::ControlModifier) {
        postToMainWindow(&ShapeEditState::applyEditor, 1);
    } else {
        const QVector<GraphicElement *> selected = selection();
        if (selected.size() == 1 && selected.first() && selected.first()->typeCode() == TypeShapeRef) {
            auto *ref = static_cast<ShapeRef *>(selected.first());
            const int mode = ref->shapeMLMode();
            if (isFormulaMode(mode))
                configProps()->modifyShapeMLMode(mode);
            editor()->setText(ref->shape() ? ref->shape()->formula() : QString());
        }
    }
    FunctionCheck::endFunction();
}

void ShapeEditState::applyEditor()
{
    ShapeEditor *shapeEditor = editor();
    bool changed = false;
    for (GraphicElement *e : selection()) {
        if (!e || e->typeCode() != TypeShapeRef)
            continue;
        auto *ref = static_cast<ShapeRef *>(e);
        Shape *shape = ref->shape();
        if (!shape)
            continue;
        const QString source = shapeEditor->text();
        shape->modifyFormula(source);
        const int mode = configProps()->shapeMLMode();
        QString latex = source;
        switch (ShapeRefMLMode(mode)) {
        case ShapeRefMLMode::LATEX:
            ref->modifyShapeMLMode(mode);
            ref->modifyOxsvg(true);
            break;
        case ShapeRefMLMode::SYMPY:
        case ShapeRefMLMode::SYMPY_EX:
            ref->modifyShapeMLMode(mode);
            ref->modifyOxsvg(true);
            latex = OxSymPyML::instance()->latexText(source);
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
        const QString svg = local ? shapeEditor->renderSvg(source) : formula::latexToSvgRequest(latex);
        // A failed render keeps the picture the shape had.
        if (!svg.isEmpty())
            shape->modifySvg(svg);
        ref->modifyPainted(false);
        changed = true;
    }
    if (changed)
        finishShapeChanges();
}

void ShapeEditState::applySvgUpdate(const QString &svg)
{
    const QString text = editor()->text();
    bool changed = false;
    for (GraphicElement *e : selection()) {
        if (!e || e->typeCode() != TypeShapeRef)
            continue;
        auto *ref = static_cast<ShapeRef *>(e);
        if (Shape *shape = ref->shape()) {
            shape->modifyNotation(text);
            shape->modifySvg(svg);
        }
        ref->modifyPainted(false);
        changed = true;
    }
    if (changed)
        finishShapeChanges();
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
