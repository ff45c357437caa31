// A tray under the selection ("创建联动托盘", the operations menu and the tool bar's tray button):
// an empty magnetic shape 10 units wider on every side than what is selected, laid directly below
// the lowest selected element, so that dragging the tray carries everything on it. The selection
// stays as it was; the tray is an ordinary shape afterwards.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class CreateBackground : public FeatureModule {};
extern CreateBackground *createBackgroundModule;

// Built at start; lives for the whole run.
void registerCreateBackground();

// Nothing with fewer than two selected elements; otherwise one undo step.
void createBackground(MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::crud
