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
    explicit NdeuiTableRow(const NdeuiRowSpec &spec) : m_spec(spec) {}

    void init() override
    {
        Kind::actions.append(m_spec.actions);
        if (auto *spin = dynamic_cast<NdeuiSpinBox *>(this))
            spin->setRange(m_spec.minimum, m_spec.maximum);
        Kind::editorWidth = m_spec.editorWidth;
        Kind::editorHeight = m_spec.editorHeight;
        Kind::direction = 1;
        Kind::perLine = 1;
        Kind::label = m_spec.label;
        Kind::labelPlacement = 2;
        Kind::labelWidth = m_spec.labelWidth;
        Kind::labelHeight = 20;
        setMargins(this, m_spec.margins);
        Kind::spacingH = 0;
        Kind::spacingV = 0;
    }

private:
    const NdeuiRowSpec &m_spec;
};

NdeuiElement *createRow(const NdeuiRowSpec &spec)
{
    switch (spec.kind) {
    case NdeuiRowKind::ComboBox: {
        auto *combo = new NdeuiTableRow<NdeuiEnumComboBox>(spec);
        // Before the build: the editor takes its items when it is created.
        for (const QString &text : spec.items)
            combo->addItem(text);
        return combo;
    }
    case NdeuiRowKind::LineEdit:
        return new NdeuiTableRow<NdeuiLineEdit>(spec);
    case NdeuiRowKind::SpinBox:
        return new NdeuiTableRow<NdeuiSpinBox>(spec);
    case NdeuiRowKind::CheckBox:
        return new NdeuiTableRow<NdeuiCheckBox>(spec);
    case NdeuiRowKind::Label:
        return new NdeuiTableRow<NdeuiLabel>(spec);
    case NdeuiRowKind::PushButton:
        return new NdeuiTableRow<NdeuiPushButton>(spec);
    case NdeuiRowKind::FontComboBox:
        return new NdeuiTableRow<NdeuiFontComboBox>(spec);
    case NdeuiRowKind::ColorPushButton:
        return new NdeuiTableRow<NdeuiColorPushButton>(spec);
    }
    return nullptr;
}

} // namespace

QString ndeuiNamePart(const QString &key) { return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1); }

// --- table lines -------------------------------------------------------------------------

namespace tables {

NdeuiRowSpec row(const QString &key, Kind kind, const QString &label, int editorWidth, int editorHeight, int labelWidth,
                 NdeuiMargins margins)
{
    NdeuiRowSpec spec;
    spec.key = key;
    spec.kind = kind;
    spec.label = label;
    spec.editorWidth = editorWidth;
    spec.editorHeight = editorHeight;
    spec.labelWidth = labelWidth;
    spec.margins = margins;
    return spec;
}

NdeuiRowSpec ranged(NdeuiRowSpec spec, int minimum, int maximum)
{
    spec.minimum = minimum;
    spec.maximum = maximum;
    return spec;
}

NdeuiRowSpec withItems(NdeuiRowSpec spec, const QStringList &items)
{
    spec.items = items;
    return spec;
}

NdeuiRowSpec withActions(NdeuiRowSpec spec, const QList<int> &actions)
{
    spec.actions = actions;
    return spec;
}

NdeuiGroupSpec group(const QString &key, int perLine, NdeuiMargins margins, int spacingH, int spacingV)
{
    NdeuiGroupSpec spec;
    spec.key = key;
    spec.perLine = perLine;
    spec.margins = margins;
    spec.spacingH = spacingH;
    spec.spacingV = spacingV;
    return spec;
}

NdeuiGroupSpec listGroup(const QString &key, int perLine, NdeuiMargins margins, int spacingH, int spacingV,
                         const QString &entryName, int entryPerLine)
{
    NdeuiGroupSpec spec = group(key, perLine, margins, spacingH, spacingV);
    spec.entryName = entryName;
    spec.entryPerLine = entryPerLine;
    return spec;
}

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

NdeuiTableWindow::NdeuiTableWindow(const NdeuiTreeSpec &spec) : m_spec(spec)
{
    setObjectName(QStringLiteral("Ndeui") + spec.name);
}

NdeuiTableWindow::~NdeuiTableWindow() = default;

void NdeuiTableWindow::init()
{
    // The root outlives its builds: its one action code is set, not appended again each time.
    actions = {1};
    direction = m_spec.direction;
    perLine = m_spec.perLine;
    setMargins(this, m_spec.margins);
    spacingH = m_spec.spacingH;
    spacingV = m_spec.spacingV;
    for (const NdeuiGroupSpec &group : m_spec.groups)
        addChild(group.key, new NdeuiTableGroup(group, objectName() + '_' + ndeuiNamePart(group.key), false));
}

// --- groups ------------------------------------------------------------------------------

NdeuiTableGroup::NdeuiTableGroup(const NdeuiGroupSpec &spec, const QString &className, bool entry)
    : m_spec(spec), m_entry(entry)
{
    setObjectName(className);
}

NdeuiTableGroup::~NdeuiTableGroup() = default;

void NdeuiTableGroup::init()
{
    actions.append(1);
    direction = 1;
    label.clear();
    editorWidth = 0;
    editorHeight = 0;
    if (m_entry) {
        perLine = m_spec.entryPerLine;
        setMargins(this, m_spec.entryMargins);
        spacingH = m_spec.entrySpacingH;
        spacingV = m_spec.entrySpacingV;
    } else {
        perLine = m_spec.perLine;
        setMargins(this, m_spec.margins);
        spacingH = m_spec.spacingH;
        spacingV = m_spec.spacingV;
    }
    if (m_spec.isList() && !m_entry) {
        const QString entryClass = objectName() + '_' + m_spec.entryName;
        const int entries = itemCount(key);
        for (int i = 0; i < entries; ++i)
            addChild(key, new NdeuiTableGroup(m_spec, entryClass, true));
        return;
    }
    for (const NdeuiRowSpec &rowSpec : m_spec.rows) {
        NdeuiElement *row = createRow(rowSpec);
        row->setObjectName(objectName() + '_' + ndeuiNamePart(rowSpec.key));
        addChild(rowSpec.key, row);
    }
}

NewDocumentElement *NdeuiTableGroup::boundObject()
{
    if (m_spec.bindsParent && !m_entry)
        return parent ? parent->boundObject() : nullptr;
    return NdeuiFrame::boundObject();
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
