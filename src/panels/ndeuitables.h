// Property trees described by tables: a tree is a list of groups, a group a list of rows (or,
// for a list group, one entry group per list item with the rows in each). The generic classes
// below build exactly the nodes a table gives, each named Ndeui<Tree>_<Group>[_<Entry>]_<Row>
// as its object name, so a tree reads like its table.
#pragma once

#include "panels/ndeuirows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::doc::NewDocumentElement;
using ::com::vorlen::ui::NdeuiElement;
using ::com::vorlen::ui::NdeuiFrame;
using ::com::vorlen::ui::NdeuiWindow;

enum class NdeuiRowKind { ComboBox, LineEdit, SpinBox, CheckBox, Label, PushButton, FontComboBox, ColorPushButton };

// Top/left/right/bottom.
struct NdeuiMargins {
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
};

struct NdeuiRowDesc {
    QString key;
    NdeuiRowKind kind = NdeuiRowKind::LineEdit;
    QString label;
    int editorWidth = 0;
    int editorHeight = 0;
    int labelWidth = 0;
    NdeuiMargins margins;
    // Spin boxes.
    int minimum = 0;
    int maximum = 0;
    // Combo boxes: the enumerators' texts in enumerator order.
    QStringList items;
    QList<int> actions = {1};
};

struct NdeuiGroupDesc {
    QString key;
    int perLine = 1;
    NdeuiMargins margins;
    int spacingH = 0;
    int spacingV = 0;
    // A group under "elements" edits the element itself: it binds what its parent binds.
    bool bindsParent = false;
    // A list group: the entry class's name and the entry groups' layout; the rows go into the
    // entries.
    QString entryName;
    int entryPerLine = 1;
    NdeuiMargins entryMargins;
    int entrySpacingH = 0;
    int entrySpacingV = 0;
    QVector<NdeuiRowDesc> rows;

    bool isList() const { return !entryName.isEmpty(); }
};

struct NdeuiTreeDesc {
    QString name;
    int direction = 1;
    int perLine = 1;
    NdeuiMargins margins;
    int spacingH = 0;
    int spacingV = 0;
    QVector<NdeuiGroupDesc> groups;
};

// "fontName" -> "FontName": the part a key gives a generated name.
QString ndeuiNamePart(const QString &key);

// Table lines written the way the tables read; the table files use this namespace.
namespace tables {

using Kind = NdeuiRowKind;

NdeuiRowDesc row(const QString &key, Kind kind, const QString &label, int editorWidth, int editorHeight, int labelWidth,
                 NdeuiMargins margins);
// A spin box's range.
NdeuiRowDesc ranged(NdeuiRowDesc desc, int minimum, int maximum);
// A combo box's item texts, in enumerator order.
NdeuiRowDesc withItems(NdeuiRowDesc desc, const QStringList &items);
// The action codes a row runs in place of the edit code.
NdeuiRowDesc withActions(NdeuiRowDesc desc, const QList<int> &actions);
NdeuiGroupDesc group(const QString &key, int perLine, NdeuiMargins margins, int spacingH, int spacingV);
// A list group: one entry group named `entryName` per list item, laid out by `entryPerLine` and
// zero margins and spacings; the rows go into the entries.
NdeuiGroupDesc listGroup(const QString &key, int perLine, NdeuiMargins margins, int spacingH, int spacingV,
                         const QString &entryName, int entryPerLine);

// Item texts of the enumerations the trees edit, in enumerator order.
const QStringList &alignmentItems();
const QStringList &outlineItems();
const QStringList &arrangementItems();
const QStringList &linkModeItems();
// The document's TextMode and the configuration's TextModeConfig read alike.
const QStringList &textModeItems();
const QStringList &dblclkActionItems();

} // namespace tables

// The root of a tree read from its table.
class NdeuiTableWindow : public NdeuiWindow {
    Q_OBJECT
public:
    explicit NdeuiTableWindow(const NdeuiTreeDesc &desc);
    ~NdeuiTableWindow() override;
    void init() override;
    const NdeuiTreeDesc &desc() const { return m_desc; }

private:
    const NdeuiTreeDesc &m_desc;
};

// A group (or a list group's entry) read from its table.
class NdeuiTableGroup : public NdeuiFrame {
    Q_OBJECT
public:
    // `entry`: this is one entry of the list group `desc`.
    NdeuiTableGroup(const NdeuiGroupDesc &desc, const QString &className, bool entry);
    ~NdeuiTableGroup() override;
    void init() override;
    NewDocumentElement *boundObject() override;

private:
    const NdeuiGroupDesc &m_desc;
    bool m_entry;
};

}}}}} // namespace com::vorlen::pinwell::ui::basic
