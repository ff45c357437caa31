// Editing a markup note: its source goes into the markup editor window, which writes it back
// (its Ctrl+S or its sync box, and what is left unwritten when it closes or takes another
// note); the canvas only marks the note as the edited one with a frame. A left press outside
// the note, OnFinishEditNote or closing the window ends this, which neither commits nor rolls
// back and leaves the window as the user has it. The window stays its note's until it is closed
// or takes another note: changes of the note made elsewhere reach it, which follows them; a menu
// command or shortcut gets its typing written into the note first; and it closes when its note
// leaves the document.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>
#include <QString>

class MainWindow;
QT_BEGIN_NAMESPACE
class QMouseEvent;
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell {
namespace doc {
class NoteRef;
class SingleDocDocumentElement;
}
namespace ui { namespace crud {

class EditOxTextNoteState : public QObject {
public:
    // A markup note is being edited.
    bool editing = false;
};
// Created at load.
EditOxTextNoteState *editOxTextNoteState();

class EditOxTextNote : public FeatureModule {
public:
    // A placement without its note or bound starts nothing, nor does one whose start would
    // replace typing the user kept from a newer text of its note. The editor's source gets the
    // keyboard, its whole text selected when asked (a new note).
    static void beginEdit(MainWindow *window, doc::NoteRef *noteRef, bool selectAll);
    // A left press outside the note ends the edit; other buttons and presses inside do not.
    static void updateCursor(MainWindow *window, QMouseEvent *event);
    static void paintEditFrame(MainWindow *window, QPainter *painter, doc::NoteRef *noteRef);
    static void finishEdit(MainWindow *window);
    static void endEdit();
    // A change the document reports reaches the editor, which follows its note's text.
    static void noteChanged(doc::SingleDocDocumentElement *element);
    // A menu command or shortcut starts: the editor's typing goes into its note first.
    static void actionStarted(const QString &name);
    // The document changed: an editor whose note is gone is closed.
    static void documentChanged(MainWindow *window, bool modified);
    // The note being edited is the markup editor's, not one edited in place.
    static bool editedApart();
};
extern EditOxTextNote *editOxTextNoteModule;

// Made by the first OnStartEditOxTextNote; stays once made.
void registerEditOxTextNote();

}} // namespace ui::crud
}}} // namespace com::vorlen::pinwell
