// Shared ground of the tests that run the canvas modules on a real (offscreen) main window: the
// window parts a full redraw needs, mouse input as the window publishes it, and a document whose
// elements are known to the document utility as a loaded one's are.
#pragma once

#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QTest>

#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "canvas/view/canvasframe.h"
#include "docmodel/diagram/singledocutil.h"

namespace windowtest {

using namespace com::vorlen::pinwell::ui;
using namespace com::vorlen::pinwell::ui::basic;

// What the program's assembly does for the frame: a full redraw marks the document picture.
struct FrameParts : MainWindowParts {
    void requestFullRedraw() override { paintMainCtx()->documentDirty = true; }
};

// A 500 x 400 main window, published and shown (a hidden window is resized again at every grab,
// and its tool bars take their height only when shown); null when it was never exposed.
inline MainWindow *openWindow()
{
    auto *w = new MainWindow;
    setMainWindow(w);
    w->resize(500, 400);
    w->show();
    if (QTest::qWaitForWindowExposed(w))
        return w;
    setMainWindow(nullptr);
    delete w;
    return nullptr;
}
inline void closeWindow(MainWindow *&w)
{
    setMainWindow(nullptr);
    delete w;
    w = nullptr;
}

// One mouse event of the window at (x, y), fired as the window's override fires it.
inline void sendMouse(MainWindow *w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(x, y), button, buttons, modifiers);
    switch (type) {
    case QEvent::MouseButtonPress:
        OnMainWinMouseDown::fire(w, &e);
        break;
    case QEvent::MouseButtonRelease:
        OnMainWinMouseUp::fire(w, &e);
        break;
    case QEvent::MouseButtonDblClick:
        OnMainWinDoubleClick::fire(w, &e);
        break;
    default:
        OnMainWinMouseMove::fire(w, &e);
        break;
    }
}
// What the window shows on the screen now: the pixels its paints left there, not a fresh render
// as QWidget::grab makes.
inline QImage onScreen(MainWindow *w)
{
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts the paints a window gets, to wait for the one a change asked for.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Moves the pointer to window point (x, y) as a mouse does: the window and its widgets get the
// move and the enter and leave events (a point outside the window leaves it).
inline void pointerTo(MainWindow *w, QPoint p)
{
    QCursor::setPos(w->mapToGlobal(p));
    QCoreApplication::processEvents();
}
// A window point over the first tool bar, off the canvas.
inline QPoint onToolBar(MainWindow *w)
{
    const QToolBar *bar = w->findChild<QToolBar *>();
    return bar ? bar->mapTo(w, bar->rect().center()) : QPoint();
}

// The window part of the document picture, what a render draws (around it the picture holds
// what pans and the idle window rendered of the margins, and what renders drew beyond the part).
inline QImage windowPicture(const MainWindow *w)
{
    const int W1 = w->width() + 1;
    const int H1 = w->height() + 1;
    return paintMainCtx()->documentCache->toImage().copy(W1, H1 - w->toolBarsHeight(), W1 - 1, H1 - 1);
}

// A move without buttons.
inline void hoverAt(MainWindow *w, int x, int y) { sendMouse(w, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton); }

// Gives every element of the paint order and its content an id, as reading a document does, so
// that they count as belonging to the document.
inline void registerElements()
{
    using namespace com::vorlen::pinwell::doc;
    SingleDocUtil *util = SingleDocUtil::instance();
    SingleDoc *root = SingleDocUtil::currentDocument();
    util->context->idOf(root);
    for (ZOrderRef *z : root->zOrderRefList()->list()) {
        util->context->idOf(z);
        if (GraphicElement *e = z->geRef())
            util->context->idOf(e);
    }
}

} // namespace windowtest
