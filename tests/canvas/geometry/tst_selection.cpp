// Selection, groups, paint order and extents: the selection list and the selected flags kept
// equal, background shapes, the linked walks and their order, groups, z-order lookups and the
// extents of the drawing and of the selection.
#include "canvas/geometry/selection.h"

#include <QtTest>

#include "canvas/canvastest.h"

using namespace canvastest;
using namespace com::vorlen::utils;

namespace {

// The selection list by the names given to its elements.
QString selectionText(Canvas &c, const QMap<GraphicElement *, QString> &names)
{
    // Keeps the list order, and an element without a name shows as "?", so an unexpected entry
    // fails the comparison instead of disappearing.
    QStringList out;
    for (GraphicElement *e : c.root->selectedRefList()->list())
        out << names.value(e, "?");
    return out.join(' ');
}

// Gives left, top, right and bottom, so the last two numbers are edges and not a width and height.
// No canvas is passed: the functions called read the current document.
QString extents(bool selection)
{
    const QString f("%1 %2 %3 %4");
    if (selection)
        return f.arg(selectionLeft()).arg(selectionTop()).arg(selectionRight()).arg(selectionBottom());
    return f.arg(documentLeft()).arg(documentTop()).arg(documentRight()).arg(documentBottom());
}

// a -> b -> c and a -> d, with an annotation note on the link a -> b and an annotation shape
// on the link a -> d.
struct Drawing : Canvas {
    NoteRef *a, *b, *c, *d, *note;
    ShapeRef *shape;
    LinkRef *ab, *bc, *ad;
    QMap<GraphicElement *, QString> names;
    // The order of creation matters to the expected texts: it fixes the paint order as a b c d ab
    // bc ad note shape, and link ab comes before ad among the links of a.
    Drawing()
    {
        a = noteAt(0, 0, 10, 10);
        b = noteAt(100, 0, 10, 10);
        c = noteAt(200, 0, 10, 10);
        d = noteAt(0, 100, 10, 10);
        ab = join(a, b);
        bc = join(b, c);
        ad = join(a, d);
        note = noteAt(50, 20, 10, 10);
        annotate(ab, note);
        shape = shapeAt(20, 50, 10, 10);
        annotate(ad, shape);
        names = {{a, "a"}, {b, "b"}, {c, "c"}, {d, "d"}, {ab, "ab"}, {bc, "bc"}, {ad, "ad"}, {note, "note"},
                 {shape, "shape"}};
    }
    // A reverse lookup by value. An unknown name gives null, which selectElement ignores, so a
    // misspelt start name in a row selects nothing.
    GraphicElement *named(const QString &name) const { return names.key(name); }
    QString selection() { return selectionText(*this, names); }
};

using Walk = std::function<void()>;

} // namespace

// QTest::addColumn and QFETCH need the type known to Qt's meta-type system. The macro has to stand
// at global scope, before the first use in a column.
Q_DECLARE_METATYPE(Walk)

class TestSelection : public QObject {
    Q_OBJECT

private slots:
    void init() { configtest::freshConfig(); }

    // The list and each element's flag hold the same fact twice, so both are checked after every
    // kind of change.
    void selectingKeepsListAndFlagEqual()
    {
        Canvas c;
        NoteRef *n = c.noteAt(0, 0, 10, 10);
        LinkRef *l = c.join(n, c.noteAt(50, 0, 10, 10));
        selectElement(n);
        // Selecting an element again must not add a second entry; the list below holds n once, in
        // the order of selection.
        selectElement(n);
        selectElement(l);
        QCOMPARE(c.root->selectedRefList()->list(), (QVector<GraphicElement *>{n, l}));
        QVERIFY(isSelected(n) && isSelected(l));
        deselectElement(n);
        QCOMPARE(c.root->selectedRefList()->list(), (QVector<GraphicElement *>{l}));
        QVERIFY(!isSelected(n));
        selectAll();
        // The link was already selected, so only the two notes are added: two notes and one link
        // make 3.
        QCOMPARE(c.root->selectedRefList()->count(), 3);
        deselectAll();
        QCOMPARE(c.root->selectedRefList()->count(), 0);
        for (ZOrderRef *z : c.root->zOrderRefList()->list())
            QVERIFY(!z->geRef()->selected());
        // Null is ignored by both calls, and a null element counts as not selected.
        selectElement(nullptr);
        deselectElement(nullptr);
        QVERIFY(!isSelected(nullptr));
    }

    // Select all appends the paint order's elements after what is selected, each once; deselect
    // all takes out, for each entry of the paint order, the first place its element holds, and
    // clears the flags of the paint order's elements only.
    void selectAllAndDeselectAllWalkThePaintOrder()
    {
        Drawing d;
        // Element d leaves the paint order but still exists, so it can be selected by hand while
        // neither walk reaches it.
        d.unplace(d.d);
        d.zOrder(d.b); // b painted twice
        selectElement(d.c);
        selectElement(d.ab);
        selectElement(d.d);
        selectAll();
        // The first three stay where they were. Of the paint order, c and ab are skipped as
        // already selected, and the second entry of b adds nothing.
        QCOMPARE(d.selection(), QString("c ab d a b bc ad note shape"));
        // Writes to the list directly, past the check in selectElement, so a now stands in it
        // twice.
        d.root->appendToSelectedRefList(d.a);
        deselectAll();
        // The paint order holds a once, so only its first place is removed and the appended one
        // stays. No entry leads to d, which keeps both its place and its flag.
        QCOMPARE(d.selection(), QString("d a"));
        QVERIFY(isSelected(d.d));
        for (ZOrderRef *z : d.root->zOrderRefList()->list())
            QVERIFY(!z->geRef()->selected());
    }

    void backgroundShapes_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("not selectable") << false;
        QTest::newRow("selectable") << true;
    }
    void backgroundShapes()
    {
        QFETCH(bool, allowed);
        Canvas c;
        view()->setSelectBackgroundGe(allowed);
        ShapeRef *background = c.shapeAt(0, 0, 100, 100);
        // The shape is marked as background before selectAll(), since the flag is looked at when
        // selecting.
        background->setAsBackground(true);
        ShapeRef *shape = c.shapeAt(0, 0, 10, 10);
        selectAll();
        QCOMPARE(background->selected(), allowed);
        QCOMPARE(c.root->selectedRefList()->contains(background), allowed);
        // The setting concerns background shapes only; an ordinary shape is selected in both rows.
        QVERIFY(shape->selected());
    }

    // Starting selection, walk, resulting selection in list order.
    void linkedWalks_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<Walk>("walk");
        QTest::addColumn<QString>("selection");
        const Walk linked = [] { selectLinked(); };
        const Walk directional = [] { selectLinkedDirectional(); };
        // Each link is followed by its far end and everything beyond it, and only then by its
        // annotation: ab, b, bc, c, then note; after that ad, d, shape.
        QTest::newRow("depth first from a") << QStringList{"a"} << linked << "a ab b bc c note ad d shape";
        // Here ab is entered from b, and its other end a leads on to ad, d and shape before the
        // walk returns to ab, so note comes last.
        QTest::newRow("from c, back through its incoming link") << QStringList{"c"} << linked
                                                                 << "c bc b ab a ad d shape note";
        // From the link the walk takes the from-end a with all behind it first, then the to-end b.
        QTest::newRow("an annotation note reaches its link and both ends")
            << QStringList{"note"} << linked << "note ab a ad d shape b bc c";
        QTest::newRow("an annotation shape does not reach its link") << QStringList{"shape"} << linked << "shape";
        QTest::newRow("selected links are no starting points") << QStringList{"bc"} << linked << "bc";
        // From b the outgoing bc is free and brings c, but ab is already selected and bars the way
        // back to a.
        QTest::newRow("directional: the walk does not cross a selected link")
            << QStringList{"b", "ab"} << directional << "b ab bc c";
        // Both links of a are barred, so the walk adds nothing.
        QTest::newRow("directional: a node and all its links selected")
            << QStringList{"a", "ab", "ad"} << directional << "a ab ad";
    }
    void linkedWalks()
    {
        QFETCH(QStringList, start);
        QFETCH(Walk, walk);
        QFETCH(QString, selection);
        Drawing d;
        // The elements are selected in the order of the row, which is also the order at the head
        // of the expected text.
        for (const QString &name : start)
            selectElement(d.named(name));
        // The walk was stored before this drawing existed. It takes no argument and acts on the
        // document that is current when it runs.
        walk();
        QCOMPARE(d.selection(), selection);
        for (GraphicElement *e : d.root->selectedRefList()->list())
            QVERIFY(e->selected());
    }

    void twoLinkedNotes()
    {
        Canvas c;
        NoteRef *first = c.noteAt(0, 0, 10, 10);
        NoteRef *second = c.noteAt(50, 0, 10, 10);
        LinkRef *link = c.join(first, second);
        selectElement(first);
        selectLinked();
        QCOMPARE(c.root->selectedRefList()->list(), (QVector<GraphicElement *>{first, link, second}));

        deselectAll();
        selectElement(first);
        // With its only link selected as well, the directional walk has nowhere to go from the
        // first note, so the second stays out.
        selectElement(link);
        selectLinkedDirectional();
        QCOMPARE(c.root->selectedRefList()->list(), (QVector<GraphicElement *>{first, link}));
    }

    // A walk over a background shape goes on through it without selecting it.
    void walkPassesUnselectableBackgrounds()
    {
        // The only way from n to the far note leads through the background shape. The setting is
        // left at its default, under which such shapes are not selected.
        Canvas c;
        NoteRef *n = c.noteAt(0, 0, 10, 10);
        ShapeRef *background = c.shapeAt(50, 0, 10, 10);
        background->setAsBackground(true);
        NoteRef *far = c.noteAt(100, 0, 10, 10);
        c.join(n, background);
        c.join(background, far);
        selectElement(n);
        selectLinked();
        QVERIFY(far->selected());
        QVERIFY(!background->selected());
    }

    void flags()
    {
        Canvas c;
        NoteRef *n = c.noteAt(0, 0, 10, 10);
        ShapeRef *s = c.shapeAt(0, 0, 10, 10);
        QVERIFY(!isConnectionPoint(n));
        n->setConnector(true);
        QVERIFY(isConnectionPoint(n));
        QVERIFY(!isConnectionPoint(s));
        QVERIFY(!isConnectionPoint(nullptr));
        QVERIFY(!isGrouped(n));
        n->setGrouped(true);
        QVERIFY(isGrouped(n));
        // QCOMPARE needs both sides to have the same type, so the note is cast to the base type
        // that elementOfRef returns.
        QCOMPARE(elementOfRef(n), static_cast<PdeNode *>(n->note()));
        QCOMPARE(elementOfRef(s), static_cast<PdeNode *>(s->shape()));
        QCOMPARE(elementOfRef(nullptr), static_cast<PdeNode *>(nullptr));
    }

    void groups()
    {
        Canvas c;
        NoteRef *n = c.noteAt(0, 0, 10, 10);
        ShapeRef *s = c.shapeAt(0, 0, 10, 10);
        // This group stays empty and is created first, so finding the group of n means looking
        // beyond the first group.
        Group *other = c.util.createGroup(c.root);
        Group *g = c.util.createGroup(c.root);
        addGroupMember(g, n);
        // Adding a member twice leaves it in the list once.
        addGroupMember(g, n);
        addGroupMember(g, s);
        QCOMPARE(g->memberList()->list(), (QVector<GraphicElement *>{n, s}));
        QVERIFY(n->grouped() && s->grouped());
        QCOMPARE(findGroupOf(n), g);
        QCOMPARE(findGroupOf(nullptr), static_cast<Group *>(nullptr));
        QVERIFY(!groupHasSelectedMember(g));
        selectElement(s);
        QVERIFY(groupHasSelectedMember(g));
        QVERIFY(!groupHasSelectedMember(other));
        // Leaving the group clears the member's flag along with its entry; the other member
        // remains.
        ungroupMember(g, n);
        QCOMPARE(g->memberList()->list(), (QVector<GraphicElement *>{s}));
        QVERIFY(!n->grouped());
        QCOMPARE(findGroupOf(n), static_cast<Group *>(nullptr));
    }

    void paintOrder()
    {
        Canvas c;
        // Asked before anything is drawn: with an empty paint order the answer is -1.
        QCOMPARE(firstZOrderIndexIn({}), -1);
        NoteRef *a = c.noteAt(0, 0, 10, 10);
        NoteRef *b = c.noteAt(0, 0, 10, 10);
        LinkRef *l = c.join(a, b);
        NoteRef *loose = c.noteAt(0, 0, 10, 10);
        // The order is now a at 0, b at 1 and the link at 2.
        c.unplace(loose);
        QCOMPARE(zOrderIndexOf(a), 0);
        QCOMPARE(zOrderIndexOf(l), 2);
        QCOMPARE(zOrderIndexOf(loose), -1);
        QCOMPARE(findZOrderRef(b), c.root->zOrderRefList()->at(1));
        QCOMPARE(findZOrderRef(loose), static_cast<ZOrderRef *>(nullptr));
        // The lowest index counts, not the first argument: the link is at 2 and b at 1, so the
        // answer is 1.
        QCOMPARE(firstZOrderIndexIn({l, b}), 1);
        // When none of the given elements is in the paint order, or none is given, the answer is
        // the last index, here 2 of three entries.
        QCOMPARE(firstZOrderIndexIn({loose}), 2);
        QCOMPARE(firstZOrderIndexIn({}), 2);
    }

    void extents_data()
    {
        QTest::addColumn<BuildDrawing>("build");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("selection");
        // With no elements, or nothing selected, all four edges are 0.
        QTest::newRow("empty document") << BuildDrawing([](Canvas &) {}) << "0 0 0 0" << "0 0 0 0";
        QTest::newRow("one note") << BuildDrawing([](Canvas &c) { c.noteAt(10, 20, 30, 40); }) << "10 20 40 60"
                                  << "0 0 0 0";
        // The left edge -5 comes from the first note, the right edge 20 + 5 = 25 from the shape
        // and the bottom 100 + 10 = 110 from the last note.
        QTest::newRow("selected shape among notes") << BuildDrawing([](Canvas &c) {
            c.noteAt(-5, 0, 10, 10);
            selectElement(c.shapeAt(20, 30, 5, 5));
            c.noteAt(0, 100, 10, 10);
        }) << "-5 0 25 110" << "20 30 25 35";
        // The ends cover 0 to 10 and 100 to 110 across, 0 to 10 and 50 to 60 down, giving 0 0 110
        // 60. The third note widens only the document.
        QTest::newRow("a selected link counts its unselected ends") << BuildDrawing([](Canvas &c) {
            LinkRef *l = c.join(c.noteAt(0, 0, 10, 10), c.noteAt(100, 50, 10, 10));
            c.noteAt(500, 500, 10, 10);
            selectElement(l);
        }) << "0 0 510 510" << "0 0 110 60";
        // The right edge would be 2147483000 + 2000 = 2147485000, above the largest int
        // 2147483647. A plain int sum would overflow, so the result stops at the limit.
        QTest::newRow("far edges beyond the int range end at its limit")
            << BuildDrawing([](Canvas &c) { c.noteAt(2147483000, 0, 2000, 10); }) << "2147483000 0 2147483647 10"
            << "0 0 0 0";
    }
    void extents()
    {
        QFETCH(BuildDrawing, build);
        QFETCH(QString, document);
        QFETCH(QString, selection);
        Canvas c;
        // The canvas has to exist first, because some rows also select elements while they build.
        build(c);
        QCOMPARE(::extents(false), document);
        QCOMPARE(::extents(true), selection);
    }
};

// Supplies main() with the application object. The .moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSelection)
#include "tst_selection.moc"
