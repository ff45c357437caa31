/*
 * Describes as data the five trees behind the settings panels and the choosers, and defines the
 * windows that show them. Each build function assembles an NdeuiTreeDesc from row helpers: the
 * three configuration trees go through configTree, the two choosers through chooserTree. A public
 * accessor runs its build function on the first call and keeps the result in a static, and a
 * window's constructor passes that description to its NdeuiTableWindow base. A changed row
 * therefore belongs in the build function, since nothing here edits a description once it is made.
 */
#include "panels/configpanels.h"

#include "panels/ndeuielement.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using ::com::vorlen::ui::NdeuiActionCloseHost;
using ::com::vorlen::ui::NdeuiActionSelectOwner;

namespace {

using namespace tables;

// The configuration trees: one group, key props, the ConfigProps box of the configuration root.
NdeuiTreeDesc configTree(const QString &name, int perLine, const QVector<NdeuiRowDesc> &rows)
{
    // All rows sit in the one group, so the caller controls the line breaks through perLine alone.
    NdeuiTreeDesc tree;
    tree.name = name;
    tree.margins = {0, 10, 0, 0};
    // The key is a step of the lookup in NdeuiElement::boundObject: it is matched against the
    // boxes of the object bound above, then against its property names. A key that matches neither
    // binds nothing, so this one and the row keys must follow the names in the configuration root.
    NdeuiGroupDesc props = group(QStringLiteral("props"), perLine, {0, 2, 2, 0}, 0, 0);
    props.rows = rows;
    tree.groups = {props};
    return tree;
}

// --- advanced settings: 11 rows on a first line, 4 on a second ----------------------------

NdeuiRowDesc settingsRow(const QString &key, Kind kind, const QString &label, int editorWidth, int labelWidth)
{
    // Fixes the editor height at 30 and one set of margins, so that rows of this window differ
    // only in key, kind, label and widths.
    return row(key, kind, label, editorWidth, 30, labelWidth, {2, 10, 5, 2});
}

NdeuiTreeDesc buildConfigWindowTree()
{
    // Row order is layout order: with 11 per line the second line begins at lastLog, and a row
    // inserted before it pushes fillColor down. The check boxes pass a label width of 0, while
    // penColor and penWidth reserve 35. The dblclkAction row calls row() directly because it needs
    // height 33 and other margins than settingsRow gives.
    return configTree(
        QStringLiteral("ConfigWindow"), 11,
        {
            settingsRow(QStringLiteral("showPropsToolBar"), Kind::CheckBox, QStringLiteral("属性工具栏"), 110, 0),
            settingsRow(QStringLiteral("useDefaultStyle"), Kind::CheckBox, QStringLiteral("默认样式创建"), 130, 0),
            settingsRow(QStringLiteral("selectBackgroundGe"), Kind::CheckBox, QStringLiteral("背景可选"), 90, 0),
            settingsRow(QStringLiteral("shiftLinkShape"), Kind::CheckBox, QStringLiteral("按下Shift连接图形"), 170, 0),
            settingsRow(QStringLiteral("showConnectArrow"), Kind::CheckBox, QStringLiteral("连接点箭头"), 110, 0),
            settingsRow(QStringLiteral("showNotConnected"), Kind::CheckBox, QStringLiteral("未连通显示"), 110, 0),
            settingsRow(QStringLiteral("penColor"), Kind::ColorPushButton, QStringLiteral("涂鸦"), 30, 35),
            ranged(settingsRow(QStringLiteral("penWidth"), Kind::SpinBox, QStringLiteral("线宽"), 50, 35), 1, 100),
            settingsRow(QStringLiteral("backgroundDraw"), Kind::CheckBox, QStringLiteral("背景涂鸦"), 90, 0),
            settingsRow(QStringLiteral("fill"), Kind::CheckBox, QStringLiteral("填充"), 55, 0),
            settingsRow(QStringLiteral("fillColor"), Kind::ColorPushButton, QString(), 30, 0),
            settingsRow(QStringLiteral("lastLog"), Kind::CheckBox, QStringLiteral("保留最新输出"), 130, 0),
            settingsRow(QStringLiteral("localPython"), Kind::CheckBox, QStringLiteral("默认python"), 120, 0),
            withItems(row(QStringLiteral("dblclkAction"), Kind::ComboBox, QStringLiteral("双击动作"), 130, 33, 0,
                          {2, 10, 0, 2}),
                      dblclkActionItems()),
            settingsRow(QStringLiteral("pythonRender"), Kind::CheckBox, QStringLiteral("py公式渲染"), 120, 0),
        });
}

// --- the two strips of the first tool bar ----------------------------------------------------

NdeuiRowDesc stripRow(const QString &key, Kind kind, const QString &label, int editorWidth, int editorHeight,
                      int labelWidth)
{
    // Unlike settingsRow this takes the editor height as a parameter, because the strips mix combo
    // boxes of height 33 with rows of height 30.
    return row(key, kind, label, editorWidth, editorHeight, labelWidth, {2, 10, 0, 2});
}

NdeuiTreeDesc buildConfigToolPanelTree()
{
    // 100 per line is far above the 4 rows, so the strip stays on a single line. These four keys
    // also appear in the advanced settings; keep the pen width range of 1 to 100 the same in both
    // places.
    return configTree(QStringLiteral("ConfigToolPanel"), 100,
                      {
                          stripRow(QStringLiteral("penColor"), Kind::ColorPushButton, QStringLiteral("涂鸦"), 30, 30, 35),
                          ranged(stripRow(QStringLiteral("penWidth"), Kind::SpinBox, QStringLiteral("线宽"), 50, 30, 35),
                                 1, 100),
                          stripRow(QStringLiteral("fill"), Kind::CheckBox, QStringLiteral("填充"), 55, 30, 0),
                          stripRow(QStringLiteral("fillColor"), Kind::ColorPushButton, QString(), 30, 30, 0),
                      });
}

NdeuiTreeDesc buildConfigPropPanelTree()
{
    // Again one line, with 5 rows against a limit of 100. Four of the keys are shared with the
    // advanced settings, some with narrower editors (shiftLinkShape has 160 here, 170 there);
    // textMode is offered only here.
    return configTree(
        QStringLiteral("ConfigPropPanel"), 100,
        {
            stripRow(QStringLiteral("useDefaultStyle"), Kind::CheckBox, QStringLiteral("默认样式创建"), 120, 30, 0),
            stripRow(QStringLiteral("selectBackgroundGe"), Kind::CheckBox, QStringLiteral("背景可选"), 90, 30, 0),
            stripRow(QStringLiteral("shiftLinkShape"), Kind::CheckBox, QStringLiteral("按下Shift连接图形"), 160, 30, 0),
            withItems(stripRow(QStringLiteral("textMode"), Kind::ComboBox, QStringLiteral("文本模式"), 90, 33, 0),
                      textModeItems()),
            withItems(stripRow(QStringLiteral("dblclkAction"), Kind::ComboBox, QStringLiteral("双击动作"), 120, 33, 0),
                      dblclkActionItems()),
        });
}

// --- the choosers: two entries side by side, 20 pixels apart ---------------------------------

const QList<int> chooseAndClose = {NdeuiActionSelectOwner, NdeuiActionCloseHost};

// The rows passed in describe one entry of the list, not the whole list; listKey is the key under
// which the list is looked up.
NdeuiTreeDesc chooserTree(const QString &name, const QString &listKey, const QString &entryName,
                          const QVector<NdeuiRowDesc> &rows)
{
    NdeuiTreeDesc tree;
    tree.name = name;
    tree.margins = {10, 0, 0, 10};
    // Two entries go on a line, so five entries take three lines, the last one half filled.
    NdeuiGroupDesc list = listGroup(listKey, 2, {0, 0, 0, 0}, 20, 20, entryName, 1);
    list.rows = rows;
    tree.groups = {list};
    return tree;
}

NdeuiRowDesc chooserRow(const QString &key, Kind kind, const QString &label)
{
    // The sizes are fixed here so that entries of both choosers line up in the two columns.
    return row(key, kind, label, 200, 30, 70, {1, 10, 10, 1});
}

// Only the colour row carries actions; clicking the description chooses nothing.
NdeuiTreeDesc buildLayerSelectWindowTree()
{
    // The colour only chooses: no code 1, so no colour dialog.
    return chooserTree(QStringLiteral("LayerSelectWindow"), QStringLiteral("layerList"), QStringLiteral("Layer"),
                       {
                           chooserRow(QStringLiteral("description"), Kind::Label, QStringLiteral("层描述")),
                           withActions(chooserRow(QStringLiteral("color"), Kind::ColorPushButton, QStringLiteral("颜色")),
                                       chooseAndClose),
                       });
}

NdeuiTreeDesc buildSchemaSelectWindowTree()
{
    // The button shows the scheme's name; its label is never shown.
    return chooserTree(QStringLiteral("SchemaSelectWindow"), QStringLiteral("schemaList"), QStringLiteral("Schema"),
                       {
                           withActions(
                               chooserRow(QStringLiteral("schemaName"), Kind::PushButton, QStringLiteral("层描述")),
                               chooseAndClose),
                       });
}

} // namespace

// The static is built on the first call and lives until the program ends, so the reference stays
// valid for every window made from it. The same holds for the four accessors below.
const NdeuiTreeDesc &configWindowTree()
{
    static const NdeuiTreeDesc tree = buildConfigWindowTree();
    return tree;
}

const NdeuiTreeDesc &configToolPanelTree()
{
    static const NdeuiTreeDesc tree = buildConfigToolPanelTree();
    return tree;
}

const NdeuiTreeDesc &configPropPanelTree()
{
    static const NdeuiTreeDesc tree = buildConfigPropPanelTree();
    return tree;
}

const NdeuiTreeDesc &layerSelectWindowTree()
{
    // The build reads chooseAndClose, a list initialised at load, so the first call has to come
    // after this file's static objects are set up. Building on demand instead of at load keeps
    // that order.
    static const NdeuiTreeDesc tree = buildLayerSelectWindowTree();
    return tree;
}

const NdeuiTreeDesc &schemaSelectWindowTree()
{
    static const NdeuiTreeDesc tree = buildSchemaSelectWindowTree();
    return tree;
}

// Windows of one class share a single description; what differs between them is the elements
// provider and the callbacks set on each afterwards.
NdeuiConfigWindow::NdeuiConfigWindow() : NdeuiTableWindow(configWindowTree()) {}
NdeuiConfigWindow::~NdeuiConfigWindow() = default;

NdeuiConfigToolPanel::NdeuiConfigToolPanel() : NdeuiTableWindow(configToolPanelTree()) {}
NdeuiConfigToolPanel::~NdeuiConfigToolPanel() = default;

NdeuiConfigPropPanel::NdeuiConfigPropPanel() : NdeuiTableWindow(configPropPanelTree()) {}
NdeuiConfigPropPanel::~NdeuiConfigPropPanel() = default;

NdeuiLayerSelectWindow::NdeuiLayerSelectWindow() : NdeuiTableWindow(layerSelectWindowTree()) {}
NdeuiLayerSelectWindow::~NdeuiLayerSelectWindow() = default;

NdeuiSchemaSelectWindow::NdeuiSchemaSelectWindow() : NdeuiTableWindow(schemaSelectWindowTree()) {}
NdeuiSchemaSelectWindow::~NdeuiSchemaSelectWindow() = default;

}}}}} // namespace com::vorlen::pinwell::ui::basic
