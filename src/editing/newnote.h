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

// Shared with the other ways of making notes: a note holding `text` in the document root and a
// placement of it, entered in the note's placement list (not yet in the paint order).
doc::NoteRef *createNotePlacement(const QString &text);
// The text of a connection point's note.
QString connectionPointText();
// A connection point at document point (px, py): connector, "Ellipse" outline and the square box
// before it is fitted.
void makeConnectionPoint(doc::NoteRef *noteRef, int px, int py);
// The document's text style on a new placement: whether it follows the default style (from the
// settings), text and background colours, border and its colour, font and alignment.
void applyDocumentTextStyle(doc::NoteRef *noteRef);

}}}}} // namespace com::vorlen::pinwell::ui::crud
