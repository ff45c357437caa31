// Bases of the tool windows and dialogs: a remembered place, Escape to close,
// owner callbacks, and a first close that waits one turn of the event loop.
#pragma once

#include <QDialog>
#include <QEvent>
#include <QRect>
#include <QWidget>
#include <functional>

class QCloseEvent;
class QKeyEvent;
class QMoveEvent;
class QShowEvent;

// Posted by a deferred close; its arrival closes the window for real.
constexpr QEvent::Type DeferredCloseEventType = static_cast<QEvent::Type>(10000);

class CustomWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomWidget(QWidget *parent = nullptr);
    ~CustomWidget() override;

    // Shows `w`; after its first show, at the place it was last seen.
    static void showAt(CustomWidget *w);

    // Owners set these right after construction.
    bool firstShow = true;        // no showAt yet: the window system places the window
    bool userMoved = true;        // the last move was not made by showAt
    bool programmaticMove = false; // the next move event belongs to showAt
    bool closeOnEscape = false;
    bool deleteOnClose = false;   // owners that keep a pointer never set it
    int rememberedX = 0;
    int rememberedY = 0;
    bool closing = false;         // a close was deferred; the next one is final
    // Owners of tool windows that nothing else places set it: the first showAt puts the window
    // over the canvas (placeToolWindow), clear of what `workedOn` answers, the global rectangle
    // of the note or shape the window works on (empty: nothing).
    bool placeOnFirstShow = false;
    std::function<QRect()> workedOn;
    std::function<void(CustomWidget *)> closeCallback;
    std::function<void(CustomWidget *, QKeyEvent *)> keyCallback;

protected:
    void customEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

// Puts a tool window, before it is shown, where it covers neither the main window's menus and
// tool bars nor `avoid` (global coordinates): centred over the canvas, or beside `avoid` when the
// middle would cover it; within the screen. Without a main window it is centred on the screen.
void placeToolWindow(QWidget *w, const QRect &avoid = QRect());

// A rectangle of document coordinates as the canvas shows it now, in global coordinates; empty
// while nothing that can tell is installed. The canvas installs the mapping at start-up.
void setDocumentRectOnScreen(std::function<QRect(const QRect &)> map);
QRect documentRectOnScreen(const QRect &documentRect);

class CustomDialog : public QDialog {
public:
    explicit CustomDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CustomDialog() override;

    // Never cleared: a dialog object defers only its first close.
    bool closing = false;

protected:
    void customEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
