#include "canvas/state/editnotestate.h"

#include "shell/modules/singletons.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

namespace {
EditNoteState *editNoteSingleton = nullptr;
[[maybe_unused]] const bool editNoteMade = loadTimeInstance(editNoteSingleton) != nullptr;
} // namespace

EditNoteState *editNoteState() { return loadTimeInstance(editNoteSingleton); }

}}}}} // namespace com::vorlen::pinwell::ui::crud
