#include "shell/ui/customwidget.h"

#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVector>
#include <QWindow>

CustomWidget::CustomWidget(QWidget *parent) : QWidget(parent, Qt::WindowFlags()) {}

CustomWidget::~CustomWidget() = default;

void CustomWidget::showAt(CustomWidget *w)
{
    if (w->firstShow && w->placeOnFirstShow) {
        placeToolWindow(w, w->workedOn ? w->workedOn() : QRect());
        w->programmaticMove = true;
    }
    if (!w->firstShow) {
        int y = w->rememberedY;
        // A place the user dragged the window to was read from the frame;
        // lower it by the title bar so the window does not creep upwards.
        if (w->userMoved)
            y += w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, nullptr);
        // Marked first: a visible window gets its move event inside move().
        w->programmaticMove = true;
        w->move(w->rememberedX, y);
    }
    w->show();
    // A hidden window got its pending move event inside show(). When the place
    // did not change there was none, and the mark must not fall on the user's
    // next move.
    w->programmaticMove = false;
    w->firstShow = false;
}

void CustomWidget::customEvent(QEvent *event)
{
    if (event->type() == DeferredCloseEventType)
        close();
}

void CustomWidget::keyPressEvent(QKeyEvent *event)
{
    QPointer<CustomWidget> self(this);
    if (keyCallback)
        keyCallback(this, event);
    if (!self)
        return;
    if (closeOnEscape && event->key() == Qt::Key_Escape) {
        close();
        // A window that deletes itself on close is gone now.
        if (!self)
            return;
    }
    if (!keyCallback)
        QWidget::keyPressEvent(event);
}

void CustomWidget::moveEvent(QMoveEvent *)
{
    rememberedX = x();
    rememberedY = y();
    userMoved = !programmaticMove;
    programmaticMove = false;
}

void CustomWidget::closeEvent(QCloseEvent *event)
{
    if (!closing) {
        // Let whatever asked for the close finish first; the posted event closes again.
        closing = true;
        event->ignore();
        QCoreApplication::postEvent(this, new QEvent(DeferredCloseEventType));
    } else {
        QWidget::closeEvent(event);
    }
    if (closeCallback) {
        // An owner may delete the window from its callback.
        QPointer<CustomWidget> self(this);
        closeCallback(this);
        if (!self)
            return;
    }
    if (deleteOnClose)
        delete this; // the pending close event goes with it
}

void CustomWidget::showEvent(QShowEvent *event)
{
    closing = false;
    QWidget::showEvent(event);
}

namespace {

std::function<QRect(const QRect &)> &documentMapping()
{
    static std::function<QRect(const QRect &)> map;
    return map;
}

// The frame a window has around its contents, when the window system has told it.
bool knownFrame(QWidget *w, QMargins *margins)
{
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    if (!w->testAttribute(Qt::WA_WState_Created) || frame == inner)
        return false;
    *margins = QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    return true;
}

// Before the first show it is not known: a title bar above and thin borders, taken generously.
QMargins guessedFrame(QWidget *w)
{
    return QMargins(6, qMax(30, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w) + 8), 6, 6);
}

// The top-left corner that keeps a frame of this size inside the area, preferring `at`.
QPoint clampedInto(const QRect &area, const QSize &size, QPoint at)
{
    at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - size.width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - size.height())));
    return at;
}

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

} // namespace

void placeToolWindow(QWidget *w, const QRect &avoid)
{
    QMargins margins;
    const bool known = knownFrame(w, &margins);
    if (!known)
        margins = guessedFrame(w);
    const QSize frame = w->size().grownBy(margins);
    MainWindow *main = mainWindow();
    QScreen *screen = main && main->windowHandle() ? main->windowHandle()->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Below the menus and tool bars: the canvas as the main window shows it, on the screen.
    QRect area = screenArea;
    if (main && main->isVisible()) {
        const QPoint top = main->mapToGlobal(QPoint(0, main->toolBarsHeight()));
        area = QRect(top, main->mapToGlobal(QPoint(main->width() - 1, main->height() - 1))).intersected(screenArea);
        if (area.isEmpty())
            area = screenArea;
    }
    const QPoint middle = clampedInto(area, frame, area.center() - QPoint(frame.width() / 2, frame.height() / 2));
    QPoint chosen = middle;
    // A little room around the note, so that its frame and edges stay in sight.
    const QRect kept = avoid.isEmpty() ? QRect() : avoid.adjusted(-8, -8, 8, 8);
    if (!kept.isEmpty() && QRect(middle, frame).intersects(kept)) {
        const QVector<QPoint> beside = {
            {kept.right() + 1, middle.y()},            // right of it
            {kept.left() - frame.width(), middle.y()}, // left of it
            {middle.x(), kept.bottom() + 1},           // below it
            {middle.x(), kept.top() - frame.height()}, // above it
        };
        qint64 least = overlap(QRect(middle, frame), kept);
        for (const QPoint &p : beside) {
            const QPoint at = clampedInto(area, frame, p);
            const qint64 covered = overlap(QRect(at, frame), kept);
            if (covered < least) {
                least = covered;
                chosen = at;
            }
            if (covered == 0)
                break;
        }
    }
    // A window whose frame is known is moved by its frame; one never shown yet is put in place
    // itself by the window system, its frame around it.
    w->move(known ? chosen : chosen + QPoint(margins.left(), margins.top()));
}

void setDocumentRectOnScreen(std::function<QRect(const QRect &)> map) { documentMapping() = std::move(map); }

QRect documentRectOnScreen(const QRect &documentRect)
{
    return documentMapping() ? documentMapping()(documentRect) : QRect();
}

CustomDialog::CustomDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

CustomDialog::~CustomDialog() = default;

void CustomDialog::customEvent(QEvent *event)
{
    if (event->type() == DeferredCloseEventType)
        close();
}

void CustomDialog::closeEvent(QCloseEvent *event)
{
    if (closing)
        return;
    closing = true;
    event->ignore();
    QCoreApplication::postEvent(this, new QEvent(DeferredCloseEventType));
}
