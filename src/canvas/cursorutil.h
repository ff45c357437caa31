// The canvas cursor. For now the drawing tools show the cross and free text the arrow; the tool
// pictures come with the drawing tools. Changes wait for the event loop, and several requests
// made meanwhile end in one change, the last one asked for.
#pragma once

#include <QCursor>

namespace com { namespace vorlen { namespace ui {

class CursorUtil {
public:
    static CursorUtil *instance();
    // The cursor of the configured drawing tool (currentTool) on the main window.
    void applyToolCursor();
    void setCursor(const QCursor &cursor);

private:
    QCursor m_next;
    bool m_posted = false;
};

}}} // namespace com::vorlen::ui
