// Screen capture: the whole primary screen is grabbed onto the clipboard and shown full screen;
// the user marks a rectangle with the mouse, and Return pastes that part as a new picture shape
// through the clipboard. Escape (or any other close) leaves the whole-screen picture on the
// clipboard and pastes nothing.
//
// Nothing in the program fires OnScreenShotAction; the module waits for it all the same. Holding
// Ctrl at that moment hides the main window (capture mode) for the grab.
#pragma once

#include "shell/modules/featuremodule.h"
#include "shell/ui/customwidget.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QMouseEvent;
class QPixmap;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

// The frameless full-screen window that shows the grabbed picture with the marked rectangle. Every
// close destroys it; its close publishes OnScreenShotSelect with `accepted`.
class ScreenShotWin : public CustomWidget {
    Q_OBJECT
public:
    ScreenShotWin();
    ~ScreenShotWin() override;

    // Set by Return (the keypad's Enter does not accept).
    bool accepted = false;
    // Owned; freed by the close.
    QPixmap *picture = nullptr;
    // The marked rectangle's corners in window coordinates, which are picture pixels. The second
    // corner never lies left of or above the first.
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

public slots:
    // Takes the picture over, freeing the one it had.
    virtual void setPixmap(QPixmap *pixmap);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class ScreenShot : public FeatureModule {};
extern ScreenShot *screenShotModule;

// Built when the main window is created; lives for the whole run. Every round first takes the
// main window out of capture mode (maximised), so the window shows maximised from start-up on.
void registerScreenShot();

// Grabs the primary screen onto the clipboard and opens the selection window over it.
void grabScreenForSelection();
// The selection window closed: when accepted, the marked part goes onto the clipboard and is
// pasted into the document as a new shape.
void copyScreenShotSelection(ScreenShotWin *window, bool accepted);

// Whether Ctrl is held now (the capture then hides the main window); shared by both captures.
bool captureControlHeld();
// The main window's capture mode, when there is a main window.
void setMainWindowCaptureMode(bool on);
// The whole primary screen, as QScreen grabs it, put on the clipboard; null without a screen.
QPixmap *grabScreenToClipboard();
// Shows a capture window over the whole screen, with the keyboard.
void showOverScreen(QWidget *window);

}}}}} // namespace com::vorlen::pinwell::ui::basic
