#include "app/ui/mainwindow.h"

#include "app/ui/helpers.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("未命名"));
    resize(1200, 800);
}

MainWindow::~MainWindow()
{
    if (mainWindow() == this)
        setMainWindow(nullptr);
}

void MainWindow::customEvent(QEvent *event)
{
    if (!runToInvokeEvent(event))
        QMainWindow::customEvent(event);
}
