// Small services every subsystem uses: deferred calls, the standard boxes with
// their fixed texts, colour helpers, the build stamp, and text helpers.
#pragma once

#include <QColor>
#include <QStringList>
#include <QEvent>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <functional>

class MainWindow;
class QAction;
class QDrag;
class QMenu;
class QWidget;

// Work to run later on the GUI thread: post it to the main window, which
// runs it at once (delay 0) or once after `delay` milliseconds.
class ToInvokeEvent : public QEvent {
public:
    static constexpr QEvent::Type TypeId = static_cast<QEvent::Type>(2000);
    ToInvokeEvent();
    ~ToInvokeEvent() override;
    std::function<void()> function;
    int delay = 0;
};

// Runs a ToInvokeEvent as the main window's customEvent does; false for other events.
bool runToInvokeEvent(QEvent *event);
// Posts `function` to the main window as a ToInvokeEvent.
void postToMainWindow(std::function<void()> function, int delay = 0);

bool askYesNo(const QString &text);
int askSaveDiscardCancel(const QString &text); // 0 save, 1 discard, 2 cancel
int askOverwriteSaveAsCancel(const QString &text); // 0 overwrite, 1 save as, 2 cancel
// The unsaved-changes question before the document goes: typing held for the document is
// written in first, then it asks only while `modified` says so, and saves on "保存"; true when the
// document may go (nothing unsaved, saved, or discarded); false also when the typing was kept
// from a newer text of its note.
bool settleUnsavedChanges(MainWindow *window, const std::function<bool()> &modified);

// Typing that a tool window holds for the document without having written it in yet (the markup
// editor's). It is an unsaved change of the document: the title marks it, auto-save waits for
// it, and whatever saves or replaces the document writes it in first. The window installs both
// functions; empty ones hold nothing.
void setHeldTyping(std::function<bool()> held, std::function<bool()> writeBack);
bool typingHeld();
// Writes held typing into the document as its window does when it closes (one undo step). False
// when the user kept a newer text of the note instead: the window still holds the typing (one
// undo away), so nothing may take the document or the window away now.
bool writeBackHeldTyping();
// Whether the note being edited is edited apart, in a tool window that holds its typing (the
// markup editor), rather than in place: the document itself is then not in the middle of an
// edit. The editing modules install the question; without one no edit is apart.
void setNoteEditedApart(std::function<bool()> apart);
bool noteEditedApart();
void showInformation(const QString &text);
QString inputText(const QString &title, const QString &label, const QString &text);
// The chosen directory, or `path` itself when cancelled.
QString chooseDirectory(const QString &path, const QString &caption = QStringLiteral("选择目录"));
QString chooseOpenFile(const QString &caption, const QString &dir, const QString &filter);
// A pop-up menu of the items at the global point, run modally; an empty item is a separator.
// The chosen item's text, or an empty text when the menu was closed without a choice.
QString chooseMenuItem(const QStringList &items, const QPoint &globalPos);
// A name chosen without an extension gets the one of the filter chosen with it ("草图 (*.draft)").
QString chooseSaveFile(const QString &caption, const QString &dir, const QString &filter);
// The colour dialog with its alpha channel; an invalid colour when cancelled.
QColor askColor(const QColor &initial, QWidget *parent, const QString &title);

// How many of the modal boxes above are open now (each nested one counts), answered by a person
// or by the hook. Work that must not happen behind a question, like auto-save, waits while it is
// not 0.
int openModalDialogs();

// The backslash escapes of inputText: \\ \n \r \t, any other escaped character stands for itself.
QString decodeInputEscapes(const QString &s);

// One replaceable answer for every modal box above, so headless runs can
// answer them. Without a hook the real Qt dialogs run.
struct DialogRequest {
    enum Kind {
        YesNo,
        SaveDiscardCancel,
        Information,
        InputText,
        ChooseDirectory,
        OpenFile,
        SaveFile,
        Color,
        Menu,
        OverwriteSaveAsCancel
    };
    Kind kind;
    QString title;
    QString text;   // question, message, input label, caption, or the menu's items one a line
    QString value;  // initial input text, starting directory or colour ("#AARRGGBB")
    QString filter; // file dialogs
};
// Answers: YesNo bool; SaveDiscardCancel and OverwriteSaveAsCancel int; InputText the entered text, or
// an invalid QVariant for cancel; the directory and file choosers a path, an
// empty one for cancel; Color a QColor, an invalid one (or an invalid QVariant) for cancel;
// Menu the chosen item's text, an empty or invalid one for none.
// Information ignores the answer.
using DialogAnswerHook = std::function<QVariant(const DialogRequest &)>;
void setDialogAnswerHook(DialogAnswerHook hook);

QColor *rotateColorChannels(const QColor &c, int mode);
QColor *stretchColorChannels(const QColor &c, int start, int end);
QColor *blendColors(const QColor &a, double wa, const QColor &b, double wb);

unsigned int buildStamp();
// The stamp of a build date as the compiler writes it ("Jan  5 2026") and time ("09:08:07").
unsigned int buildStampOf(const QString &date, const QString &time);

// Opens with the desktop's handler; never through a shell.
void openUrl(const QString &url);
// Replaces QDesktopServices (for tests); an empty hook restores it.
void setOpenUrlHook(std::function<void(const QString &)> hook);

// Runs a drag (QDrag::exec, which returns when the drag ends) and lets the drag object go
// afterwards, as Qt does; the caller does not delete it. After a drag with a picture, the window
// it came from and the picture's last place are shown afresh (exposeScreenArea). A drag from the
// main window is followed by OnMainWinDragEnd. Tests replace the run with a hook, which sends the
// drag's events itself and answers the drop action.
Qt::DropAction execDrag(QDrag *drag, Qt::DropActions supportedActions,
                        Qt::DropAction defaultDropAction = Qt::IgnoreAction);
using ExecDragHook = std::function<Qt::DropAction(QDrag *, Qt::DropActions, Qt::DropAction)>;
// An empty hook restores QDrag::exec.
void setExecDragHook(ExecDragHook hook);

// Runs a pop-up menu modally at a global position (QMenu::exec) and answers the chosen entry,
// null when none was chosen; the chosen entry has been triggered. Tests replace the run with a
// hook, which may trigger an entry itself; an empty hook restores QMenu::exec.
QAction *execMenu(QMenu *menu, const QPoint &globalPosition);
using ExecMenuHook = std::function<QAction *(QMenu *, const QPoint &)>;
void setExecMenuHook(ExecMenuHook hook);

// Where the pointer is on the screen (QCursor::pos); tests replace it with a hook, an empty hook
// restores it.
QPoint pointerPosition();
void setPointerPositionHook(std::function<QPoint()> hook);

MainWindow *mainWindow();
void setMainWindow(MainWindow *window);

void setToolWindowFlags(QWidget *w);
QString dedent(const QString &text);
