// The program's window as main builds it, in the test's own process: the modules registered, the
// application started with "config.json" at the given path (of this build, so nothing is asked
// at start, and no update check), the window assembled and created, which makes its first
// document, then shown.
#pragma once

#include "app/main/mainwindowassembly.h"
#include "app/main/registration.h"
#include "docmodel/config/configutil.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/ui/helpers.h"

#include <QCoreApplication>
#include <memory>

inline std::unique_ptr<MainWindow> startAssembledWindow(const QString &configPath)
{
    using namespace com::vorlen::pinwell;
    config::ConfigUtil::setFilePath(configPath);
    registerModules();
    AppStart::fire();
    config::ConfigUtil::currentConfig()->props()->setVersion(buildStamp());
    config::ConfigUtil::currentConfig()->options()->setCheckUpdate(false);
    MainWindow::setParts(MainWindowAssembly::instance());
    std::unique_ptr<MainWindow> window(new MainWindow);
    setMainWindow(window.get());
    ui::OnMainWinCreate::fire(window.get());
    QCoreApplication::sendPostedEvents();
    window->show();
    return window;
}

inline void stopAssembledWindow(std::unique_ptr<MainWindow> &window)
{
    setMainWindow(nullptr);
    window.reset();
    MainWindow::setParts(nullptr);
}
