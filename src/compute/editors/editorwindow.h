// What the formula windows have in common as tool windows: one window per process, made on first
// use as a hidden tool window of the main window (and made again when the main window that held
// it is gone), shown at its remembered place, translucent while another window is active.
#pragma once

#include "shell/ui/customwidget.h"
#include "shell/ui/helpers.h"

#include <QPointer>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

// The window held in slot, made when there is none.
template <class Window>
Window *ownedToolWindow(QPointer<Window> &slot)
{
    if (!slot) {
        auto *window = new Window(nullptr);
        window->setParent(mainWindow());
        setToolWindowFlags(window);
        slot = window;
    }
    return slot;
}

// Shows the window at its remembered place, activated and raised; false hides it.
void showToolWindow(CustomWidget *window, bool visible);

// Full opacity while the window is the active one, 0.6 otherwise.
void fadeWhileInactive(QWidget *window);

}}}}} // namespace com::vorlen::pinwell::ui::crud
