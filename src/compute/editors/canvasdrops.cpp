/*
 * Handles canvas selections dropped on an editor and writes editor values back to the selected
 * shapes. A drop either queues the editor's apply function or loads the single selected shape into
 * the editor.
 */
#include "compute/editors/canvasdrops.h"

#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::ui::basic::moveNotesContext;
using ::com::vorlen::pinwell::ui::framework::FunctionCheck;

namespace {

QVector<GraphicElement *> selection() { return SingleDocUtil::currentDocument()->selectedRefList()->list(); }

} // namespace

void acceptCanvasDrag(QDragEnterEvent *event)
{
    if (moveNotesContext()->dragging)
        event->accept();
}

void dropCanvasSelection(QDropEvent *event, void (*apply)(), const std::function<void(ShapeRef *)> &load)
{
    if (!moveNotesContext()->dragging)
        return;
    // An exact comparison: Ctrl+Shift counts as a plain drop and takes the load branch.
    if (event->keyboardModifiers() == Qt::ControlModifier) {
        postToMainWindow(apply, 1);
    } else {
        // Loading needs exactly one selected element, and it must be a shape reference; otherwise
        // the editor keeps its contents.
        const QVector<GraphicElement *> selected = selection();
        if (selected.size() == 1 && selected.first() && selected.first()->typeCode() == TypeShapeRef)
            load(static_cast<ShapeRef *>(selected.first()));
    }
    // Reached even when nothing was loaded; only a drop outside a canvas drag returns before it.
    FunctionCheck::endFunction();
}

void writeSelectedShapes(const std::function<void(ShapeRef *, Shape *)> &write)
{
    bool changed = false;
    // Walks a copy of the list, so a callback that changes the selection does not disturb the
    // loop.
    for (GraphicElement *e : selection()) {
        if (!e || e->typeCode() != TypeShapeRef)
            continue;
        auto *ref = static_cast<ShapeRef *>(e);
        Shape *shape = ref->shape();
        if (!shape)
            continue;
        write(ref, shape);
        changed = true;
    }
    // One commit covers all the shapes written, and none is made when no selected reference had a
    // shape.
    if (changed) {
        SingleDocUtil::instance()->commit();
        updateCanvas(mainWindow());
    }
}

// Empty output leaves the stored picture alone. Nothing is committed here; inside a
// writeSelectedShapes callback, that function commits afterwards.
void storeRenderedSvg(Shape *shape, const QString &svg)
{
    if (!svg.isEmpty())
        shape->modifySvg(svg);
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
