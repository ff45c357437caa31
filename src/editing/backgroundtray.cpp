/*
 * Puts a magnetic shape behind the selected elements each time the create-background action fires.
 * The handler reads the selection's list and edges first, then builds the shape, its reference and
 * its z-order entry through the document util. The commit comes after all of these changes, and
 * the canvas is updated last.
 */
#include "editing/backgroundtray.h"

#include "shell/events/docevents.h"
#include "shell/events/crudevents.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "docmodel/diagram/newnodes.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;

CreateBackground *createBackgroundModule = nullptr;

namespace {

// The tray's margin around the selection; both edges count, so it is 2 × 10 + 1 wider.
constexpr int trayMargin = 10;

} // namespace

void createBackground(MainWindow *window)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    const QVector<GraphicElement *> selected = doc->selectedRefList()->list();
    if (selected.size() < 2)
        return;
    // Kept in 64 bits so that adding the margin or subtracting the edges cannot overflow before
    // clampToInt narrows the result.
    const qint64 left = selectionLeft();
    const qint64 top = selectionTop();
    const qint64 right = selectionRight();
    const qint64 bottom = selectionBottom();

    SingleDocUtil *util = SingleDocUtil::instance();
    Shape *shape = util->createShape();
    ShapeRef *tray = util->createShapeRef(nullptr, shape);
    shape->modifyAppendToShapeRefList(tray);
    // With left 100 and right 199 the tray starts at 90 and is 99 + 20 + 1 = 120 wide, so it
    // covers 90 to 209.
    tray->modifyBound(new Rect(clampToInt(left - trayMargin), clampToInt(top - trayMargin),
                               clampToInt(right - left + 2 * trayMargin + 1),
                               clampToInt(bottom - top + 2 * trayMargin + 1)));
    applyDocumentShapeStyle(tray);
    tray->modifyMagnetic(true);

    ZOrderRef *entry = util->createZOrderRef(nullptr, tray);
    // The index comes from the list copied before the tray existed, so the tray is not among the
    // elements searched.
    doc->modifyMoveInZOrderRefList(entry, firstZOrderIndexIn(selected));
    util->commit();
    updateCanvas(window);
}

void registerCreateBackground()
{
    registerModule<AppStart, CreateBackground>(createBackgroundModule, [](CreateBackground *) -> GU * {
        return makeSequence(
            {AppStart::create([] {}), makeWhile(always, OnCreateBackgroundAction::create(&createBackground))});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
