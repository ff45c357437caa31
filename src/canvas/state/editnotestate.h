// The shared state of in-place editing of a plain-text note: caret, selection, where the caret is
// drawn, the blink timer, and the undo history local to one edit. The note being edited is the
// document's editingNoteRef; the canvas painter and the double-click start read `editing`.
//
// The three layout walks lay the text out as the note painter does (same wrap, same widths; line
// breaks measure 0) and differ on purpose in which line a CR and an LF belong to: the caret walk
// gives the LF to the line it starts, the point walk gives the CR to the line it ends and the LF
// to none, the hit walk gives neither to any line.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell {
namespace doc {
class NoteRef;
}
namespace ui { namespace crud {

// One snapshot of the editor.
class StepState : public QObject {
public:
    QString text;
    int caret = 0;
    int anchor = 0;
    int selectionFocus = 0;
};

class EditNoteState : public QObject {
    Q_OBJECT
public:
    bool clickStill = true;
    int pressX = 0;
    int pressY = 0;
    // Where the caret is drawn, relative to the edited note's text origin; caretY is the top of
    // the caret's line.
    int caretX = 0;
    int caretY = 0;
    int caret = 0;
    bool editing = false;
    bool leftPressInside = false;
    bool dragSelecting = false;
    bool shiftHeld = false;
    // The selection runs between these two, in either order; equal means none.
    int anchor = 0;
    int selectionFocus = 0;
    QTimer *editTimer = nullptr;
    bool caretVisible = false;
    bool continueOnAction = false;
    QString startText;
    int startWidth = 0;
    QList<StepState *> undoSteps;
    // The snapshot shown now last, the ones redo returns to below it.
    QList<StepState *> currentSteps;

    ~EditNoteState() override;

    // Snapshot of the edited note's text, caret and selection after a change; drops the redo ones.
    virtual void recordStep();
    virtual void clearSteps(QList<StepState *> &list);
    virtual void undoStep();
    virtual void redoStep();
    virtual int selectionStart() const;
    virtual int selectionEnd() const;
    // Starts the 500 ms blink, hides the caret and fires the blink event at once, which shows it.
    virtual void restartEditTimer();
    // Once; later calls do nothing.
    virtual void createEditTimer(QObject *parent);
    virtual void stopEditTimer();
    // Absolute document coordinates: the point lies on the selected text.
    virtual bool hitTest(int x, int y);
    // Relative to the text origin: the caret to the nearest position; anchor and focus untouched.
    virtual void moveCaretToPoint(int x, int y);
    // One of (-1, 0), (1, 0), (0, -1), (0, 1); a CR LF pair is one step.
    virtual void moveCaret(int dx, int dy);
    virtual void remeasureNote(doc::NoteRef *noteRef);
    // caretX and caretY from caret (clamped into the text first).
    virtual void updateCaretGeometry();

    // The edited note's text; empty without an edit.
    QString text() const;
    // Font height plus the line gap of the edited note; 0 without one.
    int lineHeight() const;

public slots:
    void onTimer();
};

// Created at load.
EditNoteState *editNoteState();

// The note edited on the canvas, whose keys and presses are its editor's: the document's edited
// note, unless that note is open in the markup editor (edited apart, in a window of its own), which
// leaves the canvas's keys and drags to the selection. Null when there is none.
doc::NoteRef *noteEditedInPlace();

}} // namespace ui::crud
}}} // namespace com::vorlen::pinwell
