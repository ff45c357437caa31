#include "shell/ui/imecaret.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

namespace {
bool hasInputMethodPlatform()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

void ImeCaret::place(QWidget *window, const QPoint &point)
{
    m_point = point;
    if (!window || !hasInputMethodPlatform())
        return;
    // The input method queries the focus object; a window without the focus has no composition.
    if (QGuiApplication::focusObject() != window)
        return;
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}
