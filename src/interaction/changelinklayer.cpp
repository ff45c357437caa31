/*
 * Connects the main window's key presses to the layer chooser: a flow set up at registration
 * passes each press to one stateless handler, which acts through the shared window parts.
 */
#include "interaction/changelinklayer.h"

#include "shell/events/mainwinevents.h"
#include "shell/flow/flow.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/diagram/singledocutil.h"

#include <QKeyEvent>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::pinwell::doc::SingleDocUtil;

ChangeLinkLayer *changeLinkLayerModule = nullptr;

void toggleLayerWindow(MainWindow *window, QKeyEvent *event)
{
    MainWindowParts *parts = MainWindow::parts();
    if (!window || !parts)
        return;
    // The modifiers must equal Alt exactly, so Ctrl+Alt+X or Alt+Shift+X does not open the
    // chooser.
    if (event->key() == Qt::Key_X && event->modifiers() == Qt::AltModifier) {
        parts->rebuildLayerSelect(window);
        parts->showLayerSelect(window);
        return;
    }
    // Escape belongs to the note being edited, if any
    if (event->key() == Qt::Key_Escape && !SingleDocUtil::currentDocument()->editingNoteRef())
        parts->closeLayerSelect(window);
}

void registerChangeLinkLayer()
{
    registerModule<OnMainWinKeyPress, ChangeLinkLayer>(changeLinkLayerModule, [](ChangeLinkLayer *) -> ::com::vorlen::utils::GU * {
        // The condition never turns false, so the wait for a key press starts again after each one
        // instead of ending with the first.
        return ::com::vorlen::utils::makeWhile(always, OnMainWinKeyPress::create(&toggleLayerWindow));
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
