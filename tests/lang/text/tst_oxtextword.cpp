// The editor's grammar of half-typed markup and the colouring records built from it.
#include "lang/text/oxtextunits.h"
#include "lang/text/oxtextword.h"

#include "typingfixture.h"

#include <QtTest>

using namespace com::vorlen::lang::parser;

namespace {

// Result of parsedRules for a text that the grammar does not match to its end.
const char *const Refused = "<refused>";

// The rules that matched, nested, without the start rule: "rStyle(rPropName rBoolean) rText".
QStringList ruleDump(MyNode *node)
{
    // Names are gathered from the children first. A node that is not a combined one with a rule
    // adds no name and hands its children's names up, so the dump shows nesting of rules and not
    // of raw nodes.
    QStringList inner;
    if (QVector<MyNode *> *kids = nodeChildren(node)) {
        for (MyNode *k : *kids)
            inner += ruleDump(k);
    }
    if (node->kind != MyNodeKind::Combined || !node->rule || node->rule->name == "rOxText")
        return inner;
    return {node->rule->name + (inner.isEmpty() ? QString() : '(' + inner.join(' ') + ')')};
}

QString parsedRules(const QString &text)
{
    OxTextWord *word = OxTextWord::instance();
    CharSeq seq(text);
    // The first rule in the list is the start rule, so the order of the rules matters here as well
    // as in the order test.
    std::unique_ptr<ParseResult> r(word->parser->parse(&seq, 0, word->rules->first()));
    // A successful match may stop early. The text counts as whole only if nothing but blanks and
    // comments follows the match: "abc}" stops at the brace and is refused.
    const bool whole = r->ok && word->parser->skipBlanks(&seq, r->end, seq.length()) == seq.length();
    const QString dump = whole ? ruleDump(r->node).join(' ') : QString(Refused);
    // The nodes are freed by hand, on the refused path as well, and only after ruleDump has read
    // them.
    deleteNode(r->node);
    return dump;
}

// Leaves out the alpha value, which everyColour checks separately.
QString colourText(const OxSourceDecorate *r)
{
    if (!r->color)
        return "none";
    return QString("%1,%2,%3").arg(r->color->red()).arg(r->color->green()).arg(r->color->blue());
}

// The leaves as "start-end:r,g,b", or "start-end" without a colour.
QString leaves(const QString &text, bool *matched = nullptr)
{
    QStringList out;
    // Each record is turned into text inside the callback, so no pointer to it is kept after
    // decorate returns. A leaf without a colour gets its range alone.
    const bool ok = OxTextWord::instance()->decorate(text, [&out](OxSourceDecorate *r) {
        out << QString("%1-%2").arg(r->start).arg(r->end) + (r->color ? ':' + colourText(r) : QString());
    });
    if (matched)
        *matched = ok;
    return out.join(' ');
}

} // namespace

// Looks at the same grammar in three steps: which rules match, which source ranges become leaves,
// and which colour each leaf gets.
class TestOxTextWord : public QObject {
    Q_OBJECT
private slots:
    void grammarHasItsRulesInOrder()
    {
        OxTextWord *word = OxTextWord::instance();
        QCOMPARE(word, OxTextWord::instance());
        QStringList names;
        for (NamedRule *r : *word->rules)
            names << r->name;
        QCOMPARE(names, (QStringList{"rOxText", "rOxTextUnit", "rText", "rString", "rIntAny", "rInt0_255", "rColor",
                                     "rBoolean", "rStyle", "rStringEscapeOnly", "rStringHalf", "rBooleanHalf",
                                     "rColorHalf", "rPropertyHalf", "rPropName", "rStyleHalf", "rEscapeOnly",
                                     "rStyleContinue", "rStyleBreak", "rTable", "rContainer", "rOxBlock",
                                     "rTreeLevel", "rBracket", "rNextCol", "rNextRow"}));
    }

    // The names carry their colon, as they stand in the markup. It is cut off before the lookup,
    // so "bold:" is looked up as "bold". With 18 entries, each known and each listed once, none
    // can be misspelt or doubled.
    void namesShownAsKnownAreTheStyleProperties()
    {
        using com::vorlen::pinwell::ui::formula::text::OxStyleProperty;
        const QVector<QString> &names = OxTextWord::propertyNames();
        QCOMPARE(names.size(), 18);
        for (const QString &name : names) {
            QVERIFY2(name.endsWith(':') && OxStyleProperty::named(name.chopped(1)), qPrintable(name));
            QCOMPARE(names.count(name), 1);
        }
    }

    // Unfinished markup is caught by the rules ending in Half, so a text still matches while it is
    // being typed.
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rules");
        const QString no = Refused;
        QTest::newRow("complete mark") << "\\<.bold:true>abc" << "rStyle(rPropName rBoolean) rText";
        // Without its closing angle the mark matches as rStyleHalf, and the partial "tr" as
        // rBooleanHalf inside it.
        QTest::newRow("unfinished value") << "\\<.bold:tr" << "rStyleHalf(rPropertyHalf(rPropName rBooleanHalf))";
        // The colon is part of a property name, so "bo" without one shows no rPropName.
        QTest::newRow("name being typed") << "\\<.bo" << "rStyleHalf(rPropertyHalf)";
        QTest::newRow("unfinished colour")
            << "\\<.color:(1 2" << "rStyleHalf(rPropertyHalf(rPropName rColorHalf(rInt0_255 rInt0_255)))";
        QTest::newRow("unfinished string") << "\\<.font:\"Ar" << "rStyleHalf(rPropertyHalf(rPropName rStringHalf))";
        QTest::newRow("unfinished string with a backslash")
            << "\\<.font:\"Ar\\" << "rStyleHalf(rPropertyHalf(rPropName rStringHalf(rStringEscapeOnly)))";
        // The grammar accepts "bald:", as whether a name is known shows in its colour alone. The
        // bare "size" makes the mark a half one, which does not take the closing angle, so that
        // angle becomes a run.
        QTest::newRow("complete properties, then a bare name")
            << "\\<.bald:true size>" << "rStyleHalf(rPropName rBoolean rPropertyHalf) rText";
        QTest::newRow("property without a value in a complete mark")
            << "\\<.color:(1 2 3 4) bold:>"
            << "rStyle(rPropName rColor(rInt0_255 rInt0_255 rInt0_255 rInt0_255) rPropName)";
        QTest::newRow("empty mark") << "\\<.>" << "rStyleHalf rText";
        // Values are not checked against a range here, so 300 is accepted for any property that
        // takes a plain number.
        QTest::newRow("number without a bound") << "\\<.size:300>" << "rStyle(rPropName rIntAny)";
        QTest::newRow("unknown mark") << "\\<tab" << "rBracket";
        // The table keyword and its block are two neighbours here, whereas OxTextML builds one
        // table unit that holds the cells.
        QTest::newRow("table keyword, then a block")
            << "\\<table>{a\\<,>b}" << "rTable rOxBlock(rText rNextCol rText)";
        // Row and level marks match outside a table too, where OxTextML refuses the text.
        QTest::newRow("marks anywhere") << "\\<**>\\<;>\\<.+>\\<.->" << "rTreeLevel rNextRow rStyleContinue rStyleBreak";
        QTest::newRow("include") << "\\<inc:\"a\\\"\">" << "rContainer(rString)";
        QTest::newRow("block without its brace") << "{abc" << "rOxBlock(rText)";
        // A closing brace without an opener is not covered by any rule, so even this lenient
        // grammar refuses it.
        QTest::newRow("brace closing nothing") << "abc}" << no;
        QTest::newRow("backslash at the end") << "a\\" << "rText rEscapeOnly";
        QTest::newRow("backslash before a letter") << "\\x" << "rEscapeOnly rText";
        QTest::newRow("empty") << "" << no;
        // There is nothing to match here, so the parse is refused, yet decorate reports such a
        // text as matched with no leaves.
        QTest::newRow("comment only") << " // c" << no;
    }
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(QString, rules);
        QCOMPARE(parsedRules(text), rules);
    }

    // Ranges are inclusive offsets. In the first row the opener is 0-2, "bold:" 3-7, "true" 8-11,
    // the closing angle 12 and the run 13-15, which has no colour.
    void leavesOfTypedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("leaves");
        QTest::addColumn<bool>("matched");
        QTest::newRow("mark and run")
            << "\\<.bold:true>abc" << "0-2:0,0,200 3-7:0,0,200 8-11:0,250,100 12-12:0,0,200 13-15" << true;
        QTest::newRow("unknown name")
            << "\\<.bald:true>" << "0-2:0,0,200 3-7:250,0,0 8-11:0,250,100 12-12:0,0,200" << true;
        QTest::newRow("open block") << "{abc" << "0-0:0,0,200 1-3" << true;
        QTest::newRow("closed block") << "{abc}" << "0-0:0,0,200 1-3 4-4:0,0,200" << true;
        QTest::newRow("lone brace") << "x{" << "0-0 1-1:0,0,200" << true;
        // The opener turns red because the mark is unfinished, while the known name keeps its
        // blue. The blank at 11 lies between two numbers and yields no leaf.
        QTest::newRow("unfinished colour")
            << "\\<.color:(1 2" << "0-2:250,0,0 3-8:0,0,200 9-9:0,0,200 10-10:50,100,50 12-12:50,100,50" << true;
        QTest::newRow("colour just opened") << "\\<.color:(" << "0-2:250,0,0 3-8:0,0,200 9-9:0,0,200" << true;
        QTest::newRow("name being typed") << "\\<.bo" << "0-2:250,0,0 3-4:250,0,0" << true;
        // Only records without children are reported. The trailing backslash is a child of the
        // unfinished string, so it is the leaf at 11, and the string's own characters 8 to 10
        // appear in none.
        QTest::newRow("string ending in a backslash")
            << "\\<.font:\"Ar\\" << "0-2:250,0,0 3-7:0,0,200 11-11:250,0,0" << true;
        QTest::newRow("unknown mark") << "\\<tab" << "0-4:250,0,0" << true;
        QTest::newRow("lone backslash") << "a\\" << "0-0 1-1:250,0,0" << true;
        // The leading blank and the last comment are outside the leaves. The comment inside the
        // block is not: the run has begun at 2 and takes everything up to the brace, 2 to 11.
        QTest::newRow("blanks and comments skipped")
            << " {a /* b */ } // c" << "1-1:0,0,200 2-11 12-12:0,0,200" << true;
        QTest::newRow("empty") << "" << "" << true;
        QTest::newRow("comment only") << "/* c */" << "" << true;
        QTest::newRow("brace closing nothing") << "abc}" << "" << false;
    }
    void leavesOfTypedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, leaves);
        QFETCH(bool, matched);
        // Starts as the opposite of what is expected, so the comparison cannot pass unless the
        // function has written it.
        bool ok = !matched;
        // The fetched column hides the function of the same name, and the :: reaches past it.
        QCOMPARE(::leaves(text, &ok), leaves);
        QCOMPARE(ok, matched);
    }

    // One row per colour a record can bring: the leaf starting at start shows colour.
    void everyColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("colour");
        QTest::newRow("run") << "ab" << 0 << "none";
        QTest::newRow("string") << "\\<inc:\"p\">" << 6 << "0,250,0";
        QTest::newRow("include opener") << "\\<inc:\"p\">" << 0 << "0,0,200";
        QTest::newRow("include closer") << "\\<inc:\"p\">" << 9 << "0,0,200";
        QTest::newRow("any number") << "\\<.size:20>" << 8 << "50,100,50";
        QTest::newRow("colour component") << "\\<.color:(1 2 3 4)>" << 10 << "50,100,50";
        QTest::newRow("colour opener") << "\\<.color:(1 2 3 4)>" << 9 << "0,0,200";
        QTest::newRow("colour closer") << "\\<.color:(1 2 3 4)>" << 17 << "0,0,200";
        QTest::newRow("boolean") << "\\<.bold:true>" << 8 << "0,250,100";
        QTest::newRow("mark opener") << "\\<.bold:true>" << 0 << "0,0,200";
        QTest::newRow("mark closer") << "\\<.bold:true>" << 12 << "0,0,200";
        QTest::newRow("known name") << "\\<.grid:1>" << 3 << "0,0,200";
        // Names are case-sensitive: "Grid:" is shown as unknown, "grid:" as known.
        QTest::newRow("unknown name") << "\\<.Grid:1>" << 3 << "250,0,0";
        QTest::newRow("backslash in a string") << "\\<.font:\"a\\" << 10 << "250,0,0";
        QTest::newRow("unfinished string") << "\\<.font:\"Ar" << 8 << "0,250,0";
        QTest::newRow("lone backslash") << "a\\" << 1 << "250,0,0";
        QTest::newRow("unfinished boolean") << "\\<.bold:tr" << 8 << "250,0,0";
        QTest::newRow("unknown mark") << "\\<x" << 0 << "250,0,0";
        // The opener stays red until the mark is complete and then turns blue, as in the "mark
        // opener" row.
        QTest::newRow("unfinished mark opener") << "\\<.bo" << 0 << "250,0,0";
        QTest::newRow("bare name") << "\\<.bo" << 3 << "250,0,0";
        QTest::newRow("unfinished colour opener") << "\\<.color:(1)" << 9 << "0,0,200";
        QTest::newRow("unfinished colour closer") << "\\<.color:(1)" << 11 << "0,0,200";
        QTest::newRow("continue mark") << "\\<.+>" << 0 << "100,100,200";
        QTest::newRow("break mark") << "\\<.->" << 0 << "100,100,200";
        QTest::newRow("table") << "\\<table>" << 0 << "0,0,200";
        QTest::newRow("column mark") << "\\<,>" << 0 << "0,0,200";
        QTest::newRow("row mark") << "\\<;>" << 0 << "50,50,200";
        QTest::newRow("tree level") << "\\<*>" << 0 << "0,100,200";
        QTest::newRow("block opener") << "{a}" << 0 << "0,0,200";
        QTest::newRow("block closer") << "{a}" << 2 << "0,0,200";
    }
    void everyColour()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(QString, colour);
        // Differs from "none", so a leaf without a colour is not mistaken for a start at which
        // there is no leaf.
        QString found = "no leaf";
        QColor raw;
        OxTextWord::instance()->decorate(text, [&](OxSourceDecorate *r) {
            if (r->start == start) {
                found = colourText(r);
                // The colour is copied because it is read again after decorate has returned.
                raw = r->color ? *r->color : QColor();
            }
        });
        QCOMPARE(found, colour);
        if (colour != "none")
            QCOMPARE(raw.alpha(), 255);
    }

    void walkGoesWhereTheVisitorSends()
    {
        auto *root = new OxSourceDecorate(nullptr);
        auto *a = new OxSourceDecorate(nullptr);
        auto *b = new OxSourceDecorate(nullptr);
        auto *skipped = new OxSourceDecorate(nullptr);
        a->start = 1;
        b->start = 2;
        skipped->start = 3;
        // Hangs below b, where the visitor stops, so the walk must miss it while deleting the root
        // must still reach it.
        b->addChild(skipped);
        root->addChild(a);
        root->addChild(b);
        // setColor returns the record it was called on, so calls can be chained.
        QCOMPARE(a->setColor(1, 2, 3), a);
        QCOMPARE(*a->color, QColor(1, 2, 3, 255));
        int destroyed = 0;
        for (OxSourceDecorate *r : {a, b, skipped})
            connect(r, &QObject::destroyed, [&destroyed] { ++destroyed; });
        QList<int> seen;
        // The walk goes no further than the visitor's calls to cont. The root is seen with its
        // starting position of 0, and the 3 below b is missing from the list.
        walkDecorations(root, [&seen, b](OxSourceDecorate *r, std::function<void(OxSourceDecorate *)> cont) {
            seen << r->start;
            if (r == b)
                return; // not into b
            for (OxSourceDecorate *c : *r->children)
                cont(c);
        });
        QCOMPARE(seen, (QList<int>{0, 1, 2}));
        delete root;
        // The root itself is not connected, so the count is 3: both children and the grandchild
        // the walk did not visit.
        QCOMPARE(destroyed, 3);
    }

    // The editor decorates after every keystroke: every prefix of real markup, and random text.
    void typedAndRandomTextIsDecoratedSafely()
    {
        QStringList faulty;
        int decorated = 0;
        typing::forEachTypedText([&](const QString &text) {
            // Starts at -1 so that a first leaf at position 0 counts as in order.
            int previousEnd = -1;
            bool ordered = true;
            OxTextWord::instance()->decorate(text, [&](OxSourceDecorate *r) {
                // Each leaf must begin after the one before it has ended, so overlaps fail while
                // gaps, such as skipped blanks, pass. Once false, ordered stays false for the rest
                // of the text.
                ordered = ordered && r->start > previousEnd && r->start <= r->end && r->end < text.length();
                previousEnd = r->end;
            });
            if (!ordered)
                faulty << text;
            // previousEnd has moved from -1 only if at least one leaf was reported, so texts
            // without leaves are not counted.
            if (previousEnd >= 0)
                ++decorated;
        });
        QVERIFY2(faulty.isEmpty(), qPrintable("leaves out of order or out of range: " + faulty.value(0)));
        QVERIFY(decorated > 400); // every typed prefix and many random texts
    }
};

QTEST_MAIN(TestOxTextWord)
#include "tst_oxtextword.moc"
