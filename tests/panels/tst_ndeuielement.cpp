// The property-editor tree: the grid, how nodes find what they edit, the order of a build, and
// the rebuild throttle with its held request.
#include "paneltest.h"

#include <QSpinBox>

#include "panels/ndeuirows.h"

using namespace paneltest;
using com::vorlen::ui::gridLayout;
using com::vorlen::ui::NdeuiCheckBox;
using com::vorlen::ui::NdeuiFrame;
using com::vorlen::ui::NdeuiSpinBox;

namespace {

// A child of fixed size that remembers where it was put.
class Box : public NdeuiElement {
public:
    QPoint at{-1, -1};
    Box(int width, int height, bool visible)
    {
        totalWidth = width;
        totalHeight = height;
        shown = visible;
    }
    void moveTo(int x, int y) override { at = QPoint(x, y); }
};

// Logs each step of its build with the updating flag.
template <class Base>
class Logged : public Base {
public:
    QStringList *log;
    explicit Logged(QStringList *log) : log(log) {}
    void createWidget() override
    {
        *log << QString("%1 widget %2").arg(Base::key).arg(Base::updating);
        Base::createWidget();
    }
    void init() override
    {
        *log << QString("%1 init %2").arg(Base::key).arg(Base::updating);
        Base::init();
    }
    void layout() override
    {
        Base::layout();
        *log << QString("%1 layout %2").arg(Base::key).arg(Base::updating);
    }
    void setWidgetVisible(bool visible) override
    {
        Base::setWidgetVisible(visible);
        *log << QString("%1 visible %2").arg(Base::key).arg(visible);
    }
};

// A group that edits what its parent edits.
class PassFrame : public NdeuiFrame {
public:
    NewDocumentElement *boundObject() override { return parent ? parent->boundObject() : nullptr; }
};

// A row of the given key with a 50 by 20 editor and no margins or label.
template <class Row>
Row *bareRow(NdeuiElement *parent, const QString &key, Row *row)
{
    row->labelPlacement = 0;
    row->editorWidth = 50;
    row->editorHeight = 20;
    row->marginTop = row->marginLeft = row->marginRight = row->marginBottom = 0;
    parent->addChild(key, row);
    return row;
}

template <class Row = NdeuiSpinBox>
Row *bareRow(NdeuiElement *parent, const QString &key)
{
    return bareRow(parent, key, new Row);
}

// Two documents, the second with two layers, and two notes: a lookup of a layer goes through a
// list, and binds through the second document only, past the first of its class.
struct BareAndLayered : Canvas {
    SingleDoc *bare;
    NoteRef *first;
    NoteRef *last;
    BareAndLayered()
    {
        layer(1);
        layer(1);
        bare = attached(new SingleDoc());
        first = noteAt(0, 0, 10, 10);
        last = noteAt(0, 0, 10, 10);
    }
    ~BareAndLayered() { com::vorlen::doc::disposeElement(bare); }
};

} // namespace

class TestNdeuiElement : public QObject {
    Q_OBJECT

private slots:
    void gridLayout_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("perLine");
        QTest::addColumn<int>("spacingH");
        QTest::addColumn<int>("spacingV");
        QTest::addColumn<QString>("sizes");    // "WxH", a leading "-" for a hidden child
        QTest::addColumn<QString>("expected"); // positions, "-" where not placed; then the total
        // Margins are 1 top, 2 left, 3 right, 4 bottom throughout.
        QTest::newRow("tallest height carries over lines")
            << 1 << 2 << 0 << 5 << "10x34 10x20 10x20 10x20 10x20 10x20"
            << "2,1 12,1 2,40 12,40 2,79 12,79 = 25x117";
        QTest::newRow("spacing between, not after a wrap")
            << 1 << 3 << 7 << 0 << "10x10 20x10 30x10 5x10" << "2,1 19,1 46,1 2,11 = 79x25";
        QTest::newRow("hidden children take no place")
            << 1 << 2 << 0 << 0 << "10x10 -50x50 10x10 10x10" << "2,1 - 12,1 2,11 = 25x25";
        QTest::newRow("columns") << 2 << 2 << 3 << 6 << "10x10 20x15 5x5" << "2,1 2,17 25,1 = 48x36";
        QTest::newRow("no children: the margins") << 1 << 1 << 0 << 0 << "" << "= 3x5";
        QTest::newRow("no children in columns") << 2 << 1 << 0 << 0 << "" << "= 5x4";
        QTest::newRow("another direction places nothing") << 3 << 1 << 0 << 0 << "10x10" << "- = 0x0";
    }
    void gridLayout()
    {
        QFETCH(int, direction);
        QFETCH(int, perLine);
        QFETCH(int, spacingH);
        QFETCH(int, spacingV);
        QFETCH(QString, sizes);
        QFETCH(QString, expected);
        NdeuiFrame group;
        group.direction = direction;
        group.perLine = perLine;
        group.spacingH = spacingH;
        group.spacingV = spacingV;
        group.marginTop = 1;
        group.marginLeft = 2;
        group.marginRight = 3;
        group.marginBottom = 4;
        std::vector<std::unique_ptr<Box>> boxes;
        for (QString size : sizes.split(' ', Qt::SkipEmptyParts)) {
            const bool hidden = size.startsWith('-');
            const QStringList wh = size.remove('-').split('x');
            boxes.emplace_back(new Box(wh[0].toInt(), wh[1].toInt(), !hidden));
            group.addChild("box", boxes.back().get());
        }
        com::vorlen::ui::gridLayout(&group);
        QStringList got;
        for (const auto &b : boxes)
            got << (b->at.x() < 0 ? QString("-") : QString("%1,%2").arg(b->at.x()).arg(b->at.y()));
        got << "=" << sizeText(&group);
        QCOMPARE(got.join(' '), expected);
        group.children.clear();
    }

    // A node binds a box's content, else a typed property of that name, in an owner; the entry
    // at its index in an owner list; nothing in anything else.
    void boundObjectLooksKeysUp()
    {
        Canvas c;
        Layer *first = c.layer(1);
        Layer *second = c.layer(2);
        ScriptedWindow root;
        root.binding = c.root;
        auto *props = new NdeuiElement;
        auto *fontName = new NdeuiElement;
        auto *underProperty = new NdeuiElement;
        auto *missing = new NdeuiElement;
        auto *list = new NdeuiElement;
        const QVector<NdeuiElement *> entries{new NdeuiElement, new NdeuiElement, new NdeuiElement};
        auto *description = new NdeuiElement;
        root.addChild("props", props);
        props->addChild("fontName", fontName);
        fontName->addChild("x", underProperty);
        root.addChild("noSuchKey", missing);
        root.addChild("layerList", list);
        for (NdeuiElement *e : entries)
            list->addChild("layerList", e);
        entries[1]->addChild("description", description);

        QCOMPARE(props->boundObject(), static_cast<NewDocumentElement *>(c.root->props()));
        QCOMPARE(fontName->boundObject(), static_cast<NewDocumentElement *>(propertyNamed(c.root->props(), "fontName")));
        QCOMPARE(underProperty->boundObject(), nullptr);
        QCOMPARE(missing->boundObject(), nullptr);
        QCOMPARE(list->boundObject(), static_cast<NewDocumentElement *>(c.root->layerList()));
        QCOMPARE(QList<int>({entries[0]->index, entries[1]->index, entries[2]->index}), QList<int>({0, 1, 2}));
        QCOMPARE(entries[0]->boundObject(), static_cast<NewDocumentElement *>(first));
        QCOMPARE(entries[1]->boundObject(), static_cast<NewDocumentElement *>(second));
        QCOMPARE(entries[2]->boundObject(), nullptr);
        QCOMPARE(description->boundObject(), static_cast<NewDocumentElement *>(propertyNamed(second, "description")));
        QCOMPARE(list->listSize(), 2);
        QCOMPARE(props->listSize(), 0);
        QCOMPARE(list->itemCount("ignored"), 2);

        // Computed anew: a layer appended later is found without a rebuild.
        c.layer(3);
        QVERIFY(entries[2]->boundObject() != nullptr);

        root.binding = nullptr;
        QCOMPARE(props->boundObject(), nullptr);
        QCOMPARE(list->itemCount("layerList"), 0);
        QVERIFY(!fontName->isBound());
    }

    // With a provider, isBound stops on the first element that has the node's property and
    // leaves the root bound to it; itemCount is the longest list over every element.
    void providerBinding()
    {
        Canvas c;
        ShapeRef *shape = c.shapeAt(0, 0, 10, 10);
        NoteRef *note = c.noteAt(0, 0, 10, 10);
        ScriptedWindow root;
        auto *fontName = new NdeuiElement;
        auto *scalable = new NdeuiElement;
        auto *missing = new NdeuiElement;
        root.addChild("fontName", fontName);
        root.addChild("scalable", scalable);
        root.addChild("noSuchKey", missing);
        root.elementsProvider = provide({shape, note});

        QVERIFY(fontName->isBound());
        QCOMPARE(root.binding, static_cast<NewDocumentElement *>(note));
        QVERIFY(scalable->isBound());
        QCOMPARE(root.binding, static_cast<NewDocumentElement *>(shape));
        QVERIFY(!missing->isBound());
        QCOMPARE(root.binding, static_cast<NewDocumentElement *>(note));

        QList<NewDocumentElement *> seen;
        root.forEachElement([&](NewDocumentElement *e) {
            QCOMPARE(root.binding, e);
            seen << e;
        });
        QCOMPARE(seen, QList<NewDocumentElement *>({shape, note}));

        root.elementsProvider = provide({});
        QVERIFY(!fontName->isBound());
        root.elementsProvider = [] { return static_cast<NdeuiElements *>(nullptr); };
        QVERIFY(!fontName->isBound());
    }

    // An element of a class that did not bind a node counts for its class, unless the lookup went
    // through a list: then another element of the class may bind where the first did not.
    void providerBindingOverElementsOfOneClass()
    {
        BareAndLayered c;
        ScriptedWindow root;
        auto *list = new NdeuiElement;
        const QVector<NdeuiElement *> entries{new NdeuiElement, new NdeuiElement};
        auto *description = new NdeuiElement;
        auto *fontName = new NdeuiElement;
        auto *missing = new NdeuiElement;
        root.addChild("layerList", list);
        for (NdeuiElement *e : entries)
            list->addChild("layerList", e);
        entries[1]->addChild("description", description);
        root.addChild("fontName", fontName);
        root.addChild("noSuchKey", missing);
        root.elementsProvider = provide({c.bare, c.root, c.first, c.last});

        QVERIFY(description->isBound());
        QCOMPARE(root.binding, static_cast<NewDocumentElement *>(c.root));
        QVERIFY(fontName->isBound());
        QCOMPARE(root.binding, static_cast<NewDocumentElement *>(c.first));
        QVERIFY(!missing->isBound());
        QCOMPARE(root.binding, static_cast<NewDocumentElement *>(c.last));
        root.elementsProvider = nullptr;
    }

    // A build shows a row when some provided element has its property, as a lookup outside a
    // build finds, whatever classes the elements are of and in whatever order they come (a
    // class that failed is passed over for the rest of the list).
    void buildShowsTheRowsSomeElementBinds_data()
    {
        QTest::addColumn<QString>("order"); // s: a shape, n: a note, 0: none
        QTest::newRow("a shape and a note") << "sn";
        QTest::newRow("notes, then a shape") << "nnns";
        QTest::newRow("notes only") << "nnnn";
        QTest::newRow("none among them") << "n0s";
        QTest::newRow("nothing") << "";
    }
    void buildShowsTheRowsSomeElementBinds()
    {
        QFETCH(QString, order);
        Canvas c;
        NdeuiElements elements;
        for (const QChar k : order) {
            if (k == 's')
                elements << c.shapeAt(0, 0, 10, 10);
            else if (k == 'n')
                elements << c.noteAt(0, 0, 10, 10);
            else
                elements << nullptr;
        }
        QList<NdeuiElement *> rows;
        Hosted<ScriptedWindow> w;
        w.tree.make = [&](NdeuiWindow *root) {
            rows.clear();
            for (const char *key : {"fontName", "scalable", "noSuchKey"})
                rows << bareRow(root, key);
        };
        w.tree.elementsProvider = provide(elements);
        w.tree.rebuild();
        QCOMPARE(rows.size(), 3);
        const QList<bool> shown{rows[0]->shown, rows[1]->shown, rows[2]->shown};
        QCOMPARE(shown, QList<bool>({order.contains('n'), order.contains('s'), false}));
        for (NdeuiElement *row : qAsConst(rows))
            QCOMPARE(row->shown, row->isBound());
        w.tree.elementsProvider = nullptr;
    }

    // In a build too, a class whose first element fails a lookup through a list is not passed
    // over: a later element of it, with a longer list, binds the row. The root ends bound as a
    // lookup outside a build leaves it.
    void buildTakesAListStepPastTheFirstOfAClass()
    {
        BareAndLayered c;
        NdeuiElement *entry = nullptr;
        QList<NdeuiElement *> rows;
        Hosted<ScriptedWindow> w;
        w.tree.make = [&](NdeuiWindow *root) {
            rows.clear();
            auto *list = new NdeuiElement;
            root->addChild("layerList", list);
            list->addChild("layerList", new NdeuiElement);
            entry = new NdeuiElement;
            list->addChild("layerList", entry);
            rows << bareRow(entry, "description");
            for (const char *key : {"fontName", "scalable", "noSuchKey"})
                rows << bareRow(root, key);
        };
        w.tree.elementsProvider = provide({c.bare, c.root, c.first, c.last});
        w.tree.rebuild();
        QCOMPARE(rows.size(), 4);
        const QList<bool> shown{rows[0]->shown, rows[1]->shown, rows[2]->shown, rows[3]->shown};
        QCOMPARE(shown, QList<bool>({true, true, false, false}));
        QVERIFY(entry->shown);
        NewDocumentElement *leftByBuild = w.tree.binding;
        QVERIFY(!rows[3]->isBound());
        QCOMPARE(leftByBuild, w.tree.binding);
        w.tree.elementsProvider = nullptr;
    }

    void itemCountIsTheLongestList()
    {
        Canvas c;
        c.layer(1);
        c.layer(1);
        auto *other = c.attached(new SingleDoc());
        for (int i = 0; i < 4; ++i)
            other->appendToLayerList(c.attached(new Layer()));
        ScriptedWindow root;
        auto *list = new NdeuiElement;
        root.addChild("layerList", list);
        root.elementsProvider = provide({c.root, other});
        QCOMPARE(list->itemCount("layerList"), 4);
        root.elementsProvider = provide({other, c.root});
        QCOMPARE(list->itemCount("layerList"), 4);
        root.elementsProvider = provide({c.noteAt(0, 0, 1, 1)});
        QCOMPARE(list->itemCount("layerList"), 0);
        root.elementsProvider = nullptr;
        com::vorlen::doc::disposeElement(other);
    }

    // Each node: updating on, widget, init, children built and then shown, layout, updating
    // off; shown from its children, or from its binding when it has none. A group whose rows
    // are all unbound is hidden and leaves no gap.
    void buildOrderAndShownFlags()
    {
        Canvas c;
        NoteRef *note = c.noteAt(0, 0, 10, 10);
        QStringList log;
        QList<NdeuiElement *> groups;
        Hosted<ScriptedWindow> w;
        w.tree.binding = note;
        w.tree.make = [&](NdeuiWindow *root) {
            root->marginTop = root->marginLeft = root->marginRight = root->marginBottom = 0;
            root->spacingV = 0;
            groups.clear();
            for (const char *key : {"g1", "g2", "g3"}) {
                auto *g = new Logged<PassFrame>(&log);
                g->marginTop = g->marginLeft = g->marginRight = g->marginBottom = 0;
                g->spacingH = g->spacingV = 0;
                root->addChild(key, g);
                groups << g;
            }
            bareRow(groups[0], "fontSize", new Logged<NdeuiSpinBox>(&log));
            bareRow(groups[0], "scalable", new Logged<NdeuiCheckBox>(&log));
            bareRow(groups[1], "magnetic", new Logged<NdeuiCheckBox>(&log));
            bareRow(groups[2], "fixed", new Logged<NdeuiCheckBox>(&log));
        };
        w.tree.rebuild();
        const QStringList expected = {
            "g1 widget 1", "g1 init 1",
            "fontSize widget 1", "fontSize init 1", "fontSize layout 1", "fontSize visible 1",
            "scalable widget 1", "scalable init 1", "scalable layout 1", "scalable visible 0",
            "g1 layout 1", "g1 visible 1",
            "g2 widget 1", "g2 init 1",
            "magnetic widget 1", "magnetic init 1", "magnetic layout 1", "magnetic visible 0",
            "g2 layout 1", "g2 visible 0",
            "g3 widget 1", "g3 init 1",
            "fixed widget 1", "fixed init 1", "fixed layout 1", "fixed visible 1",
            "g3 layout 1", "g3 visible 1",
        };
        QCOMPARE(log, expected);
        QCOMPARE(QList<bool>({groups[0]->shown, groups[1]->shown, groups[2]->shown, w.tree.shown}),
                 QList<bool>({true, false, true, true}));
        walk(&w.tree, [](NdeuiElement *n) { QVERIFY(!n->updating); });
        // The hidden group leaves no gap: the third sits right under the first.
        QCOMPARE(groups[2]->widget->geometry(), QRect(0, 20, 50, 20));
        QCOMPARE(sizeText(&w.tree), QString("50x40"));
        QCOMPARE(w.host.size(), QSize(50, 40));
    }

    // A tree with nothing shown still gives its host 100 pixels of width; a host destroyed
    // before its tree leaves nothing for the tree to delete twice.
    void emptyTreeAndHostGoingFirst()
    {
        Canvas c;
        auto *host = new QWidget;
        auto *tree = new ScriptedWindow;
        tree->widget = host;
        tree->make = [](NdeuiWindow *root) {
            root->marginTop = root->marginLeft = root->marginRight = root->marginBottom = 0;
            auto *g = new PassFrame;
            root->addChild("g", g);
            bareRow(g, "fontSize");
        };
        tree->elementsProvider = provide({});
        tree->rebuild();
        QCOMPARE(tree->totalWidth, 100);
        QCOMPARE(host->width(), 100);
        QVERIFY(!tree->shown);
        tree->elementsProvider = provide({c.noteAt(0, 0, 1, 1)});
        tree->rebuild();
        QVERIFY(tree->shown);
        delete host;
        delete tree;
    }

    // An edit holds rebuilds back for 2 whole seconds; a request in that time is not lost but
    // taken up when the time is over, without a further request.
    void throttleHoldsAndThenRebuilds_data()
    {
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("1 s after the edit") << 1 << false;
        QTest::newRow("2 s after the edit") << 2 << false;
        QTest::newRow("3 s after the edit") << 3 << true;
    }
    void throttleHoldsAndThenRebuilds()
    {
        QFETCH(int, secondsLater);
        QFETCH(bool, atOnce);
        FakeClock clock;
        Canvas c;
        NoteRef *note = c.noteAt(0, 0, 10, 10);
        ShapeRef *shape = c.shapeAt(0, 0, 10, 10);
        Hosted<ScriptedWindow> w;
        w.tree.make = [](NdeuiWindow *root) {
            bareRow(root, "fontSize");
            bareRow(root, "scalable", new NdeuiCheckBox);
        };
        w.tree.setElementsProvider(provide({note}));
        QCOMPARE(shownRowKeys(&w.tree), QStringList({"fontSize"}));
        QPointer<NdeuiElement> oldRow = w.tree.children.first();

        qobject_cast<QSpinBox *>(oldRow->widget)->setValue(7);
        QCOMPARE(note->fontSize(), 7);
        QCOMPARE(w.changes, 1);

        clock.advance(secondsLater * 1000);
        w.tree.setElementsProvider(provide({shape}));
        if (atOnce) {
            QVERIFY(!oldRow);
            QCOMPARE(shownRowKeys(&w.tree), QStringList({"scalable"}));
            QVERIFY(clock.pending.isEmpty());
            return;
        }
        QVERIFY(oldRow);
        QCOMPARE(shownRowKeys(&w.tree), QStringList({"fontSize"}));
        // Further requests meanwhile share the one delayed call.
        w.tree.rebuild();
        QCOMPARE(clock.pending.size(), 1);

        // The edit was half a second into a whole second: the quiet time ends 2.5 s after it.
        clock.advance(2500 - secondsLater * 1000 - 1);
        QVERIFY(oldRow);
        clock.advance(1);
        QVERIFY(!oldRow);
        QCOMPARE(shownRowKeys(&w.tree), QStringList({"scalable"}));
        QVERIFY(clock.pending.isEmpty());
        QCOMPARE(w.changes, 1);
    }

    // A further edit while a request is held moves the end of the quiet time; the held call
    // checks again and waits for the new end.
    void heldRequestWaitsForTheLatestEdit()
    {
        FakeClock clock;
        Canvas c;
        NoteRef *note = c.noteAt(0, 0, 10, 10);
        Hosted<ScriptedWindow> w;
        w.tree.make = [](NdeuiWindow *root) { bareRow(root, "fontSize"); };
        w.tree.setElementsProvider(provide({note}));
        QPointer<NdeuiElement> row = w.tree.children.first();
        auto *spin = qobject_cast<QSpinBox *>(row->widget);
        spin->setValue(1);
        w.tree.rebuild();
        clock.advance(2000);
        spin->setValue(2);
        clock.advance(1000); // the first end has passed: the call checks again and waits
        QVERIFY(row);
        QCOMPARE(clock.pending.size(), 1);
        clock.advance(2000);
        QVERIFY(!row);
        QCOMPARE(note->fontSize(), 2);
    }
};

QTEST_MAIN(TestNdeuiElement)
#include "tst_ndeuielement.moc"
