#include "interaction/zorder.h"

#include "shell/events/actionevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/diagram/singledocutil.h"

#include <QHash>
#include <QPointer>
#include <algorithm>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::framework::OnBringToBackAction;
using ::com::vorlen::pinwell::ui::framework::OnBringToBackOneUnitAction;
using ::com::vorlen::pinwell::ui::framework::OnBringToFrontAction;
using ::com::vorlen::pinwell::ui::framework::OnBringToFrontOneUnitAction;
using namespace ::com::vorlen::utils;

BringToFrontOneUnitAction *bringToFrontOneUnitActionModule = nullptr;
BringToBackOneUnitAction *bringToBackOneUnitActionModule = nullptr;
MoveZOrderToFront *moveZOrderToFrontModule = nullptr;
MoveZOrderToBack *moveZOrderToBackModule = nullptr;

namespace {

ZOrderNumbersCtx *zOrderNumbersSingleton = nullptr;
[[maybe_unused]] const bool zOrderNumbersMade = loadTimeInstance(zOrderNumbersSingleton) != nullptr;

SingleDoc *document() { return SingleDocUtil::currentDocument(); }

// Moves the entry to the index as the recorded move places it (clamped to the list); an entry
// that is absent or would stay where it is records nothing. True when it moved.
bool moveEntry(ZOrderRef *entry, int index)
{
    auto *list = document()->zOrderRefList();
    const int from = list->indexOf(entry);
    if (from < 0 || std::clamp(index, 0, list->count() - 1) == from)
        return false;
    document()->modifyMoveInZOrderRefList(entry, index);
    // A recorded move tells the listener nothing by itself; without this the new order is no
    // unsaved change, so neither auto-save nor the question on quitting would keep it.
    SingleDocUtil::instance()->notifyMoved(entry);
    return true;
}

// The selected entries of the paint order, bottom first.
QVector<ZOrderRef *> selectedEntries()
{
    QVector<ZOrderRef *> entries;
    for (ZOrderRef *z : document()->zOrderRefList()->list()) {
        if (z && z->geRef() && z->geRef()->selected())
            entries.append(z);
    }
    return entries;
}

// The moves of one command are one undo step; a command that moved nothing leaves the history.
void commitIf(bool moved)
{
    if (moved)
        SingleDocUtil::instance()->commit();
}

void showNumbersForAWhile(MainWindow *window)
{
    ConfigUtil::currentConfig()->props()->modifyShowZOrder(true);
    updateCanvas(window);
    QPointer<MainWindow> target(window);
    zOrderNumbersCtx()->postDelayed([target] { hideZOrderNumbers(target); }, zOrderNumbersMs);
}

// Each selected entry one place towards the end (`step` 1) or the start (-1), the entries nearest
// that end first, so that neighbours that are both selected keep their order.
void stepSelected(MainWindow *window, int step)
{
    QVector<ZOrderRef *> entries = selectedEntries();
    if (step > 0)
        std::reverse(entries.begin(), entries.end());
    bool moved = false;
    for (ZOrderRef *z : entries) {
        const int i = document()->zOrderRefList()->indexOf(z);
        if (i >= 0)
            moved = moveEntry(z, i + step) || moved;
    }
    commitIf(moved);
    showNumbersForAWhile(window);
}

// Every selected element's entry, in selection order, to the given end.
void moveSelectedToEnd(MainWindow *window, bool top)
{
    const QVector<ZOrderRef *> entries = document()->zOrderRefList()->list();
    const int n = entries.size();
    // each element's first entry; moving entries changes no element's entry
    QHash<GraphicElement *, ZOrderRef *> entryOf;
    for (ZOrderRef *z : entries) {
        if (z && z->geRef() && !entryOf.contains(z->geRef()))
            entryOf.insert(z->geRef(), z);
    }
    bool moved = false;
    for (GraphicElement *e : document()->selectedRefList()->list()) {
        if (ZOrderRef *entry = entryOf.value(e))
            moved = moveEntry(entry, top ? n - 1 : 0) || moved;
    }
    commitIf(moved);
    updateCanvas(window);
}

template <class E, class M>
void registerOneShot(M *&slot, void (*handler)(MainWindow *))
{
    registerModule<E, M>(slot, [handler](M *) -> GU * { return E::create(handler); });
}

} // namespace

ZOrderNumbersCtx::ZOrderNumbersCtx()
    : postDelayed([](std::function<void()> f, int delay) { postToMainWindow(std::move(f), delay); })
{
}

ZOrderNumbersCtx *zOrderNumbersCtx() { return loadTimeInstance(zOrderNumbersSingleton); }

void bringForwardOneStep(MainWindow *window) { stepSelected(window, 1); }
void sendBackwardOneStep(MainWindow *window) { stepSelected(window, -1); }
void bringToFront(MainWindow *window) { moveSelectedToEnd(window, true); }
void sendToBack(MainWindow *window) { moveSelectedToEnd(window, false); }

void hideZOrderNumbers(MainWindow *window)
{
    {
        // the user may have begun typing into a note since the step
        const doc::EditSurvivesConfigChanges keepEditing;
        ConfigUtil::currentConfig()->props()->modifyShowZOrder(false);
    }
    updateCanvas(window);
}

void registerMoveZOrderToFront() { registerOneShot<OnBringToFrontAction>(moveZOrderToFrontModule, &bringToFront); }
void registerBringToFrontOneUnitAction()
{
    registerOneShot<OnBringToFrontOneUnitAction>(bringToFrontOneUnitActionModule, &bringForwardOneStep);
}
void registerMoveZOrderToBack() { registerOneShot<OnBringToBackAction>(moveZOrderToBackModule, &sendToBack); }
void registerBringToBackOneUnitAction()
{
    registerOneShot<OnBringToBackOneUnitAction>(bringToBackOneUnitActionModule, &sendBackwardOneStep);
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
