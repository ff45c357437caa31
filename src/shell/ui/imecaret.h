// Where the input method should show its composition: the caret of the in-place editor. The one
// place that talks to the platform's input method about it. Qt asks the focus widget for its
// cursor rectangle; this answers with a 5 x 5 square at the caret and asks the input method to
// ask again when the caret moved. Without a real window system there is no input method, and
// only the point is kept.
#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

class ImeCaret {
public:
    QPoint point() const { return m_point; }
    QRect cursorRectangle() const { return QRect(m_point, QSize(5, 5)); }
    // Stores the caret point of `window` (window coordinates) and tells the input method.
    void place(QWidget *window, const QPoint &point);

private:
    QPoint m_point;
};
