// New notes: OnNewNoteOnly makes a note and its placement at a window point, styled from the
// document (an ordinary note with the default or a given text, or a connection point, the small
// note links pass through); OnNewNote does that and opens the note for editing, its whole text
// selected, so that typing replaces the default text.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>
#include <QString>

class MainWindow;

namespace com { namespace vorlen { namespace pinwell {
namespace doc {
class NoteRef;
}
namespace ui { namespace crud {

class NewNote : public FeatureModule {};
class NewNoteOnly : public FeatureModule {};
extern NewNote *newNoteModule;
extern NewNoteOnly *newNoteOnlyModule;

// What the latest OnNewNoteOnly made; null until then and while it runs. Created at load.
class NewNoteOnlyCtx : public QObject {
public:
    doc::NoteRef *createdNoteRef = nullptr;
};
NewNoteOnlyCtx *newNoteOnlyCtx();

// Each built by the first firing of its event, which it handles too; they stay.
void registerNewNote();
void registerNewNoteOnly();

// A note at window point (x, y), one undo step, not repainted. An ordinary note's box is laid out
// for the default text "新记录" in the document font, centred on the point and twelve blanks wider,
// then fitted to the text it ends with (the given one unless keepDefaultText). A connection point
// ("连接点") is a square whose top-left corner lies one edge width up and left of the point, at least
// 20 on each side.
void createNoteAt(MainWindow *window, double x, double y, bool connectionPoint, const QString &text,
                  bool keepDefaultText);
// createNoteAt through OnNewNoteOnly, then the editor the note's text mode asks for, whole text
// selected (a connection point is only repainted).
void newNoteAndEdit(MainWindow *window, double x, double y, bool connectionPoint, const QString &text,
                    bool keepDefaultText);

}}}}} // namespace com::vorlen::pinwell::ui::crud
