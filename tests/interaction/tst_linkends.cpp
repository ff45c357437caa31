// The links a move looks up for its selection: for every selection of a small document, what a
// reading of every link finds (the links ending at a selected node, the last in the list first,
// and whether a selected node annotates another link), after each kind of recorded change, its
// undo and its redo; a move or a new selection keeps what was filed.
#include <QtTest>

#include "canvas/geometry/linkoperations.h"
#include "canvas/geometry/selection.h"
#include "interaction/linkends.h"
#include "interaction/selectiontest.h"

using namespace selectiontest;
using com::vorlen::pinwell::ui::basic::LinkEnds;
using com::vorlen::utils::attachLinkRef;
using com::vorlen::utils::detachAnnotation;
using com::vorlen::utils::selectElement;
using windowtest::registerElements;

namespace {

// Notes A to E; links AB, BC, CA and DD (D to itself); E annotates AB and A annotates BC.
struct Scene : NamedScene {
    Scene()
    {
        const QStringList names{"A", "B", "C", "D", "E"};
        for (int i = 0; i < names.size(); ++i)
            named[names[i]] = placed(100 * i, 0, 40, 20, names[i]);
        for (const QString pair : {"AB", "BC", "CA", "DD"})
            named[pair] = join(node(pair.left(1)), node(pair.right(1)));
        annotate(linkNamed("AB"), node("E"));
        annotate(linkNamed("BC"), node("A"));
        registerElements();
        SingleDocUtil::instance()->discardTransaction();
        SingleDocUtil::instance()->clearHistory();
    }
    GeNode *node(const QString &name) const { return static_cast<GeNode *>(named[name]); }
    LinkRef *linkNamed(const QString &name) const { return static_cast<LinkRef *>(named[name]); }

    // Every selection of the five notes: the links found, and "others" when a selected note
    // annotates a link not among them.
    QStringList everySelection(bool lookedUp) const
    {
        QStringList out;
        for (int bits = 0; bits < 32; ++bits) {
            QVector<GraphicElement *> selected;
            for (int i = 0; i < 5; ++i) {
                if (bits & (1 << i))
                    selected << named[QString(QChar('A' + i))];
            }
            out << (lookedUp ? lookUp(selected) : readEvery(selected));
        }
        return out;
    }
    QString lookUp(const QVector<GraphicElement *> &selected) const
    {
        const LinkEnds::Found found = LinkEnds::instance().find(selected);
        QStringList links;
        for (const LinkRef *link : found.links)
            links << nameOf(link);
        return links.join(' ') + (found.annotatesOthers ? " others" : "");
    }
    QString readEvery(const QVector<GraphicElement *> &selectedList) const
    {
        const QSet<const GraphicElement *> selected(selectedList.cbegin(), selectedList.cend());
        QStringList links;
        bool others = false;
        const QVector<LinkRef *> all = root->linkRefList()->list();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            const LinkRef *link = *it;
            if (!link)
                continue;
            if (selected.contains(link->fromNoteRef()) || selected.contains(link->toNoteRef())) {
                links << nameOf(link);
                continue;
            }
            for (const Annotation *a : link->annotationList()->list()) {
                if (a && a->annotationNoteRef() && selected.contains(a->annotationNoteRef()))
                    others = true;
            }
        }
        return links.join(' ') + (others ? " others" : "");
    }
};

using Change = std::function<void(Scene &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestLinkEnds : public QObject {
    Q_OBJECT

private slots:
    // Each change committed as one step, undone and redone: at each stage the look-up finds what
    // reading every link finds. Whether the change is one that keeps what was filed.
    void findsWhatAReadingFinds_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a move") << Change([](Scene &s) {
            s.node("A")->modifyBound(new Rect(5, 5, 40, 20));
        }) << true;
        QTest::newRow("a selection") << Change([](Scene &s) {
            selectElement(s.node("B"));
            selectElement(s.linkNamed("CA"));
        }) << true;
        QTest::newRow("a new link") << Change([](Scene &s) {
            SingleDocUtil *util = SingleDocUtil::instance();
            Link *link = util->createLink(nullptr, Scene::contentOf(s.node("D")), Scene::contentOf(s.node("E")));
            s.named["DE"] = util->createLinkRef(nullptr, link, s.node("D"), s.node("E"));
            attachLinkRef(static_cast<LinkRef *>(s.named["DE"]));
        }) << false;
        QTest::newRow("a link removed") << Change([](Scene &s) { s.linkNamed("BC")->modifyRemoveOnce(); }) << false;
        QTest::newRow("an annotation added") << Change([](Scene &s) {
            SingleDocUtil::instance()->createAnnotation(s.linkNamed("DD"), s.node("C"));
        }) << false;
        QTest::newRow("an annotation taken away") << Change([](Scene &s) {
            detachAnnotation(s.linkNamed("AB"), s.node("E"));
        }) << false;
    }
    void findsWhatAReadingFinds()
    {
        QFETCH(Change, change);
        QFETCH(bool, kept);
        Scene scene;
        QCOMPARE(scene.everySelection(true), scene.everySelection(false));
        const quint64 builds = LinkEnds::instance().builds;
        SingleDocUtil *util = SingleDocUtil::instance();
        change(scene);
        util->commit();
        QCOMPARE(scene.everySelection(true), scene.everySelection(false));
        QCOMPARE(LinkEnds::instance().builds == builds, kept);
        for (int round = 0; round < 2; ++round) {
            util->undo();
            QCOMPARE(scene.everySelection(true), scene.everySelection(false));
            util->redo();
            QCOMPARE(scene.everySelection(true), scene.everySelection(false));
        }
    }

    // Another document is looked up afresh, though the old one's links were filed.
    void anotherDocument()
    {
        QStringList before;
        {
            Scene first;
            before = first.everySelection(true);
        }
        Scene second;
        second.linkNamed("CA")->removeOnce();
        QCOMPARE(second.everySelection(true), second.everySelection(false));
        QVERIFY(second.everySelection(true) != before);
    }
};

QTEST_MAIN(TestLinkEnds)
#include "tst_linkends.moc"
