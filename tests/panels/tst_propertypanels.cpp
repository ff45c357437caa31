// The property viewer and the property strip: every group and row as their tables give them,
// what each shows for the document, a note, a shape or a link, their sizes, and that building
// them writes nothing.
#include "paneltest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "panels/propertypanels.h"

using namespace paneltest;
using com::vorlen::pinwell::ui::basic::NdeuiPropertiesToolPanel;
using com::vorlen::pinwell::ui::basic::NdeuiPropertiesWindow;
using com::vorlen::ui::NdeuiCheckBox;
using com::vorlen::ui::NdeuiColorPushButton;
using com::vorlen::ui::NdeuiComboBox;
using com::vorlen::ui::NdeuiFontComboBox;
using com::vorlen::ui::NdeuiLabel;
using com::vorlen::ui::NdeuiLineEdit;
using com::vorlen::ui::NdeuiPushButton;
using com::vorlen::ui::NdeuiRow;
using com::vorlen::ui::NdeuiSpinBox;

namespace {

// The tables, written out.
const QStringList propertiesWindowTable = {
    "root NdeuiPropertiesWindow 1 1 10/0/0/0 0/0",
    "group NdeuiPropertiesWindow_Props props 2 0/2/2/0 0/0",
    "showGroupBorder|check box|组边界|200x30|70|2/10/10/2||",
    "fontName|font combo box|字体|200x30|70|2/10/10/2||",
    "fontSize|spin box|字体大小|200x30|70|2/10/10/2|0-100|",
    "textColor|colour button|字体颜色|200x30|70|2/10/10/2||",
    "backgroundColor|colour button|背景颜色|200x30|70|2/10/10/2||",
    "border|spin box|边界宽度|200x30|70|2/10/10/2|0-20|",
    "shapeBorder|spin box|图形边界|200x30|70|2/10/10/2|0-20|",
    "borderColor|colour button|边界颜色|200x30|70|2/10/10/2||",
    "alignment|combo box|对齐|200x30|70|2/10/10/2||靠左,居中,靠右",
    "outline|combo box|外轮廓|200x30|70|2/10/10/2||无外轮廓,矩形,圆角矩形,椭圆,六角形,菱形",
    "lowerArrangement|combo box|下级排列|200x30|70|2/10/10/2||左右级联,上下级联,纵横级联,横纵级联",
    "mindLinkMode|combo box|连接模式|200x30|70|2/10/10/2||直线级联,切线级联",
    "cascadeOffset|spin box|级联偏移|200x30|70|2/10/10/2|0-10000|",
    "textMode|combo box|文本模式|200x30|70|2/10/10/2||纯文本,标记文本",
    "group NdeuiPropertiesWindow_Elements elements 1 0/2/2/0 0/0",
    "useDefaultStyle|check box|默认样式|80x30|0|2/10/5/2||",
    "fontName|font combo box|字体|200x30|70|2/10/10/2||",
    "fontSize|spin box|字体大小|200x30|70|2/10/10/2|0-100|",
    "textColor|colour button|字体颜色|200x30|70|2/10/10/2||",
    "backgroundColor|colour button|背景颜色|200x30|70|2/10/10/2||",
    "border|spin box|边界宽度|200x30|70|2/10/10/2|0-20|",
    "borderColor|colour button|边界颜色|200x30|70|2/10/10/2||",
    "alignment|combo box|对齐|200x30|70|2/10/10/2||靠左,居中,靠右",
    "outline|combo box|外轮廓|200x30|70|2/10/10/2||无外轮廓,矩形,圆角矩形,椭圆,六角形,菱形",
    "scalable|check box|拉伸图形|200x30|70|2/10/10/2||",
    "asBackground|check box|作为背景|200x30|70|2/10/10/2||",
    "fixed|check box|固定|200x30|70|2/10/10/2||",
    "magnetic|check box|联动|200x30|70|2/10/10/2||",
    "lowerArrangement|combo box|下级排列|200x30|70|2/10/10/2||左右级联,上下级联,纵横级联,横纵级联",
    "mindLinkMode|combo box|连接模式|200x30|70|2/10/10/2||直线级联,切线级联",
    "cascadeOffset|spin box|级联偏移|200x30|70|2/10/10/2|0-10000|",
    "textMode|combo box|文本模式|200x30|70|2/10/10/2||纯文本,标记文本",
    "group NdeuiPropertiesWindow_LayerList layerList 1 10/0/0/10 50/5",
    "group NdeuiPropertiesWindow_LayerList_Layer layerList 5 0/0/0/0 0/0",
    "description|line edit|层描述|160x30|70|2/10/10/2||",
    "color|colour button|颜色|100x30|50|2/10/10/2||",
    "visible|check box|可见|60x30|0|2/10/10/2||",
    "width|spin box|粗细|50x30|50|2/10/10/2|0-100|",
};

// The strip's props group has no textMode row and there is no layer group, but its elements group
// carries the same seventeen keys in the same order as the viewer's. The 100 is the number of rows
// allowed per line, far above the row count, so a group stays on one line. Margins read
// top/left/right/bottom.
const QStringList propertiesToolPanelTable = {
    "root NdeuiPropertiesToolPanel 1 1 0/0/0/0 0/0",
    "group NdeuiPropertiesToolPanel_Props props 100 0/2/2/0 0/0",
    "showGroupBorder|check box|组边界|80x30|0|2/10/5/2||",
    "fontName|font combo box|字体|100x30|35|2/10/5/2||",
    "fontSize|spin box|大小|50x30|35|2/10/5/2|0-100|",
    "textColor|colour button||30x30|0|2/10/5/2||",
    "backgroundColor|colour button|背景|30x30|35|2/10/5/2||",
    "border|spin box|边界|50x30|35|2/20/5/2|0-20|",
    "shapeBorder|spin box|图形边界|50x30|70|2/10/5/2|0-20|",
    "borderColor|colour button|边界|30x30|35|2/10/5/2||",
    "alignment|combo box|对齐|70x30|35|2/20/5/2||靠左,居中,靠右",
    "outline|combo box|轮廓|90x30|0|2/10/5/2||无外轮廓,矩形,圆角矩形,椭圆,六角形,菱形",
    "lowerArrangement|combo box|下级排列|90x30|0|2/10/5/2||左右级联,上下级联,纵横级联,横纵级联",
    "mindLinkMode|combo box|连接模式|90x30|0|2/10/5/2||直线级联,切线级联",
    "cascadeOffset|spin box|级联偏移|50x30|0|2/10/10/2|0-10000|",
    "group NdeuiPropertiesToolPanel_Elements elements 100 0/2/2/0 0/0",
    "useDefaultStyle|check box|默认样式|80x30|0|2/10/5/2||",
    "fontName|font combo box|字体|100x30|35|2/10/5/2||",
    "fontSize|spin box|大小|50x30|35|2/10/5/2|0-100|",
    "textColor|colour button||30x30|0|2/10/5/2||",
    "backgroundColor|colour button|背景|30x30|35|2/10/5/2||",
    "border|spin box|边界|50x30|35|2/20/5/2|0-20|",
    "borderColor|colour button|边界|30x30|35|2/10/5/2||",
    "alignment|combo box|对齐|70x30|35|2/20/5/2||靠左,居中,靠右",
    "outline|combo box|轮廓|90x30|0|2/10/5/2||无外轮廓,矩形,圆角矩形,椭圆,六角形,菱形",
    "scalable|check box|拉伸|60x30|0|2/10/5/2||",
    "asBackground|check box|背景|60x30|0|2/10/5/2||",
    "fixed|check box|固定|60x30|0|2/10/5/2||",
    "magnetic|check box|联动|60x30|0|2/10/5/2||",
    "lowerArrangement|combo box|下级排列|90x30|0|2/10/5/2||左右级联,上下级联,纵横级联,横纵级联",
    "mindLinkMode|combo box|连接模式|90x30|0|2/10/5/2||直线级联,切线级联",
    "cascadeOffset|spin box|级联偏移|50x30|0|2/10/10/2|0-10000|",
    "textMode|combo box|文本模式|90x30|0|2/10/5/2||纯文本,标记文本",
};

// Rows expected for the document, in table order. The viewer's props group also has a textMode
// row, which is left out here because it must stay hidden for the document; the strip has no such
// row in that group, so one list serves both trees.
const QStringList documentRows = {"showGroupBorder", "fontName",  "fontSize",        "textColor",
                                  "backgroundColor", "border",    "shapeBorder",     "borderColor",
                                  "alignment",       "outline",   "lowerArrangement", "mindLinkMode",
                                  "cascadeOffset"};
// Follows the order of the elements group, because the shown keys are compared as an ordered list.
// Against the full group it lacks scalable, asBackground and magnetic, the three rows that only a
// shape brings in.
const QStringList noteRows = {"useDefaultStyle", "fontName", "fontSize",         "textColor",    "backgroundColor",
                              "border",          "borderColor", "alignment",     "outline",      "fixed",
                              "lowerArrangement", "mindLinkMode", "cascadeOffset", "textMode"};
// A shape drops the font, text colour, alignment and text mode rows and gains scalable,
// asBackground and magnetic. As with the note list, the order has to match the elements group.
const QStringList shapeRows = {"useDefaultStyle", "backgroundColor", "border",        "borderColor",
                               "outline",         "scalable",        "asBackground",  "fixed",
                               "magnetic",        "lowerArrangement", "mindLinkMode", "cascadeOffset"};

// Keys of the layer lines one after another, since the tree repeats its four-row layer group once
// per layer: two layers give eight keys, zero give an empty list. The keys repeat between layers,
// so only their position tells which layer they belong to.
QStringList layerRows(int layers)
{
    QStringList keys;
    for (int i = 0; i < layers; ++i)
        keys << "description" << "color" << "visible" << "width";
    return keys;
}

// The document's ten default layers, as a new document gets them.
void tenLayers(Canvas &c)
{
    // The argument cycles 1, 2, 3, 1 and so on, so neighbouring layers differ. The hue grows by 36
    // per layer and ends at 324, inside the 0 to 359 that fromHsv accepts, which gives ten
    // different colours.
    for (int i = 0; i < 10; ++i) {
        Layer *l = c.layer(1 + i % 3);
        l->setDescription(QString::fromUtf8("层%1").arg(i));
        l->setVisible(true);
        l->setColor(new QColor(QColor::fromHsv(i * 36, 255, 255)));
    }
}

} // namespace

// Most tests build a small document with a Canvas and hand its elements to the trees through
// provide(). The last one works on a loaded file through the shared SingleDocUtil instance
// instead, so it must also undo what it installs there.
class TestPropertyPanels : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // dialog answer hook set by one test can't reach the next.
    void cleanup() { setDialogAnswerHook(nullptr); }

    // Every group and row, in order, as the tables give them; generated names; the settings
    // every row shares.
    void treesFollowTheirTables_data()
    {
        QTest::addColumn<bool>("strip");
        QTest::newRow("property viewer") << false;
        QTest::newRow("property strip") << true;
    }
    void treesFollowTheirTables()
    {
        QFETCH(bool, strip);
        Canvas c;
        // One layer is needed because the layer group is created per list entry. With exactly one,
        // the description of the tree holds a single Layer group, as the viewer's table does; two
        // layers would list its rows twice.
        c.layer(1);
        // The casts give both branches of the conditional one common type, without which it would
        // not compile. From here on the test sees just the base class.
        std::unique_ptr<NdeuiWindow> tree(strip ? static_cast<NdeuiWindow *>(new NdeuiPropertiesToolPanel)
                                                : static_cast<NdeuiWindow *>(new NdeuiPropertiesWindow));
        QWidget host;
        // The host widget is set before the provider because setting the provider is what builds
        // the rows, and they need a widget to go into.
        tree->widget = &host;
        tree->setElementsProvider(provide({c.root}));
        const QStringList expected = strip ? propertiesToolPanelTable : propertiesWindowTable;
        const QStringList got = describeTree(tree.get());
        // Comparing line by line up to the shorter length makes a failure show the first differing
        // row. The size check after the loop then catches rows that are missing or added at the
        // end, which the loop can't see.
        for (int i = 0; i < std::min(got.size(), expected.size()); ++i)
            QCOMPARE(got[i], expected[i]);
        QCOMPARE(got.size(), expected.size());

        // QCOMPARE leaves just the lambda when it fails, so the walk may go on to further
        // elements, though the test is already marked as failed. Groups and the root return early
        // after their own checks; the settings further down apply to rows.
        walk(tree.get(), [&](NdeuiElement *n) {
            QCOMPARE(n->direction, 1);
            QCOMPARE(n->actions, QList<int>({1}));
            if (!qobject_cast<NdeuiRow *>(n)) {
                QCOMPARE(n->label, QString());
                QCOMPARE(QSize(n->editorWidth, n->editorHeight), QSize(0, 0));
                return;
            }
            QCOMPARE(n->perLine, 1);
            QCOMPARE(n->labelPlacement, 2);
            QCOMPARE(n->labelHeight, 20);
            QCOMPARE(QSize(n->spacingH, n->spacingV), QSize(0, 0));
            // A row's name is its parent's name, an underscore and the key with its first letter
            // in upper case: fontName under NdeuiPropertiesWindow_Props becomes
            // NdeuiPropertiesWindow_Props_FontName. The lookups by name in these tests rely on
            // this rule.
            QVERIFY2(n->objectName() == n->parent->objectName() + "_" + n->key.left(1).toUpper() + n->key.mid(1),
                     qPrintable(n->objectName()));
        });
        // Looks up two rows by their written-out names and types, one of them inside the repeated
        // layer group, so the naming rule is also checked against literal text and not just
        // against itself.
        if (!strip) {
            QVERIFY(row<NdeuiFontComboBox>(tree.get(), "NdeuiPropertiesWindow_Props_FontName"));
            QVERIFY(row<NdeuiSpinBox>(tree.get(), "NdeuiPropertiesWindow_LayerList_Layer_Width"));
        }
    }

    // What each kind of selection shows, and the sizes the trees then take.
    void whatIsShown_data()
    {
        // An empty size text means that the size is not checked for that row, while an empty key
        // list is a real expectation: nothing may be shown.
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QStringList>("viewerRows");
        QTest::addColumn<QString>("viewerSize");
        QTest::addColumn<QStringList>("stripRows");
        QTest::addColumn<QString>("stripSize");
        // The viewer's width is that of a layer line: 250 + 170 + 80 + 120 = 620, each term being
        // editor, label and side margins. Its height is 10 for the root's top margin, 238 for
        // seven lines of style rows and 405 for the layers, together 653.
        QTest::newRow("nothing: the document") << "document" << documentRows + layerRows(10) << "620x653"
                                                << documentRows << "1314x34";
        // Notes are laid out in one column: 200 + 70 + 20 for a row plus 4 for the group's side
        // margins gives 294, and fourteen rows of 34 pixels below a 10-pixel top margin give 486.
        QTest::newRow("one note") << "note" << noteRows << "294x486" << noteRows << "";
        QTest::newRow("one shape") << "shape" << shapeRows << "" << shapeRows << "";
        QTest::newRow("one link: nothing") << "link" << QStringList() << "" << QStringList() << "";
        QStringList both = noteRows;
        // The three inserts depend on each other's order. scalable goes in before fixed at index
        // 9, asBackground follows at 10, which moves fixed to 11, and magnetic lands behind it at
        // 12. The result is the whole elements group in table order.
        both.insert(9, "scalable");
        both.insert(10, "asBackground");
        both.insert(12, "magnetic");
        QTest::newRow("a note and a shape: every row either has") << "note shape" << both << "" << both << "";
    }
    void whatIsShown()
    {
        QFETCH(QString, selection);
        QFETCH(QStringList, viewerRows);
        QFETCH(QString, viewerSize);
        QFETCH(QStringList, stripRows);
        QFETCH(QString, stripSize);
        Canvas c;
        tenLayers(c);
        NoteRef *note = c.noteAt(0, 0, 80, 40, "n");
        ShapeRef *shape = c.shapeAt(100, 0, 40, 40);
        // The link is made for every data row, even where it isn't selected, so the rows also show
        // that an unselected link adds nothing to the panels.
        LinkRef *link = c.join(note, shape);
        QVector<NewDocumentElement *> elements;
        // Each word of the selection adds one element, so "note shape" selects two. A word other
        // than document, note or shape ends up as the link.
        for (const QString &s : selection.split(' ')) {
            if (s == "document")
                elements << c.root;
            else if (s == "note")
                elements << note;
            else if (s == "shape")
                elements << shape;
            else
                elements << link;
        }
        Hosted<NdeuiPropertiesWindow> viewer;
        Hosted<NdeuiPropertiesToolPanel> strip;
        viewer.tree.setElementsProvider(provide(elements));
        strip.tree.setElementsProvider(provide(elements));
        // The comparison covers order as well as presence. Both trees are given the same elements,
        // so a difference between them comes from their own tables.
        QCOMPARE(shownRowKeys(&viewer.tree), viewerRows);
        QCOMPARE(shownRowKeys(&strip.tree), stripRows);
        if (!viewerSize.isEmpty()) {
            // The tree's computed size and the host's real size are checked separately: a tree can
            // work out the right size and still not pass it on to its host widget.
            QCOMPARE(sizeText(&viewer.tree), viewerSize);
            QCOMPARE(QString("%1x%2").arg(viewer.host.width()).arg(viewer.host.height()), viewerSize);
        }
        // For the document the strip's thirteen row widths, each made of editor, label and side
        // margins, add up to 1310. The group's 2 pixels on either side bring that to 1314, and a
        // single line is 34 high.
        if (!stripSize.isEmpty())
            QCOMPARE(sizeText(&strip.tree), stripSize);
        // With no row to show, the root itself has to be hidden and both hosts must be 100 wide
        // instead of shrinking to an empty tree.
        if (viewerRows.isEmpty()) {
            QVERIFY(!viewer.tree.shown);
            QCOMPARE(viewer.host.width(), 100);
            QCOMPARE(strip.host.width(), 100);
        }
        QCOMPARE(viewer.changes + strip.changes, 0);
    }

    // The document: style rows in two columns, one line per layer 5 pixels apart inside
    // 10-pixel margins; the strip's rows in one line.
    void documentLayout()
    {
        Canvas c;
        tenLayers(c);
        Hosted<NdeuiPropertiesWindow> viewer;
        Hosted<NdeuiPropertiesToolPanel> strip;
        viewer.tree.setElementsProvider(provide({c.root}));
        strip.tree.setElementsProvider(provide({c.root}));
        // Children are taken by their position in the table: 0 is the props group, 1 the elements
        // group, 2 the layer list. Adding or moving a group there means changing these indexes
        // too.
        NdeuiElement *props = viewer.tree.children[0];
        NdeuiElement *layers = viewer.tree.children[2];
        // Two columns of 290 plus the group's 2-pixel side margins make 584. Thirteen shown rows
        // need seven lines of 34, which is 238.
        QCOMPARE(props->widget->geometry(), QRect(0, 10, 584, 238));
        for (int i = 0; i < props->children.size(); ++i) {
            auto *r = qobject_cast<NdeuiRow *>(props->children[i]);
            if (!r->shown)
                continue;
            // Index 3, for example, is the second column of the second line, so its label starts
            // at 302, 36. Using the child index as the position works because the one hidden row,
            // textMode, comes last; a hidden row further up would shift those after it.
            QCOMPARE(r->labelWidget->geometry().topLeft(), QPoint(12 + (i % 2) * 290, 2 + (i / 2) * 34));
        }
        // The layers start at 248, right below the style rows, so the hidden elements group
        // between them takes no height. The height is 10 + 10 * 34 + 9 * 5 + 10 = 405.
        QCOMPARE(layers->widget->geometry(), QRect(0, 248, 620, 405));
        QCOMPARE(layers->children.size(), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(layers->children[i]->widget->geometry(), QRect(0, 10 + i * 39, 620, 34));

        // Collects the distinct y positions of the shown rows. Exactly one value means that they
        // share a line, and it also rules out that no row was shown at all.
        QSet<int> lines;
        for (NdeuiElement *r : strip.tree.children[0]->children) {
            if (r->shown)
                lines << r->widget->y();
        }
        QCOMPARE(lines.size(), 1);
    }

    // What the user sees: the viewer's layer lines show each layer's colour on its button and
    // its description in the line edit.
    void viewerShowsTheLayers()
    {
        Canvas c;
        tenLayers(c);
        // Pure red replaces the hue that tenLayers gave the second layer, so the expected pixel is
        // a plain literal. It is set before the tree is built, since the test looks at what
        // building displays.
        c.root->layerList()->at(1)->setColor(new QColor(255, 0, 0));
        Hosted<NdeuiPropertiesWindow> viewer;
        viewer.tree.setElementsProvider(provide({c.root}));
        viewer.host.show();
        // The picture is taken once the window is really on screen. isVisible() at the end depends
        // on this as well, because a widget inside a hidden parent counts as not visible.
        QVERIFY(QTest::qWaitForWindowExposed(&viewer.host));
        const QImage shot = viewer.host.grab().toImage();
        NdeuiElement *second = viewer.tree.children[2]->children[1];
        auto *colour = qobject_cast<NdeuiColorPushButton *>(second->children[1]);
        // The grabbed image is in the host's coordinates, so the centre of the button has to be
        // mapped up through its parents before the pixel is read.
        const QPoint centre = colour->widget->mapTo(&viewer.host, colour->widget->rect().center());
        QCOMPARE(QColor(shot.pixel(centre)), QColor(255, 0, 0));
        QCOMPARE(qobject_cast<QLineEdit *>(second->children[0]->widget)->text(), QString::fromUtf8("层1"));
        QVERIFY(second->children[0]->widget->isVisible());
    }

    // Lists of lengths 2 and 4 give four entry groups; an entry beyond the shorter list edits
    // only the longer one.
    void listsOfDifferentLengths()
    {
        // The root gets two layers and the second document four, with different texts, so the text
        // in a line edit tells which document it was read from.
        Canvas c;
        c.layer(1)->setDescription("a0");
        c.layer(1)->setDescription("a1");
        auto *other = c.attached(new SingleDoc());
        for (int i = 0; i < 4; ++i) {
            auto *l = c.attached(new Layer());
            l->setDescription(QString("b%1").arg(i));
            other->appendToLayerList(l);
        }
        {
            Hosted<NdeuiPropertiesWindow> viewer;
            viewer.tree.setElementsProvider(provide({c.root, other}));
            NdeuiElement *layers = viewer.tree.children[2];
            QCOMPARE(layers->children.size(), 4);
            auto text = [&](int entry) { return qobject_cast<QLineEdit *>(layers->children[entry]->children[0]->widget); };
            // Entry 1 exists in both lists, as a1 and b1, and shows the value of the first
            // document given. Entry 3 exists just in the longer list and shows b3.
            QCOMPARE(text(1)->text(), QString("a1"));
            QCOMPARE(text(3)->text(), QString("b3"));
            text(3)->setText("changed");
            text(1)->setText("both");
            QCOMPARE(other->layerList()->at(3)->description(), QString("changed"));
            QCOMPARE(c.root->layerList()->at(1)->description(), QString("both"));
            QCOMPARE(other->layerList()->at(1)->description(), QString("both"));
            // An edit past the end of the shorter list must not lengthen it, so the root still has
            // two layers. The count of two changes means one per edit, even though the edit of
            // entry 1 wrote to two documents.
            QCOMPARE(c.root->layerList()->count(), 2);
            QCOMPARE(viewer.changes, 2);
        }
        // The viewer's scope has ended by now, so none of its rows can still refer to the layers
        // that are disposed of here.
        com::vorlen::doc::disposeElement(other);
    }

    // The strip's border box stops at 20.
    void stripBorderStopsAtTwenty()
    {
        Canvas c;
        Hosted<NdeuiPropertiesToolPanel> strip;
        strip.tree.setElementsProvider(provide({c.root}));
        auto *border = row<NdeuiSpinBox>(&strip.tree, "NdeuiPropertiesToolPanel_Props_Border");
        QVERIFY(border);
        QCOMPARE(border->label, QString("边界"));
        // The values are set on the real spin box, so the test runs through the box's own range
        // and its signals. 25 is cut to 20 by the box and arrives in the document as 20.
        QSpinBox *box = border->spinBox();
        box->setValue(19);
        QCOMPARE(c.root->props()->border(), 19);
        box->setValue(25);
        QCOMPARE(box->value(), 20);
        QCOMPARE(c.root->props()->border(), 20);
        // At the maximum, stepUp leaves the value as it is, and QSpinBox reports nothing for an
        // unchanged value. That is why the total is two changes, one for 19 and one for 20.
        box->stepUp();
        QCOMPARE(c.root->props()->border(), 20);
        QCOMPARE(strip.changes, 2);
    }

    // Building never writes: each element of a loaded document, shown in turn in both trees,
    // leaves the document as it was, records nothing and calls no change callback.
    void buildingWritesNothing()
    {
        FakeClock clock;
        const QString path = QStringLiteral(PINWELL_SOURCE_DIR "/fuzz/corpus/draft/mixed.draft");
        // Checked apart from the load, so that a missing sample file isn't mistaken for a loader
        // that fails.
        QVERIFY(QFile::exists(path));
        configtest::freshConfig();
        freshDocument();
        SingleDocUtil *util = SingleDocUtil::instance();
        QVERIFY(util->load(path));
        SingleDoc *doc = SingleDocUtil::currentDocument();
        // Drops whatever the load recorded, and the listener goes in after it. What either of them
        // holds at the end can then come only from building the trees.
        util->discardTransaction();
        int heard = 0;
        util->setListener([&](NewDocumentElement *, com::vorlen::doc::OperationType) { ++heard; });
        const QJsonValue before = util->singleDocToJson(doc);

        // The document goes first, followed by its notes, shapes and links. The minimum size below
        // keeps the test from passing on a file with next to nothing in it.
        QVector<NewDocumentElement *> each = {doc};
        for (NoteRef *n : doc->noteRefList()->list())
            each << n;
        for (ShapeRef *s : doc->shapeRefList()->list())
            each << s;
        for (LinkRef *l : doc->linkRefList()->list())
            each << l;
        QVERIFY(each.size() > 10);
        Hosted<NdeuiPropertiesWindow> viewer;
        Hosted<NdeuiPropertiesToolPanel> strip;
        // Reusing the same two trees makes every step a rebuild over the previous selection, so
        // leftovers of one element that write into the next would be noticed. The whole list at
        // once then covers the mixed selection.
        for (NewDocumentElement *e : each) {
            viewer.tree.setElementsProvider(provide({e}));
            strip.tree.setElementsProvider(provide({e}));
        }
        viewer.tree.setElementsProvider(provide(each));
        strip.tree.setElementsProvider(provide(each));
        // Delivers events that building may have posted, so a write put off to the event loop
        // happens before the checks and not after them.
        QCoreApplication::sendPostedEvents();

        QCOMPARE(viewer.changes + strip.changes, 0);
        QCOMPARE(heard, 0);
        // There may be no transaction at all, or one without operations; both mean that nothing
        // was recorded.
        QVERIFY(!util->transaction || util->transaction->operationSet->operations.isEmpty());
        QVERIFY(util->singleDocToJson(doc) == before);
        // The listener refers to the local counter, so it has to be removed from the shared
        // instance before this function returns.
        util->setListener(nullptr);
    }
};

QTEST_MAIN(TestPropertyPanels)
#include "tst_propertypanels.moc"
