/*
 * Copies named style values between the document's props, its stored schemes and the selected
 * elements. Events reach the static handlers through flows set up at registration. The two save
 * actions write into a scheme at once, while the three chooser actions open a window and do their
 * work later, when its callback delivers the clicked scheme. Property writes come first and the
 * commit last. The chooser window is shared, so each opening replaces the title and callback left
 * by the one before.
 */
#include "panels/schemamanage.h"

#include "docmodel/diagram/diagram.h"
#include "docmodel/diagram/singledocutil.h"
#include "panels/hostwindows.h"
#include "shell/events/actionevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/modules/singletons.h"
#include "shell/ui/helpers.h"
#include "shell/ui/mainwindow.h"

#include <initializer_list>
#include <utility>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::doc::NewDeOwner;
using ::com::vorlen::doc::NewDeProp;
using ::com::vorlen::doc::NewDocumentElement;
using ::com::vorlen::ui::NdeuiWindow;
using ::com::vorlen::utils::GU;
using ::com::vorlen::utils::makeParallelSequences;
using ::com::vorlen::utils::makeSequence;
using ::com::vorlen::utils::makeWhile;
using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::pinwell::ui::framework;

SchemaManage *schemaManageModule = nullptr;

namespace {

SchemaManageCtx *schemaManageSingleton = nullptr;
// The comma expression drops the returned instance, and the flag exists so that the call runs
// during static initialisation. The pointer above is a constant null before any dynamic
// initialiser runs, so no later initialiser resets an instance that schemaManageCtx() made
// earlier.
[[maybe_unused]] const bool createdAtLoad = (loadTimeInstance(schemaManageSingleton), true);

// The ten style values a scheme stores, under the same keys in the document props and a scheme.
const char *const styleKeys[] = {"alignment", "backgroundColor", "backgroundImage", "border",  "shapeBorder",
                                 "borderColor", "fontName",       "fontSize",        "textColor", "showGroupBorder"};

NewDeProp *propertyOf(NewDeOwner *owner, const QString &key)
{
    for (NewDeProp *property : owner->propertyList) {
        if (property->name() == key)
            return property;
    }
    // Callers must expect null for a key the owner does not have.
    return nullptr;
}

// Recorded copies of `from`'s values into `to`: pairs of (key in `to`, key in `from`).
void copyValues(NewDeOwner *from, NewDeOwner *to, std::initializer_list<std::pair<const char *, const char *>> keys)
{
    for (const auto &key : keys) {
        NewDeProp *target = propertyOf(to, QLatin1String(key.first));
        NewDeProp *source = propertyOf(from, QLatin1String(key.second));
        // A key missing on either side is skipped without notice and the remaining pairs are still
        // copied.
        if (target && source)
            target->assign(source);
    }
}

void copyStyle(NewDeOwner *from, NewDeOwner *to)
{
    for (const char *key : styleKeys)
        copyValues(from, to, {{key, key}});
}

template <class T>
T *firstSelected(SingleDoc *doc, int typeCode)
{
    for (GraphicElement *e : doc->selectedRefList()->list()) {
        // The cast itself checks nothing: the type code vouches for T, so a caller must pass the
        // code that belongs to T.
        if (e->typeCode() == typeCode)
            return static_cast<T *>(e);
    }
    return nullptr;
}

// A selected shape's and then a selected note's own style go over the document's: where both
// have one, the note's colours win.
void takeStyleOfSelection(SingleDoc *doc, Schema *schema)
{
    // Only the first selected shape counts: if it uses the default style, later shapes are not
    // tried. Its border goes to the scheme's shapeBorder, which the note step below does not
    // touch. With a red shape and a yellow note selected, both with their own style, the scheme
    // ends up with a yellow background but keeps the shape's border in shapeBorder.
    if (ShapeRef *shape = firstSelected<ShapeRef>(doc, TypeShapeRef); shape && !shape->useDefaultStyle())
        copyValues(shape, schema,
                   {{"backgroundColor", "backgroundColor"}, {"shapeBorder", "border"}, {"borderColor", "borderColor"}});
    if (NoteRef *note = firstSelected<NoteRef>(doc, TypeNoteRef); note && !note->useDefaultStyle())
        copyValues(note, schema,
                   {{"alignment", "alignment"},
                    {"backgroundColor", "backgroundColor"},
                    {"border", "border"},
                    {"borderColor", "borderColor"},
                    {"fontName", "fontName"},
                    {"fontSize", "fontSize"},
                    {"textColor", "textColor"}});
}

// The document follows `schema`: its ten values and its name.
void followSchema(SingleDoc *doc, Schema *schema)
{
    copyStyle(schema, doc->props());
    // The name is the whole link between document and scheme: saveSchema and removeSchema look the
    // followed scheme up by it.
    doc->props()->modifySchemaName(schema->schemaName());
}

Schema *schemaNamed(SingleDoc *doc, const QString &name)
{
    for (Schema *schema : doc->schemaList()->list()) {
        if (schema->schemaName() == name)
            return schema;
    }
    return nullptr;
}

// The chooser over the document's schemes, handing the clicked one to `chosen`.
void openChooser(MainWindow *window, const QString &title, std::function<void(Schema *)> chosen)
{
    SchemaSelectWindow *chooser = schemaManageCtx()->schemaSelectWindow();
    // QWidget::setParent resets the window flags and hides the widget, so the flags are set after
    // it and the chooser is shown again further down, even if it was already open.
    chooser->setParent(window);
    setToolWindowFlags(chooser);
    chooser->setWindowTitle(title);
    NdeuiWindow *tree = chooser->ndeuiWindow();
    tree->setElementsProvider(&currentDocumentOnly);
    // The callback outlives this call, so it holds its own copy of `chosen`. A row that is not a
    // scheme, or a null element, fails the cast and does nothing.
    tree->setSelectCallback([chosen](NewDocumentElement *element) {
        if (auto *schema = dynamic_cast<Schema *>(element))
            chosen(schema);
    });
    tree->rebuild();
    CustomWidget::showAt(chooser);
    chooser->activateWindow();
}

} // namespace

SchemaSelectWindow *SchemaManageCtx::schemaSelectWindow()
{
    // QPointer turns null when the window is destroyed, so this one test covers both the first
    // call and a chooser deleted with its parent.
    if (!m_window) {
        m_window = new SchemaSelectWindow;
        m_window->closeOnEscape = true;
    }
    return m_window;
}

SchemaManageCtx *schemaManageCtx() { return loadTimeInstance(schemaManageSingleton); }

void registerSchemaManage()
{
    registerModule<AppStart, SchemaManage>(schemaManageModule, [](SchemaManage *) -> GU * {
        // Event::fire takes its snapshot after the permanent handlers have run, so an AppStart
        // unit activated by such a handler is still completed by that same firing. The loops then
        // run side by side, so waiting for one action does not hold up the others.
        return makeSequence({
            AppStart::create([] {}),
            makeParallelSequences({
                makeWhile(always, OnDocInit::create(&SchemaManage::closeSchemaWindow)),
                makeWhile(always, OnSaveSchema::create(&SchemaManage::saveSchema)),
                makeWhile(always, OnSaveAsSchema::create(&SchemaManage::saveSchemaAs)),
                makeWhile(always, OnDeleteSchema::create(&SchemaManage::deleteSchema)),
                makeWhile(always, OnSelectSchema::create(&SchemaManage::selectSchema)),
                makeWhile(always, OnUseSchema::create(&SchemaManage::useSchema)),
                makeWhile(always, OnSingleDocChanged::create(&SchemaManage::onSingleDocChanged)),
                makeWhile(always, OnDocInit::create(&SchemaManage::onDocInit)),
            }),
        });
    });
}

void SchemaManage::closeSchemaWindow(MainWindow *) { schemaManageCtx()->schemaSelectWindow()->close(); }

void SchemaManage::onDocInit(MainWindow *window)
{
    if (window)
        window->updateSchemaButton();
}

void SchemaManage::onSingleDocChanged(SingleDocDocumentElement *element)
{
    if (!element || !element->isAlive())
        return;
    // The button shows the name held in the props, so changes to elements other than the props and
    // the schemes are ignored.
    const int code = element->typeCode();
    if (code != TypeSingleDocProps && code != TypeSchema)
        return;
    if (MainWindow *window = mainWindow())
        window->updateSchemaButton();
}

void SchemaManage::saveSchema(MainWindow *)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    const QString name = doc->props()->schemaName();
    if (name.isEmpty())
        return;
    // The props may name a scheme that is not in the list, for instance after the last one was
    // deleted; it is then created again under that name.
    Schema *schema = schemaNamed(doc, name);
    const bool created = !schema;
    if (created)
        schema = SingleDocUtil::instance()->createSchema();
    copyStyle(doc->props(), schema);
    takeStyleOfSelection(doc, schema);
    if (created)
        schema->modifySchemaName(name);
    SingleDocUtil::instance()->commit();
    // For a scheme named A the message reads "新方案:A已保存" when it was just created, and "方案:A已保存"
    // when it already existed.
    showInformation((created ? QStringLiteral("新方案:") : QStringLiteral("方案:")) + name + QStringLiteral("已保存"));
}

void SchemaManage::saveSchemaAs(MainWindow *)
{
    const QString name = inputText(QStringLiteral("输入方案名称"), QStringLiteral("名称"), QString());
    // An empty name ends the action before a scheme is created, so nothing is left to undo.
    if (name.isEmpty())
        return;
    SingleDoc *doc = SingleDocUtil::currentDocument();
    Schema *schema = SingleDocUtil::instance()->createSchema();
    copyStyle(doc->props(), schema);
    takeStyleOfSelection(doc, schema);
    schema->modifySchemaName(name);
    // Only the name is written to the props. Values taken from the selection go into the scheme,
    // and the document's own ten values stay as they were.
    doc->props()->modifySchemaName(name);
    SingleDocUtil::instance()->commit();
}

void SchemaManage::selectSchema(MainWindow *window)
{
    openChooser(window, QStringLiteral("选择方案"), [window](Schema *schema) { applyToDocument(window, schema); });
}

void SchemaManage::useSchema(MainWindow *window)
{
    openChooser(window, QStringLiteral("填充样式"), [window](Schema *schema) { applyToSelection(window, schema); });
}

void SchemaManage::deleteSchema(MainWindow *window)
{
    openChooser(window, QStringLiteral("删除"), [](Schema *schema) { removeSchema(schema); });
}

void SchemaManage::applyToDocument(MainWindow *window, Schema *schema)
{
    followSchema(SingleDocUtil::currentDocument(), schema);
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void SchemaManage::applyToSelection(MainWindow *window, Schema *schema)
{
    for (GraphicElement *e : SingleDocUtil::currentDocument()->selectedRefList()->list()) {
        if (e->typeCode() == TypeNoteRef) {
            copyValues(schema, e,
                       {{"fontName", "fontName"},
                        {"alignment", "alignment"},
                        {"fontSize", "fontSize"},
                        {"textColor", "textColor"},
                        {"outline", "outline"},
                        {"backgroundColor", "backgroundColor"},
                        {"border", "border"},
                        {"borderColor", "borderColor"}});
        } else if (e->typeCode() == TypeShapeRef) {
            // A shape's border is the scheme's shape border, not its note border.
            copyValues(schema, e,
                       {{"outline", "outline"},
                        {"backgroundColor", "backgroundColor"},
                        {"border", "shapeBorder"},
                        {"borderColor", "borderColor"}});
        } else {
            // Other selected elements must not reach the cast below, which holds only for notes
            // and shapes, whose common base is GeNode.
            continue;
        }
        // Marks the element as having a style of its own; takeStyleOfSelection passes over
        // elements that still use the default.
        static_cast<GeNode *>(e)->modifyUseDefaultStyle(false);
    }
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void SchemaManage::removeSchema(Schema *schema)
{
    SingleDoc *doc = SingleDocUtil::currentDocument();
    // The removal must come before the lookup below, which detects the loss by no longer finding
    // the followed name. With schemes A and B and the document following A, deleting A makes it
    // follow B, while deleting B changes nothing else. When the last scheme goes, the props keep
    // their values and the old name.
    schema->modifyRemoveOnce();
    // The document followed the removed scheme: it follows the first one left, if any.
    if (!schemaNamed(doc, doc->props()->schemaName()) && !doc->schemaList()->list().isEmpty())
        followSchema(doc, doc->schemaList()->list().first());
    SingleDocUtil::instance()->commit();
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
