/*
 * Turns a table of groups and rows into a tree of editor nodes. The window's init adds one
 * NdeuiTableGroup per group line; a group's init adds one row node per row line or, for a list
 * group, one entry group per list item, which then adds the rows itself. The nodes keep references
 * into the table instead of copies, so the table has to outlive them and stay unchanged while they
 * exist. The functions in tables make the lines as values, so one call can wrap another. Object
 * names grow on the way down, each level appending its part to the name above it.
 */
#include "panels/ndeuitables.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::ui::NdeuiCheckBox;
using ::com::vorlen::ui::NdeuiColorPushButton;
using ::com::vorlen::ui::NdeuiComboBox;
using ::com::vorlen::ui::NdeuiEnumComboBox;
using ::com::vorlen::ui::NdeuiFontComboBox;
using ::com::vorlen::ui::NdeuiLabel;
using ::com::vorlen::ui::NdeuiLineEdit;
using ::com::vorlen::ui::NdeuiPushButton;
using ::com::vorlen::ui::NdeuiSpinBox;

namespace {

// NdeuiMargins is filled in the order top, left, right, bottom, not Qt's left, top, right, bottom:
// {2, 10, 5, 2} means 2 above, 10 on the left, 5 on the right and 2 below.
void setMargins(NdeuiElement *node, const NdeuiMargins &m)
{
    node->marginTop = m.top;
    node->marginLeft = m.left;
    node->marginRight = m.right;
    node->marginBottom = m.bottom;
}

// A row of one kind whose init takes its settings from its table line.
template <class Kind>
class NdeuiTableRow : public Kind {
public:
    explicit NdeuiTableRow(const NdeuiRowDesc &desc) : m_desc(desc) {}

    void init() override
    {
        // The inherited fields need the Kind:: prefix: the base depends on the template parameter,
        // so plain names would not be looked up in it. The codes are appended, so a second init on
        // the same row would double them.
        Kind::actions.append(m_desc.actions);
        // The cast gives null for kinds not derived from NdeuiSpinBox, so a line's range has no
        // effect on them.
        if (auto *spin = dynamic_cast<NdeuiSpinBox *>(this))
            spin->setRange(m_desc.minimum, m_desc.maximum);
        Kind::editorWidth = m_desc.editorWidth;
        Kind::editorHeight = m_desc.editorHeight;
        Kind::direction = 1;
        Kind::perLine = 1;
        Kind::label = m_desc.label;
        Kind::labelPlacement = 2;
        Kind::labelWidth = m_desc.labelWidth;
        Kind::labelHeight = 20;
        setMargins(this, m_desc.margins);
        Kind::spacingH = 0;
        Kind::spacingV = 0;
    }

private:
    // Refers to the line inside the group's rows vector, not to a copy.
    const NdeuiRowDesc &m_desc;
};

// Each enumerator has its case, so nullptr is left for values outside the enumeration.
// NdeuiTableGroup::init uses the result at once, so a new kind needs a case here too.
NdeuiElement *createRow(const NdeuiRowDesc &desc)
{
    switch (desc.kind) {
    case NdeuiRowKind::ComboBox: {
        auto *combo = new NdeuiTableRow<NdeuiEnumComboBox>(desc);
        // Before the build: the editor takes its items when it is created.
        for (const QString &text : desc.items)
            combo->addItem(text);
        return combo;
    }
    case NdeuiRowKind::LineEdit:
        return new NdeuiTableRow<NdeuiLineEdit>(desc);
    case NdeuiRowKind::SpinBox:
        return new NdeuiTableRow<NdeuiSpinBox>(desc);
    case NdeuiRowKind::CheckBox:
        return new NdeuiTableRow<NdeuiCheckBox>(desc);
    case NdeuiRowKind::Label:
        return new NdeuiTableRow<NdeuiLabel>(desc);
    case NdeuiRowKind::PushButton:
        return new NdeuiTableRow<NdeuiPushButton>(desc);
    case NdeuiRowKind::FontComboBox:
        return new NdeuiTableRow<NdeuiFontComboBox>(desc);
    case NdeuiRowKind::ColorPushButton:
        return new NdeuiTableRow<NdeuiColorPushButton>(desc);
    }
    return nullptr;
}

} // namespace

QString ndeuiNamePart(const QString &key) { return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1); }

// --- table lines -------------------------------------------------------------------------

namespace tables {

// Leaves the range at 0 to 0, the items empty and the actions at {1}; the functions below replace
// these where a row needs other values.
NdeuiRowDesc row(const QString &key, Kind kind, const QString &label, int editorWidth, int editorHeight, int labelWidth,
                 NdeuiMargins margins)
{
    NdeuiRowDesc desc;
    desc.key = key;
    desc.kind = kind;
    desc.label = label;
    desc.editorWidth = editorWidth;
    desc.editorHeight = editorHeight;
    desc.labelWidth = labelWidth;
    desc.margins = margins;
    return desc;
}

NdeuiRowDesc ranged(NdeuiRowDesc desc, int minimum, int maximum)
{
    desc.minimum = minimum;
    desc.maximum = maximum;
    return desc;
}

NdeuiRowDesc withItems(NdeuiRowDesc desc, const QStringList &items)
{
    desc.items = items;
    return desc;
}

// Assigns instead of appending, so the default code 1 is gone unless `actions` lists it.
NdeuiRowDesc withActions(NdeuiRowDesc desc, const QList<int> &actions)
{
    desc.actions = actions;
    return desc;
}

NdeuiGroupDesc group(const QString &key, int perLine, NdeuiMargins margins, int spacingH, int spacingV)
{
    NdeuiGroupDesc desc;
    desc.key = key;
    desc.perLine = perLine;
    desc.margins = margins;
    desc.spacingH = spacingH;
    desc.spacingV = spacingV;
    return desc;
}

// A non-empty `entryName` is what makes isList() true; with an empty one the result behaves as a
// plain group.
NdeuiGroupDesc listGroup(const QString &key, int perLine, NdeuiMargins margins, int spacingH, int spacingV,
                         const QString &entryName, int entryPerLine)
{
    NdeuiGroupDesc desc = group(key, perLine, margins, spacingH, spacingV);
    desc.entryName = entryName;
    desc.entryPerLine = entryPerLine;
    return desc;
}

// Built on the first call, then shared by reference. Position carries the meaning: 靠左 is value 0,
// 居中 1 and 靠右 2, so reordering the texts would change which enumerator a choice stands for. The
// lists below follow the same rule.
const QStringList &alignmentItems()
{
    static const QStringList items = {QStringLiteral("靠左"), QStringLiteral("居中"), QStringLiteral("靠右")};
    return items;
}

const QStringList &outlineItems()
{
    static const QStringList items = {QStringLiteral("无外轮廓"), QStringLiteral("矩形"), QStringLiteral("圆角矩形"),
                                      QStringLiteral("椭圆"),     QStringLiteral("六角形"), QStringLiteral("菱形")};
    return items;
}

const QStringList &arrangementItems()
{
    static const QStringList items = {QStringLiteral("左右级联"), QStringLiteral("上下级联"), QStringLiteral("纵横级联"),
                                      QStringLiteral("横纵级联")};
    return items;
}

const QStringList &linkModeItems()
{
    static const QStringList items = {QStringLiteral("直线级联"), QStringLiteral("切线级联")};
    return items;
}

const QStringList &textModeItems()
{
    static const QStringList items = {QStringLiteral("纯文本"), QStringLiteral("标记文本")};
    return items;
}

const QStringList &dblclkActionItems()
{
    static const QStringList items = {QStringLiteral("双击新建记录"), QStringLiteral("双击新建图形")};
    return items;
}

} // namespace tables

// --- window ------------------------------------------------------------------------------

NdeuiTableWindow::NdeuiTableWindow(const NdeuiTreeDesc &desc) : m_desc(desc)
{
    // Must be set before init(), which starts the groups' names with it.
    setObjectName(QStringLiteral("Ndeui") + desc.name);
}

NdeuiTableWindow::~NdeuiTableWindow() = default;

void NdeuiTableWindow::init()
{
    // The root outlives its builds: its one action code is set, not appended again each time.
    actions = {1};
    direction = m_desc.direction;
    perLine = m_desc.perLine;
    setMargins(this, m_desc.margins);
    spacingH = m_desc.spacingH;
    spacingV = m_desc.spacingV;
    // For the window NdeuiPropertiesWindow the key layerList gives the group name
    // NdeuiPropertiesWindow_LayerList.
    for (const NdeuiGroupDesc &group : m_desc.groups)
        addChild(group.key, new NdeuiTableGroup(group, objectName() + '_' + ndeuiNamePart(group.key), false));
}

// --- groups ------------------------------------------------------------------------------

NdeuiTableGroup::NdeuiTableGroup(const NdeuiGroupDesc &desc, const QString &className, bool entry)
    : m_desc(desc), m_entry(entry)
{
    setObjectName(className);
}

NdeuiTableGroup::~NdeuiTableGroup() = default;

void NdeuiTableGroup::init()
{
    // Appending is enough here, unlike in the window's init, because the window creates new group
    // nodes each time its init runs.
    actions.append(1);
    direction = 1;
    label.clear();
    editorWidth = 0;
    editorHeight = 0;
    if (m_entry) {
        perLine = m_desc.entryPerLine;
        setMargins(this, m_desc.entryMargins);
        spacingH = m_desc.entrySpacingH;
        spacingV = m_desc.entrySpacingV;
    } else {
        perLine = m_desc.perLine;
        setMargins(this, m_desc.margins);
        spacingH = m_desc.spacingH;
        spacingV = m_desc.spacingV;
    }
    // An entry shares the list group's description, for which isList() is also true; m_entry is
    // what stops it from creating entries of its own.
    if (m_desc.isList() && !m_entry) {
        const QString entryClass = objectName() + '_' + m_desc.entryName;
        // Entries are counted once per init. Three items give three groups under the same key and
        // with the same object name, such as NdeuiPropertiesWindow_LayerList_Layer; no items give
        // none.
        const int entries = itemCount(key);
        for (int i = 0; i < entries; ++i)
            addChild(key, new NdeuiTableGroup(m_desc, entryClass, true));
        // The rows belong to the entries, so the list group itself must not reach the loop below.
        return;
    }
    for (const NdeuiRowDesc &rowDesc : m_desc.rows) {
        NdeuiElement *row = createRow(rowDesc);
        row->setObjectName(objectName() + '_' + ndeuiNamePart(rowDesc.key));
        addChild(rowDesc.key, row);
    }
}

// With bindsParent the group adds no binding step of its own and answers with its parent's object,
// or null without a parent. Entries skip this and bind the usual way of a frame, even if their
// list group has the flag.
NewDocumentElement *NdeuiTableGroup::boundObject()
{
    if (m_desc.bindsParent && !m_entry)
        return parent ? parent->boundObject() : nullptr;
    return NdeuiFrame::boundObject();
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
