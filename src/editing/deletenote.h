// Deleting what is selected, from the Delete key (with any modifiers, not while a note is edited
// in place) and from the menus' delete entries. A placement takes its content with it, and so
// every other placement of that note, shape or link and everything attached to them.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QKeyEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class DeleteNote : public FeatureModule {};
extern DeleteNote *deleteNoteModule;

// Built on the first OnMainWinInitComplete; lives for the whole run.
void registerDeleteNote();

// Removes, recorded, the content of every selected placement still in the document, in
// selection order; what an earlier removal took with it is passed over. Commits nothing.
void removeSelectedContents();
// The removal as one undo step (committed even when nothing was selected), then a repaint.
void deleteSelection(MainWindow *window);
void deleteKey(MainWindow *window, QKeyEvent *event);

}}}}} // namespace com::vorlen::pinwell::ui::crud
