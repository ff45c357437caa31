/*
 * Carries the program from its start to the first document and then keeps the window title
 * current. The register functions attach small event graphs to their triggers; the window's
 * creation starts both the title loop and onMainWindowCreated, which fires the menu event, the end
 * of initialisation and the request for a document in that order. The remaining functions are
 * start-up checks for a new build, Qt's translation and a writable program folder. They share the
 * current configuration, which holds the build version, the update choice and the last file's
 * name.
 */
#include "app/main/startupmodules.h"

#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/config/configutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace com { namespace vorlen { namespace pinwell {

using namespace ::com::vorlen::utils;
using config::ConfigUtil;

AppInit *appInitModule = nullptr;

void registerAppInit()
{
    registerModule<AppStart, AppInit>(appInitModule, [](AppInit *) -> GU * {
        return ui::OnMainWinCreate::create([](MainWindow *) {});
    });
}

// Asks once per build. With a stored version of 5 and a stamp of 7, 7 is stored and the question
// appears; at the next start 7 >= 7 returns at once. An older build run later also returns and
// leaves the higher version in place.
void firstStartOfBuild()
{
    config::ConfigProps *props = ConfigUtil::currentConfig()->props();
    const quint64 stamp = buildStamp();
    if (props->version() >= stamp)
        return;
    // The stamp is saved before the question opens, so a program ended while the question is still
    // showing does not count as a first start again.
    props->modifyVersion(stamp);
    ConfigUtil::saveToFile();
    // Stored with the next save of the configuration: the first document's initialisation.
    const bool answer = askYesNo(QStringLiteral("启动时，是否检测最新版本？"));
    ConfigUtil::currentConfig()->options()->modifyCheckUpdate(answer);
}

bool installQtTranslation()
{
    // Set only after success: later calls then return true without installing a second translator,
    // while a failed attempt leaves it null and the next call tries again.
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    // The application object is the parent and deletes the translator at its own end, which is why
    // it has to exist before this call.
    auto *loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qtbase_zh_CN"), folder) || !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        std::fprintf(stderr, "pinwell: Qt's Chinese texts (qtbase_zh_CN.qm) are not in %s; Qt's own buttons and "
                             "dialogs stay English.\n",
                     QDir::toNativeSeparators(folder).toLocal8Bit().constData());
        return false;
    }
    translator = loaded;
    return true;
}

bool checkProgramFolderWritable()
{
    const QString folder = QCoreApplication::applicationDirPath();
    if (QFileInfo(folder).isWritable())
        return true;
    std::fprintf(stderr, "pinwell: %s is not writable; the settings are kept in memory only.\n",
                 QDir::toNativeSeparators(folder).toLocal8Bit().constData());
    return false;
}

namespace ui {

MainWinRun *mainWinRunModule = nullptr;
MainWinInit *mainWinInitModule = nullptr;
AssistWindowsInit *assistWindowsInitModule = nullptr;

// The graph's first step waits for the same event that triggers the module. After it, two branches
// run side by side; the title branch loops because one wait hears one event, and without the loop
// only the first change would reach the title.
void registerMainWinRun()
{
    registerModule<OnMainWinCreate, MainWinRun>(mainWinRunModule, [](MainWinRun *) -> GU * {
        return makeSequence({
            OnMainWinCreate::create([](MainWindow *) {}),
            makeParallel({
                makeSequence({makeWhile(always, OnUpdateCurrentDocument::create(&updateWindowTitle))}),
                // Nothing fires the close event, so this branch waits for good.
                makeSequence({OnMainWinClose::create(&saveConfigOnClose)}),
            }),
        });
    });
}

void registerMainWinInit()
{
    registerModule<OnMainWinCreate, MainWinInit>(mainWinInitModule, [](MainWinInit *) -> GU * {
        return makeSequence({OnMainWinCreate::create(&onMainWindowCreated)});
    });
}

void registerAssistWindowsInit()
{
    registerModule<OnMainWinInitComplete, AssistWindowsInit>(assistWindowsInitModule, [](AssistWindowsInit *) -> GU * {
        return OnMainWinInitComplete::create(&selectDocumentOnInitComplete);
    });
}

// The order matters: the menus are requested first, then the end of initialisation lets the panels
// select the document, and only then is a document opened or created, so its events meet a window
// that is already set up.
void onMainWindowCreated(MainWindow *window)
{
    framework::OnBuildMainMenu::fire(window);
    OnMainWinInitComplete::fire(window);
    // Only the first argument after the program counts.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        framework::OnOpenDocAction::fire(window, arguments.at(1));
    } else {
        framework::OnNewDocAction::fire(window);
        // the title marks the untitled document the program starts with as not saved yet
        OnUpdateCurrentDocument::fire(window, true);
    }
}

// A last file "/home/plans/garden.xml" gives "garden.xml", and "garden.xml*" while changes are
// unsaved. The cached name is shared by all calls, whichever window they name.
void updateWindowTitle(MainWindow *window, bool modified)
{
    // Told of every change a step makes, thousands for a step on a large document: the file's
    // name is taken again only when the file is another.
    static QString lastFile;
    static QString name = QStringLiteral("未命名");
    const QString file = ConfigUtil::currentConfig()->props()->lastFile();
    // Qt treats a null and an empty string as equal, so the isNull comparison is needed to notice
    // a change between the two.
    if (file != lastFile || file.isNull() != lastFile.isNull()) {
        lastFile = file;
        name = QFileInfo(file).fileName();
        if (name.isEmpty())
            name = QStringLiteral("未命名");
    }
    QString title = name;
    // typing held for the document is an unsaved change too
    if (modified || typingHeld())
        title += QLatin1Char('*');
    window->setWindowTitle(title);
}

void saveConfigOnClose(MainWindow *, QCloseEvent *) { ConfigUtil::saveToFile(); }

void selectDocumentOnInitComplete(MainWindow *window) { basic::OnSelectedDocument::fire(window); }

} // namespace ui

namespace trace {

FunctionTrace *functionTraceModule = nullptr;

void registerFunctionTrace()
{
    registerModule<doc::OnFunctionStart, FunctionTrace>(functionTraceModule, [](FunctionTrace *) -> GU * {
        return makeWhile(always, makeSequence({doc::OnFunctionStart::create(&traceFunctionStart)}));
    });
}

void traceFunctionStart(MainWindow *, QString) {}

} // namespace trace

}}} // namespace com::vorlen::pinwell
