#include "shell/ui/customwidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>

CustomWidget::CustomWidget(QWidget *parent) : QWidget(parent, Qt::WindowFlags()) {}

CustomWidget::~CustomWidget() = default;

void CustomWidget::showAt(CustomWidget *w)
{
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
