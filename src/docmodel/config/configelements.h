// The configuration tree: program-wide settings, two options, and the recent-file and
// template-file lists, all written to "config.json".
#pragma once

#include <QColor>
#include <QString>

#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/newdeprop.h"
#include "docmodel/framework/newdeutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace config {

using ::com::vorlen::doc::ChangeListener;
using ::com::vorlen::doc::NewDeBoolean;
using ::com::vorlen::doc::NewDeBox;
using ::com::vorlen::doc::NewDeColor;
using ::com::vorlen::doc::NewDeEnum;
using ::com::vorlen::doc::NewDeInt;
using ::com::vorlen::doc::NewDeOwner;
using ::com::vorlen::doc::NewDeOwnerList;
using ::com::vorlen::doc::NewDeProp;
using ::com::vorlen::doc::NewDeString;
using ::com::vorlen::doc::NewDeULong;
using ::com::vorlen::doc::NewDeUtil;
using ::com::vorlen::doc::NewDocumentElement;
using ::com::vorlen::doc::OperationType;
using ::com::vorlen::serialize::SerializeContext;

// Stored as ints; their texts are the file form.
enum class DrawTool { None = 0, DrawLine = 1, DrawLineSegment = 2, DrawRect = 3, DrawEllipse = 4, DrawBezier = 5 };
enum class TextModeConfig { PURE_TEXT = 0, OX_TEXT = 1 };
// The int accessors of ConfigProps carry these numbers. A new enumerator needs its text at the
// same position in configEnumTable(): PYTHON is 3, so its text is the fourth.
enum class ShapeMLMode { LATEX = 0, SYMPY = 1, SYMPY_EX = 2, PYTHON = 3 };
enum class DblclkAction { NEW_NOTE = 0, NEW_SHAPE = 1 };

// The texts of the four enumerations, under their names as the file gives them.
const ::com::vorlen::doc::EnumTable &configEnumTable();

// Common base of the tree's types. A derived class that does not override typeName() and
// typeCode() reports this class's name and code 0.
class ConfigDocumentElement : public NewDeOwner {
public:
    ConfigDocumentElement() = default;
    QString typeName() const override { return QStringLiteral("ConfigDocumentElement"); }
    virtual int typeCode() const { return 0; }
};

// Getter, plain setter and recording setter of one property.
#define PW_CONFIG_ACCESSORS(Type, key, Key)                              \
    virtual Type key() const { return m_##key->get(); }                 \
    virtual void set##Key(Type value) { m_##key->set(value); }          \
    virtual void modify##Key(Type value) { m_##key->modify(value); }

// The program-wide settings, each a property object behind three accessors. A new setting touches
// four places: the accessor line, the field, its creation in the constructor, and its default with
// installProperty in init().
class ConfigProps : public ConfigDocumentElement {
public:
    // Same as the other constructor with an empty name and no owner.
    ConfigProps();
    ConfigProps(const QString &name, NewDeOwner *owner);
    QString typeName() const override { return QStringLiteral("ConfigProps"); }
    int typeCode() const override { return 1; }
    // Writes the defaults over whatever values the properties hold, so it is a step of
    // construction and not a refresh.
    virtual void init();

    // Each of these lines expands to three virtual methods over the field of the same key: this
    // one gives hostUpgrade(), setHostUpgrade() and modifyHostUpgrade(), which go to
    // m_hostUpgrade. The enumerated settings pass plain ints, so callers cast to and from the
    // enumeration.
    PW_CONFIG_ACCESSORS(QString, hostUpgrade, HostUpgrade)
    PW_CONFIG_ACCESSORS(QString, newVersion, NewVersion)
    PW_CONFIG_ACCESSORS(int, lastOx, LastOx)
    PW_CONFIG_ACCESSORS(int, lastOy, LastOy)
    PW_CONFIG_ACCESSORS(QString, lastFile, LastFile)
    PW_CONFIG_ACCESSORS(QString, svgLibPath, SvgLibPath)
    PW_CONFIG_ACCESSORS(bool, modified, Modified)
    PW_CONFIG_ACCESSORS(int, currentTool, CurrentTool)
    PW_CONFIG_ACCESSORS(int, centerX, CenterX)
    PW_CONFIG_ACCESSORS(int, centerY, CenterY)
    PW_CONFIG_ACCESSORS(int, zoom, Zoom)
    PW_CONFIG_ACCESSORS(bool, useDefaultStyle, UseDefaultStyle)
    PW_CONFIG_ACCESSORS(bool, selectBackgroundGe, SelectBackgroundGe)
    PW_CONFIG_ACCESSORS(bool, shiftLinkShape, ShiftLinkShape)
    PW_CONFIG_ACCESSORS(bool, showZOrder, ShowZOrder)
    // Colours: the property takes over the object it is given.
    PW_CONFIG_ACCESSORS(QColor *, penColor, PenColor)
    PW_CONFIG_ACCESSORS(int, penWidth, PenWidth)
    PW_CONFIG_ACCESSORS(QColor *, fillColor, FillColor)
    PW_CONFIG_ACCESSORS(bool, fill, Fill)
    PW_CONFIG_ACCESSORS(bool, showConnectArrow, ShowConnectArrow)
    PW_CONFIG_ACCESSORS(bool, showPropsToolBar, ShowPropsToolBar)
    PW_CONFIG_ACCESSORS(bool, backgroundDraw, BackgroundDraw)
    PW_CONFIG_ACCESSORS(bool, showNotConnected, ShowNotConnected)
    PW_CONFIG_ACCESSORS(bool, lastLog, LastLog)
    PW_CONFIG_ACCESSORS(int, fps, Fps)
    PW_CONFIG_ACCESSORS(QString, pythonPath, PythonPath)
    PW_CONFIG_ACCESSORS(int, textMode, TextMode)
    PW_CONFIG_ACCESSORS(int, shapeMLMode, ShapeMLMode)
    PW_CONFIG_ACCESSORS(bool, localPython, LocalPython)
    PW_CONFIG_ACCESSORS(bool, pythonRender, PythonRender)
    PW_CONFIG_ACCESSORS(int, dblclkAction, DblclkAction)
    PW_CONFIG_ACCESSORS(quint64, version, Version)
    // The update check: the braced UUID this installation sends, made by the first check, and
    // the Base64 public key (32 bytes, Ed25519) that update packages must be signed for.
    PW_CONFIG_ACCESSORS(QString, installationId, InstallationId)
    PW_CONFIG_ACCESSORS(QString, updateKey, UpdateKey)

protected:
    // These pointers have no initialisers. The constructor must assign each one before init()
    // runs, or init() would call through an indeterminate pointer.
    NewDeString *m_hostUpgrade;
    NewDeString *m_newVersion;
    NewDeInt *m_lastOx;
    NewDeInt *m_lastOy;
    NewDeString *m_lastFile;
    NewDeString *m_svgLibPath;
    NewDeBoolean *m_modified;
    // Starts as DrawTool::None; currentTool() returns it as an int.
    NewDeEnum<DrawTool> *m_currentTool;
    NewDeInt *m_centerX;
    NewDeInt *m_centerY;
    NewDeInt *m_zoom;
    NewDeBoolean *m_useDefaultStyle;
    NewDeBoolean *m_selectBackgroundGe;
    NewDeBoolean *m_shiftLinkShape;
    NewDeBoolean *m_showZOrder;
    // Owns its QColor. Never give the same object to this and to m_fillColor, since both would
    // take it over.
    NewDeColor *m_penColor;
    NewDeInt *m_penWidth;
    NewDeColor *m_fillColor;
    NewDeBoolean *m_fill;
    NewDeBoolean *m_showConnectArrow;
    NewDeBoolean *m_showPropsToolBar;
    NewDeBoolean *m_backgroundDraw;
    NewDeBoolean *m_showNotConnected;
    NewDeBoolean *m_lastLog;
    NewDeInt *m_fps;
    // Read afresh for every Python run, so a change takes effect with the next one. The folder
    // that findPythonFolder works out is not written back here.
    NewDeString *m_pythonPath;
    NewDeEnum<TextModeConfig> *m_textMode;
    NewDeEnum<ShapeMLMode> *m_shapeMLMode;
    // Decides in PythonSetup::program() between a full path in the Python folder and the bare
    // command name, and whether the program's PATH gets the folder's prefix.
    NewDeBoolean *m_localPython;
    NewDeBoolean *m_pythonRender;
    NewDeEnum<DblclkAction> *m_dblclkAction;
    NewDeULong *m_version;
    NewDeString *m_installationId;
    NewDeString *m_updateKey;
};

// One entry of the recent-file list. Its constructor sets neither a name nor an owner for the
// element.
class RecentFile : public ConfigDocumentElement {
public:
    RecentFile();
    QString typeName() const override { return QStringLiteral("RecentFile"); }
    // The concrete types here use the codes 1 to 5, which do not follow the order of declaration:
    // Config has 4 and TemplateFile 5.
    int typeCode() const override { return 2; }
    virtual void init();
    // The file path (hides the element's own name, the key it is held under).
    PW_CONFIG_ACCESSORS(QString, name, Name)

protected:
    NewDeString *m_name;
};

// Built like ConfigProps, with two switches that both start as true.
class ConfigOptions : public ConfigDocumentElement {
public:
    ConfigOptions();
    ConfigOptions(const QString &name, NewDeOwner *owner);
    QString typeName() const override { return QStringLiteral("ConfigOptions"); }
    int typeCode() const override { return 3; }
    virtual void init();
    PW_CONFIG_ACCESSORS(bool, showLastClick, ShowLastClick)
    PW_CONFIG_ACCESSORS(bool, checkUpdate, CheckUpdate)

protected:
    NewDeBoolean *m_showLastClick;
    NewDeBoolean *m_checkUpdate;
};

// Has the same shape as RecentFile but is a type of its own, which is how isWellFormed() notices
// entries that ended up in the wrong list.
class TemplateFile : public ConfigDocumentElement {
public:
    TemplateFile();
    QString typeName() const override { return QStringLiteral("TemplateFile"); }
    int typeCode() const override { return 5; }
    virtual void init();
    // As in RecentFile, name() and setName() work on the m_name property and hide the element's
    // own name, which takes a call qualified with NewDocumentElement.
    PW_CONFIG_ACCESSORS(QString, name, Name)

protected:
    NewDeString *m_name;
};

#undef PW_CONFIG_ACCESSORS

// The root of the tree. Settings and options can be replaced whole through their setters; the two
// lists have no setter and are changed in place.
class Config : public ConfigDocumentElement {
public:
    Config();
    QString typeName() const override { return QStringLiteral("Config"); }
    int typeCode() const override { return 4; }
    virtual void init();

    // The live element, not a copy. The Python code calls through the result without a null test,
    // so the current configuration must have its settings in place.
    virtual ConfigProps *props() const;
    // Puts another ConfigProps into the box; the one it held is deleted.
    virtual void setProps(ConfigProps *props);

    // The live list, most recent first.
    virtual NewDeOwnerList<RecentFile *> *recentFileList() const;
    virtual void moveInRecentFileList(RecentFile *entry, int index);
    virtual void modifyMoveInRecentFileList(RecentFile *entry, int index);
    // Takes the entry out and releases the references to it, recorded; the entry is not deleted.
    virtual void removeFromRecentFileList(RecentFile *entry);
    virtual void removeAllFromRecentFileList();
    // With the most recent entry first, appending puts a file at the old end; a file that was just
    // used belongs at index 0 through insertIntoRecentFileList.
    virtual void appendToRecentFileList(RecentFile *entry);
    virtual void insertIntoRecentFileList(RecentFile *entry, int index);

    virtual NewDeOwnerList<TemplateFile *> *templateFileList() const;
    virtual void moveInTemplateFileList(TemplateFile *entry, int index);
    virtual void modifyMoveInTemplateFileList(TemplateFile *entry, int index);
    // Uses the same list operation as removeFromRecentFileList, so here too the entry is taken out
    // but not deleted.
    virtual void removeFromTemplateFileList(TemplateFile *entry);
    virtual void removeAllFromTemplateFileList();
    virtual void appendToTemplateFileList(TemplateFile *entry);
    virtual void insertIntoTemplateFileList(TemplateFile *entry, int index);

    virtual ConfigOptions *options() const;
    // Replaces the element as setProps does: the old one is deleted, and earlier results of
    // options() become invalid.
    virtual void setOptions(ConfigOptions *options);

    // Whether every box holds what it should (the check a loaded tree must pass).
    bool isWellFormed() const;

protected:
    // The boxes keep their content under a general type, so each getter has to cast it. The
    // constructor creates all four before init() installs their content.
    NewDeBox *m_propsBox;
    NewDeBox *m_recentFileListBox;
    NewDeBox *m_templateFileListBox;
    NewDeBox *m_optionsBox;
};

}}}} // namespace com::vorlen::pinwell::config
