#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "app/main/mainwindowassembly.h"
#include "app/main/registration.h"
#include "app/main/startupmodules.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "lang/svg/oxsvgtransform.h"

#include <QApplication>

using namespace com::vorlen::pinwell;

int main(int argc, char **argv)
{
    // Registration needs no application object: it only attaches constructors to triggers.
    registerModules();
    QApplication app(argc, argv);
    installQtTranslation();
    checkProgramFolderWritable();
    // Loads "config.json" or writes it when missing.
    AppStart::fire();
    firstStartOfBuild();

    MainWindow::setParts(MainWindowAssembly::instance());
    MainWindow window;
    setMainWindow(&window);
    app.installEventFilter(&window);
    // Menus, the end of initialisation and the first document.
    ui::OnMainWinCreate::fire(&window);
    // Builds the transform grammar before the first frame needs it.
    com::vorlen::lang::parser::svg::OxSvgTransform::selfTest();
    window.show();
    const int result = app.exec();
    return result;
}
