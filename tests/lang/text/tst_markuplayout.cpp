// Markup layout: text runs, line feeds, includes, blocks, the style cascade and tables. Every
// expected length comes from the metrics of the font the unit is drawn in.
#include "layoutfixture.h"
#include "unitdump.h"

using namespace layoutfixture;

namespace {

using namespace diagramtest;
using com::vorlen::graphic::Rect;

// The geometry of a unit in one comparable value. The four edges count from the origin x0, y0: in
// workedTable() the run "bb" has x0 1 + w0 + 1 but left 0, because its cell is its origin.
struct Box {
    int x0, y0, left, top, right, bottom;
    bool operator==(const Box &o) const
    {
        return x0 == o.x0 && y0 == o.y0 && left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// Copies the numbers out, so a box stays usable after the layout it came from is gone.
// includeIncludes such as includeBox below depend on that.
Box boxOf(const OxTextBaseUnit *u)
{
    const OxTextFeature *f = u->feature;
    return {f->x0, f->y0, f->left, f->top, f->right, f->bottom};
}

} // namespace

namespace QTest {
// QCOMPARE picks this up to print both boxes when they differ. It releases the text with delete[],
// which is why the copy is made with qstrdup().
template <> char *toString(const Box &b)
{
    return qstrdup(QString("x0 %1 y0 %2 left %3 top %4 right %5 bottom %6")
                       .arg(b.x0).arg(b.y0).arg(b.left).arg(b.top).arg(b.right).arg(b.bottom)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestMarkupLayout : public QObject {
    Q_OBJECT
private slots:
    // A text of one line starts at 0, is as wide as the sum of its characters' advances and as
    // high as its font. positions holds the top of each line of the run, here just one.
    void runsFlowAlongTheLine()
    {
        LaidOut l = layOut("ab");
        const QFontMetrics m = metricsOf(l.run("ab"));
        QCOMPARE(m.height(), QFontMetrics(*l.root()->style->fontCache).height());
        QCOMPARE(l.rootFeature()->right, advance(m, "ab"));
        QCOMPARE(l.rootFeature()->bottom, m.height());
        QCOMPARE(*l.run("ab")->positions, QVector<int>{0});
    }

    void lineFeedsAndRowSpacing()
    {
        LaidOut l = layOut("\\<.row-spacing:4>a\nb");
        OxPureText *r = l.run("a\nb");
        const int h = metricsOf(r).height();
        // The spacing goes between lines and not below the last one. With a font height of 24 the
        // lines start at 0 and 28, and the text ends at 52, not at 56.
        QCOMPARE(*r->positions, (QVector<int>{0, h + 4}));
        QCOMPARE(l.rootFeature()->bottom, 2 * h + 4);
        QCOMPARE(l.rootFeature()->right, qMax(advance(metricsOf(r), "a"), advance(metricsOf(r), "b")));
    }

    void tabsReturnsEscapesAndMarkers_data()
    {
        // "shown" serves only to work out the expected width. For "a\tb\rc" that is the advance of
        // a, b and c plus four blanks.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tab is four blanks, return is nothing") << "a\tb\rc" << "a\tbc";
        QTest::newRow("escaped braces and backslash") << "x\\{\\}\\\\y" << "x{}\\y";
        QTest::newRow("markers take no room") << "\\^ x\\$" << " x";
        QTest::newRow("a run of line feeds only") << "\\^\n\n" << "";
    }
    void tabsReturnsEscapesAndMarkers()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        LaidOut l = layOut(text);
        QVERIFY(l.root());
        // The run keeps its source text with escapes and markers, so it is looked up by the
        // unchanged input and not by what is shown.
        OxPureText *r = l.run(text);
        QVERIFY(r);
        QCOMPARE(r->feature->right, advance(metricsOf(r), shown));
    }

    // A line feed moves down by the tallest unit on the line so far, not by the height of the run
    // that holds it. If A is 58 high and b is 15, c starts at 58 and the text ends at 73.
    void smallerRunBreaksBelowTheLargerOne()
    {
        LaidOut l = layOut("\\<.size:40>A\\<.size:10>b\nc");
        const int big = metricsOf(l.run("A")).height();
        OxPureText *small = l.run("b\nc");
        const int h = metricsOf(small).height();
        QVERIFY(h < big);
        QCOMPARE(small->feature->left, metricsOf(l.run("A")).horizontalAdvance('A'));
        QCOMPARE(*small->positions, (QVector<int>{0, big}));
        QCOMPARE(l.rootFeature()->bottom, big + h);
    }

    void includeIsAHundredSquareWithoutItsElement()
    {
        // layOut() passes no note, so there is no record to find the name in and the include falls
        // back to its fixed size.
        LaidOut l = layOut("a\\<inc:\"missing\">b");
        const int wa = metricsOf(l.run("a")).horizontalAdvance('a');
        auto *include = l.unit(OxTextUnitTypeCode::Container);
        QCOMPARE(boxOf(include), (Box{0, 0, wa, 0, wa + 100, 100}));
        QCOMPARE(l.run("b")->feature->left, wa + 100);
        QCOMPARE(l.rootFeature()->bottom, 100);
    }

    // In each placement of the note, the first record with the include's name counts. If it shows
    // an element, its size replaces the one found in earlier placements; if not, the earlier size
    // stays. Without any size the include is 100 by 100.
    void includeTakesTheSizeOfTheElementItShows()
    {
        Doc d;
        styleDocument();
        Note *note = d.note();
        NoteRef *first = d.noteRef(note);
        NoteRef *second = d.noteRef(note);
        ShapeRef *wide = d.shapeRef(d.shape());
        // The element's position must not matter: it lies at 500, 500, yet the include is expected
        // at the origin with just the width 80 and the height 30.
        wide->setBound(new Rect(500, 500, 80, 30));
        ShapeRef *tall = d.shapeRef(d.shape());
        tall->setBound(new Rect(0, 0, 20, 60));
        const auto record = [&d](NoteRef *on, const QString &id, GeNode *shown) {
            Container *c = d.util.createContainer(on);
            c->setId(id);
            c->setNode(shown);
            return c;
        };
        // Lays the text out anew on each call, so every check sees the records as they are at that
        // moment.
        const auto includeBox = [note](const QString &text) {
            LaidOut l = layOutHere(text, note);
            return boxOf(l.unit(OxTextUnitTypeCode::Container));
        };
        // A record under another name is passed over, even though it shows an element.
        record(first, "other", tall);
        QCOMPARE(includeBox("\\<inc:\"pic\">"), (Box{0, 0, 0, 0, 100, 100}));
        Container *named = record(first, "pic", nullptr);
        QCOMPARE(includeBox("\\<inc:\"pic\">"), (Box{0, 0, 0, 0, 100, 100})); // a record without element
        named->setNode(wide);
        QCOMPARE(includeBox("\\<inc:\"pic\">"), (Box{0, 0, 0, 0, 80, 30}));
        // a later placement's first record decides when it shows an element
        record(second, "pic", nullptr);
        record(second, "pic", tall); // not reached: the placement's first record of the name ends its search
        QCOMPARE(includeBox("\\<inc:\"pic\">"), (Box{0, 0, 0, 0, 80, 30}));
        // The same record that was skipped while empty now shows an element. As it belongs to the
        // later placement it wins over the first one, and the size goes from 80 by 30 to 20 by 60.
        second->incContainerList()->at(0)->setNode(tall);
        QCOMPARE(includeBox("\\<inc:\"pic\">"), (Box{0, 0, 0, 0, 20, 60}));
        // the next unit follows on the include's top line, right of it
        LaidOut l = layOutHere("\\<inc:\"pic\">x", note);
        QCOMPARE(boxOf(l.run("x")).left, 20);
        QCOMPARE(l.rootFeature()->bottom, 60);
    }

    void rootStyleComesFromTheDocument_data()
    {
        QTest::addColumn<bool>("useDefaultStyle");
        QTest::addColumn<QColor>("frames");
        QTest::newRow("frames in the text colour") << false << QColor(10, 20, 30, 255);
        QTest::newRow("frames in the border colour") << true << QColor(200, 0, 0, 255);
    }
    void rootStyleComesFromTheDocument()
    {
        QFETCH(bool, useDefaultStyle);
        QFETCH(QColor, frames);
        // The steps of layOut() are written out here because the default-style flag has to be set
        // before the style is applied.
        freshDocument();
        styleDocument(useDefaultStyle);
        std::unique_ptr<OxTextParse> p = OxTextML::instance()->parseUnits("ab\\<.margin:2>c");
        OxTextML::instance()->applyStyle(p->root, nullptr);
        OxStyle *root = p->root->style;
        // Margin, border and grid are not among the root's properties. The 1 read for border and
        // grid further down is therefore a default and not a value set from the document.
        QCOMPARE(QStringList(root->props->keys()),
                 (QStringList{"bd-color", "bg-color", "bk-color", "color", "font", "size"}));
        QCOMPARE(root->font, QString(TestFamily));
        QCOMPARE(root->size, 16);
        QCOMPARE(*root->color, QColor(10, 20, 30, 255));
        QCOMPARE(*root->bdColor, frames);
        // The document's background was set with alpha 255. The root style keeps its red, green
        // and blue but takes alpha 0, for both background colours.
        QCOMPARE(*root->bkColor, QColor(1, 2, 3, 0));
        QCOMPARE(*root->bgColor, QColor(1, 2, 3, 0));
        QCOMPARE(root->fontCache->pixelSize(), 16);
        QCOMPARE(root->fontCache->family(), QString(TestFamily));
        QCOMPARE(root->border, 1);
        QCOMPARE(root->grid, 1);
        // runs before any mark are drawn in it; a mark copies it
        QCOMPARE(static_cast<OxPureText *>(p->root->units->at(0))->feature->owner, root);
        // The units are the run "ab", the mark and the run "c", so index 1 is the mark.
        auto *mark = static_cast<OxStyle *>(p->root->units->at(1));
        QCOMPARE(*mark->bdColor, frames);
        QCOMPARE(mark->margin, 2);
        QVERIFY(mark->bdColor != root->bdColor);
    }

    // Braces limit styles and take no room. The line feed before the block and the run after it
    // must fall just as in the text without braces, so the outer boxes are equal.
    void blocksMoveNothing()
    {
        LaidOut plain = layOut("a\nbc");
        LaidOut blocked = layOut("a\n{b}c");
        const QFontMetrics m = metricsOf(plain.run("a\nbc"));
        QCOMPARE(blocked.run("c")->feature->left, m.horizontalAdvance('b'));
        QCOMPARE(blocked.run("c")->feature->top, m.height());
        QCOMPARE(boxOf(blocked.root()), boxOf(plain.root()));
        auto *block = blocked.unit(OxTextUnitTypeCode::Block);
        // The block's own box covers only its content: it starts on the second line, one font
        // height down, and is as wide as b, without the c that follows.
        QCOMPARE(boxOf(block), (Box{0, 0, 0, m.height(), m.horizontalAdvance('b'), 2 * m.height()}));
    }

    // Which style a run is drawn in after marks, blocks and the continue and break marks.
    void cascade_data()
    {
        // Each row names a run by its exact text and one property of the style that run ends up
        // in. A blank after a closing brace is not part of the next run, so "{...} b" is looked up
        // as "b".
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("mark in a block ends with it") << "{\\<.bold:true>a} b" << "b" << "bold" << "false";
        QTest::newRow("mark in a block applies inside") << "{\\<.bold:true>a} b" << "a" << "bold" << "true";
        QTest::newRow("continue keeps it past the block") << "{\\<.bold:true>a\\<.+>} b" << "b" << "bold" << "true";
        QTest::newRow("break cancels the continue") << "{\\<.bold:true>a\\<.+>\\<.->} b" << "b" << "bold" << "false";
        // The order decides: a continue mark acts on what was set before it. Here the bold mark
        // comes after it and cancels it, so bold ends with the block.
        QTest::newRow("a later mark clears the continue")
            << "{\\<.+>\\<.bold:true>a} b" << "b" << "bold" << "false";
        QTest::newRow("marks accumulate: bold") << "\\<.bold:true>a \\<.size:20>b" << "b" << "bold" << "true";
        QTest::newRow("marks accumulate: size") << "\\<.bold:true>a \\<.size:20>b" << "b" << "size" << "20";
        QTest::newRow("inherits margin") << "\\<.margin:5>a\\<.italic:true>b" << "b" << "margin" << "5";
        QTest::newRow("inherits the root family") << "\\<.margin:5>a\\<.italic:true>b" << "b" << "font"
                                                  << TestFamily;
        QTest::newRow("inherits the root size") << "\\<.margin:5>a\\<.italic:true>b" << "b" << "size" << "16";
        QTest::newRow("defaults where nobody set it") << "\\<.italic:true>b" << "b" << "grid" << "1";
        QTest::newRow("inner block ends before the outer")
            << "{\\<.bold:true>{\\<.italic:true>a}b}" << "b" << "italic" << "false";
        QTest::newRow("outer block mark survives the inner block")
            << "{\\<.bold:true>{\\<.italic:true>a}b}" << "b" << "bold" << "true";
        // A cell boundary does not end a style, only the end of the enclosing block or table does.
        // The next rows check both of these limits.
        QTest::newRow("mark in a cell stays in the next cell")
            << "\\<table>{\\<.bold:true>a\\<,>b}" << "b" << "bold" << "true";
        QTest::newRow("mark in a block in a cell ends with the block")
            << "\\<table>{{\\<.bold:true>a}\\<,>b}" << "b" << "bold" << "false";
        QTest::newRow("table marks end with the table")
            << "\\<table>{\\<.bold:true>a}b" << "b" << "bold" << "false";
        // The continue mark carries bold out of the inner block into the cell, and from there it
        // passes the boundary like a mark written in the cell itself.
        QTest::newRow("continue across a cell boundary")
            << "\\<table>{{\\<.bold:true>a\\<.+>}\\<,>b}" << "b" << "bold" << "true";
    }
    void cascade()
    {
        QFETCH(QString, text);
        QFETCH(QString, run);
        QFETCH(QString, property);
        QFETCH(QString, value);
        LaidOut l = layOut(text);
        QVERIFY(l.root());
        OxPureText *r = l.run(run);
        QVERIFY(r);
        // Compared as text, so that flags, numbers and font names can share one data column.
        QCOMPARE(unitdump::propertyText(r->feature->owner, property), value);
    }

    // A mark is placed while the style before it is still in force, so its own feature belongs to
    // that one. What follows the mark belongs to the mark, because the style unit is itself the
    // style.
    void markFeatureBelongsToTheStyleBeforeIt()
    {
        LaidOut l = layOut("\\<.bold:true>a");
        auto *mark = static_cast<OxStyle *>(l.unit(OxTextUnitTypeCode::Style));
        QCOMPARE(mark->feature->owner, l.root()->style);
        QCOMPARE(l.run("a")->feature->owner, mark);
    }

    void styleBecomesAFont()
    {
        // The second mark only turns bold off. The run b must return to normal weight and stay
        // italic, which shows that a mark changes what it names and inherits the rest.
        LaidOut l = layOut("\\<.size:20 bold:true italic:true underline:true overline:true strike-out:true "
                           "letter-spacing:2 word-spacing:3>a\\<.bold:false>b");
        const QFont f = *l.run("a")->feature->owner->fontCache;
        QCOMPARE(f.pixelSize(), 20);
        QCOMPARE(f.weight(), int(QFont::Bold));
        QCOMPARE(f.style(), QFont::StyleItalic);
        QVERIFY(f.underline() && f.overline() && f.strikeOut());
        // Absolute spacing makes the 2 a distance in pixels. Read as a percentage it would squeeze
        // the letters to almost nothing.
        QCOMPARE(f.letterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(f.letterSpacing(), 2.0);
        QCOMPARE(f.wordSpacing(), 3.0);
        QCOMPARE(f.family(), QString(TestFamily));
        const QFont g = *l.run("b")->feature->owner->fontCache;
        QCOMPARE(g.weight(), int(QFont::Normal));
        QCOMPARE(g.style(), QFont::StyleItalic);
    }

    // The second mark sets no colour, so equal values show that it inherits and different pointers
    // show that it holds its own object. A change to one style's colour then leaves the other's
    // alone.
    void inheritedColoursAreCopies()
    {
        LaidOut l = layOut("\\<.color:(1 2 3 4)>a\\<.bold:true>b");
        OxStyle *first = l.run("a")->feature->owner;
        OxStyle *second = l.run("b")->feature->owner;
        QVERIFY(first->color != second->color);
        QCOMPARE(*second->color, QColor(1, 2, 3, 4));
        QVERIFY(second->bkColor != l.root()->style->bkColor);
        QCOMPARE(*second->bkColor, *l.root()->style->bkColor);
    }

    // Padding is accepted in a mark but has no part in the table's size: neither the frame nor the
    // column widths may differ from the table without it.
    void paddingChangesNothing()
    {
        LaidOut plain = layOut("\\<.bold:true>\\<table>{a\\<,>b}");
        LaidOut padded = layOut("\\<.bold:true padding:9>\\<table>{a\\<,>b}");
        QCOMPARE(boxOf(padded.table()), boxOf(plain.table()));
        QCOMPARE(*padded.table()->columnSizes, *plain.table()->columnSizes);
    }

    // '\<table> {a\<,>bb\<;>ccc\<,>d}' with margin 0, border 1, grid 1.
    void workedTable()
    {
        LaidOut l = layOut("\\<table> {a\\<,>bb\\<;>ccc\\<,>d}");
        OxTable *t = l.table();
        const QFontMetrics m = metricsOf(t);
        const int h = m.height();
        // A column is as wide as its widest cell, here "ccc" and "bb". With w0 24, w1 18 and h 24,
        // "bb" starts at 1 + 24 + 1 = 26, the table is 1 + 24 + 1 + 18 + 1 = 45 wide and 1 + 48 +
        // 1 + 1 = 51 high.
        const int w0 = advance(m, "ccc");
        const int w1 = advance(m, "bb");
        QCOMPARE(*t->columnSizes, (QMap<int, int>{{0, w0}, {1, w1}}));
        QCOMPARE(*t->rowSizes, (QMap<int, int>{{0, h}, {1, h}}));
        QCOMPARE(boxOf(l.run("a")), (Box{1, 1, 0, 0, advance(m, "a"), h}));
        QCOMPARE(boxOf(l.run("bb")), (Box{1 + w0 + 1, 1, 0, 0, w1, h}));
        QCOMPARE(boxOf(l.run("ccc")), (Box{1, 1 + h + 1, 0, 0, w0, h}));
        QCOMPARE(boxOf(l.run("d")), (Box{1 + w0 + 1, 1 + h + 1, 0, 0, advance(m, "d"), h}));
        QCOMPARE(boxOf(t), (Box{0, 0, 0, 0, 1 + w0 + 1 + w1 + 1, 1 + 2 * h + 1 + 1}));
        // The table is the only thing that takes room, so the root has the same box.
        QCOMPARE(boxOf(l.root()), (Box{0, 0, 0, 0, 1 + w0 + 1 + w1 + 1, 1 + 2 * h + 1 + 1}));
        // rows enter the outline at level 0
        QCOMPARE(t->tree->children->size(), 2);
        QCOMPARE(t->tree->children->at(1)->y, 1 + h + 1);
    }

    // Margin and border add up to an inset of 5 on every side, and the grid of 4 lies between
    // cells. With a first column of 10 and b 9 wide, b starts at 5 + 10 + 4 = 19 and the table is
    // 19 + 9 + 5 = 33 wide. Cell origins count from the table, so the x before it shifts only the
    // table's own edges.
    void tableStyleSetsItsInsets()
    {
        LaidOut l = layOut("x\\<.margin:3 border:2 grid:4>\\<table>{a\\<,>b\\<;>c}");
        OxTable *t = l.table();
        const QFontMetrics m = metricsOf(t);
        const int h = m.height();
        const int left = metricsOf(l.run("x")).horizontalAdvance('x');
        const int wa = advance(m, "a");
        const int wb = advance(m, "b");
        QCOMPARE(boxOf(l.run("b")).x0, 5 + qMax(wa, advance(m, "c")) + 4);
        QCOMPARE(boxOf(l.run("c")).y0, 5 + h + 4);
        QCOMPARE(boxOf(t), (Box{0, 0, left, 0, left + 5 + qMax(wa, advance(m, "c")) + 4 + wb + 5, 5 + 2 * h + 4 + 5}));
    }

    // Without content the width is just the two borders, 2. The height is one text line plus 1,
    // for example 25 for a font height of 24, although the single row and column are both recorded
    // with size 0.
    void emptyTable()
    {
        LaidOut l = layOut("x\\<table>{}");
        OxTable *t = l.table();
        const int left = metricsOf(l.run("x")).horizontalAdvance('x');
        QCOMPARE(t->feature->right, left + 2);
        QCOMPARE(t->feature->bottom, metricsOf(t).height() + 1);
        QCOMPARE(*t->columnSizes, (QMap<int, int>{{0, 0}}));
        QCOMPARE(*t->rowSizes, (QMap<int, int>{{0, 0}}));
    }

    void outlineRows()
    {
        // Four rows: a; b and c at level 1; d at level 2; e and f. Each star moves the cell's
        // content 30 to the right, but only in the first column. The star before f is in the
        // second one, so row 3 stays at level 0.
        LaidOut l = layOut("\\<table>{a\\<;>\\<*>b\\<,>c\\<;>\\<**>d\\<;>e\\<,>\\<*>f}");
        OxTable *t = l.table();
        const QFontMetrics m = metricsOf(t);
        const int h = m.height();
        // b's cell starts 30 further right; the mark in the later column moves nothing
        QCOMPARE(l.run("b")->feature->x0, 1 + 30);
        // The shift counts towards the column width. With characters 9 wide, d needs 60 + 9 = 69
        // and sets the column, so the second one starts at 1 + 69 + 1 = 71.
        const int w0 = std::max({advance(m, "a"), 30 + advance(m, "b"), 60 + advance(m, "d"), advance(m, "e")});
        QCOMPARE(t->columnSizes->value(0), w0);
        QCOMPARE(l.run("f")->feature->x0, 1 + w0 + 1);
        QCOMPARE(l.run("f")->feature->left, 0);
        QCOMPARE(l.run("c")->feature->x0, 1 + w0 + 1);
        // rows at least 30 high where they carry a level mark
        QCOMPARE(t->rowSizes->value(1), std::max(30, h));
        // row 0 > row 1 > row 2; row 3 at level 0
        QCOMPARE(t->tree->children->size(), 2);
        // A row hangs below the nearest earlier row of a lower level, so the rows at levels 0, 1
        // and 2 form a chain and row 3 starts a new branch.
        OxTreeNode *r0 = t->tree->children->at(0);
        QCOMPARE(r0->row, 0);
        QCOMPARE(r0->children->size(), 1);
        OxTreeNode *r1 = r0->children->at(0);
        QCOMPARE(r1->row, 1);
        QCOMPARE(r1->unit, l.unit(OxTextUnitTypeCode::TreeLevel, 0));
        // The node keeps the left edge of the table's content, without the 30 by which its text is
        // moved. Its extent is the height of the row.
        QCOMPARE(r1->x, 1);
        QCOMPARE(r1->extent, std::max(30, h));
        QCOMPARE(r1->children->size(), 1);
        QCOMPARE(r1->children->at(0)->row, 2);
        QCOMPARE(t->tree->children->at(1)->row, 3);
    }

    // A table sits in the line like a large character: x goes right of it at its top, and the line
    // feed drops below its bottom edge. With two rows of 24 the table ends at 51, so y starts
    // there.
    void textAfterATableGoesOnAtItsTopLine()
    {
        LaidOut l = layOut("\\<table>{a\\<;>b}x\ny");
        OxTable *t = l.table();
        OxPureText *after = l.run("x\ny");
        QCOMPARE(after->feature->left, t->feature->right);
        QCOMPARE(after->feature->y0, t->feature->y0);
        QCOMPARE(*after->positions, (QVector<int>{0, t->feature->bottom}));
    }

    // Runs in the inner table count from that table's origin, so b is at 1, 1 whatever surrounds
    // it. The outer table treats the inner one as cell content, whose right and bottom edges set
    // the column width and the row height.
    void nestedTableHasItsOwnFrame()
    {
        LaidOut l = layOut("\\<table>{a\\<,>\\<table>{b\\<,>c}}");
        OxTable *outer = l.table(0);
        OxTable *inner = l.table(1);
        const QFontMetrics m = metricsOf(outer);
        const int wa = advance(m, "a");
        QCOMPARE(inner->feature->x0, 1 + wa + 1);
        QCOMPARE(inner->feature->y0, 1);
        QCOMPARE(boxOf(l.run("b")), (Box{1, 1, 0, 0, advance(m, "b"), m.height()}));
        QCOMPARE(boxOf(l.run("c")).x0, 1 + advance(m, "b") + 1);
        QCOMPARE(outer->columnSizes->value(1), inner->feature->right);
        QCOMPARE(outer->feature->bottom, 1 + inner->feature->bottom + 1);
    }

    // Nesting close to what the parser accepts still lays out and frees.
    void deepNestingLaysOut_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("levelsEach"); // about how many parser levels one step costs
        QTest::newRow("blocks") << "{" << "}" << 8;
        QTest::newRow("tables") << "\\<table>{a\\<,>\\<*>" << "\\<;>b}" << 10;
        QTest::newRow("blocks in cells") << "\\<table>{{\\<.+>" << "}\\<,>c}" << 16;
    }
    void deepNestingLaysOut()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(int, levelsEach);
        // Only an estimate of the accepted depth, so it is halved until the parser takes the text.
        // If maxNesting were 800, blocks at 8 levels each would be tried 100, 50, 25 and 12 deep,
        // and the search would end at 6.
        int n = MyParser::maxNesting / levelsEach;
        LaidOut l;
        for (; n > 10 && !l.parsed; n /= 2) {
            LaidOut tried = layOut(open.repeated(n) + "x\nyz" + close.repeated(n));
            // A refused text has no root and is dropped. An accepted one is moved, since the parse
            // has a single owner, and that ends the loop.
            if (tried.root())
                l = std::move(tried);
        }
        QVERIFY(l.root());
        QVERIFY(l.rootFeature()->right > 0 && l.rootFeature()->bottom > 0);
    }

    void randomTextsLayOut()
    {
        // The fixed seed gives the same 120 texts on each run. They are well formed by
        // construction, so a missing root is a failure. The size may be 0, because a text can
        // consist of marks alone.
        QRandomGenerator rng(11);
        for (int i = 0; i < 120; ++i) {
            const QString text = randomMarkup(rng, 0);
            LaidOut r = layOutHere(text);
            QVERIFY2(r.root(), qPrintable(text));
            QVERIFY(r.rootFeature()->right >= 0 && r.rootFeature()->bottom >= 0);
        }
    }

private:
    // Well-formed markup of random shape: runs, marks, blocks, includes and tables with cell,
    // row and level marks, nested a few deep.
    static QString randomMarkup(QRandomGenerator &rng, int depth)
    {
        static const QStringList leaves{"a", "bc ", "x\ny", "\\^  t\\$", "\\{", "\tz\r",
                                        "\\<.size:0>", "\\<.size:30 row-spacing:3>", "\\<.margin:4 grid:0>",
                                        "\\<.border:9 bold:true>", "\\<.+>", "\\<.->", "\\<inc:\"n\">"};
        static const QStringList tableMarks{"\\<,>", "\\<;>", "\\<*>", "\\<***>"};
        QString text;
        const int n = rng.bounded(1, 6);
        for (int k = 0; k < n; ++k) {
            // Picks 0 to 7 add a leaf, 8 a block and 9 a table. From depth 4 on only 0 to 7 can
            // come up, which ends the recursion.
            const int pick = rng.bounded(depth < 4 ? 10 : 8);
            if (pick < 8) {
                text += leaves.at(rng.bounded(leaves.size()));
            } else if (pick == 8) {
                text += "{" + randomMarkup(rng, depth + 1) + "}";
            } else {
                text += "\\<table>{";
                // Between 0 and 5 parts, so empty tables occur too. Cell, row and level marks are
                // added only here, directly between a table's braces, which keeps the text well
                // formed.
                const int parts = rng.bounded(0, 6);
                for (int j = 0; j < parts; ++j)
                    text += rng.bounded(2) ? tableMarks.at(rng.bounded(tableMarks.size())) : randomMarkup(rng, depth + 1);
                text += "}";
            }
        }
        return text;
    }
};

QTEST_MAIN(TestMarkupLayout)
#include "tst_markuplayout.moc"
