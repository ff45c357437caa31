// The clipboard: the selected note and shape placements, the links between them and what they
// show go onto it as "pinwell-objs" JSON with the notes' texts beside it; a cut removes them as
// the delete does; a paste takes a picture first (into shapes), then our own elements around the
// last click, then any other text as a new note. The keys Ctrl+C, Ctrl+V and Ctrl+X (exactly)
// work while no note is edited in place; the menus fire the actions.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QJsonObject;
class QKeyEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace serialize {
class DocumentElement;
}}} // namespace com::vorlen::serialize

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class CopyNotes : public FeatureModule {
public:
    // Replaces the clipboard by the selection, also when nothing is selected.
    static void copy();
    // Copy, then the removal of the selected contents as one undo step. No repaint.
    static void cut();
    static void paste(MainWindow *window);
    static bool isCopyable(::com::vorlen::serialize::DocumentElement *e);
};
extern CopyNotes *copyNotesModule;

// Built on the first OnMainWinInitComplete; lives for the whole run.
void registerCopyNotes();

void copyNotesKeys(MainWindow *window, QKeyEvent *event);

// Our own elements from a parsed "pinwell-objs" document, with nothing selected: re-created so
// that the mean centre of the note and shape placements lands on the last click, selected, one
// undo step. Data that holds anything our copy does not write is refused whole: nothing changes.
void pasteElements(MainWindow *window, const QJsonObject &document);

}}}}} // namespace com::vorlen::pinwell::ui::crud
