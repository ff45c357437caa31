// The one place through which the canvas cursor changes. Eight cursor pictures of our own
// (white drawn as transparent, hot spot in the middle); every change waits for the event loop,
// and several requests made meanwhile end in one change, the last one asked for.
#pragma once

#include <QCursor>
#include <QObject>

QT_BEGIN_NAMESPACE
class QColor;
class QPixmap;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace ui {

class CursorUtil : public QObject {
public:
    static CursorUtil *instance();

    virtual QCursor *arrowCursor() { return &m_arrowCursor; }
    virtual QCursor *addCursor() { return &m_addCursor; }
    virtual QCursor *linkCursor() { return &m_linkCursor; }
    virtual QCursor *lineCursor() { return &m_lineCursor; }
    virtual QCursor *lineSegmentsCursor() { return &m_lineSegmentsCursor; }
    virtual QCursor *rectCursor() { return &m_rectCursor; }
    virtual QCursor *ellipseCursor() { return &m_ellipseCursor; }
    virtual QCursor *bezierCursor() { return &m_bezierCursor; }
    // Every pixel whose colour (alpha not compared) equals `from` becomes `to`, alpha included.
    virtual QPixmap &replaceColor(QPixmap &pixmap, const QColor &from, const QColor &to);
    // Deferred: the main window gets QCursor(shape).
    virtual void setCursorShape(int shape);
    // Deferred: the main window gets a copy of *cursor, which must live until then.
    virtual void setCursor(QCursor *cursor);
    // The cursor of the configured drawing tool (currentTool 0 to 5); other values ask nothing.
    virtual void setToolCursor();

    // A change is posted and not yet applied.
    bool pending() const { return m_pending; }

private:
    CursorUtil();
    QCursor loadCursor(const char *name);
    void post();

    QCursor m_arrowCursor;
    QCursor m_addCursor;
    QCursor m_linkCursor;
    QCursor m_lineCursor;
    QCursor m_lineSegmentsCursor;
    QCursor m_rectCursor;
    QCursor m_ellipseCursor;
    QCursor m_bezierCursor;
    bool m_pending = false;
    QCursor *m_pendingCursor = nullptr;
    int m_pendingShape = Qt::ArrowCursor;
    bool m_useShape = true;
};

}}} // namespace com::vorlen::ui
