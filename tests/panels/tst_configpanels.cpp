// The settings trees and the two choosers in their hosts: every group and row as their tables
// give them, their sizes, the chooser rows that hand their element over and close the window,
// and the hosts themselves.
#include "paneltest.h"

#include <QLabel>
#include <QPushButton>

#include "panels/configpanels.h"
#include "panels/hostwindows.h"

using namespace paneltest;
using com::vorlen::pinwell::ui::basic::currentDocumentOnly;
using com::vorlen::ui::NdeuiColorPushButton;
using com::vorlen::ui::NdeuiLabel;
using com::vorlen::ui::NdeuiPushButton;
using com::vorlen::ui::NdeuiRow;
using com::vorlen::ui::NdeuiSpinBox;

namespace {

// Each line is compared exactly with describeTree's output, in tree order. Row fields are key,
// kind, label, editor size, label width, margins (top/left/right/bottom), spin range and combo
// items. So "50x30|35|2/10/5/2|1-100" is an editor 50 by 30 beside a label 35 wide, holding 1 to
// 100. The group's 11 is the number of rows to a line.
const QStringList configWindowTable = {
    "root NdeuiConfigWindow 1 1 0/10/0/0 0/0",
    "group NdeuiConfigWindow_Props props 11 0/2/2/0 0/0",
    "showPropsToolBar|check box|属性工具栏|110x30|0|2/10/5/2||",
    "useDefaultStyle|check box|默认样式创建|130x30|0|2/10/5/2||",
    "selectBackgroundGe|check box|背景可选|90x30|0|2/10/5/2||",
    "shiftLinkShape|check box|按下Shift连接图形|170x30|0|2/10/5/2||",
    "showConnectArrow|check box|连接点箭头|110x30|0|2/10/5/2||",
    "showNotConnected|check box|未连通显示|110x30|0|2/10/5/2||",
    "penColor|colour button|涂鸦|30x30|35|2/10/5/2||",
    "penWidth|spin box|线宽|50x30|35|2/10/5/2|1-100|",
    "backgroundDraw|check box|背景涂鸦|90x30|0|2/10/5/2||",
    "fill|check box|填充|55x30|0|2/10/5/2||",
    "fillColor|colour button||30x30|0|2/10/5/2||",
    "lastLog|check box|保留最新输出|130x30|0|2/10/5/2||",
    "localPython|check box|默认python|120x30|0|2/10/5/2||",
    "dblclkAction|combo box|双击动作|130x33|0|2/10/0/2||双击新建记录,双击新建图形",
    "pythonRender|check box|py公式渲染|120x30|0|2/10/5/2||",
};

// These keys also occur in the advanced settings, but the right margin here is 0 instead of 5, and
// with 100 to a line the four rows stay side by side.
const QStringList configToolPanelTable = {
    "root NdeuiConfigToolPanel 1 1 0/10/0/0 0/0",
    "group NdeuiConfigToolPanel_Props props 100 0/2/2/0 0/0",
    "penColor|colour button|涂鸦|30x30|35|2/10/0/2||",
    "penWidth|spin box|线宽|50x30|35|2/10/0/2|1-100|",
    "fill|check box|填充|55x30|0|2/10/0/2||",
    "fillColor|colour button||30x30|0|2/10/0/2||",
};

// Rows shared with the advanced settings can differ in width: useDefaultStyle is 120 here and 130
// there, so a change to one table does not carry over to the other.
const QStringList configPropPanelTable = {
    "root NdeuiConfigPropPanel 1 1 0/10/0/0 0/0",
    "group NdeuiConfigPropPanel_Props props 100 0/2/2/0 0/0",
    "useDefaultStyle|check box|默认样式创建|120x30|0|2/10/0/2||",
    "selectBackgroundGe|check box|背景可选|90x30|0|2/10/0/2||",
    "shiftLinkShape|check box|按下Shift连接图形|160x30|0|2/10/0/2||",
    "textMode|combo box|文本模式|90x33|0|2/10/0/2||纯文本,标记文本",
    "dblclkAction|combo box|双击动作|120x33|0|2/10/0/2||双击新建记录,双击新建图形",
};

// The test adds two layers but the table has a single entry group, because describeTree stops at
// the second of several like groups. The list puts two entries on a line with gaps of 20.
const QStringList layerSelectTable = {
    "root NdeuiLayerSelectWindow 1 1 10/0/0/10 0/0",
    "group NdeuiLayerSelectWindow_LayerList layerList 2 0/0/0/0 20/20",
    "group NdeuiLayerSelectWindow_LayerList_Layer layerList 1 0/0/0/0 0/0",
    "description|label|层描述|200x30|70|1/10/10/1||",
    "color|colour button|颜色|200x30|70|1/10/10/1||",
};

// The row has a label text and a label width of 70, yet the label is not displayed; see
// schemeButtonChooses.
const QStringList schemaSelectTable = {
    "root NdeuiSchemaSelectWindow 1 1 10/0/0/10 0/0",
    "group NdeuiSchemaSelectWindow_SchemaList schemaList 2 0/0/0/0 20/20",
    "group NdeuiSchemaSelectWindow_SchemaList_Schema schemaList 1 0/0/0/0 0/0",
    "schemaName|push button|层描述|200x30|70|1/10/10/1||",
};

// Data columns carry these values as int, and the tests cast them back with Host(kind), which
// spares registering the enum as a metatype.
enum class Host { Config, Pen, Creation, Layers, Schemes };

// A host of the kind, bound as the main window binds it: the settings trees to the
// configuration root, the choosers to the current document.
std::unique_ptr<NdeuiHost> makeHost(Host kind)
{
    std::unique_ptr<NdeuiHost> host;
    switch (kind) {
    case Host::Config:
        host.reset(new ConfigWindow);
        break;
    case Host::Pen:
        host.reset(new ConfigToolPanel);
        break;
    case Host::Creation:
        host.reset(new ConfigPropPanel);
        break;
    case Host::Layers:
        host.reset(new LayerSelectWindow);
        break;
    case Host::Schemes:
        host.reset(new SchemaSelectWindow);
        break;
    }
    NdeuiWindow *tree = host->ndeuiWindow();
    // Setting the provider builds a chooser's tree at once. A settings tree needs its binding
    // first and then an explicit rebuild, since the rows take their values from the bound element.
    // The tests fill the document before calling this.
    if (kind == Host::Layers || kind == Host::Schemes) {
        tree->setElementsProvider(&currentDocumentOnly);
    } else {
        tree->binding = ConfigUtil::currentConfig();
        tree->rebuild();
    }
    return host;
}

// Layer i gets the hue i * 36, so layer 1 has hue 36, which layerColourChooses checks. Ten layers
// reach hue 324; an eleventh would ask for 360, outside the 0 to 359 that QColor accepts.
void addLayers(Canvas &c, int count)
{
    for (int i = 0; i < count; ++i) {
        Layer *l = c.layer(2);
        l->setDescription(QString::fromUtf8("层%1").arg(i));
        l->setColor(new QColor(QColor::fromHsv(i * 36, 255, 255)));
    }
}

// Returns the new scheme so that a test can compare it with the element the chooser hands over.
Schema *addSchema(Canvas &c, const QString &name)
{
    auto *s = c.attached(new Schema());
    s->setSchemaName(name);
    c.root->appendToSchemaList(s);
    return s;
}

// Uses the same "WxH" form as sizeText, so one expected string serves both the tree and its host.
QString hostSize(QWidget *w) { return QString("%1x%2").arg(w->width()).arg(w->height()); }

} // namespace

// Each test creates its Canvas before its host. Locals are destroyed in reverse order, so the host
// and its tree go while the document they show still exists.
class TestConfigPanels : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every data row, including one that failed and returned early, so a
    // dialog hook cannot leak into the next.
    void cleanup() { setDialogAnswerHook(nullptr); }

    // Every group and row as the tables give them; every row edits, except the chooser rows,
    // which hand their element over and close the window.
    void treesFollowTheirTables_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QList<int>>("rowActions");
        QTest::newRow("advanced settings") << int(Host::Config) << configWindowTable << QList<int>{1};
        QTest::newRow("drawing pen") << int(Host::Pen) << configToolPanelTable << QList<int>{1};
        QTest::newRow("creation options") << int(Host::Creation) << configPropPanelTable << QList<int>{1};
        QTest::newRow("layer chooser") << int(Host::Layers) << layerSelectTable << QList<int>{2, 3};
        QTest::newRow("scheme chooser") << int(Host::Schemes) << schemaSelectTable << QList<int>{2, 3};
    }
    void treesFollowTheirTables()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, table);
        QFETCH(QList<int>, rowActions);
        Canvas c;
        // Filled for every kind of host, though only the choosers list these elements; the
        // settings trees must look the same regardless.
        addLayers(c, 2);
        addSchema(c, "a");
        addSchema(c, "b");
        std::unique_ptr<NdeuiHost> host = makeHost(Host(kind));
        NdeuiWindow *tree = host->ndeuiWindow();
        const QStringList got = describeTree(tree);
        // Comparing line by line up to the shorter length makes a failure name the first differing
        // line; the size check afterwards catches missing or extra lines.
        for (int i = 0; i < std::min(got.size(), table.size()); ++i)
            QCOMPARE(got[i], table[i]);
        QCOMPARE(got.size(), table.size());
        // A failed check inside the lambda returns from the lambda only. The failure is recorded,
        // but the walk goes on to the remaining nodes.
        walk(tree, [&](NdeuiElement *n) {
            QCOMPARE(n->direction, 1);
            if (!qobject_cast<NdeuiRow *>(n))
                return;
            QCOMPARE(n->labelPlacement, 2);
            QCOMPARE(n->labelHeight, 20);
            QCOMPARE(QSize(n->spacingH, n->spacingV), QSize(0, 0));
            // The layer's description is only shown: its one code does nothing on a label.
            const QList<int> expected = n->key == "description" ? QList<int>{1} : rowActions;
            QCOMPARE(n->actions, expected);
            // A row's name is its parent's name, an underscore and the key with its first letter
            // raised: penWidth under NdeuiConfigWindow_Props becomes
            // NdeuiConfigWindow_Props_PenWidth. Other tests look rows up by such names.
            QVERIFY2(n->objectName() == n->parent->objectName() + "_" + n->key.left(1).toUpper() + n->key.mid(1),
                     qPrintable(n->objectName()));
        });
        if (kind == int(Host::Layers))
            QVERIFY(row<NdeuiColorPushButton>(tree, "NdeuiLayerSelectWindow_LayerList_Layer_Color"));
    }

    // The sizes the trees take, and that their hosts take.
    void sizes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("size");
        // The first line is 2+30+2 = 34 high and the second, with its 33-high combo box, 2+33+2 =
        // 37, together 71. The width comes from the first line: editors and labels 1045, row
        // margins 11 * 15 = 165, group margins 4 and the root's left margin 10, which makes 1224.
        QTest::newRow("advanced settings: 11 rows, then 4 behind a 37-high combo box")
            << int(Host::Config) << 0 << "1224x71";
        // Editors and labels take 235, four left margins 40, the group 4 and the root 10, hence
        // 289.
        QTest::newRow("drawing pen") << int(Host::Pen) << 0 << "289x34";
        QTest::newRow("creation options") << int(Host::Creation) << 0 << "644x37";
        // Two entries of 290 and a gap of 20 give 600. Two lines of 64, a gap of 20 and the root's
        // 10 above and below give 168.
        QTest::newRow("three layers: two, then one") << int(Host::Layers) << 3 << "600x168";
        // Ten layers fill five lines: 5 * 64 + 4 * 20 + 20 = 420.
        QTest::newRow("ten layers") << int(Host::Layers) << 10 << "600x420";
        // The hidden label takes no room: 10 + 200 + 10 = 220 wide, and 32 plus the root's 20 is
        // 52 high.
        QTest::newRow("one scheme") << int(Host::Schemes) << 1 << "220x52";
    }
    void sizes()
    {
        QFETCH(int, kind);
        QFETCH(int, entries);
        QFETCH(QString, size);
        Canvas c;
        if (kind == int(Host::Layers))
            addLayers(c, entries);
        // The kind is part of the loop condition, so schemes are added for the scheme chooser
        // only.
        for (int i = 0; kind == int(Host::Schemes) && i < entries; ++i)
            addSchema(c, QString("s%1").arg(i));
        std::unique_ptr<NdeuiHost> host = makeHost(Host(kind));
        QCOMPARE(sizeText(host->ndeuiWindow()), size);
        QCOMPARE(hostSize(host.get()), size);
        // Every row shows: the settings always have their properties, each entry its own.
        walk(host->ndeuiWindow(), [](NdeuiElement *n) { QVERIFY(n->shown); });
    }

    // Two layers a line: the third starts a line of its own, 20 pixels below the first.
    void layersSideBySide()
    {
        Canvas c;
        addLayers(c, 3);
        std::unique_ptr<NdeuiHost> host = makeHost(Host::Layers);
        NdeuiElement *list = host->ndeuiWindow()->children.value(0);
        QVERIFY(list);
        QCOMPARE(list->children.size(), 3);
        // An entry is 10+70+200+10 = 290 wide and two rows of 32 high. Positions are relative to
        // the parent widget, so the root's top margin of 10 does not appear; 310 and 84 are one
        // entry plus the gap of 20.
        QCOMPARE(list->children[0]->widget->geometry(), QRect(0, 0, 290, 64));
        QCOMPARE(list->children[1]->widget->geometry(), QRect(310, 0, 290, 64));
        QCOMPARE(list->children[2]->widget->geometry(), QRect(0, 84, 290, 64));
    }

    // What the user sees of a layer: its description as text above its colour on a button.
    void layerShowsDescriptionAndColour()
    {
        Canvas c;
        addLayers(c, 2);
        // Pure red differs from the colours addLayers gave both layers, so the pixel read below
        // can only match if this layer's own colour is painted.
        c.root->layerList()->at(1)->setColor(new QColor(255, 0, 0));
        std::unique_ptr<NdeuiHost> host = makeHost(Host::Layers);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // The path goes from the root to the list and then to its second entry, whose children
        // follow the table: description first, colour second.
        NdeuiElement *second = host->ndeuiWindow()->children[0]->children[1];
        auto *description = qobject_cast<NdeuiLabel *>(second->children[0]);
        auto *colour = qobject_cast<NdeuiColorPushButton *>(second->children[1]);
        QVERIFY(description && colour);
        QCOMPARE(description->valueLabel()->text(), QString::fromUtf8("层1"));
        QVERIFY(description->widget->geometry().bottom() < colour->widget->geometry().top());
        const QImage shot = host->grab().toImage();
        // The picture is of the whole host, so the button's centre has to be converted to the
        // host's coordinates.
        const QPoint centre = colour->widget->mapTo(host.get(), colour->widget->rect().center());
        QCOMPARE(QColor(shot.pixel(centre)), QColor(255, 0, 0));
    }

    // Clicking a layer's colour hands that layer over and closes the chooser; no colour dialog.
    void layerColourChooses()
    {
        Canvas c;
        addLayers(c, 3);
        ColourAnswers colours;
        // No dialog is expected, but a usable answer is ready: if one did open, it would be
        // accepted and the colour comparison below would notice as well.
        colours.answer = QColor(1, 2, 3);
        std::unique_ptr<NdeuiHost> host = makeHost(Host::Layers);
        NdeuiWindow *tree = host->ndeuiWindow();
        QList<NewDocumentElement *> chosen;
        int changes = 0;
        tree->setSelectCallback([&](NewDocumentElement *e) { chosen << e; });
        tree->changeCallback = [&] { ++changes; };
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        auto *colour = qobject_cast<NdeuiColorPushButton *>(tree->children[0]->children[1]->children[1]);
        QTest::mouseClick(colour->pushButton(), Qt::LeftButton);
        QCOMPARE(chosen, QList<NewDocumentElement *>{c.root->layerList()->at(1)});
        // Polls instead of checking once, as the window may close only after the event loop has
        // run.
        QTRY_VERIFY(!host->isVisible());
        QVERIFY(colours.asked.isEmpty());
        // The layer keeps the hue 36 it was created with, and no change is reported: choosing by
        // colour is not an edit.
        QCOMPARE(*c.root->layerList()->at(1)->color(), QColor::fromHsv(36, 255, 255));
        QCOMPARE(changes, 0);
    }

    // A scheme's button shows its name; clicking it hands the scheme over, whatever its name,
    // notifies once and closes the chooser.
    void schemeButtonChooses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("default name") << QString::fromUtf8("样式方案1");
        // An empty name must not stop the choice, and a name that looks like markup must appear on
        // the button letter for letter.
        QTest::newRow("empty name") << QString();
        QTest::newRow("markup-like name") << QString("<b>x</b>");
    }
    void schemeButtonChooses()
    {
        QFETCH(QString, name);
        Canvas c;
        Schema *schema = addSchema(c, name);
        std::unique_ptr<NdeuiHost> host = makeHost(Host::Schemes);
        NdeuiWindow *tree = host->ndeuiWindow();
        QList<NewDocumentElement *> chosen;
        int changes = 0;
        tree->setSelectCallback([&](NewDocumentElement *e) { chosen << e; });
        tree->changeCallback = [&] { ++changes; };
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        auto *button = row<NdeuiPushButton>(tree, "NdeuiSchemaSelectWindow_SchemaList_Schema_SchemaName");
        QVERIFY(button);
        QCOMPARE(button->pushButton()->text(), name);
        QVERIFY(!button->labelWidget->isVisible());
        QTest::mouseClick(button->pushButton(), Qt::LeftButton);
        QCOMPARE(chosen, QList<NewDocumentElement *>{schema});
        // Unlike the layer's colour button, this one does fire the change callback, exactly once
        // for the click.
        QCOMPARE(changes, 1);
        QTRY_VERIFY(!host->isVisible());
    }

    // The pen width never offers 0; an edit is a recorded change of the configuration.
    void penWidthStartsAtOne_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("advanced settings") << int(Host::Config);
        QTest::newRow("drawing pen") << int(Host::Pen);
    }
    void penWidthStartsAtOne()
    {
        QFETCH(int, kind);
        Canvas c;
        std::unique_ptr<NdeuiHost> host = makeHost(Host(kind));
        const QString name = QString(kind == int(Host::Config) ? "NdeuiConfigWindow" : "NdeuiConfigToolPanel")
                             + "_Props_PenWidth";
        auto *width = row<NdeuiSpinBox>(host->ndeuiWindow(), name);
        QVERIFY(width);
        const int before = view()->penWidth();
        // The width has to start above 1; otherwise the forced drop to 1 would change nothing and
        // there would be nothing to undo.
        QVERIFY(before > 1);
        QCOMPARE(width->spinBox()->value(), before);
        // The spin box clamps 0 to its minimum of 1, and that clamped value is what reaches the
        // configuration. Stepping down from there must leave it at 1.
        width->spinBox()->setValue(0);
        QCOMPARE(width->spinBox()->value(), 1);
        QCOMPARE(view()->penWidth(), 1);
        width->spinBox()->stepDown();
        QCOMPARE(view()->penWidth(), 1);
        // Recorded: one undo step takes it back.
        ConfigUtil::instance()->commit();
        QCOMPARE(ConfigUtil::instance()->undoList.size(), 1);
        ConfigUtil::instance()->undo();
        QCOMPARE(view()->penWidth(), before);
    }

    // A host owns its tree: it is the tree's widget, the tree is not built until bound, and the
    // tree's groups are the host's children.
    void hostsOwnTheirTrees()
    {
        Canvas c;
        addLayers(c, 1);
        // A QPointer becomes null when its widget is deleted, so it can be tested after the inner
        // scope has destroyed the host.
        QPointer<QWidget> group;
        {
            LayerSelectWindow host;
            NdeuiWindow *tree = host.ndeuiWindow();
            QCOMPARE(tree->widget.data(), static_cast<QWidget *>(&host));
            QVERIFY(!tree->shown);
            QVERIFY(tree->children.isEmpty());
            // Giving the tree its provider is what builds and shows it; until then it has no
            // children.
            tree->setElementsProvider(&currentDocumentOnly);
            QVERIFY(tree->shown);
            group = tree->children[0]->widget;
            QCOMPARE(group->parentWidget(), static_cast<QWidget *>(&host));
            host.hideTree();
            QVERIFY(!tree->shown);
        }
        // The group's widget was a child of the host, so Qt deleted it together with the host.
        QVERIFY(!group);
    }
};

// These tests create real widgets, so they need the full application object this macro sets up.
QTEST_MAIN(TestConfigPanels)
#include "tst_configpanels.moc"
