// Editing a plain-text note in place: OnStartEditNote starts it, the keyboard and the input method
// change the text, the blink timer shows the caret, and the edit ends on Escape, OnFinishEditNote
// or any action announced with a name other than "BisectionNote". The whole edit becomes one step
// of the document's undo history, or none when text and width end as they started. The state is
// EditNoteState; the module stays once made.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QPoint>
#include <QString>
#include <QVector>

class MainWindow;
QT_BEGIN_NAMESPACE
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QTimer;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell {
namespace doc {
class NoteRef;
}
namespace ui {
namespace basic {
class PaintLineSelectedInfo;
}
namespace crud {

class EditNote : public FeatureModule {
public:
    // Nothing with a drawing tool chosen; a connection point is only repainted.
    static void beginEdit(MainWindow *window, doc::NoteRef *noteRef, bool selectAll);
    // Autofit, editingNoteRef cleared, then a rollback when text and width are as they started,
    // else one commit.
    static void endEdit();
    static void resetEdit();

    static void keyPress(MainWindow *window, QKeyEvent *event);
    static void shiftRelease(MainWindow *window, QKeyEvent *event);
    static void inputMethod(MainWindow *window, QInputMethodEvent *event);
    static void edgeWidthChanged(MainWindow *window, doc::NoteRef *noteRef);
    static void blinkCaret(QTimer *timer);
    static void actionStarted(const QString &name);
    static void finishEdit(MainWindow *window);
    // Ctrl+Return, posted: the edit ends and a new note is asked for 28 below this one.
    static void finishAndNewNote(MainWindow *window);

    static void paintEditFrame(MainWindow *window, QPainter *painter, doc::NoteRef *noteRef);
    static void paintTextSelection(MainWindow *window, QPainter *painter, doc::NoteRef *noteRef,
                                   basic::PaintLineSelectedInfo *line);

    // The editor's clipboard and menu commands; they repaint nothing.
    static void copyText();
    static void cutText();
    static void deleteText();
    static void pasteText();
    static void selectAllText();
    static void toggleAutofit();
    // The editor's own menu at a global position, run through execMenu.
    static void showEditMenu(const QPoint &globalPosition);

    // The composition window to the caret.
    static void followCaret(MainWindow *window);

    // The mouse while an edit runs. Any press arms the editor's menu, a move of more than 3
    // pixels disarms it, and a right release then opens it, inside the note or outside.
    static void trackPress(MainWindow *window, QMouseEvent *event);
    static void trackMove(MainWindow *window, QMouseEvent *event);
    static void rightRelease(MainWindow *window, QMouseEvent *event);
    // A left press outside the note ends the edit (and goes on to the other handlers); one
    // inside keeps its document point.
    static void mousePress(MainWindow *window, QMouseEvent *event);
    // The kept point lies on the selected text: the press may start a text drag.
    static bool hitSelection();
    // The caret to the kept point, unless it is in the left or right band that belongs to the
    // edge drag; with Shift held the selection grows from its anchor.
    static void placeCaretOnPress();
    static void dragSelect(MainWindow *window, QMouseEvent *event);
    static void releaseSelect(MainWindow *window, QMouseEvent *event);
    // A press on the selection released without a move: the selection collapses there.
    static void releaseOnSelection(MainWindow *window, QMouseEvent *event);
    // The word around the caret, bounded by characters below 33; the caret stays.
    static void selectWord(MainWindow *window, QMouseEvent *event);
    static void updatePointerShape(MainWindow *window, QMouseEvent *event);
    static void leaveWindow(MainWindow *window, QEvent *event);

    // Dragging the selected text inside the note: the first move posts the drag, which carries
    // no data; the caret shows where the text will go; the drop moves it, or copies it with
    // exactly Ctrl, at the last position the drag reported inside the note.
    static void postTextDrag(MainWindow *window, QMouseEvent *event);
    static void startTextDrag(MainWindow *window);
    static void acceptDragEnter(MainWindow *window, QDragEnterEvent *event);
    static void dragMoveText(MainWindow *window, QDragMoveEvent *event);
    static void dropText(MainWindow *window, QDropEvent *event);

    // A found text in the edited note: selected, and the note scrolled into view when it is not
    // wholly visible (its centre to the middle of the window's width, its top to the canvas top).
    // The scroll leaves the edit running.
    static void locateEdit(MainWindow *window, doc::NoteRef *noteRef, int caret, int anchor, int end);
};
extern EditNote *editNoteModule;

// The frame around a note edited in place or in the markup editor, in the document's colours.
void drawEditFrame(QPainter *painter, const doc::NoteRef *noteRef);

// The branches that run side by side while an edit runs; the group ends when one ends.
QVector<::com::vorlen::utils::GU *> *buildEditNoteFlows();

void registerEditNote();

}}}}} // namespace com::vorlen::pinwell::ui::crud
