/*
 * Drives a capture from the grab to the paste. grabScreenForSelection takes the picture and opens
 * a ScreenShotWin over it, which turns its mouse input and its close into published events. The
 * handlers registered in registerScreenShot move the window's corners and, on close, copy the
 * marked part. The window owns the picture throughout, so the copying has to happen inside the
 * close, before the close callback deletes it.
 */
#include "tools/capture/screenshot.h"

#include "canvas/geometry/selection.h"
#include "shell/events/actionevents.h"
#include "shell/events/arrangeevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::utils;
using framework::OnPasteAction;

ScreenShot *screenShotModule = nullptr;

ScreenShotWin::ScreenShotWin() : CustomWidget(nullptr)
{
    closeOnEscape = true;
    deleteOnClose = true;
    keyCallback = [](CustomWidget *w, QKeyEvent *event) {
        if (event->key() != Qt::Key_Return)
            return;
        // Set before close(), whose callback passes the flag on.
        static_cast<ScreenShotWin *>(w)->accepted = true;
        w->close();
    };
    // Runs once: the window is deleted in the same close.
    closeCallback = [](CustomWidget *w) {
        auto *self = static_cast<ScreenShotWin *>(w);
        // Fired first, because copyScreenShotSelection still reads the picture that is deleted
        // right after.
        OnScreenShotSelect::fire(self, self->accepted);
        delete self->picture;
        self->picture = nullptr;
    };
}

// The close callback has freed the picture.
ScreenShotWin::~ScreenShotWin() = default;

void ScreenShotWin::setPixmap(QPixmap *pixmap)
{
    // Handing in the picture already held must not delete it, or the window would keep a dangling
    // pointer.
    if (pixmap == picture)
        return;
    delete picture;
    picture = pixmap;
}

void ScreenShotWin::mousePressEvent(QMouseEvent *event)
{
    OnScreenShotWinMouseDown::fire(this, event);
}

void ScreenShotWin::mouseMoveEvent(QMouseEvent *event)
{
    OnScreenShotWinMouseMove::fire(this, event);
}

void ScreenShotWin::paintEvent(QPaintEvent *)
{
    if (!picture)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, *picture);
    painter.setPen(QPen(QColor(255, 0, 0, 255), 2));
    painter.drawRect(x1, y1, x2 - x1, y2 - y1);
}

bool captureControlHeld()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

void setMainWindowCaptureMode(bool on)
{
    if (MainWindow *w = mainWindow())
        w->setCaptureMode(on);
}

QPixmap *grabScreenToClipboard()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return nullptr;
    // The caller owns the returned pixmap. The clipboard holds a QPixmap of its own, so deleting
    // this one later leaves the clipboard intact.
    auto *picture = new QPixmap(screen->grabWindow(0, 0, 0, -1, -1));
    QGuiApplication::clipboard()->setPixmap(*picture, QClipboard::Clipboard);
    return picture;
}

void showOverScreen(QWidget *window)
{
    window->showFullScreen();
    // Its keys (Return, Ctrl+F) must reach it without a click first.
    window->activateWindow();
}

void grabScreenForSelection()
{
    // Grabbed before the window exists, or the window could cover the screen being pictured.
    QPixmap *picture = grabScreenToClipboard();
    if (!picture)
        return;
    auto *window = new ScreenShotWin;
    window->setPixmap(picture);
    showOverScreen(window);
    // At first the whole picture is marked.
    window->x2 = picture->width();
    window->y2 = picture->height();
}

static void pressOnScreenShot(ScreenShotWin *window, QMouseEvent *event)
{
    // Both corners meet at the pressed point, which restarts the marking; Return without a drag
    // then finds an empty rectangle.
    window->x1 = window->x2 = event->x();
    window->y1 = window->y2 = event->y();
    window->update();
}

static void moveOnScreenShot(ScreenShotWin *window, QMouseEvent *event)
{
    // A move left of or above the first corner is dropped whole: after a press at (100, 100), a
    // move to (150, 90) changes nothing, not even x2.
    if (event->x() < window->x1 || event->y() < window->y1)
        return;
    window->x2 = event->x();
    window->y2 = event->y();
    window->update();
}

void copyScreenShotSelection(ScreenShotWin *window, bool accepted)
{
    if (!accepted || !window->picture)
        return;
    // An empty rectangle copies the whole picture.
    const QPixmap part = window->picture->copy(window->x1, window->y1, window->x2 - window->x1, window->y2 - window->y1);
    // Replaces the whole screen that the grab put there, and must come before the paste, which
    // goes through the clipboard. Corners (100, 50) and (300, 200) give a part of 200 x 150.
    QGuiApplication::clipboard()->setPixmap(part, QClipboard::Clipboard);
    // A paste into a selection fills the selected shapes; with none it makes a new shape.
    deselectAll();
    OnPasteAction::fire(mainWindow());
}

void registerScreenShot()
{
    // Order matters within a round: capture mode goes on before the grab, to keep the main window
    // out of the picture, and the first step of the next round takes it off again.
    registerModule<OnMainWinCreate, ScreenShot>(screenShotModule, [](ScreenShot *) -> GU * {
        return makeSequence({
            OnMainWinCreate::create([](MainWindow *) {}),
            makeLoopSequence({
                makeAction([] { setMainWindowCaptureMode(false); }),
                OnScreenShotAction::create([](MainWindow *) {}),
                makeIfElse(&captureControlHeld, makeAction([] { setMainWindowCaptureMode(true); }), nullptr),
                makeAction(&grabScreenForSelection),
                // The close of the window ends the round.
                makeParallel({
                    makeLoop(OnScreenShotWinMouseDown::create(&pressOnScreenShot)),
                    makeLoop(OnScreenShotWinMouseMove::create(&moveOnScreenShot)),
                    makeSequenceOfOne(OnScreenShotSelect::create(&copyScreenShotSelection)),
                }),
            }),
        });
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
