// Changing the paint order of the selected elements: one step up or down (Ctrl+= and Ctrl+-, the
// context menu), to the top or to the bottom (the edit and context menus). After a one-step
// change the canvas writes each element's place in the paint order beside it for three seconds.
// Each command that moves an entry is one undo step.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>
#include <functional>

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// Each module is built by its event, handles that firing and is gone again.
class BringToFrontOneUnitAction : public FeatureModule {};
class BringToBackOneUnitAction : public FeatureModule {};
class MoveZOrderToFront : public FeatureModule {};
class MoveZOrderToBack : public FeatureModule {};
extern BringToFrontOneUnitAction *bringToFrontOneUnitActionModule;
extern BringToBackOneUnitAction *bringToBackOneUnitActionModule;
extern MoveZOrderToFront *moveZOrderToFrontModule;
extern MoveZOrderToBack *moveZOrderToBackModule;

void registerMoveZOrderToFront();
void registerBringToFrontOneUnitAction();
void registerMoveZOrderToBack();
void registerBringToBackOneUnitAction();

// How long the numbers stay after a one-step change.
constexpr int zOrderNumbersMs = 3000;

class ZOrderNumbersCtx : public QObject {
public:
    // The delayed call that hides the numbers again; tests replace it. Every step posts its own,
    // so the numbers go three seconds after the first of several quick steps.
    std::function<void(std::function<void()>, int)> postDelayed;
    ZOrderNumbersCtx();
};
// Created at load.
ZOrderNumbersCtx *zOrderNumbersCtx();

// The selected entries, walked from the top down, each one place up (the topmost stays).
void bringForwardOneStep(MainWindow *window);
// From the bottom up, each one place down.
void sendBackwardOneStep(MainWindow *window);
// In selection order, each to the top: the element selected last ends topmost.
void bringToFront(MainWindow *window);
// In selection order, each to the bottom: the element selected last ends lowest.
void sendToBack(MainWindow *window);
// Hides the numbers; a running in-place edit goes on.
void hideZOrderNumbers(MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::basic
