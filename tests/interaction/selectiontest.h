// Shared ground of the selection tests: a styled canvas whose elements have names, with the
// selection read and set by those names.
#pragma once

#include <QMap>
#include <QStringList>

#include "shell/events/interactionevents.h"
#include "canvas/painttest.h"
#include "canvas/windowtest.h"

namespace selectiontest {

using namespace painttest;

struct NamedScene : Styled {
    QMap<QString, GraphicElement *> named;

    QString nameOf(const GraphicElement *e) const { return e ? named.key(const_cast<GraphicElement *>(e), "?") : "none"; }
    // The selection list by name, in its order; an element whose selected flag is off says so.
    QString selection() const
    {
        QStringList names;
        for (GraphicElement *e : root->selectedRefList()->list())
            names << nameOf(e) + (e->selected() ? "" : "(flag off)");
        return names.join(' ');
    }
    // Selected plainly, as a read document has it.
    void select(const QStringList &names)
    {
        for (const QString &n : names) {
            root->appendToSelectedRefList(named[n]);
            named[n]->setSelected(true);
        }
    }
};

// The ground of the tests on a shown window: the window parts, the window with the view the tests
// set (1:1, the document's top edge `top` rows down), mouse input at document points, and the
// count of selection announcements.
class SelectionWindowTest : public QObject {
protected:
    windowtest::FrameParts parts;
    MainWindow *window = nullptr;
    int top = 0;
    // Firings of OnSelectedDocumentElement; `log` has "announced" for each, among what the test
    // adds.
    int announced = 0;
    QStringList log;

    // Once per program: the parts, and the listener (kept to the end).
    void installParts()
    {
        MainWindow::setParts(&parts);
        listen(com::vorlen::utils::makeLoop(com::vorlen::pinwell::ui::basic::OnSelectedDocumentElement::create(
            [this](MainWindow *) {
                ++announced;
                log << "announced";
            })));
    }
    void listen(com::vorlen::utils::GU *unit)
    {
        unit->start();
        m_listeners << unit;
    }
    void stopListening()
    {
        for (auto *unit : m_listeners)
            com::vorlen::utils::deleteFlow(unit);
        m_listeners.clear();
    }
    // A new window, the document's top `below` rows under its tool bars.
    bool openCanvas(int below)
    {
        window = windowtest::openWindow();
        if (!window)
            return false;
        top = window->toolBarsHeight() + below;
        announced = 0;
        log.clear();
        return true;
    }
    void closeCanvas()
    {
        canvastest::view()->setSelectBackgroundGe(false);
        canvastest::view()->setCurrentTool(0);
        windowtest::closeWindow(window);
    }
    // As every change of the view in the program, it asks for a full repaint.
    void showDocumentAtTop()
    {
        canvastest::setView(100, 0, top);
        if (window)
            updateCanvas(window);
    }

    // A press, move or release at the window point of document point (x, y); a move holds the
    // button.
    void mouse(QEvent::Type type, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier,
               Qt::MouseButton b = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
        windowtest::sendMouse(window, type, x, y + top, type == QEvent::MouseMove ? Qt::NoButton : b, held, m);
    }

private:
    QVector<com::vorlen::utils::GU *> m_listeners;
};

} // namespace selectiontest
