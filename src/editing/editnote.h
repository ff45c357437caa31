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
class QInputMethodEvent;
class QKeyEvent;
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
};
extern EditNote *editNoteModule;

// The branches that run side by side while an edit runs; the group ends when one ends.
QVector<::com::vorlen::utils::GU *> *buildEditNoteFlows();

void registerEditNote();

}}}}} // namespace com::vorlen::pinwell::ui::crud
