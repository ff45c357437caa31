/*
 * Creates the application and its main window, then runs the event loop.
 */
#include "app/ui/mainwindow.h"
#include "app/ui/helpers.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MainWindow window;
    setMainWindow(&window);
    window.show();
    return app.exec();
}
