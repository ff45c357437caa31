// Editing a markup note: its source goes into the markup editor window, which writes it back
// (its Ctrl+S or its sync box, and what is left unwritten when it closes or takes another
// note); the canvas only marks the note as the edited one with a frame. A left press outside
// the note, OnFinishEditNote or closing the window ends this, which neither commits nor rolls
// back and leaves the window as the user has it. Changes of the note made elsewhere reach the
// editor, which follows them.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>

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
    // A placement without its note or bound starts nothing.
    static void beginEdit(MainWindow *window, doc::NoteRef *noteRef, bool);
    // A left press outside the note ends the edit; other buttons and presses inside do not.
    static void updateCursor(MainWindow *window, QMouseEvent *event);
    static void paintEditFrame(MainWindow *window, QPainter *painter, doc::NoteRef *noteRef);
    static void finishEdit(MainWindow *window);
    static void endEdit();
    // A change the document reports reaches the editor, which follows its note's text.
    static void noteChanged(doc::SingleDocDocumentElement *element);
};
extern EditOxTextNote *editOxTextNoteModule;

// Made by the first OnStartEditOxTextNote; stays once made.
void registerEditOxTextNote();

}} // namespace ui::crud
}}} // namespace com::vorlen::pinwell
