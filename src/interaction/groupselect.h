// Group selection (the edit and context menus): the selection grows by every member of every
// group that a selected note or shape belongs to.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class SelectGroup : public FeatureModule {};
extern SelectGroup *selectGroupModule;

// Built at start; lives for the whole run.
void registerSelectGroup();

// Commits and repaints when some member was unselected, even one that stays unselected (a
// background shape while those cannot be selected). A placement that says it is grouped while
// no group holds it takes nothing along.
void selectGroupMembers(MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::basic
