/*
 * Holds the tables behind two property editors, a roomy viewer and a compact strip, and the window
 * classes that show them. Each build function fills a tree description group by group, using small
 * helpers that fix the sizes shared by most rows. An accessor builds its tree once and returns the
 * same object from then on; the window constructors pass it to NdeuiTableWindow, whose init
 * creates the nodes. A row's key names the property it edits, so adding, removing or moving an
 * editor is a change to these tables alone.
 */
#include "panels/propertypanels.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

namespace {

using namespace tables;

// --- the property viewer -----------------------------------------------------------------

// Rows of the viewer: 200 by 30 with a 70-pixel label, margins 2/10/10/2.
NdeuiRowDesc viewerRow(const QString &key, Kind kind, const QString &label)
{
    // The margins read top, left, right, bottom.
    return row(key, kind, label, 200, 30, 70, {2, 10, 10, 2});
}

// Fills the groups as local values and copies them into the tree at the end. What is not set here
// keeps its default: direction 1, one group per line and no spacing.
NdeuiTreeDesc buildPropertiesWindowTree()
{
    NdeuiTreeDesc tree;
    tree.name = QStringLiteral("PropertiesWindow");
    tree.margins = {10, 0, 0, 0};

    // Two rows per line, with margins of 2 on the left and right only.
    NdeuiGroupDesc props = group(QStringLiteral("props"), 2, {0, 2, 2, 0}, 0, 0);
    // Rows are created in this order. The wrappers work from the inside out: for fontSize,
    // viewerRow sets 200 by 30 with a 70 label, then ranged replaces the default range 0 to 0 with
    // 0 to 100. A spin box without ranged would be stuck at 0, and a combo box without withItems
    // would have nothing to choose.
    props.rows = {
        viewerRow(QStringLiteral("showGroupBorder"), Kind::CheckBox, QStringLiteral("组边界")),
        viewerRow(QStringLiteral("fontName"), Kind::FontComboBox, QStringLiteral("字体")),
        ranged(viewerRow(QStringLiteral("fontSize"), Kind::SpinBox, QStringLiteral("字体大小")), 0, 100),
        viewerRow(QStringLiteral("textColor"), Kind::ColorPushButton, QStringLiteral("字体颜色")),
        viewerRow(QStringLiteral("backgroundColor"), Kind::ColorPushButton, QStringLiteral("背景颜色")),
        ranged(viewerRow(QStringLiteral("border"), Kind::SpinBox, QStringLiteral("边界宽度")), 0, 20),
        ranged(viewerRow(QStringLiteral("shapeBorder"), Kind::SpinBox, QStringLiteral("图形边界")), 0, 20),
        viewerRow(QStringLiteral("borderColor"), Kind::ColorPushButton, QStringLiteral("边界颜色")),
        withItems(viewerRow(QStringLiteral("alignment"), Kind::ComboBox, QStringLiteral("对齐")), alignmentItems()),
        withItems(viewerRow(QStringLiteral("outline"), Kind::ComboBox, QStringLiteral("外轮廓")), outlineItems()),
        withItems(viewerRow(QStringLiteral("lowerArrangement"), Kind::ComboBox, QStringLiteral("下级排列")),
                  arrangementItems()),
        withItems(viewerRow(QStringLiteral("mindLinkMode"), Kind::ComboBox, QStringLiteral("连接模式")), linkModeItems()),
        ranged(viewerRow(QStringLiteral("cascadeOffset"), Kind::SpinBox, QStringLiteral("级联偏移")), 0, 10000),
        withItems(viewerRow(QStringLiteral("textMode"), Kind::ComboBox, QStringLiteral("文本模式")), textModeItems()),
    };

    NdeuiGroupDesc elements = group(QStringLiteral("elements"), 1, {0, 2, 2, 0}, 0, 0);
    // Makes the group's rows work on the object the window itself binds, so fontName here is the
    // element's own property, while fontName under props belongs to what that group binds.
    elements.bindsParent = true;
    // The same key may appear in both groups because the group's part keeps the object names
    // apart: NdeuiPropertiesWindow_Props_FontName and NdeuiPropertiesWindow_Elements_FontName. The
    // first row calls row directly for a narrower editor, no label width and a right margin of 5
    // instead of 10.
    elements.rows = {
        row(QStringLiteral("useDefaultStyle"), Kind::CheckBox, QStringLiteral("默认样式"), 80, 30, 0, {2, 10, 5, 2}),
        viewerRow(QStringLiteral("fontName"), Kind::FontComboBox, QStringLiteral("字体")),
        ranged(viewerRow(QStringLiteral("fontSize"), Kind::SpinBox, QStringLiteral("字体大小")), 0, 100),
        viewerRow(QStringLiteral("textColor"), Kind::ColorPushButton, QStringLiteral("字体颜色")),
        viewerRow(QStringLiteral("backgroundColor"), Kind::ColorPushButton, QStringLiteral("背景颜色")),
        ranged(viewerRow(QStringLiteral("border"), Kind::SpinBox, QStringLiteral("边界宽度")), 0, 20),
        viewerRow(QStringLiteral("borderColor"), Kind::ColorPushButton, QStringLiteral("边界颜色")),
        withItems(viewerRow(QStringLiteral("alignment"), Kind::ComboBox, QStringLiteral("对齐")), alignmentItems()),
        withItems(viewerRow(QStringLiteral("outline"), Kind::ComboBox, QStringLiteral("外轮廓")), outlineItems()),
        viewerRow(QStringLiteral("scalable"), Kind::CheckBox, QStringLiteral("拉伸图形")),
        viewerRow(QStringLiteral("asBackground"), Kind::CheckBox, QStringLiteral("作为背景")),
        viewerRow(QStringLiteral("fixed"), Kind::CheckBox, QStringLiteral("固定")),
        viewerRow(QStringLiteral("magnetic"), Kind::CheckBox, QStringLiteral("联动")),
        withItems(viewerRow(QStringLiteral("lowerArrangement"), Kind::ComboBox, QStringLiteral("下级排列")),
                  arrangementItems()),
        withItems(viewerRow(QStringLiteral("mindLinkMode"), Kind::ComboBox, QStringLiteral("连接模式")), linkModeItems()),
        ranged(viewerRow(QStringLiteral("cascadeOffset"), Kind::SpinBox, QStringLiteral("级联偏移")), 0, 10000),
        withItems(viewerRow(QStringLiteral("textMode"), Kind::ComboBox, QStringLiteral("文本模式")), textModeItems()),
    };

    // These numbers lay out the list as a whole: one entry per line, margins of 10 above and
    // below, a horizontal spacing of 50 and a vertical one of 5.
    NdeuiGroupDesc layers = group(QStringLiteral("layerList"), 1, {10, 0, 0, 10}, 50, 5);
    // Naming the entry turns the group into a list group, so the rows below are created once for
    // each item of layerList and not once for the group. The entry margins and spacings stay at
    // zero.
    layers.entryName = QStringLiteral("Layer");
    // Leaves room for the four rows of an entry on one line; a sixth row would no longer fit the
    // limit.
    layers.entryPerLine = 5;
    // The keys are looked up on the single list item. Widths differ from row to row, so these
    // lines call row instead of viewerRow.
    layers.rows = {
        row(QStringLiteral("description"), Kind::LineEdit, QStringLiteral("层描述"), 160, 30, 70, {2, 10, 10, 2}),
        row(QStringLiteral("color"), Kind::ColorPushButton, QStringLiteral("颜色"), 100, 30, 50, {2, 10, 10, 2}),
        row(QStringLiteral("visible"), Kind::CheckBox, QStringLiteral("可见"), 60, 30, 0, {2, 10, 10, 2}),
        ranged(row(QStringLiteral("width"), Kind::SpinBox, QStringLiteral("粗细"), 50, 30, 50, {2, 10, 10, 2}), 0, 100),
    };

    // The groups are copied here, so later changes to the local variables would not reach the
    // tree. The order of the list is the order in which the window adds them.
    tree.groups = {props, elements, layers};
    return tree;
}

// --- the property strip ------------------------------------------------------------------

// Compact rows: 30 high, margins 2/10/5/2 unless given.
NdeuiRowDesc stripRow(const QString &key, Kind kind, const QString &label, int editorWidth, int labelWidth,
                      NdeuiMargins margins = {2, 10, 5, 2})
{
    // Only the height is fixed. A row that needs more distance passes its own margins, as border
    // does with {2, 20, 5, 2}, which raises the left margin from 10 to 20.
    return row(key, kind, label, editorWidth, 30, labelWidth, margins);
}

// Built the same way as the viewer's tree, but with two groups: the strip has no layer list.
NdeuiTreeDesc buildPropertiesToolPanelTree()
{
    NdeuiTreeDesc tree;
    tree.name = QStringLiteral("PropertiesToolPanel");
    tree.margins = {0, 0, 0, 0};

    // The document style's line has no text mode (the document has none); the elements' has.
    NdeuiGroupDesc props = group(QStringLiteral("props"), 100, {0, 2, 2, 0}, 0, 0);
    // The limit of 100 per line is far above the 13 rows here, so it never forces a new line. Past
    // that number it would.
    props.rows = {
        stripRow(QStringLiteral("showGroupBorder"), Kind::CheckBox, QStringLiteral("组边界"), 80, 0),
        stripRow(QStringLiteral("fontName"), Kind::FontComboBox, QStringLiteral("字体"), 100, 35),
        ranged(stripRow(QStringLiteral("fontSize"), Kind::SpinBox, QStringLiteral("大小"), 50, 35), 0, 100),
        stripRow(QStringLiteral("textColor"), Kind::ColorPushButton, QString(), 30, 0),
        stripRow(QStringLiteral("backgroundColor"), Kind::ColorPushButton, QStringLiteral("背景"), 30, 35),
        ranged(stripRow(QStringLiteral("border"), Kind::SpinBox, QStringLiteral("边界"), 50, 35, {2, 20, 5, 2}), 0, 20),
        ranged(stripRow(QStringLiteral("shapeBorder"), Kind::SpinBox, QStringLiteral("图形边界"), 50, 70), 0, 20),
        stripRow(QStringLiteral("borderColor"), Kind::ColorPushButton, QStringLiteral("边界"), 30, 35),
        withItems(stripRow(QStringLiteral("alignment"), Kind::ComboBox, QStringLiteral("对齐"), 70, 35, {2, 20, 5, 2}),
                  alignmentItems()),
        withItems(stripRow(QStringLiteral("outline"), Kind::ComboBox, QStringLiteral("轮廓"), 90, 0), outlineItems()),
        withItems(stripRow(QStringLiteral("lowerArrangement"), Kind::ComboBox, QStringLiteral("下级排列"), 90, 0),
                  arrangementItems()),
        withItems(stripRow(QStringLiteral("mindLinkMode"), Kind::ComboBox, QStringLiteral("连接模式"), 90, 0),
                  linkModeItems()),
        ranged(stripRow(QStringLiteral("cascadeOffset"), Kind::SpinBox, QStringLiteral("级联偏移"), 50, 0, {2, 10, 10, 2}),
               0, 10000),
    };

    NdeuiGroupDesc elements = group(QStringLiteral("elements"), 100, {0, 2, 2, 0}, 0, 0);
    // As in the viewer, these rows edit the object bound by the window itself.
    elements.bindsParent = true;
    // Leaves out showGroupBorder and shapeBorder, which only props has, and adds the element's own
    // switches: useDefaultStyle, scalable, asBackground, fixed and magnetic.
    elements.rows = {
        stripRow(QStringLiteral("useDefaultStyle"), Kind::CheckBox, QStringLiteral("默认样式"), 80, 0),
        stripRow(QStringLiteral("fontName"), Kind::FontComboBox, QStringLiteral("字体"), 100, 35),
        ranged(stripRow(QStringLiteral("fontSize"), Kind::SpinBox, QStringLiteral("大小"), 50, 35), 0, 100),
        stripRow(QStringLiteral("textColor"), Kind::ColorPushButton, QString(), 30, 0),
        stripRow(QStringLiteral("backgroundColor"), Kind::ColorPushButton, QStringLiteral("背景"), 30, 35),
        ranged(stripRow(QStringLiteral("border"), Kind::SpinBox, QStringLiteral("边界"), 50, 35, {2, 20, 5, 2}), 0, 20),
        stripRow(QStringLiteral("borderColor"), Kind::ColorPushButton, QStringLiteral("边界"), 30, 35),
        withItems(stripRow(QStringLiteral("alignment"), Kind::ComboBox, QStringLiteral("对齐"), 70, 35, {2, 20, 5, 2}),
                  alignmentItems()),
        withItems(stripRow(QStringLiteral("outline"), Kind::ComboBox, QStringLiteral("轮廓"), 90, 0), outlineItems()),
        stripRow(QStringLiteral("scalable"), Kind::CheckBox, QStringLiteral("拉伸"), 60, 0),
        stripRow(QStringLiteral("asBackground"), Kind::CheckBox, QStringLiteral("背景"), 60, 0),
        stripRow(QStringLiteral("fixed"), Kind::CheckBox, QStringLiteral("固定"), 60, 0),
        stripRow(QStringLiteral("magnetic"), Kind::CheckBox, QStringLiteral("联动"), 60, 0),
        withItems(stripRow(QStringLiteral("lowerArrangement"), Kind::ComboBox, QStringLiteral("下级排列"), 90, 0),
                  arrangementItems()),
        withItems(stripRow(QStringLiteral("mindLinkMode"), Kind::ComboBox, QStringLiteral("连接模式"), 90, 0),
                  linkModeItems()),
        ranged(stripRow(QStringLiteral("cascadeOffset"), Kind::SpinBox, QStringLiteral("级联偏移"), 50, 0, {2, 10, 10, 2}),
               0, 10000),
        withItems(stripRow(QStringLiteral("textMode"), Kind::ComboBox, QStringLiteral("文本模式"), 90, 0), textModeItems()),
    };

    tree.groups = {props, elements};
    return tree;
}

} // namespace

// The static makes the tree on the first call and keeps it until the program ends. Windows, groups
// and rows hold references into it, so returning a copy would leave them pointing at a destroyed
// object. It is const because all windows of this kind share it.
const NdeuiTreeDesc &propertiesWindowTree()
{
    static const NdeuiTreeDesc tree = buildPropertiesWindowTree();
    return tree;
}

// Same lifetime rule as propertiesWindowTree().
const NdeuiTreeDesc &propertiesToolPanelTree()
{
    static const NdeuiTreeDesc tree = buildPropertiesToolPanelTree();
    return tree;
}

// Passes on the shared tree and adds nothing else; the nodes appear only when init() runs.
NdeuiPropertiesWindow::NdeuiPropertiesWindow() : NdeuiTableWindow(propertiesWindowTree()) {}
NdeuiPropertiesWindow::~NdeuiPropertiesWindow() = default;

// Differs from the viewer only in the table it is given.
NdeuiPropertiesToolPanel::NdeuiPropertiesToolPanel() : NdeuiTableWindow(propertiesToolPanelTree()) {}
NdeuiPropertiesToolPanel::~NdeuiPropertiesToolPanel() = default;

}}}}} // namespace com::vorlen::pinwell::ui::basic
