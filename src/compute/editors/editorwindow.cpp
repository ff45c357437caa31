/*
 * Brings a tool window to the front at its remembered place or hides it, and dims a given window
 * unless it is the active one.
 */
#include "compute/editors/editorwindow.h"

#include <QApplication>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

void showToolWindow(CustomWidget *window, bool visible)
{
    if (!visible) {
        window->hide();
        return;
    }
    CustomWidget::showAt(window);
    window->activateWindow();
    window->raise();
}

void fadeWhileInactive(QWidget *window) { window->setWindowOpacity(QApplication::activeWindow() == window ? 1.0 : 0.6); }

}}}}} // namespace com::vorlen::pinwell::ui::crud
