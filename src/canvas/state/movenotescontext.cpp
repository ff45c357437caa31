/*
 * Keeps the shared state of a move drag behind one accessor.
 */
#include "canvas/state/movenotescontext.h"

#include "shell/modules/singletons.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

namespace {
// Null by constant initialisation, before any load-time call can set it.
MoveNotesContext *moveNotesSingleton = nullptr;
[[maybe_unused]] const bool moveNotesMade = loadTimeInstance(moveNotesSingleton) != nullptr;
} // namespace

MoveNotesContext *moveNotesContext() { return loadTimeInstance(moveNotesSingleton); }

}}}}} // namespace com::vorlen::pinwell::ui::basic
