// The markup grammar and the unit tree its actions build: which texts parse, into which units,
// and how malformed or hostile input is refused.
#include "unitdump.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace com::vorlen::lang::parser;
using namespace com::vorlen::pinwell::ui::formula::text;

namespace {

// Stands in the expected column for a text whose parse left no root, so refused and accepted texts
// can be compared through the same string column.
const char *const Refused = "<refused>";

// Turns a parse into one comparable string. The dump is built while the parse result is still
// held, and the returned string does not depend on the units.
QString parsedForm(const QString &text)
{
    std::unique_ptr<OxTextParse> p = OxTextML::instance()->parseUnits(text);
    if (!p->root)
        return Refused;
    return unitdump::dump(p->root);
}

// The source text a unit was built from. nodeSourceRange hands over inclusive positions, hence the
// + 1: "ab " reported as 0 to 2 gives 3 characters. The result stays empty if the callback is not
// run.
QString sourceOf(const QString &text, OxTextBaseUnit *u)
{
    QString range;
    nodeSourceRange(u->node, [&](int first, int last) { range = text.mid(first, last - first + 1); });
    return range;
}

} // namespace

// Qt Test runs each private slot as a test, and runs a slot ending in _data before its namesake to
// fill the rows that QFETCH reads.
class TestOxTextML : public QObject {
    Q_OBJECT
private slots:
    // Pins the shared instance, the rule count and the position of some rules. Adding a rule
    // changes the count, and inserting one before rStyle moves it off index 25, so both numbers
    // need updating together with the grammar.
    void grammarHasItsRulesInOrder()
    {
        OxTextML *ml = OxTextML::instance();
        QCOMPARE(ml, OxTextML::instance());
        QCOMPARE(ml->rules->size(), 33);
        QCOMPARE(ml->rules->first()->name, QString("rOxText"));
        QCOMPARE(ml->rules->at(1)->name, QString("rOxTextUnit"));
        QCOMPARE(ml->rules->at(25)->name, QString("rStyle"));
        QCOMPARE(ml->rules->last()->name, QString("rNextRow"));
    }

    // Each row pairs a text with the dump of its units. The literals are C++ escaped: "\\<." is
    // the three characters backslash, angle, dot.
    void parseCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("units");
        const QString no = Refused;
        // runs, blanks and comments
        QTest::newRow("slashes inside a run") << "a // b" << "\"a // b\"";
        // A comment is recognised where a unit may begin. Once a run has started, the two slashes
        // are plain text, as in the row before.
        QTest::newRow("comment after a brace") << "{// note\n  abc}" << "{\"abc\"}";
        QTest::newRow("blanks before a run skipped") << "  \t\nx" << "\"x\"";
        QTest::newRow("caret keeps blanks") << "\\^  x" << "\"\\^  x\"";
        // The start marker closes the run before it and stays in the new run, which also keeps the
        // blank after the marker.
        QTest::newRow("caret inside a run starts a new one") << "a\\^ b" << "\"a\" \"\\^ b\"";
        // Text after the end marker starts afresh: the line feed and two blanks are skipped as
        // blanks before a run, so the second run is "cd".
        QTest::newRow("dollar ends the run") << "ab\\$\n  cd" << "\"ab\\$\" \"cd\"";
        QTest::newRow("markers alone") << "\\^\\$" << no;
        QTest::newRow("escapes stay in the run") << "a\\{b\\}c\\\\d" << "\"a\\{b\\}c\\\\d\"";
        QTest::newRow("other backslash") << "a\\qb" << no;
        // A backslash before a line feed splits the run. Neither character appears in the two
        // runs, and the three blanks that follow are skipped as well.
        QTest::newRow("backslash line feed") << "a\\\n   b" << "\"a\" \"b\"";
        QTest::newRow("keyword-like run") << "true" << "\"true\"";
        QTest::newRow("closing angle as text") << ">" << "\">\"";
        QTest::newRow("empty text") << "" << no;
        QTest::newRow("only blanks") << "  \n" << no;
        QTest::newRow("only a line comment") << "// nothing" << no;
        QTest::newRow("only a block comment") << "/* nothing */" << no;
        // blocks
        QTest::newRow("empty block") << "{}" << "{}";
        QTest::newRow("nested blocks") << "a{b{c}}d" << "\"a\" {\"b\" {\"c\"}} \"d\"";
        QTest::newRow("unclosed block") << "{a" << no;
        QTest::newRow("unopened block") << "a}" << no;
        // style marks
        QTest::newRow("size and bold") << "\\<.size:20 bold:true>word" << "style(bold=true,size=20) \"word\"";
        QTest::newRow("blank after the colon") << "\\<.size: 20>w" << "style(size=20) \"w\"";
        // The colon has to follow the name directly, while a blank between colon and value is
        // accepted.
        QTest::newRow("blank before the colon") << "\\<.size :20>w" << no;
        QTest::newRow("capitalised name") << "\\<.Size:20>w" << no;
        QTest::newRow("empty mark") << "\\<.>w" << no;
        QTest::newRow("unterminated mark") << "\\<.size:20 w" << no;
        // A repeated property does not make the mark fail. The later value is dropped, so size
        // stays 20.
        QTest::newRow("first property wins") << "\\<.size:20 size:30>x" << "style(size=20) \"x\"";
        // The digits are good grammar, so the mark parses. The value exceeds the int maximum of
        // 2147483647, and the size comes out as 0 instead of the text being refused.
        QTest::newRow("too large for an int") << "\\<.size:99999999999>x" << "style(size=0) \"x\"";
        // The number is read as 0, and the 7 left over can begin neither a property nor the end of
        // the mark.
        QTest::newRow("leading zero ends a number") << "\\<.size:07>x" << no;
        QTest::newRow("colour") << "\\<.color:(255 0 0 255)>x" << "style(color=255 0 0 255) \"x\"";
        QTest::newRow("commas in a colour") << "\\<.color:(255,0,0,255)>x" << no;
        // A zero in front is a component of its own, so 007 counts as 0, 0 and 7. With the last 0
        // that makes the four components a colour needs.
        QTest::newRow("colour digits split at zeros") << "\\<.color:(007 0)>x" << "style(color=0 0 7 0) \"x\"";
        // The range is not a matter of grammar here: 300 parses, but the colour it yields is
        // invalid. Contrast the next rows, where 256 is the first value out of range and a missing
        // component refuses the text.
        QTest::newRow("component above 255") << "\\<.color:(300 0 0 255)>x" << "style(color=invalid) \"x\"";
        QTest::newRow("component 256") << "\\<.bg-color:(0 256 0 0)>" << "style(bg-color=invalid)";
        QTest::newRow("three components") << "\\<.color:(1 2 3)>x" << no;
        QTest::newRow("font blank after the quote skipped, before it kept")
            << "\\<.font:\" Noto Sans \">x" << "style(font=Noto Sans ) \"x\"";
        // The dump sorts properties by name, whatever their order in the mark: bold is written
        // first but comes out after bd-color, bg-color and bk-color.
        QTest::newRow("every property")
            << "\\<.bold:true italic:false underline:true overline:true strike-out:true margin:1 border:2 "
               "padding:3 grid:4 letter-spacing:5 row-spacing:6 word-spacing:7 bk-color:(1 2 3 4) "
               "bd-color:(5 6 7 8) bg-color:(9 10 11 12) font:\"A\" size:8>"
            << "style(bd-color=5 6 7 8,bg-color=9 10 11 12,bk-color=1 2 3 4,bold=true,border=2,font=A,"
               "grid=4,italic=false,letter-spacing=5,margin=1,overline=true,padding=3,row-spacing=6,size=8,"
               "strike-out=true,underline=true,word-spacing=7)";
        QTest::newRow("comment inside a mark") << "\\<.size:20 /* big */ bold:false>x" << "style(bold=false,size=20) \"x\"";
        QTest::newRow("continue and break") << "\\<.+>a\\<.->" << "+ \"a\" -";
        // includes
        QTest::newRow("include") << "\\<inc: \"pic\" >" << "inc(pic)";
        QTest::newRow("include of an empty name") << "\\<inc:\"\">" << "inc()";
        // The escaped quote does not end the name, and the doubled backslash leaves the last quote
        // free to close it. Both escapes are kept as written.
        QTest::newRow("include name keeps its escapes") << "\\<inc:\"a\\\"b\\\\\">" << "inc(a\\\"b\\\\)";
        QTest::newRow("unterminated include") << "\\<inc:\"abc" << no;
        // tables
        QTest::newRow("table") << "\\<table> {a\\<,>bb\\<;>ccc\\<,>d}" << "table{\"a\" , \"bb\" ; \"ccc\" , \"d\"}";
        QTest::newRow("empty table") << "\\<table>{}" << "table{}";
        // The three stars of a level mark show up as the count 3. The mark is a unit of its own in
        // front of the cell's text.
        QTest::newRow("tree levels") << "\\<table>{x\\<;>\\<***>y}" << "table{\"x\" ; *3 \"y\"}";
        QTest::newRow("nested table") << "\\<table>{\\<table>{a}\\<,>{b}}" << "table{table{\"a\"} , {\"b\"}}";
        QTest::newRow("row mark outside a table") << "\\<;>" << no;
        QTest::newRow("column mark outside a table") << "a\\<,>b" << no;
        QTest::newRow("level mark outside a table") << "\\<*>a" << no;
        // Row, column and level marks count only directly inside a table. A block in a cell is an
        // ordinary block again and refuses them.
        QTest::newRow("row mark in a block inside a table") << "\\<table>{{a\\<;>b}}" << no;
        QTest::newRow("unterminated table") << "\\<table>{a\\<,>" << no;
    }
    void parseCases()
    {
        QFETCH(QString, text);
        QFETCH(QString, units);
        QCOMPARE(parsedForm(text), units);
    }

    // Checks the typed fields of a style, where the rows above check only its dump. Each number is
    // different, so two fields filled from each other's property would show.
    void markFillsItsFields()
    {
        std::unique_ptr<OxTextParse> p = OxTextML::instance()->parseUnits(
            "\\<.bold:true italic:true underline:true overline:true strike-out:true margin:1 border:2 padding:3 "
            "grid:4 letter-spacing:5 row-spacing:6 word-spacing:7 color:(0 1 2 3) bk-color:(1 2 3 4) "
            "bd-color:(5 6 7 8) bg-color:(9 10 11 12) font:\"A\\\"\" size:8>");
        QVERIFY(p->root);
        // The cast is unchecked. It holds because the text consists of one style mark, which makes
        // the first unit an OxStyle.
        auto *s = static_cast<OxStyle *>(p->root->units->first());
        QVERIFY(s->bold && s->italic && s->underline && s->overline && s->strikeOut);
        QCOMPARE((QVector<int>{s->margin, s->border, s->padding, s->grid, s->letterSpacing, s->rowSpacing,
                               s->wordSpacing, s->size}),
                 (QVector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        // The fourth component is the alpha value. Colours are held through pointers that are null
        // in a fresh style, so these comparisons rely on the mark having set all four.
        QCOMPARE(*s->color, QColor(0, 1, 2, 3));
        QCOMPARE(*s->bkColor, QColor(1, 2, 3, 4));
        QCOMPARE(*s->bdColor, QColor(5, 6, 7, 8));
        QCOMPARE(*s->bgColor, QColor(9, 10, 11, 12));
        QCOMPARE(s->font, QString("A\\\"")); // as written
        QCOMPARE(s->props->size(), 18);
        QVERIFY(!s->fontCache);
        // a fresh style has the defaults
        OxStyle fresh;
        // Border and grid start at 1 and size at 16, although props is empty. Whether a property
        // was written is therefore read from props and not from the field's value.
        QCOMPARE((QVector<int>{fresh.margin, fresh.border, fresh.padding, fresh.grid, fresh.size}),
                 (QVector<int>{0, 1, 0, 1, 16}));
        QVERIFY(!fresh.color && !fresh.bkColor && !fresh.bdColor && !fresh.bgColor && fresh.props->isEmpty());
    }

    // This text has no blanks between its units, so the ranges of the top-level units, put end to
    // end, give back the whole text. The blank in "ab " belongs to the run.
    void unitsKnowTheirSource()
    {
        const QString text = "ab \\<.size:3>{c}\\<table>{\\<*>d\\<,>e}\\<inc:\"i\">\\<.+>\\<.->";
        std::unique_ptr<OxTextParse> p = OxTextML::instance()->parseUnits(text);
        QVERIFY(p->root);
        QCOMPARE(sourceOf(text, p->root), text);
        QStringList sources;
        for (OxTextBaseUnit *u : *p->root->units)
            sources << sourceOf(text, u);
        QCOMPARE(sources, (QStringList{"ab ", "\\<.size:3>", "{c}", "\\<table>{\\<*>d\\<,>e}", "\\<inc:\"i\">",
                                       "\\<.+>", "\\<.->"}));
        auto *table = static_cast<OxTable *>(p->root->units->at(3));
        QStringList inTable;
        for (OxTextBaseUnit *u : *table->units)
            inTable << sourceOf(text, u);
        QCOMPARE(inTable, (QStringList{"\\<*>", "d", "\\<,>", "e"}));
        // Parsing alone enters no rows in the outline, although the table has a level mark. They
        // come from layoutRows, and until then the root node keeps its starting extent of 30.
        QCOMPARE(table->tree->children->size(), 0);
        QCOMPARE(table->tree->extent, 30);
    }

    // The count of 16 is the root, seven units inside the table with the table itself and the
    // block's run among them, and the rest outside; a change to the text changes it.
    void deletingTheRootFreesEveryUnitOnce()
    {
        std::unique_ptr<OxTextParse> p =
            OxTextML::instance()->parseUnits("a{\\<.bold:true>b{c}}\\<table>{\\<*>x\\<,>{y}\\<;>z}\\<inc:\"n\">");
        QVERIFY(p->root);
        int units = 0;
        int destroyed = 0;
        // walkUnits does not descend by itself. The visitor passes on each child through cont, and
        // a unit without a child list ends the branch.
        walkUnits(p->root, [&](OxTextBaseUnit *u, const std::function<void(OxTextBaseUnit *)> &cont) {
            ++units;
            // QObject emits destroyed from its destructor, so a unit that deleting the root misses
            // leaves the count short of the number walked.
            connect(u, &QObject::destroyed, [&destroyed] { ++destroyed; });
            if (QVector<OxTextBaseUnit *> *kids = childUnits(u))
                for (OxTextBaseUnit *k : *kids)
                    cont(k);
        });
        QCOMPARE(units, 16);
        delete p->root;
        // Cleared so that the parse result no longer points at the freed root when it is destroyed
        // in turn.
        p->root = nullptr;
        QCOMPARE(destroyed, units);
    }

    // Drives the table's outline directly, without a parse. The first argument of layoutRows is
    // the row and the second its level, and entering a row again replaces its earlier entry.
    void outlineRowsHangUnderTheNewestShallowerRow()
    {
        OxTable t;
        t.layoutRows(0, 0, 1, 1, nullptr);
        t.layoutRows(1, 0, 1, 40, nullptr);
        OxTreeLevel mark;
        t.layoutRows(1, 1, 1, 40, &mark); // row 1 indented: its level-0 entry goes
        QCOMPARE(t.tree->children->size(), 1);
        OxTreeNode *row0 = t.tree->children->first();
        QCOMPARE(row0->children->size(), 1);
        QCOMPARE(row0->children->first()->unit, &mark);
        // The extent goes to the node of row 1 alone; row 0 keeps the starting value of 30.
        t.layoutColumns(1, 44);
        QCOMPARE(row0->children->first()->extent, 44);
        QCOMPARE(row0->extent, 30);
        // Row 2 asks for level 3 while the deepest node is at level 1, so it gets no entry. The
        // layoutColumns call that follows then finds no node for row 2 and leaves the other
        // extents alone.
        t.layoutRows(2, 3, 1, 90, &mark); // deeper than the outline reaches
        t.layoutColumns(2, 50);
        QCOMPARE(row0->children->first()->extent, 44);
        QCOMPARE(row0->children->first()->children->size(), 0);
        // The old entry of row 0 goes, with row 1 below it, and no shallower row exists to hang
        // the new one under. That empties the outline, so row0 must not be used from here on.
        t.layoutRows(0, 1, 1, 1, &mark); // row 0 cannot be indented
        QCOMPARE(t.tree->children->size(), 0);
        t.layoutRows(5, -1, 0, 0, nullptr);
        QCOMPARE(t.tree->children->size(), 0);
    }

    void hostileInputIsRefusedCleanly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        // Builds n openers, the inner text and n closers: nest("{", "a", "}", 2) gives "{{a}}". An
        // empty closer leaves all the openers unclosed.
        const auto nest = [](const QString &open, const QString &inner, const QString &close, int n) {
            return open.repeated(n) + inner + close.repeated(n);
        };
        // Balanced markup that is refused for its depth alone, since 200 levels of the same shape
        // parse. The exact limit lies between the two and is not pinned by a row.
        QTest::newRow("thousands of nested blocks") << nest("{", "a", "}", 5000) << false;
        QTest::newRow("thousands of unclosed blocks") << nest("{", "a", "", 5000) << false;
        QTest::newRow("thousands of nested tables") << nest("\\<table>{", "a", "}", 3000) << false;
        QTest::newRow("moderately nested blocks") << nest("{", "a", "}", 200) << true;
        QTest::newRow("moderately nested tables") << nest("\\<table>{", "a\\<,>b", "}", 60) << true;
        QTest::newRow("many marks") << QString("\\<.size:1 bold:true>x").repeated(40) << true;
        QTest::newRow("many unterminated marks") << QString("\\<.size:1 ").repeated(3000) << false;
        // The open comment runs to the end of the text and takes the closing brace with it, which
        // leaves the block unclosed.
        QTest::newRow("unterminated comment") << "a{/* b}" << false;
        QTest::newRow("lone backslash at the end") << "a\\" << false;
        QTest::newRow("control character") << QString("a") + QChar(1) << false;
        QTest::newRow("include opener only") << "\\<inc:" << false;
    }
    void hostileInputIsRefusedCleanly()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        std::unique_ptr<OxTextParse> p = OxTextML::instance()->parseUnits(text);
        QCOMPARE(p->root != nullptr, parses);
        // Root and node tree are present or missing together, so a refused text must not leave
        // half a result behind.
        QCOMPARE(p->tree != nullptr, parses);
    }

    void randomBytesNeverBreakTheParser()
    {
        // Pieces of the markup mixed at random, so that most texts come close to parsing.
        const QStringList pieces{"{", "}", "\\", "<", ">", ".", "+", "-", "^", "$", ";", ",", "*", "\"", "(",
                                 ")", " ", "\n", "/", "a", "0", "7", "size:", "bold:", "true", "color:",
                                 "\\<.", "\\<table>", "\\<inc:", "\\<*>", "\\<,>", "\\<;>", "\\<.+>", "\\<.->"};
        // The fixed seed gives the same 500 texts on every run, so a failure can be repeated.
        // Changing the seed or the list of pieces changes all of them.
        QRandomGenerator rng(17);
        int parsed = 0;
        for (int i = 0; i < 500; ++i) {
            QString text;
            const int n = rng.bounded(1, 40);
            for (int k = 0; k < n; ++k) {
                // About one piece in eight is an arbitrary UTF-16 unit, which may be a control
                // character or half a surrogate pair.
                if (rng.bounded(8) == 0)
                    text += QChar(ushort(rng.bounded(0, 0x10000)));
                else
                    text += pieces.at(rng.bounded(pieces.size()));
            }
            std::unique_ptr<OxTextParse> p = OxTextML::instance()->parseUnits(text);
            if (p->root)
                ++parsed;
        }
        // The loop checks no single result, as surviving each text is the test. This makes sure
        // that some texts were accepted and units were built for them.
        QVERIFY(parsed > 0);
    }
};

// Defines main(), so each of these test classes needs a program of its own. The moc include below
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestOxTextML)
#include "tst_oxtextml.moc"
