#include "app/events/docevents.h"
#include "app/events/mainwinevents.h"
#include "app/main/registration.h"
#include "app/ui/helpers.h"
#include "app/ui/mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    com::vorlen::pinwell::registerModules();
    QApplication app(argc, argv);
    // Builds the modules that start with the program; the first of them loads "config.json".
    com::vorlen::pinwell::AppStart::fire();
    MainWindow window;
    setMainWindow(&window);
    com::vorlen::pinwell::ui::OnMainWinCreate::fire(&window);
    window.show();
    return app.exec();
}
