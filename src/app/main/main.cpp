#include "app/main/registration.h"
#include "app/ui/helpers.h"
#include "app/ui/mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    com::vorlen::pinwell::registerModules();
    QApplication app(argc, argv);
    MainWindow window;
    setMainWindow(&window);
    window.show();
    return app.exec();
}
