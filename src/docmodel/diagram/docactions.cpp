#include "docmodel/diagram/docactions.h"

#include "shell/events/crudevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/offthread.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/docsaving.h"
#include "docmodel/diagram/doctracking.h"
#include "docmodel/diagram/singledocutil.h"

#include <QDir>
#include <QPointer>

namespace com { namespace vorlen { namespace pinwell { namespace ui {

using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::doc::SingleDoc;
using ::com::vorlen::pinwell::doc::SingleDocUtil;
using ::com::vorlen::pinwell::ui::crud::OnFinishEditNote;
using ::com::vorlen::pinwell::ui::framework::OnNewDocAction;
using ::com::vorlen::pinwell::ui::framework::OnOpenDocAction;
using ::com::vorlen::pinwell::ui::framework::OnSaveAsDocAction;
using ::com::vorlen::pinwell::ui::framework::OnSaveDocAction;
using ::com::vorlen::utils::GU;
using ::com::vorlen::utils::makeWhile;

NewDoc *newDocModule = nullptr;
LoadDoc *loadDocModule = nullptr;
SaveDoc *saveDocModule = nullptr;
SaveAsDoc *saveAsDocModule = nullptr;

namespace {

Npc *npcSingleton = nullptr;
[[maybe_unused]] const bool createdAtLoad = (loadTimeInstance(npcSingleton), true);

const QString draftFilter = QStringLiteral("草图 (*.draft)");

// Read each time: a load of "config.json" replaces the tree.
ConfigProps *configProps() { return ConfigUtil::currentConfig()->props(); }

int withoutWaitingScopes = 0;

// The unsaved-changes question; false when the action must stop.
bool mayReplaceDocument(MainWindow *window)
{
    return settleUnsavedChanges(window, [] { return documentUnsaved(); });
}

// Another program wrote the file since this window read or wrote it: the user decides whether
// it is written over (0), the document saved under another name (1), or nothing done (2).
int askAboutChangedFile(const QString &path)
{
    return askOverwriteSaveAsCancel(
        QStringLiteral("文件已被其他程序修改：%1\n是否覆盖？").arg(QDir::toNativeSeparators(path)));
}

// Before a save replaces the file, the question above when it applies. True when the save may
// go on.
bool mayReplaceFile(MainWindow *window, const QString &path)
{
    if (!SingleDocUtil::instance()->fileChangedElsewhere(path))
        return true;
    switch (askAboutChangedFile(path)) {
    case 0:
        return true;
    case 1:
        OnSaveAsDocAction::fire(window);
        return false;
    default:
        return false;
    }
}

// Saves that run to their end inside the action wait for the saves under way first; an
// auto-save whose text is not written yet gives way to them.
void finishSavesUnderWay()
{
    doc::giveUpAutoSaveText();
    doc::finishDocumentSaves();
}

// The end of a save that went well: the document is the file at path, and unsaved only when it
// changed after its text was written.
void savedTo(MainWindow *window, const QString &path, bool unchanged)
{
    if (unchanged)
        configProps()->setModified(false);
    npc()->fileInUse(path);
    OnUpdateCurrentDocument::fire(window, configProps()->modified());
}

// "保存" of a document with a file, without waiting. The file another program changed meanwhile
// is found on the writing thread, and the question comes when the text is done.
void saveToLastFileWithoutWaiting(MainWindow *window, const QString &path, bool keepChangedFile)
{
    QPointer<SingleDoc> root = SingleDocUtil::currentDocument();
    doc::DocumentSave save;
    save.path = path;
    save.keepChangedFile = keepChangedFile;
    save.done = [window, path, root](doc::WriteOutcome outcome, bool unchanged) {
        if (outcome == doc::WriteOutcome::Failed) {
            if (unchanged)
                doc::dropAutoSaveRequest();
            showInformation(QStringLiteral("保存失败！"));
            return;
        }
        // another document since, or the document has another file now
        if (root != SingleDocUtil::currentDocument() || configProps()->lastFile() != path)
            return;
        if (outcome == doc::WriteOutcome::ChangedElsewhere) {
            switch (askAboutChangedFile(path)) {
            case 0:
                saveToLastFileWithoutWaiting(window, path, false);
                return;
            case 1: {
                const SaveWithoutWaiting scope;
                OnSaveAsDocAction::fire(window);
                return;
            }
            default:
                return;
            }
        }
        savedTo(window, path, unchanged);
    };
    doc::startDocumentSave(std::move(save));
}

void saveWithoutWaiting(MainWindow *window)
{
    // what the auto-save would write, this save writes
    doc::giveUpAutoSaveText();
    if (doc::documentSaveUnderWay()) {
        // It may still give the document its file ("另存"): this save follows it.
        doc::afterDocumentSaves(QStringLiteral("save"), [window] {
            const SaveWithoutWaiting scope;
            saveWithoutWaiting(window);
        });
        return;
    }
    const QString lastFile = configProps()->lastFile();
    if (!lastFile.isEmpty()) {
        doc::copyViewIntoDocument();
        saveToLastFileWithoutWaiting(window, lastFile, true);
        return;
    }
    FileSelectInfo info;
    info.path = chooseSaveFile(QStringLiteral("选择保存的文件"), QString(), draftFilter);
    info.chosen = !info.path.isEmpty();
    if (!info.chosen)
        return;
    const QString path = info.path;
    configProps()->modifyLastFile(path);
    doc::copyViewIntoDocument();
    QPointer<SingleDoc> root = SingleDocUtil::currentDocument();
    doc::DocumentSave save;
    save.path = path;
    // chosen in the dialog, which asked before a file was replaced
    save.keepChangedFile = false;
    save.done = [window, path, root](doc::WriteOutcome outcome, bool unchanged) {
        // The document keeps the chosen file ("lastFile") and its changes.
        if (outcome != doc::WriteOutcome::Written) {
            if (unchanged)
                doc::dropAutoSaveRequest();
            showInformation(QStringLiteral("保存失败！"));
            return;
        }
        if (root != SingleDocUtil::currentDocument() || configProps()->lastFile() != path)
            return;
        ConfigUtil::addRecentFile(window);
        savedTo(window, path, unchanged);
    };
    doc::startDocumentSave(std::move(save));
}

// The link-colour button shows the selected relation layer; an index that names no layer
// leaves the button as it is.
void showLinkColour(MainWindow *window)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    const int index = doc->props()->selectedLayer();
    const auto *layers = doc->layerList();
    if (window && index >= 0 && index < layers->count())
        window->setLinkColorButton(QString(), layers->at(index)->color());
    updateCanvas(window);
}

void copyViewIntoConfig()
{
    auto *view = SingleDocUtil::currentDocument()->props();
    ConfigProps *props = configProps();
    props->setCenterX(view->cX());
    props->setCenterY(view->cY());
    props->setZoom(view->zm());
}

// A document without a paint order gets one: shapes, then notes, then links, each in list order.
void rebuildPaintOrder()
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    if (doc->zOrderRefList()->count() > 0)
        return;
    SingleDocUtil *util = SingleDocUtil::instance();
    for (auto *ref : doc->shapeRefList()->list())
        util->createZOrderRef(doc, ref);
    for (auto *ref : doc->noteRefList()->list())
        util->createZOrderRef(doc, ref);
    for (auto *ref : doc->linkRefList()->list())
        util->createZOrderRef(doc, ref);
}

void startHistoryAfresh()
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->commit();
    util->clearHistory();
}

template <class M, class E, class Handler>
void registerResident(M *&slot, Handler handler)
{
    registerModule<E, M>(slot, [handler](M *) -> GU * { return makeWhile(always, E::create(handler)); });
}

} // namespace

Npc *npc() { return loadTimeInstance(npcSingleton); }

void Npc::fileInUse(const QString &path)
{
    function.newDocument = false;
    function.docName = path;
    function.docPath = path;
}

void registerNewDoc() { registerResident<NewDoc, OnNewDocAction>(newDocModule, &newDocumentAction); }
void registerLoadDoc() { registerResident<LoadDoc, OnOpenDocAction>(loadDocModule, &openDocumentAction); }
void registerSaveDoc() { registerResident<SaveDoc, OnSaveDocAction>(saveDocModule, &saveDocumentAction); }
void registerSaveAsDoc() { registerResident<SaveAsDoc, OnSaveAsDocAction>(saveAsDocModule, &saveDocumentAsAction); }

void newDocumentAction(MainWindow *window)
{
    OnFinishEditNote::fire(window);
    if (!mayReplaceDocument(window))
        return;
    configProps()->modifyLastFile(QString());
    OnUpdateCurrentDocument::fire(window, true);
    SingleDocUtil::instance()->newDocument();
    OnNewDoc::fire();
    startHistoryAfresh();
    configProps()->setModified(false);
    FunctionContext &f = npc()->function;
    f.newDocument = true;
    f.docName = QStringLiteral("未命名");
    f.docPath.clear();
    OnUpdateCurrentDocument::fire(window, false);
    OnDocInit::fire(window);
    showLinkColour(window);
    giveFreedMemoryBack();
}

void openDocumentAction(MainWindow *window, const QString &requested)
{
    OnFinishEditNote::fire(window);
    if (!mayReplaceDocument(window))
        return;
    QString path = requested;
    if (path.isEmpty()) {
        FileSelectInfo info;
        info.path = chooseOpenFile(QStringLiteral("选择打开的文件"), QString(), draftFilter);
        info.chosen = !info.path.isEmpty();
        if (!info.chosen)
            return;
        path = info.path;
    }
    configProps()->modifyLastFile(path);
    SingleDocUtil::instance()->newDocument();
    if (!SingleDocUtil::instance()->load(path)) {
        // The document is now empty: nothing may save it over the file that failed to read. The
        // question about the previous document was asked already, so the new document follows
        // at once, without one; it is complete before the message's own event loop runs the
        // work its replacement left behind.
        configProps()->modifyLastFile(QString());
        configProps()->setModified(false);
        OnNewDocAction::fire(window);
        showInformation(QStringLiteral("读取文件失败！"));
        return;
    }
    ConfigUtil::addRecentFile(window);
    copyViewIntoConfig();
    rebuildPaintOrder();
    startHistoryAfresh();
    configProps()->setModified(false);
    npc()->fileInUse(path);
    OnUpdateCurrentDocument::fire(window, false);
    OnDocInit::fire(window);
    showLinkColour(window);
    giveFreedMemoryBack();
}

SaveWithoutWaiting::SaveWithoutWaiting() { ++withoutWaitingScopes; }
SaveWithoutWaiting::~SaveWithoutWaiting() { --withoutWaitingScopes; }
bool SaveWithoutWaiting::active() { return withoutWaitingScopes > 0; }

bool documentUnsaved() { return configProps()->modified() || doc::documentSaveUnderWay(); }

void saveDocumentAction(MainWindow *window)
{
    OnFinishEditNote::fire(window);
    writeBackHeldTyping();
    if (SaveWithoutWaiting::active()) {
        saveWithoutWaiting(window);
        return;
    }
    const bool savesUnderWay = doc::documentSaveUnderWay();
    finishSavesUnderWay();
    const QString lastFile = configProps()->lastFile();
    // What was under way saved the document as it is: once is enough, and the ".bak" copy keeps
    // the version before.
    if (savesUnderWay && !lastFile.isEmpty() && !configProps()->modified())
        return;
    if (!lastFile.isEmpty()) {
        if (!mayReplaceFile(window, lastFile))
            return;
        doc::copyViewIntoDocument();
        if (!SingleDocUtil::instance()->save(lastFile)) {
            doc::dropAutoSaveRequest();
            showInformation(QStringLiteral("保存失败！"));
            return;
        }
        configProps()->setModified(false);
        npc()->fileInUse(lastFile);
        OnUpdateCurrentDocument::fire(window, false);
        return;
    }
    FileSelectInfo info;
    info.path = chooseSaveFile(QStringLiteral("选择保存的文件"), QString(), draftFilter);
    info.chosen = !info.path.isEmpty();
    if (!info.chosen)
        return;
    configProps()->modifyLastFile(info.path);
    const bool wasModified = configProps()->modified();
    configProps()->setModified(false);
    doc::copyViewIntoDocument();
    if (!SingleDocUtil::instance()->save(info.path)) {
        // A failed save must not look saved.
        configProps()->setModified(wasModified || configProps()->modified());
        doc::dropAutoSaveRequest();
        showInformation(QStringLiteral("保存失败！"));
        return;
    }
    ConfigUtil::addRecentFile(window);
    configProps()->setModified(false);
    npc()->fileInUse(info.path);
    OnUpdateCurrentDocument::fire(window, false);
}

void saveDocumentAsAction(MainWindow *window)
{
    OnFinishEditNote::fire(window);
    writeBackHeldTyping();
    const bool waits = !SaveWithoutWaiting::active();
    if (waits)
        finishSavesUnderWay();
    FileSelectInfo info;
    info.path = chooseSaveFile(QStringLiteral("选择另存的文件"), QString(), draftFilter);
    info.chosen = !info.path.isEmpty();
    if (!info.chosen)
        return;
    if (!waits) {
        // after the saves under way, in line
        const QString path = info.path;
        QPointer<SingleDoc> root = SingleDocUtil::currentDocument();
        doc::DocumentSave save;
        save.path = path;
        save.keepChangedFile = false;
        save.done = [window, path, root](doc::WriteOutcome outcome, bool unchanged) {
            if (outcome != doc::WriteOutcome::Written) {
                showInformation(QStringLiteral("保存失败！"));
                return;
            }
            if (root != SingleDocUtil::currentDocument())
                return;
            // Still naming the previous file: that one goes to the front of the recent list.
            ConfigUtil::addRecentFile(window);
            configProps()->modifyLastFile(path);
            savedTo(window, path, unchanged);
        };
        doc::startDocumentSave(std::move(save));
        return;
    }
    if (!SingleDocUtil::instance()->save(info.path)) {
        showInformation(QStringLiteral("保存失败！"));
        return;
    }
    // Still naming the previous file: that one goes to the front of the recent list.
    ConfigUtil::addRecentFile(window);
    configProps()->modifyLastFile(info.path);
    configProps()->setModified(false);
    npc()->fileInUse(info.path);
    OnUpdateCurrentDocument::fire(window, false);
}

}}}} // namespace com::vorlen::pinwell::ui

namespace com { namespace vorlen { namespace pinwell { namespace doc {

void copyViewIntoDocument()
{
    auto *props = config::ConfigUtil::currentConfig()->props();
    SingleDocProps *view = SingleDocUtil::currentDocument()->props();
    view->modifyCX(props->centerX());
    view->modifyCY(props->centerY());
    view->modifyZm(props->zoom());
}

}}}} // namespace com::vorlen::pinwell::doc
