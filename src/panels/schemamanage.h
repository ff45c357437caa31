// Style schemes (SchemaManage): a document keeps named copies of its style (Schema, in its
// schemaList) and follows one of them (its props' schemaName), which the main window's scheme
// button shows. Five actions stand behind events of their own: save the style into the current
// scheme, save it as a new one, and, through the scheme chooser, follow a scheme, fill the
// selection with one, or delete one. No menu item, key or button fires them yet.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QObject>
#include <QPointer>

class MainWindow;
class SchemaSelectWindow;

namespace com { namespace vorlen { namespace pinwell {
namespace doc {
class Schema;
class SingleDocDocumentElement;
} // namespace doc

namespace ui { namespace basic {

class SchemaManage : public FeatureModule {
public:
    // Closes the scheme chooser (making it when there is none yet).
    static void closeSchemaWindow(MainWindow *window);
    // The scheme button shows the document's scheme name.
    static void onDocInit(MainWindow *window);
    static void onSingleDocChanged(doc::SingleDocDocumentElement *element);

    // The document's style (and the selection's, when it has a style of its own) into the
    // scheme the document follows, made when missing.
    static void saveSchema(MainWindow *window);
    // The same into a new scheme of a name the user gives, which the document then follows.
    static void saveSchemaAs(MainWindow *window);
    // The chooser, titled "选择方案", "填充样式" or "删除", hands its choice to applyToDocument,
    // applyToSelection or removeSchema.
    static void selectSchema(MainWindow *window);
    static void useSchema(MainWindow *window);
    static void deleteSchema(MainWindow *window);

    static void applyToDocument(MainWindow *window, doc::Schema *schema);
    static void applyToSelection(MainWindow *window, doc::Schema *schema);
    static void removeSchema(doc::Schema *schema);
};

extern SchemaManage *schemaManageModule;
void registerSchemaManage();

// Holds the scheme chooser; created at load.
class SchemaManageCtx : public QObject {
public:
    // Made on the first call, closing on Escape. A main window that was its parent takes it
    // along when it goes; the next call makes another.
    virtual SchemaSelectWindow *schemaSelectWindow();

private:
    QPointer<SchemaSelectWindow> m_window;
};

SchemaManageCtx *schemaManageCtx();

}} // namespace ui::basic
}}} // namespace com::vorlen::pinwell
