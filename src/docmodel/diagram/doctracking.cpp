#include "docmodel/diagram/doctracking.h"

#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/docactions.h"
#include "docmodel/diagram/docsaving.h"
#include "docmodel/diagram/singledocutil.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>

#include <cstdio>

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::elementCast;
using ::com::vorlen::doc::KindOwner;
using ::com::vorlen::doc::NewDocumentElement;
using ::com::vorlen::doc::OpDelete;
using ::com::vorlen::doc::OperationType;
using ::com::vorlen::doc::OpUpdate;
using ::com::vorlen::pinwell::config::ConfigProps;
using ::com::vorlen::pinwell::config::ConfigUtil;
using ::com::vorlen::pinwell::ui::OnDocInit;
using ::com::vorlen::pinwell::ui::OnNewDoc;
using ::com::vorlen::pinwell::ui::OnUpdateCurrentDocument;
using ::com::vorlen::pinwell::ui::crud::OnFinishEditNote;
using ::com::vorlen::utils::GU;
using ::com::vorlen::utils::makeSequence;
using ::com::vorlen::utils::makeWhile;

InitRelationLayers *initRelationLayersModule = nullptr;
DocDataChanged *docDataChangedModule = nullptr;
AutoSave *autoSaveModule = nullptr;

namespace {

DocDataChangedCtx *docDataChangedSingleton = nullptr;
AutoSaveCtx *autoSaveSingleton = nullptr;
[[maybe_unused]] const bool createdAtLoad =
    (loadTimeInstance(docDataChangedSingleton), loadTimeInstance(autoSaveSingleton), true);

constexpr int autoSaveDelay = 5000;

std::function<void(quint64)> &pictureRelease()
{
    static std::function<void(quint64)> release;
    return release;
}

ConfigProps *configProps() { return ConfigUtil::currentConfig()->props(); }


void rebuild(MainWindow *window, std::initializer_list<RebuildTarget> targets)
{
    if (!window)
        return;
    for (RebuildTarget t : targets)
        window->rebuild(t);
}

void dropCachedPicture(ShapeRef *ref)
{
    if (ref->pixmap() == 0)
        return;
    if (pictureRelease())
        pictureRelease()(ref->pixmap());
    ref->setPixmap(0);
}

// A name beside `path` that no file has yet: "config.json.unreadable", then ".unreadable.1" ...
QString asideName(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable");
    QString name = base;
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = base + QLatin1Char('.') + QString::number(i);
    return name;
}

void say(const QString &text) { std::fprintf(stderr, "pinwell: %s\n", text.toLocal8Bit().constData()); }

// A test that drives the program decides when auto-save may come: while the file that
// PINWELL_AUTOSAVE_HOLD names exists, a save that falls due waits, as it does behind a question.
bool heldByTest()
{
    static const QString hold = QString::fromLocal8Bit(qgetenv("PINWELL_AUTOSAVE_HOLD"));
    return !hold.isEmpty() && QFileInfo::exists(hold);
}

// "config.json" exists but does not load. Its ".bak" copy stands in when it loads; either way
// the unreadable file is moved aside first, since the next save of the configuration would write
// over it and, one save later, over its copy.
void recoverUnreadableConfig(const QString &path)
{
    const QString aside = asideName(path);
    const bool moved = QFile::rename(path, aside);
    const bool fromBackup = ConfigUtil::instance()->load(path + QStringLiteral(".bak"));
    const QString using_ = fromBackup ? QStringLiteral("the settings of %1.bak").arg(path)
                                      : QStringLiteral("the default settings");
    if (moved)
        say(QStringLiteral("%1 could not be read; it was moved to %2 and %3 are used.").arg(path, aside, using_));
    else
        say(QStringLiteral("%1 could not be read nor moved aside; %2 are used.").arg(path, using_));
}

} // namespace

AutoSaveCtx::AutoSaveCtx()
    : now([] { return QDateTime::currentMSecsSinceEpoch(); }),
      postDelayed([](std::function<void()> f, int delay) { postToMainWindow(std::move(f), delay); })
{
}

DocDataChangedCtx *docDataChangedCtx() { return loadTimeInstance(docDataChangedSingleton); }

EditSurvivesConfigChanges::EditSurvivesConfigChanges() { ++docDataChangedCtx()->editKeepingScopes; }
EditSurvivesConfigChanges::~EditSurvivesConfigChanges() { --docDataChangedCtx()->editKeepingScopes; }
bool EditSurvivesConfigChanges::active() { return docDataChangedCtx()->editKeepingScopes > 0; }

namespace {

// What the open DocChangesHeld scopes hold.
struct HeldChanges {
    MainWindow *window = nullptr;
    bool documentChanged = false;
    QList<QPointer<SingleDocDocumentElement>> updated;
    // where each is in `updated` (an address taken again by a new element holds it afresh)
    QHash<const SingleDocDocumentElement *, int> seen;
};

HeldChanges &heldChanges()
{
    static HeldChanges held;
    return held;
}

} // namespace

DocChangesHeld::DocChangesHeld(bool updates) : m_updates(updates)
{
    DocDataChangedCtx *ctx = docDataChangedCtx();
    ++ctx->changesHeldScopes;
    if (updates)
        ++ctx->updatesHeldScopes;
}

DocChangesHeld::~DocChangesHeld()
{
    DocDataChangedCtx *ctx = docDataChangedCtx();
    if (m_updates)
        --ctx->updatesHeldScopes;
    if (--ctx->changesHeldScopes > 0)
        return;
    // taken first: what the listeners change now is told as it comes
    HeldChanges held;
    std::swap(held, heldChanges());
    if (held.documentChanged)
        OnUpdateCurrentDocument::fire(held.window, true);
    for (const QPointer<SingleDocDocumentElement> &e : qAsConst(held.updated)) {
        if (e && e->isAlive())
            OnSingleDocChanged::fire(e.data());
    }
}
AutoSaveCtx *autoSaveCtx() { return loadTimeInstance(autoSaveSingleton); }

void setCachedPictureRelease(std::function<void(quint64)> release) { pictureRelease() = std::move(release); }

// --- modules -----------------------------------------------------------------------------

void registerInitRelationLayers()
{
    registerModule<AppStart, InitRelationLayers>(initRelationLayersModule, [](InitRelationLayers *) -> GU * {
        return makeSequence({AppStart::create(&loadOrCreateConfig),
                             makeWhile(always, OnNewDoc::create(&createDefaultLayers))});
    });
}

void registerDocDataChanged()
{
    registerModule<OnDocInit, DocDataChanged>(docDataChangedModule, [](DocDataChanged *) -> GU * {
        return makeWhile(always, OnDocInit::create(&installChangeListeners));
    });
}

void registerAutoSave()
{
    registerModule<AppStart, AutoSave>(autoSaveModule, [](AutoSave *) -> GU * {
        return makeSequence({AppStart::create([] {}),
                             makeWhile(always, OnUpdateCurrentDocument::create(&requestAutoSave))});
    });
}

// --- relation layers and the configuration at start ---------------------------------------

QList<QColor *> defaultLayerPalette()
{
    static const int rgb[10][3] = {{80, 80, 80},    {255, 0, 0},     {230, 230, 0},  {80, 255, 0},
                                   {0, 0, 255},     {100, 200, 255}, {255, 100, 200}, {250, 150, 0},
                                   {50, 180, 150},  {150, 100, 250}};
    QList<QColor *> palette;
    for (const auto &c : rgb)
        palette.append(new QColor(c[0], c[1], c[2], 255));
    return palette;
}

void createDefaultLayers()
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    const QList<QColor *> palette = defaultLayerPalette();
    for (int i = 0; i < palette.size(); ++i) {
        Layer *layer = SingleDocUtil::instance()->createLayer(doc);
        layer->modifyLayerNo(i);
        layer->modifyDescription(QStringLiteral("层") + QString::number(i));
        layer->modifyColor(palette.at(i));
    }
}

void loadOrCreateConfig()
{
    const QString path = ConfigUtil::filePath();
    if (!path.isEmpty()) {
        if (!QFileInfo::exists(path))
            ConfigUtil::instance()->save(path);
        else if (!ConfigUtil::instance()->load(path))
            recoverUnreadableConfig(path);
    }
    createDefaultLayers();
}

// --- change tracking ---------------------------------------------------------------------

void installChangeListeners(MainWindow *window)
{
    ConfigUtil::saveToFile();
    ConfigUtil::instance()->setListener(
        [window](NewDocumentElement *e, OperationType type) { configChangeListener(window, e, type); });
    // The previous document's listener goes first: what the outline adds to a document it shows
    // for the first time (its root folder) is part of making the document, not a change of it.
    SingleDocUtil::instance()->setListener(nullptr);
    rebuild(window, {RebuildTarget::Outline});
    SingleDocUtil::instance()->setListener(
        [window](NewDocumentElement *e, OperationType type) { markDocumentChanged(window, e, type); });
    rebuild(window, {RebuildTarget::ConfigWindow, RebuildTarget::ConfigToolPanel, RebuildTarget::ConfigPropPanel,
                     RebuildTarget::PropertiesToolPanel, RebuildTarget::PropertiesWindow});
    // What making the document posted is built now: a refresh still queued would build the
    // panels a second time (after "新建" at 10,000 notes, into the holes the old document's
    // freeing is about to widen)
    DocDataChangedCtx *ctx = docDataChangedCtx();
    ctx->refreshDue = false;
    ctx->outlineRefreshPending = false;
}

void markDocumentChanged(MainWindow *window, NewDocumentElement *element, OperationType type)
{
    const bool holding = docDataChangedCtx()->changesHeldScopes > 0;
    const bool holdingUpdates = docDataChangedCtx()->updatesHeldScopes > 0;
    if (holding) {
        heldChanges().window = window;
        heldChanges().documentChanged = true;
    } else {
        OnUpdateCurrentDocument::fire(window, true);
    }
    configProps()->setModified(true);
    auto *e = element && element->kind() == KindOwner ? elementCast<SingleDocDocumentElement>(element) : nullptr;
    if (e) {
        const int code = e->typeCode();
        if (type == OpUpdate) {
            if (!holdingUpdates) {
                OnSingleDocChanged::fire(e);
            } else if (e->isAlive()) {
                HeldChanges &held = heldChanges();
                const auto at = held.seen.constFind(e);
                if (at == held.seen.constEnd() || held.updated.at(at.value()) != e) {
                    held.seen.insert(e, held.updated.size());
                    held.updated.append(e);
                }
            }
            // the placements' painted marks are already cleared where the update was reported
            if (code == TypeShapeRef)
                dropCachedPicture(static_cast<ShapeRef *>(e));
        }
        if (code == TypeShapeRef && type == OpDelete)
            dropCachedPicture(static_cast<ShapeRef *>(e));
        if (code == TypeTopic || code == TypeTopicFolder || code == TypeTopicRef)
            docDataChangedCtx()->outlineRefreshPending = true;
    }
    DocDataChangedCtx *ctx = docDataChangedCtx();
    ctx->refreshDue = true;
    if (ctx->refreshPosted)
        return;
    ctx->refreshPosted = true;
    postToMainWindow([window] { refreshAfterDocumentChange(window); });
}

void refreshAfterDocumentChange(MainWindow *window)
{
    DocDataChangedCtx *ctx = docDataChangedCtx();
    ctx->refreshPosted = false;
    if (!ctx->refreshDue)
        return;
    ctx->refreshDue = false;
    rebuild(window, {RebuildTarget::PropertiesToolPanel, RebuildTarget::PropertiesWindow});
    if (ctx->outlineRefreshPending)
        rebuild(window, {RebuildTarget::Outline});
    ctx->outlineRefreshPending = false;
}

void configChangeListener(MainWindow *window, NewDocumentElement *, OperationType)
{
    if (!EditSurvivesConfigChanges::active())
        OnFinishEditNote::fire(mainWindow());
    DocDataChangedCtx *ctx = docDataChangedCtx();
    if (ctx->configSavePosted)
        return;
    ctx->configSavePosted = true;
    postToMainWindow([window] { saveConfigDeferred(window); });
}

void saveConfigDeferred(MainWindow *window)
{
    ConfigUtil::saveToFile();
    rebuild(window, {RebuildTarget::ConfigWindow, RebuildTarget::ConfigToolPanel, RebuildTarget::ConfigPropPanel});
    docDataChangedCtx()->configSavePosted = false;
}

// --- auto-save ---------------------------------------------------------------------------

void requestAutoSave(MainWindow *, bool modified)
{
    if (modified && !configProps()->lastFile().isEmpty())
        scheduleAutoSave();
}

namespace {
void postAutoSave(qint64 requestTime, qint64 delay)
{
    AutoSaveCtx *ctx = autoSaveCtx();
    ctx->requestPosted = true;
    ctx->postDelayed([requestTime] { runAutoSave(requestTime); }, int(qBound<qint64>(0, delay, autoSaveDelay)));
}

// Waiting is no change: the request keeps its time, so that a save failing meanwhile can still
// drop it.
void retryAutoSaveLater()
{
    AutoSaveCtx *ctx = autoSaveCtx();
    if (!ctx->requestPosted)
        postAutoSave(ctx->lastRequestTime, autoSaveDelay);
}
} // namespace

void scheduleAutoSave()
{
    // A document of thousands of elements announces each of them when it is replaced: one
    // timer in flight instead of one per announcement.
    AutoSaveCtx *ctx = autoSaveCtx();
    ctx->lastRequestTime = ctx->now();
    if (!ctx->requestPosted)
        postAutoSave(ctx->lastRequestTime, autoSaveDelay);
}

void runAutoSave(qint64 requestTime)
{
    AutoSaveCtx *ctx = autoSaveCtx();
    ctx->requestPosted = false;
    if (ctx->lastRequestTime < 0)
        return;
    if (requestTime != ctx->lastRequestTime) {
        // Superseded: wait until five seconds after the latest request.
        postAutoSave(ctx->lastRequestTime, ctx->lastRequestTime + autoSaveDelay - ctx->now());
        return;
    }
    // one save at a time: this one follows the save under way
    if (ctx->saving || documentSaveUnderWay()) {
        retryAutoSaveLater();
        return;
    }
    // Behind a question the file must stay as it is: "不保存" keeps what the file holds. Typing
    // held outside the document is part of it and not in it yet; a note edited in place is in
    // the middle of its change, while one open in the markup editor holds nothing but that typing.
    const bool editedInPlace = SingleDocUtil::currentDocument()->editingNoteRef() && !noteEditedApart();
    if (ctx->dialogOpen || openModalDialogs() > 0 || editedInPlace || typingHeld()
        || QGuiApplication::mouseButtons() != Qt::NoButton || heldByTest()) {
        retryAutoSaveLater();
        return;
    }
    const QString lastFile = configProps()->lastFile();
    // Nothing to save: a just-opened document written back would replace the real ".bak".
    if (lastFile.isEmpty() || !configProps()->modified())
        return;
    copyViewIntoDocument();
    startAutoSaveWrite(lastFile);
}

void dropAutoSaveRequest() { autoSaveCtx()->lastRequestTime = -1; }

namespace {

void finishAutoSaveWrite(const QString &path, QPointer<SingleDoc> root, WriteOutcome outcome, bool unchanged)
{
    autoSaveCtx()->saving = false;
    // Another program wrote the file since this window read or wrote it: its work stays, the
    // document stays modified, and "保存" asks.
    if (outcome == WriteOutcome::ChangedElsewhere)
        return;
    if (outcome == WriteOutcome::Failed) {
        showInformation(QStringLiteral("保存失败！"));
        return;
    }
    // another document since: what was saved was the one before
    if (root != SingleDocUtil::currentDocument() || configProps()->lastFile() != path)
        return;
    // changed while the file was written: still modified, and saved again later
    if (unchanged)
        configProps()->setModified(false);
    else
        scheduleAutoSave();
    ui::npc()->fileInUse(path);
    // a change made meanwhile keeps the title's "*"
    OnUpdateCurrentDocument::fire(mainWindow(), configProps()->modified());
}

} // namespace

void startAutoSaveWrite(const QString &path)
{
    QPointer<SingleDoc> root = SingleDocUtil::currentDocument();
    DocumentSave save;
    save.path = path;
    save.automatic = true;
    save.restartOnChange = false;
    save.done = [path, root](WriteOutcome outcome, bool unchanged) {
        finishAutoSaveWrite(path, root, outcome, unchanged);
    };
    // changed (or replaced) since the text was begun, or a save the user asked for took its
    // place: left for the next auto-save
    save.givenUp = [root] {
        autoSaveCtx()->saving = false;
        if (root == SingleDocUtil::currentDocument())
            scheduleAutoSave();
    };
    autoSaveCtx()->saving = true;
    startDocumentSave(std::move(save));
}

}}}} // namespace com::vorlen::pinwell::doc
