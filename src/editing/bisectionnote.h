// Splitting the note edited in place at its caret (Ctrl+B, "二分记录"): the text before the caret
// stays, the rest goes into a new note of the same style and width 10 below it, in which editing
// goes on. The edit so far and the split are two undo steps.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class BisectionNote : public FeatureModule {};
extern BisectionNote *bisectionNoteModule;

// Built at start; lives for the whole run.
void registerBisectionNote();

// Nothing unless a plain note is edited in place with the caret inside its text (not at either
// end).
void bisectNote(MainWindow *window);

}}}}} // namespace com::vorlen::pinwell::ui::crud
