/*
 * Holds the link colour and the rebuild calls that other subsystems attach by target, and runs
 * work deferred to the event loop through customEvent.
 */
#include "app/ui/mainwindow.h"

#include "app/ui/helpers.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("未命名"));
    resize(1200, 800);
}

MainWindow::~MainWindow()
{
    // Another window may have been registered meanwhile; only the registered one clears the
    // pointer.
    if (mainWindow() == this)
        setMainWindow(nullptr);
}

void MainWindow::setLinkColorButton(const QString &, QColor *colour)
{
    if (colour)
        linkColour_ = *colour;
}

void MainWindow::setRebuildCall(RebuildTarget target, std::function<void()> call)
{
    rebuildCalls_.insert(target, std::move(call));
}

void MainWindow::rebuild(RebuildTarget target)
{
    // An unattached target yields an empty function. The copy stays valid even if the call
    // replaces its own entry.
    const std::function<void()> call = rebuildCalls_.value(target);
    if (call)
        call();
}

void MainWindow::customEvent(QEvent *event)
{
    if (!runToInvokeEvent(event))
        QMainWindow::customEvent(event);
}

void updateCanvas(QWidget *window)
{
    if (window)
        window->update();
}
