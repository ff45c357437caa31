/*
 * Keeps the one live configuration tree and moves it between memory, a JSON file and recorded
 * operations. A single util and a single root sit behind file-level pointers: currentConfig()
 * hands out the root, while load() and createConfig() swap it through rootSlot(). The factories
 * build an element, attach the util, place it in a Config and then record its creation;
 * applyOperation() replays recorded changes by class name. addRecentFile() builds on the same
 * factories to keep the recent-file list ordered and bounded. Since the root can be swapped, a
 * Config pointer should be fetched again after load() or createConfig().
 */
#include "docmodel/config/configutil.h"

#include "shell/modules/singletons.h"

#include <QCoreApplication>
#include <QJsonObject>

#include "shell/events/menuevents.h"

namespace com { namespace vorlen { namespace pinwell { namespace config {

using namespace ::com::vorlen::doc;

ConfigUtil::ConfigUtil() = default;
ConfigUtil::~ConfigUtil() = default;

namespace {
// Created at load; the root is attached to the util by the first currentConfig().
ConfigUtil *utilSingleton = nullptr;
Config *rootSingleton = nullptr;
// Both pointers are constant-initialised to null, so a static initializer in another translation
// unit that calls instance() first finds null, and what it stores is not overwritten when this
// line runs. The comma operator fixes the order: util first, then root.
[[maybe_unused]] const bool createdAtLoad = (loadTimeInstance(utilSingleton), loadTimeInstance(rootSingleton), true);
} // namespace

ConfigUtil *ConfigUtil::instance() { return loadTimeInstance(utilSingleton); }

// Returns the pointer by reference so that load() and createConfig() can assign a new root. A root
// read here may still lack its util; currentConfig() attaches it.
Config *&ConfigUtil::rootSlot()
{
    loadTimeInstance(rootSingleton);
    return rootSingleton;
}

Config *ConfigUtil::currentConfig()
{
    Config *root = rootSlot();
    // Checked on each call rather than once, because the slot may hold a different root since the
    // last call.
    if (!root->util())
        root->setUtil(instance());
    return root;
}

namespace {
QString &filePathOverride()
{
    // A function-local static is constructed on first use, so setFilePath() also works from
    // another file's static initializer.
    static QString path;
    return path;
}
} // namespace

QString ConfigUtil::filePath()
{
    if (!filePathOverride().isEmpty())
        return filePathOverride();
    // applicationDirPath() needs the application object and yields an empty string without it,
    // which would turn the result into "/config.json" at the root of the file system.
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/config.json");
}

// An empty path drops the override, since filePath() tests it with isEmpty().
void ConfigUtil::setFilePath(const QString &path) { filePathOverride() = path; }

// --- enumerations, kinds, classes --------------------------------------------------------

QString ConfigUtil::enumToString(const QString &enumName, NewDeProp *property)
{
    return enumText(configEnumTable(), enumName, property);
}

void ConfigUtil::stringToEnum(NewDeProp *property, const QString &enumName, const QString &text)
{
    setEnumFromText(configEnumTable(), property, enumName, text);
}

int ConfigUtil::propertyKind(const QString &className, const QString &memberName)
{
    if (className == QLatin1String("Config")) {
        if (memberName == QLatin1String("props") || memberName == QLatin1String("options"))
            return KindOwner;
        if (memberName == QLatin1String("recentFile") || memberName == QLatin1String("templateFile"))
            return KindOwnerList;
    } else if (className == QLatin1String("ConfigProps")) {
        if (memberName == QLatin1String("currentTool") || memberName == QLatin1String("textMode")
            || memberName == QLatin1String("shapeMLMode") || memberName == QLatin1String("dblclkAction"))
            return KindReference;
    }
    // Everything not named above counts as a plain property, including each member of RecentFile,
    // TemplateFile and ConfigOptions and any unknown class.
    return KindProperty;
}

NewDocumentElement *ConfigUtil::createByTypeName(const QString &typeName)
{
    if (typeName == QLatin1String("ConfigProps"))
        return new ConfigProps();
    if (typeName == QLatin1String("RecentFile"))
        return new RecentFile();
    if (typeName == QLatin1String("TemplateFile"))
        return new TemplateFile();
    if (typeName == QLatin1String("ConfigOptions"))
        return new ConfigOptions();
    // An unknown name also gives a Config, so a caller cannot detect a bad type name by testing
    // for null. Unlike the factories below, this neither attaches a util nor records anything.
    return new Config();
}

// --- file --------------------------------------------------------------------------------

bool ConfigUtil::load(const QString &path)
{
    Config *read = loadRootFile(path, &currentConfig);
    if (!read)
        return false;
    // The slot is assigned after the read has succeeded, so a failed read leaves the root in use
    // untouched.
    rootSlot() = read;
    return true;
}

bool ConfigUtil::save(const QString &path) { return saveRootFile(path, configToJson(currentConfig())); }

bool ConfigUtil::saveToFile()
{
    const QString path = filePath();
    // The empty-path test comes first and short-circuits, so save() is not entered without a
    // target.
    return !path.isEmpty() && instance()->save(path);
}

// --- replay ------------------------------------------------------------------------------

void ConfigUtil::applyOperation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                                const QJsonValue &jsonA, int indexA, const QJsonValue &jsonB, int indexB)
{
    if (type == ::com::vorlen::doc::OpSetReference) {
        replaySetReference(key, parentOid, jsonB);
        return;
    }
    // Reference changes were handled above because they need just the key, the parent and the new
    // value; from here on the class name decides what is replayed.
    const QString className = replayedClassName(type, jsonA, jsonB);
    const bool recent = className == QLatin1String("RecentFile");
    const bool listed = recent || className == QLatin1String("TemplateFile");
    if (type == ::com::vorlen::doc::OpUpdate) {
        if (listed || className == QLatin1String("ConfigProps") || className == QLatin1String("ConfigOptions")) {
            // The stored build stamp is not undone with the other settings; properties that
            // are not saved are not in the JSON and keep their values for the run.
            replayProperties(as<NewDeOwner>(context, oid), jsonB, {QStringLiteral("version")});
        }
        return;
    }
    // Past the update case only list entries are replayed. ConfigProps and ConfigOptions sit in
    // single slots of the root, so other operations on them stop here.
    if (!listed)
        return;
    replayListItem(
        type, key, parentOid, oid, jsonB, indexB,
        [this, recent](const QJsonValue &json) -> NewDeOwner * {
            if (recent)
                return jsonToRecentFile(json);
            return jsonToTemplateFile(json);
        },
        [recent](NewDocumentElement *holder) -> ::com::vorlen::doc::NewDeOwnerListBase * {
            // A holder that is not a Config has neither list, which is reported as null. The flag
            // captured here also chose the JSON reader above, so an entry's type and its list stay
            // matched.
            auto *config = dynamic_cast<Config *>(holder);
            if (!config)
                return nullptr;
            if (recent)
                return config->recentFileList();
            return config->templateFileList();
        });
}

// --- factories ---------------------------------------------------------------------------

ConfigProps *ConfigUtil::createConfigProps(Config *parent)
{
    auto *e = new ConfigProps();
    e->setUtil(this);
    Config *p = parent ? parent : currentConfig();
    p->setProps(e);
    // Recording comes last, once the element has its util and its place. The index is -1 because
    // props is a single slot, not a list position.
    recordCreation(p, e, [this, e] { return configPropsToJson(e); }, -1);
    return e;
}

RecentFile *ConfigUtil::createRecentFile(Config *parent)
{
    auto *e = new RecentFile();
    e->setUtil(this);
    Config *p = parent ? parent : currentConfig();
    p->appendToRecentFileList(e);
    // The index is looked up after the append: in a list that already held 3 entries the new one
    // is recorded at index 3. The JSON is passed as a lambda, so it is built when recordCreation()
    // calls it.
    recordCreation(p, e, [this, e] { return recentFileToJson(e); }, p->recentFileList()->indexOf(e));
    return e;
}

TemplateFile *ConfigUtil::createTemplateFile(Config *parent)
{
    auto *e = new TemplateFile();
    e->setUtil(this);
    Config *p = parent ? parent : currentConfig();
    p->appendToTemplateFileList(e);
    recordCreation(p, e, [this, e] { return templateFileToJson(e); }, p->templateFileList()->indexOf(e));
    return e;
}

ConfigOptions *ConfigUtil::createConfigOptions(Config *parent)
{
    auto *e = new ConfigOptions();
    e->setUtil(this);
    Config *p = parent ? parent : currentConfig();
    p->setOptions(e);
    recordCreation(p, e, [this, e] { return configOptionsToJson(e); }, -1);
    return e;
}

Config *ConfigUtil::createConfig()
{
    // The old root must be removed before the slot is overwritten, as it is reached through that
    // slot. Using currentConfig() here ensures it has its util during the removal.
    currentConfig()->modifyRemoveOnce();
    rootSlot() = new Config();
    return rootSlot();
}

// --- JSON wrappers -----------------------------------------------------------------------

PW_DE_JSON_WRAPPERS(ConfigUtil, Config, config)
PW_DE_JSON_WRAPPERS(ConfigUtil, ConfigProps, configProps)
PW_DE_JSON_WRAPPERS(ConfigUtil, RecentFile, recentFile)
PW_DE_JSON_WRAPPERS(ConfigUtil, TemplateFile, templateFile)
PW_DE_JSON_WRAPPERS(ConfigUtil, ConfigOptions, configOptions)

void ConfigUtil::setListener(ChangeListener l) { listener = std::move(l); }

// --- recent files ------------------------------------------------------------------------

void ConfigUtil::addRecentFile(MainWindow *window)
{
    using ::com::vorlen::pinwell::ui::framework::OnBuildRecentFileList;
    Config *root = currentConfig();
    const QString lastFile = root->props()->lastFile();
    if (lastFile.isEmpty())
        return;
    const QVector<RecentFile *> entries = root->recentFileList()->list();
    for (RecentFile *entry : entries) {
        // QString's == is case-sensitive, so two spellings of one path that differ in case are
        // kept as separate entries.
        if (entry->name() == lastFile) {
            root->modifyMoveInRecentFileList(entry, 0);
            // The listener hears of the move, so the new order is saved even when nothing else
            // changed.
            instance()->notifyMoved(entry);
            OnBuildRecentFileList::fire(window, nullptr);
            return;
        }
    }
    // The factory appends an unnamed entry at the tail of the current root's list; the next two
    // calls name it and move it to the head.
    RecentFile *entry = instance()->createRecentFile(nullptr);
    entry->modifyName(lastFile);
    root->modifyMoveInRecentFileList(entry, 0);

    // With 30 entries before the call the list now holds 31, so excess is 1 and the loop removes
    // index 30, the oldest. With 30 or fewer now, excess is zero or negative and nothing is
    // removed.
    int excess = root->recentFileList()->count() - MaxRecentFiles;
    // A copy of the list, so the indices stay valid while entries are removed from the live one.
    // Walking from the tail spares the entry just moved to index 0.
    const QVector<RecentFile *> all = root->recentFileList()->list();
    for (int i = all.size() - 1; i >= 0 && excess > 0; --i, --excess)
        all.at(i)->modifyRemoveOnce();
    OnBuildRecentFileList::fire(window, nullptr);
}

}}}} // namespace com::vorlen::pinwell::config
