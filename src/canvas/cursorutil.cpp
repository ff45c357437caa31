/*
 * Applies cursor changes to the main window through a deferred call. Requests overwrite one stored
 * cursor, and a flag keeps a single call pending.
 */
#include "canvas/cursorutil.h"

#include "app/ui/helpers.h"
#include "app/ui/mainwindow.h"
#include "docmodel/config/configutil.h"

namespace com { namespace vorlen { namespace ui {

using ::com::vorlen::pinwell::config::ConfigUtil;

CursorUtil *CursorUtil::instance()
{
    static CursorUtil *util = new CursorUtil;
    return util;
}

void CursorUtil::applyToolCursor()
{
    const int tool = ConfigUtil::currentConfig()->props()->currentTool();
    setCursor(QCursor(tool == 0 ? Qt::ArrowCursor : Qt::CrossCursor));
}

void CursorUtil::setCursor(const QCursor &cursor)
{
    m_next = cursor;
    if (m_posted)
        return;
    m_posted = true;
    postToMainWindow([this] {
        // Cleared first, even without a window, so that the next request posts again.
        m_posted = false;
        if (MainWindow *w = mainWindow())
            w->setCursor(m_next);
    });
}

}}} // namespace com::vorlen::ui
