/*
 * Turns a key press in the main window into a shift of the selected notes and shapes: the key
 * gives a step, each placement gets a new bound moved by it, and one commit after the loop covers
 * them all.
 */
#include "interaction/keyboardmove.h"

#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/numeric.h"
#include "canvas/state/editnotestate.h"
#include "docmodel/diagram/singledocutil.h"

#include <QKeyEvent>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::ui::crud::noteEditedInPlace;

KeyboardMove *keyboardMoveModule = nullptr;

void moveSelectionByKeys(MainWindow *window, QKeyEvent *event)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    // a note open in the markup editor leaves the arrow keys to the selection
    if (noteEditedInPlace() || doc->selectedRefList()->count() == 0)
        return;
    int dx = 0;
    int dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        return;
    }
    // Ctrl+Left gives dx = -10, while Ctrl+Shift+Left fails this equality and stays at -1.
    if (event->modifiers() == Qt::ControlModifier) {
        dx *= 10;
        dy *= 10;
    }
    bool moved = false;
    for (GraphicElement *e : doc->selectedRefList()->list()) {
        if (!e || (e->typeCode() != TypeNoteRef && e->typeCode() != TypeShapeRef))
            continue;
        auto *node = static_cast<GeNode *>(e);
        const Rect *bound = node->bound();
        if (!bound)
            continue;
        // The current bound is const here, so a copy is shifted and handed to modifyBound; width
        // and height carry over unchanged.
        Rect *next = bound->clone();
        // Added in 64 bits: a left of 2147483647 plus 1 would overflow an int before clampToInt
        // could limit it.
        next->left = clampToInt(qint64(bound->left) + dx);
        next->top = clampToInt(qint64(bound->top) + dy);
        node->modifyBound(next);
        moved = true;
    }
    // A selection of links alone, or of nodes without a bound, ends here with no commit.
    if (!moved)
        return;
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void registerKeyboardMove()
{
    registerModule<AppStart, KeyboardMove>(keyboardMoveModule, [](KeyboardMove *) -> GU * {
        return makeSequence({AppStart::create([] {}), makeWhile(always, OnMainWinKeyPress::create(&moveSelectionByKeys))});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
