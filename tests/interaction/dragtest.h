// Shared ground of the tests of move drags on a real (offscreen) main window: Qt's drag is
// replaced by a run that sends the drag's events itself, at document points, as Qt sends them.
#pragma once

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <functional>

#include "shell/events/docevents.h"
#include "canvas/state/functioncheck.h"
#include "canvas/state/movenotescontext.h"
#include "selectiontest.h"

namespace dragtest {

using namespace selectiontest;
using namespace windowtest;
using com::vorlen::pinwell::ui::framework::FunctionCheck;

// "x,y" as a point.
inline QPoint pointOf(const QString &text)
{
    const QStringList xy = text.simplified().split(',');
    return QPoint(xy[0].toInt(), xy[1].toInt());
}

class DragWindowTest : public SelectionWindowTest {
protected:
    // What the replaced drag run saw, and what it does while it "runs".
    int dragRuns = 0;
    QPixmap dragPixmap;
    QPoint dragHotSpot;
    std::function<void()> whileDragging;
    // Whether the window accepted the last drag entry (without it Qt refuses the drop).
    bool enterAccepted = false;

    // Replaces Qt's drag for the rest of the program; a drag that is not a move drag with an empty
    // payload is logged as "unexpected drag".
    void replaceDragRun()
    {
        setExecDragHook([this](QDrag *drag, Qt::DropActions actions, Qt::DropAction) {
            ++dragRuns;
            dragPixmap = drag->pixmap();
            dragHotSpot = drag->hotSpot();
            if (actions != Qt::MoveAction || !drag->mimeData() || !drag->mimeData()->formats().isEmpty())
                log << "unexpected drag";
            if (whileDragging)
                whileDragging();
            return Qt::MoveAction;
        });
    }
    void resetDrag()
    {
        dragRuns = 0;
        enterAccepted = false;
        whileDragging = nullptr;
    }

    void press(const QPoint &p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, p.x(), p.y(), Qt::NoModifier, b); }
    void moveHeld(const QPoint &p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseMove, p.x(), p.y(), Qt::NoModifier, b); }
    // Runs the deferred calls, among them the drag the start posted.
    void runPosted() { QCoreApplication::sendPostedEvents(window, ToInvokeEvent::TypeId); }
    // Drag events at a document point, sent to the window as Qt sends them; whether it accepted.
    bool dragEvent(QEvent::Type type, const QPoint &p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMimeData data;
        const QPoint at(p.x(), p.y() + top);
        if (type == QEvent::DragEnter) {
            QDragEnterEvent e(at, Qt::MoveAction, &data, Qt::LeftButton, m);
            e.ignore();
            QCoreApplication::sendEvent(window, &e);
            enterAccepted = e.isAccepted();
            return e.isAccepted();
        }
        if (type == QEvent::DragMove) {
            QDragMoveEvent e(at, Qt::MoveAction, &data, Qt::LeftButton, m);
            // Qt hands the window its moves accepted once it accepted the drag's entry
            e.setAccepted(enterAccepted);
            QCoreApplication::sendEvent(window, &e);
            return e.isAccepted();
        }
        QDropEvent e(at, Qt::MoveAction, &data, Qt::NoButton, m);
        QCoreApplication::sendEvent(window, &e);
        return e.isAccepted();
    }
    // The whole gesture: a press, a move of a pixel to the right, the drag entering there,
    // moving along the path ("x,y; x,y") and dropped at its last point, all with the keys m.
    void dragAlong(const QPoint &from, const QString &path, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(from);
        moveHeld(from + QPoint(1, 0));
        QPoint last = from + QPoint(1, 0);
        whileDragging = [&] {
            dragEvent(QEvent::DragEnter, last);
            for (const QString &p : path.split(';')) {
                last = pointOf(p);
                dragEvent(QEvent::DragMove, last, m);
            }
            dragEvent(QEvent::Drop, last, m);
        };
        runPosted();
        whileDragging = nullptr;
    }
    // Ends whatever gesture the modules are in, as the user would: a cancellation, a release, a
    // move without buttons.
    void settle()
    {
        whileDragging = nullptr;
        runPosted();
        OnFunctionStart::fire(window, QStringLiteral("other"));
        mouse(QEvent::MouseButtonRelease, -50, -50);
        hoverAt(window, -50, top - 50 + window->height());
        FunctionCheck::endFunction();
        QVERIFY(!com::vorlen::pinwell::ui::basic::moveNotesContext()->dragging);
    }
    int undoSteps() const { return SingleDocUtil::instance()->undoList.size(); }
};

} // namespace dragtest
