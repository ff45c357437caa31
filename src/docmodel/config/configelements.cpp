/*
 * Builds the settings tree with its starting values and gives access to its parts. Config is the
 * root and holds four boxes: the settings, the options and the two file lists. The element types
 * share one pattern: the constructor creates the properties or boxes, and init() then fills and
 * installs them, so init() cannot run any earlier. The getters on Config cast a box's content
 * without testing it, which makes isWellFormed() the check that a tree filled from elsewhere has
 * to pass before its other methods are used.
 */
#include "docmodel/config/configelements.h"

#include "docmodel/framework/newdeutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace config {

using namespace ::com::vorlen::doc;

// The keys are the same names that ConfigProps hands to its NewDeEnum properties, so renaming one
// means changing both places. The table lists texts without numbers, which leaves a text's
// position as its only tie to the enumerator: ShapeMLMode::SYMPY_EX is 2, and its text stands
// third. A text put in the middle would shift those behind it.
const EnumTable &configEnumTable()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const EnumTable table{
        {"DrawTool", {"None", "DrawLine", "DrawLineSegment", "DrawRect", "DrawEllipse", "DrawBezier"}},
        {"TextModeConfig", {"PURE_TEXT", "OX_TEXT"}},
        {"ShapeMLMode", {"LATEX", "SYMPY", "SYMPY_EX", "PYTHON"}},
        {"DblclkAction", {"NEW_NOTE", "NEW_SHAPE"}},
    };
    return table;
}

// --- ConfigProps -------------------------------------------------------------------------

ConfigProps::ConfigProps() : ConfigProps(QString(), nullptr) {}

// Creates each property under its key in the file and gives it this element. The pointers have no
// value until then, and init() calls through them, so a new property needs its line here as well
// as its default there.
ConfigProps::ConfigProps(const QString &name, NewDeOwner *owner)
{
    // Qualified, so the call reaches the element's own name directly, without virtual dispatch.
    NewDocumentElement::setName(name);
    setOwner(owner);
    m_hostUpgrade = new NewDeString("hostUpgrade", this, false);
    m_newVersion = new NewDeString("newVersion", this, false);
    m_lastOx = new NewDeInt("lastOx", this, false);
    m_lastOy = new NewDeInt("lastOy", this, false);
    m_lastFile = new NewDeString("lastFile", this, true);
    m_svgLibPath = new NewDeString("svgLibPath", this, true);
    m_modified = new NewDeBoolean("modified", this, false);
    m_currentTool = new NewDeEnum<DrawTool>("currentTool", "DrawTool", this, false, 0);
    m_centerX = new NewDeInt("centerX", this, false);
    m_centerY = new NewDeInt("centerY", this, false);
    m_zoom = new NewDeInt("zoom", this, false);
    m_useDefaultStyle = new NewDeBoolean("useDefaultStyle", this, true);
    m_selectBackgroundGe = new NewDeBoolean("selectBackgroundGe", this, true);
    m_shiftLinkShape = new NewDeBoolean("shiftLinkShape", this, true);
    m_showZOrder = new NewDeBoolean("showZOrder", this, true);
    m_penColor = new NewDeColor("penColor", this, true);
    m_penWidth = new NewDeInt("penWidth", this, true);
    m_fillColor = new NewDeColor("fillColor", this, true);
    m_fill = new NewDeBoolean("fill", this, true);
    m_showConnectArrow = new NewDeBoolean("showConnectArrow", this, true);
    m_showPropsToolBar = new NewDeBoolean("showPropsToolBar", this, true);
    m_backgroundDraw = new NewDeBoolean("backgroundDraw", this, true);
    m_showNotConnected = new NewDeBoolean("showNotConnected", this, true);
    m_lastLog = new NewDeBoolean("lastLog", this, true);
    m_fps = new NewDeInt("fps", this, true);
    m_pythonPath = new NewDeString("pythonPath", this, true);
    m_textMode = new NewDeEnum<TextModeConfig>("textMode", "TextModeConfig", this, true, 0);
    m_shapeMLMode = new NewDeEnum<ShapeMLMode>("shapeMLMode", "ShapeMLMode", this, true, 0);
    m_localPython = new NewDeBoolean("localPython", this, true);
    m_pythonRender = new NewDeBoolean("pythonRender", this, true);
    m_dblclkAction = new NewDeEnum<DblclkAction>("dblclkAction", "DblclkAction", this, true, 0);
    m_version = new NewDeULong("version", this, true);
    m_installationId = new NewDeString("installationId", this, true);
    m_updateKey = new NewDeString("updateKey", this, true);
    // Called from a constructor, so this runs ConfigProps::init() even when a derived class
    // overrides it.
    init();
}

// Gives each property its default and then installs it, in the order in which the constructor
// created them. The defaults go in through the plain set and not through the recording modify.
void ConfigProps::init()
{
    setAlive(true);
    m_hostUpgrade->set(QString());
    installProperty(m_hostUpgrade);
    m_newVersion->set(QString());
    installProperty(m_newVersion);
    m_lastOx->set(100);
    installProperty(m_lastOx);
    m_lastOy->set(100);
    installProperty(m_lastOy);
    m_lastFile->set(QString());
    installProperty(m_lastFile);
    m_svgLibPath->set(QStringLiteral("."));
    installProperty(m_svgLibPath);
    m_modified->set(false);
    installProperty(m_modified);
    // The property stores an int, and a scoped enumeration does not convert to one by itself,
    // hence the cast here and at the other enumerations.
    m_currentTool->set(int(DrawTool::None));
    installProperty(m_currentTool);
    m_centerX->set(0);
    installProperty(m_centerX);
    m_centerY->set(0);
    installProperty(m_centerY);
    m_zoom->set(100);
    installProperty(m_zoom);
    m_useDefaultStyle->set(true);
    installProperty(m_useDefaultStyle);
    m_selectBackgroundGe->set(false);
    installProperty(m_selectBackgroundGe);
    m_shiftLinkShape->set(true);
    installProperty(m_shiftLinkShape);
    m_showZOrder->set(false);
    installProperty(m_showZOrder);
    // The property takes over the object, so it needs a QColor of its own from new, not a shared
    // or local one. The fourth number is the alpha: 255 is fully opaque.
    m_penColor->set(new QColor(0, 0, 0, 255));
    installProperty(m_penColor);
    m_penWidth->set(2);
    installProperty(m_penWidth);
    m_fillColor->set(new QColor(100, 100, 100, 255));
    installProperty(m_fillColor);
    m_fill->set(false);
    installProperty(m_fill);
    m_showConnectArrow->set(false);
    installProperty(m_showConnectArrow);
    m_showPropsToolBar->set(true);
    installProperty(m_showPropsToolBar);
    m_backgroundDraw->set(true);
    installProperty(m_backgroundDraw);
    m_showNotConnected->set(true);
    installProperty(m_showNotConnected);
    m_lastLog->set(true);
    installProperty(m_lastLog);
    m_fps->set(10);
    installProperty(m_fps);
    // findPythonFolder tries this first as a full path and then appended to the program's folder
    // with no separator in between, so the leading slash is needed: with the program in /opt/app
    // it becomes /opt/app/py/default.
    m_pythonPath->set(QStringLiteral("/py/default"));
    installProperty(m_pythonPath);
    m_textMode->set(int(TextModeConfig::PURE_TEXT));
    installProperty(m_textMode);
    m_shapeMLMode->set(int(ShapeMLMode::LATEX));
    installProperty(m_shapeMLMode);
    // While this is false, runs start the interpreter inside the Python folder and put that folder
    // in front of PATH; when true, the bare command name is looked up through PATH.
    m_localPython->set(false);
    installProperty(m_localPython);
    m_pythonRender->set(false);
    installProperty(m_pythonRender);
    m_dblclkAction->set(int(DblclkAction::NEW_NOTE));
    installProperty(m_dblclkAction);
    m_version->set(0);
    installProperty(m_version);
    m_installationId->set(QString());
    installProperty(m_installationId);
    m_updateKey->set(QString());
    installProperty(m_updateKey);
}

// --- RecentFile, TemplateFile, ConfigOptions ---------------------------------------------

RecentFile::RecentFile()
{
    // This property is separate from the name that the element itself carries, which the
    // constructor leaves alone.
    m_name = new NewDeString("name", this, true);
    init();
}

void RecentFile::init()
{
    setAlive(true);
    m_name->set(QString());
    installProperty(m_name);
}

TemplateFile::TemplateFile()
{
    m_name = new NewDeString("name", this, true);
    init();
}

void TemplateFile::init()
{
    setAlive(true);
    m_name->set(QString());
    installProperty(m_name);
}

ConfigOptions::ConfigOptions() : ConfigOptions(QString(), nullptr) {}

ConfigOptions::ConfigOptions(const QString &name, NewDeOwner *owner)
{
    NewDocumentElement::setName(name);
    setOwner(owner);
    m_showLastClick = new NewDeBoolean("showLastClick", this, true);
    m_checkUpdate = new NewDeBoolean("checkUpdate", this, true);
    init();
}

void ConfigOptions::init()
{
    setAlive(true);
    m_showLastClick->set(true);
    installProperty(m_showLastClick);
    m_checkUpdate->set(true);
    installProperty(m_checkUpdate);
}

// --- Config ------------------------------------------------------------------------------

Config::Config()
{
    // The third argument tells a box for one element from a box for a list; the fourth is the type
    // name of the element, or of the list's entries, as their typeName() returns it.
    m_propsBox = new NewDeBox(this, "props", KindOwner, "ConfigProps", true);
    m_recentFileListBox = new NewDeBox(this, "recentFileList", KindOwnerList, "RecentFile", true);
    m_templateFileListBox = new NewDeBox(this, "templateFileList", KindOwnerList, "TemplateFile", true);
    m_optionsBox = new NewDeBox(this, "options", KindOwner, "ConfigOptions", true);
    init();
}

void Config::init()
{
    setAlive(true);
    // The template argument must agree with the type that the matching getter casts to, since the
    // getter does not check it.
    installBox<ConfigProps>(m_propsBox);
    installBox<NewDeOwnerList<RecentFile *>>(m_recentFileListBox);
    installBox<NewDeOwnerList<TemplateFile *>>(m_templateFileListBox);
    installBox<ConfigOptions>(m_optionsBox);
}

// An unchecked cast: empty content comes back as null, and content of another type would make the
// result invalid.
ConfigProps *Config::props() const { return static_cast<ConfigProps *>(m_propsBox->content); }

// Pointers taken from props() before this call must not be used afterwards, because the old
// element is deleted.
void Config::setProps(ConfigProps *props) { replaceOwned(m_propsBox, props); }

ConfigOptions *Config::options() const { return static_cast<ConfigOptions *>(m_optionsBox->content); }

// Takes the same path as setProps, so the options element held before is deleted too.
void Config::setOptions(ConfigOptions *options) { replaceOwned(m_optionsBox, options); }

// Returns the list inside the box, not a copy. The forwarding methods below dereference it at
// once, so they need a box that holds its list.
NewDeOwnerList<RecentFile *> *Config::recentFileList() const
{
    return static_cast<NewDeOwnerList<RecentFile *> *>(m_recentFileListBox->content);
}

void Config::moveInRecentFileList(RecentFile *entry, int index) { recentFileList()->move(entry, index); }
void Config::modifyMoveInRecentFileList(RecentFile *entry, int index) { recentFileList()->modifyMove(entry, index); }
void Config::removeFromRecentFileList(RecentFile *entry) { recentFileList()->remove(entry); }
// Empties the list but leaves the list object in its box, so pointers to the list stay usable and
// isWellFormed() still accepts it.
void Config::removeAllFromRecentFileList() { recentFileList()->removeAll(); }
void Config::appendToRecentFileList(RecentFile *entry) { recentFileList()->append(entry); }
void Config::insertIntoRecentFileList(RecentFile *entry, int index) { recentFileList()->insert(entry, index); }

NewDeOwnerList<TemplateFile *> *Config::templateFileList() const
{
    return static_cast<NewDeOwnerList<TemplateFile *> *>(m_templateFileListBox->content);
}

void Config::moveInTemplateFileList(TemplateFile *entry, int index) { templateFileList()->move(entry, index); }
void Config::modifyMoveInTemplateFileList(TemplateFile *entry, int index)
{
    templateFileList()->modifyMove(entry, index);
}
void Config::removeFromTemplateFileList(TemplateFile *entry) { templateFileList()->remove(entry); }
void Config::removeAllFromTemplateFileList() { templateFileList()->removeAll(); }
void Config::appendToTemplateFileList(TemplateFile *entry) { templateFileList()->append(entry); }
void Config::insertIntoTemplateFileList(TemplateFile *entry, int index)
{
    templateFileList()->insert(entry, index);
}

namespace {

// Tells whether a box holds a list of exactly this entry type whose entries are all of that type.
// An empty list passes; a missing box or a missing list does not.
template <class Item>
bool listHolds(NewDeBox *box)
{
    // Lists of different entry types are unrelated classes, so a RecentFile list in the template
    // box fails here, even when it is empty.
    if (!box || !box->content || !dynamic_cast<NewDeOwnerList<Item *> *>(box->content))
        return false;
    // Goes through the untyped base of the list, where entries are plain NewDeOwner pointers, so
    // that the type of each can be tested and not assumed.
    for (NewDeOwner *e : *static_cast<NewDeListBase *>(box->content)->items) {
        // A null entry fails as well, since dynamic_cast gives null for null.
        if (!dynamic_cast<Item *>(e))
            return false;
    }
    return true;
}

} // namespace

// The two single elements must be present and of the right type, while the lists must exist but
// may be empty.
bool Config::isWellFormed() const
{
    return m_propsBox->content && dynamic_cast<ConfigProps *>(m_propsBox->content) && m_optionsBox->content
           && dynamic_cast<ConfigOptions *>(m_optionsBox->content) && listHolds<RecentFile>(m_recentFileListBox)
           && listHolds<TemplateFile>(m_templateFileListBox);
}

}}}} // namespace com::vorlen::pinwell::config
