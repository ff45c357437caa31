// The element util of the configuration tree: the current root, element factories, the
// enumeration texts, and "config.json" with its ".bak" copy.
#pragma once

#include <QJsonValue>

#include "docmodel/config/configelements.h"
#include "docmodel/framework/newdeutil.h"

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace config {

class ConfigUtil : public NewDeUtil {
public:
    ConfigUtil();
    ~ConfigUtil() override;

    static ConfigUtil *instance();
    // The current root, attached to instance() on first use.
    static Config *currentConfig();
    // Puts the current file (lastFile) at the head of the recent-file list, keeping the 30
    // newest entries, and has the recent-file menu rebuilt.
    static void addRecentFile(MainWindow *window);
    // "config.json" in the program's folder, whatever the working directory; empty before the
    // application object exists. Tests point it elsewhere with setFilePath.
    static QString filePath();
    static void setFilePath(const QString &path);
    // Writes the current root to filePath(); false, writing nothing, when there is none yet.
    static bool saveToFile();

    QString enumToString(const QString &enumName, NewDeProp *property) override;
    void stringToEnum(NewDeProp *property, const QString &enumName, const QString &text) override;
    int propertyKind(const QString &className, const QString &memberName) override;
    NewDocumentElement *createByTypeName(const QString &typeName) override;
    // Replaces the root by the file's tree; on any failure the current root stays.
    bool load(const QString &path) override;
    // Writes the root; on failure the previous file stays whole.
    bool save(const QString &path) override;
    void applyOperation(OperationType type, const QString &key, int parentOid, int oldOid, int oid,
                        const QJsonValue &jsonA, int indexA, const QJsonValue &jsonB, int indexB) override;

    // Factories: attach this util, put the element into the given root (or the current one)
    // and record its creation.
    virtual ConfigProps *createConfigProps(Config *parent = nullptr);
    virtual RecentFile *createRecentFile(Config *parent = nullptr);
    virtual TemplateFile *createTemplateFile(Config *parent = nullptr);
    virtual ConfigOptions *createConfigOptions(Config *parent = nullptr);
    // Removes the current root with recording; a new default root takes its place.
    virtual Config *createConfig();

    virtual QJsonValue configToJson(Config *e);
    virtual Config *jsonToConfig(const QJsonValue &value);
    virtual QJsonValue configToJsonFiltered(SerializeContext *context, Config *e);
    virtual Config *jsonToConfigFiltered(SerializeContext *context, const QJsonValue &value);
    virtual QJsonValue configPropsToJson(ConfigProps *e);
    virtual ConfigProps *jsonToConfigProps(const QJsonValue &value);
    virtual QJsonValue configPropsToJsonFiltered(SerializeContext *context, ConfigProps *e);
    virtual ConfigProps *jsonToConfigPropsFiltered(SerializeContext *context, const QJsonValue &value);
    virtual QJsonValue recentFileToJson(RecentFile *e);
    virtual RecentFile *jsonToRecentFile(const QJsonValue &value);
    virtual QJsonValue recentFileToJsonFiltered(SerializeContext *context, RecentFile *e);
    virtual RecentFile *jsonToRecentFileFiltered(SerializeContext *context, const QJsonValue &value);
    virtual QJsonValue templateFileToJson(TemplateFile *e);
    virtual TemplateFile *jsonToTemplateFile(const QJsonValue &value);
    virtual QJsonValue templateFileToJsonFiltered(SerializeContext *context, TemplateFile *e);
    virtual TemplateFile *jsonToTemplateFileFiltered(SerializeContext *context, const QJsonValue &value);
    virtual QJsonValue configOptionsToJson(ConfigOptions *e);
    virtual ConfigOptions *jsonToConfigOptions(const QJsonValue &value);
    virtual QJsonValue configOptionsToJsonFiltered(SerializeContext *context, ConfigOptions *e);
    virtual ConfigOptions *jsonToConfigOptionsFiltered(SerializeContext *context,
                                                       const QJsonValue &value);

    // Replaces the change listener.
    virtual void setListener(ChangeListener listener);

    // Most entries the recent-file list keeps.
    static constexpr int MaxRecentFiles = 30;

private:
    static Config *&rootSlot();
};

}}}} // namespace com::vorlen::pinwell::config
