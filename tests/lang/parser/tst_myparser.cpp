// The character-level parser: blank skipping, element kinds, repeat modes,
// the trees it builds, furthest-position tracking and its robustness.
#include "grammarfixture.h"
#include "lang/parser/myparser.h"

#include <QtTest>

using namespace fixture;

namespace {

// The whole-text rule of the languages declared in code.
bool acceptsWhole(MyParser &p, CharSeq &seq, ParseResult *r)
{
    // A successful parse only says how far it matched, so leftover text has to be checked
    // separately. For "x  // done" the match ends at 1, and skipping blanks and the comment
    // reaches 10, the length of the text.
    return r->ok && p.skipBlanks(&seq, r->end, seq.length()) == seq.length();
}

// R -> "(" R? ")" ; nested brackets.
struct Brackets {
    Grammar g;
    NamedRule *r;
    Brackets()
    {
        // The rule has to exist before its body can refer to it, so it is created without one and
        // completed on the next line. The inner reference is optional; otherwise no text could
        // ever end the nesting.
        r = g.rule("R", nullptr);
        r->body = g.seq({g.key("("), g.ref(r, 4), g.key(")")});
    }
};

} // namespace

// Exercises the parser on small grammars built in code, so that a failure points at one element
// kind or repeat mode. The number passed as the last argument to keys, texts, references and
// character elements is the repeat mode: 1 for zero or more, 3 for one or more, 4 for optional;
// without it the element must occur once.
class TestMyParser : public QObject {
    Q_OBJECT
private slots:
    void skipBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("expected");
        // The star at index 1 belongs to the opening and cannot also start the closing mark, so
        // the slash at index 2 ends nothing. The comment closes at indexes 6 and 7, and b follows
        // at 8.
        QTest::newRow("block comment with /*/ opening") << "/*/ a */b" << 0 << 8;
        QTest::newRow("blanks") << " \t\r\nx" << 0 << 4;
        QTest::newRow("line comment") << "// c\nx" << 0 << 5;
        // A backslash directly before a line end counts as blank together with that line end, here
        // two characters and with CR LF three. Before anything else it stops the skipping.
        QTest::newRow("backslash LF") << "a\\\nb" << 1 << 3;
        QTest::newRow("backslash CR LF") << "a\\\r\nb" << 1 << 4;
        QTest::newRow("backslash letter stops") << "a\\b" << 1 << 1;
        QTest::newRow("lone slash at the end stops") << "x/" << 1 << 1;
        QTest::newRow("slash opening nothing stops") << "/x" << 0 << 0;
        // A comment that is never closed swallows the rest, so the result is the text length and
        // not an error.
        QTest::newRow("unclosed comment runs to end") << "x /* never" << 1 << 10;
        QTest::newRow("unclosed line comment runs to end") << "x // c" << 1 << 6;
        QTest::newRow("at the end") << "ab" << 2 << 2;
        // Skipping goes on until nothing more can be skipped: four characters, then five, then the
        // blank lead to y at 10.
        QTest::newRow("comment then comment") << "/**//*x*/ y" << 0 << 10;
    }
    void skipBlanks()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(int, expected);
        MyParser p;
        CharSeq seq(text);
        QCOMPARE(p.skipBlanks(&seq, pos, seq.length()), expected);
    }

    void emptyOrBlankTextFailsEvenZeroOrMore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks and comments") << "  // x\n /* y */ ";
    }
    void emptyOrBlankTextFailsEvenZeroOrMore()
    {
        QFETCH(QString, text);
        Grammar g;
        MyParser p;
        CharSeq seq(text);
        // Zero or more could succeed with no occurrence at all, but a text with nothing except
        // blanks and comments is refused before repetition comes into play. Both modes must
        // therefore fail alike.
        for (RuleElement *e : {static_cast<RuleElement *>(g.key("x", 1)), static_cast<RuleElement *>(g.key("x", 4))}) {
            Parsed r(p.parse(&seq, 0, e));
            QVERIFY(!r->ok);
            QVERIFY(!r->node);
        }
    }

    void trailingBlanksAndCommentAccepted()
    {
        Grammar g;
        MyParser p;
        CharSeq seq("x  // done");
        Parsed r(p.parse(&seq, 0, g.key("x")));
        QVERIFY(acceptsWhole(p, seq, r.r.get()));
        CharSeq bad("x y");
        Parsed r2(p.parse(&bad, 0, g.key("x")));
        // The parse itself succeeds, since reaching the end of the text is no condition of it;
        // only the whole-text check notices the y.
        QVERIFY(r2->ok);
        QVERIFY(!acceptsWhole(p, bad, r2.r.get()));
    }

    void keyDoesNotLookPastItsText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("end");
        // A key matches as soon as its characters are there, even in the middle of a longer word.
        // A grammar that needs whole words has to arrange that by other means, such as the order
        // of its choices.
        QTest::newRow("M on M56") << "M" << "M56" << 1;
        QTest::newRow("in on int") << "in" << "int" << 2;
        QTest::newRow("after blanks") << "in" << "  in" << 4;
    }
    void keyDoesNotLookPastItsText()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(int, end);
        Grammar g;
        MyParser p;
        CharSeq seq(text);
        Parsed r(p.parse(&seq, 0, g.key(key)));
        QVERIFY(r->ok);
        QCOMPARE(r->end, end);
        auto *s = dynamic_cast<SymbolNode *>(r->node);
        QVERIFY(s);
        QCOMPARE(s->text, key);
        // The position is where the key itself starts, after skipped blanks: for "  in" that is 4
        // - 2 = 2.
        QCOMPARE(s->position, end - key.length());
    }

    void keywordSetRefusesText()
    {
        Grammar g;
        MyParser p;
        Text *word = g.text(g.letters(3));
        QSet<QString> keywords{"if"};
        CharSeq kw("if");
        // The keyword set is compared with the complete text that was matched. "if" is refused,
        // while "iff" passes although it begins with a keyword.
        Parsed r1(p.parseRepeat(&kw, 0, word, &keywords));
        QVERIFY(!r1->ok);
        CharSeq id("iff");
        Parsed r2(p.parseRepeat(&id, 0, word, &keywords));
        QVERIFY(r2->ok);
        QCOMPARE(leafText(r2->node), QString("iff"));
    }

    void sequenceDropsAbsentOptionalParts()
    {
        Grammar g;
        MyParser p;
        TheSeq *s = g.seq({g.key("("), g.text(g.chr('0', '9', 3), 4), g.key(")")});
        CharSeq empty("()");
        Parsed r1(p.parse(&empty, 0, s));
        QVERIFY(r1->ok);
        QCOMPARE(r1->node->kind, int(MyNodeKind::Combined));
        // The missing number leaves no placeholder, so the closing bracket moves to index 1. Code
        // that reads children by index has to allow for this shift.
        QCOMPARE(kids(r1->node).size(), 2);
        QCOMPARE(kids(r1->node).at(0)->kind, int(MyNodeKind::Symbol));
        QCOMPARE(kids(r1->node).at(1)->kind, int(MyNodeKind::Symbol));

        CharSeq full("( 12 )");
        Parsed r2(p.parse(&full, 0, s));
        QVERIFY(r2->ok);
        // Blanks between the parts are skipped, so the match covers all six characters while the
        // digits are still reported at position 2 without the blanks around them.
        QCOMPARE(r2->end, 6);
        QCOMPARE(kids(r2->node).size(), 3);
        auto *t = dynamic_cast<TextNode *>(kids(r2->node).at(1));
        QVERIFY(t);
        QCOMPARE(t->text, QString("12"));
        QCOMPARE(t->position, 2);
        QCOMPARE(r2->node->element, static_cast<RuleElement *>(s));
        QCOMPARE(kids(r2->node).at(0)->parent, r2->node);
    }

    void sequenceKeepsEmptyZeroOrMorePart()
    {
        Grammar g;
        MyParser p;
        CharSeq seq("a");
        Parsed r(p.parse(&seq, 0, g.seq({g.key("a"), g.key("b", 1)})));
        QVERIFY(r->ok);
        // Unlike an absent optional part, a zero-or-more part without occurrences keeps its place
        // as an empty list, so the indexes of the children do not move.
        QCOMPARE(kids(r->node).size(), 2);
        auto *l = dynamic_cast<ListNode *>(kids(r->node).at(1));
        QVERIFY(l);
        QCOMPARE(l->count(), 0);
    }

    void orderedChoiceTakesFirstSuccess()
    {
        Grammar g;
        MyParser p;
        CharSeq seq("<=");
        Key *lt = g.key("<");
        Key *le = g.key("<=");
        // Choices are tried in order and the first match wins, even if a later one would take
        // more. With "<" in front the match ends at 1, so longer keys have to be listed before
        // their own prefixes.
        Parsed r1(p.parse(&seq, 0, g.orr({lt, le})));
        QVERIFY(r1->ok);
        QCOMPARE(r1->end, 1);
        Parsed r2(p.parse(&seq, 0, g.orr({le, lt})));
        QVERIFY(r2->ok);
        QCOMPARE(r2->end, 2);
        QCOMPARE(leafText(r2->node), QString("<="));
    }

    void repetitionNeverGivesBack()
    {
        Grammar g;
        MyParser p;
        CharSeq seq("cats");
        // The letters take all of "cats", and nothing is left for the key "s". The parser does not
        // go back to try three letters, so the sequence fails.
        Parsed r(p.parse(&seq, 0, g.seq({g.text(g.letters(3)), g.key("s")})));
        QVERIFY(!r->ok);
        QVERIFY(!r->node);
    }

    void absentOptionalGivesNullNodeAfterBlanks()
    {
        Grammar g;
        MyParser p;
        CharSeq seq("   x");
        Parsed r(p.parse(&seq, 0, g.key("y", 4)));
        QVERIFY(r->ok);
        // The optional key is missing, yet the result lies behind the three blanks, and a Null
        // node stands in for the key. A successful parse thus still has a node.
        QCOMPARE(r->end, 3);
        QCOMPARE(r->node->kind, int(MyNodeKind::Null));
        QCOMPARE(r->node->value, 2);
    }

    void oneOrMoreFailsWithoutOccurrence()
    {
        Grammar g;
        MyParser p;
        CharSeq seq("b");
        Parsed r(p.parse(&seq, 0, g.key("a", 3)));
        QVERIFY(!r->ok);
        QVERIFY(!r->node);
        CharSeq two("a a b");
        Parsed r2(p.parse(&two, 0, g.key("a", 3)));
        QVERIFY(r2->ok);
        // The match ends right after the second a. The blank in front of b was skipped only to
        // look for a third occurrence and is not counted.
        QCOMPARE(r2->end, 3);
        QCOMPARE(kids(r2->node).size(), 2);
    }

    void characterMatchers_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("matched");
        // 0: ChSeq [a, b] zero or more; 1: ChOr [a, b] one or more; 2: Chl "xy" once;
        // 3: Chr 0..9 optional; 4: Ch 'q' one or more
        QTest::newRow("chseq passes, partial pass dropped") << 0 << "ababa" << true << "abab";
        // The text starts with b, so not even one pass fits, but zero passes are enough. The ok
        // column is what separates this from a failure, which also has an empty text.
        QTest::newRow("chseq no pass") << 0 << "ba" << true << "";
        QTest::newRow("chor repeats") << 1 << "abbac" << true << "abba";
        QTest::newRow("chor none") << 1 << "c" << false << "";
        QTest::newRow("chl once") << 2 << "yx" << true << "y";
        QTest::newRow("chl miss") << 2 << "z" << false << "";
        QTest::newRow("chr optional absent") << 3 << "a" << true << "";
        QTest::newRow("chr optional takes one") << 3 << "42" << true << "4";
        QTest::newRow("ch one or more") << 4 << "qqq" << true << "qqq";
        // At this level characters are taken as they come, with no skipping of blanks, so the
        // leading blank makes the match fail.
        QTest::newRow("ch does not skip blanks") << 4 << " q" << false << "";
    }
    void characterMatchers()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, matched);
        Grammar g;
        // The order must agree with the which column, since a row picks its element by index.
        RuleElement *elements[] = {g.chseq({g.ch('a'), g.ch('b')}, 1), g.chor({g.ch('a'), g.ch('b')}, 3),
                                   g.chl("xy"), g.chr('0', '9', 4), g.ch('q', 3)};
        MyParser p;
        CharSeq seq(text);
        std::unique_ptr<MatchResult> m(p.matchChars(&seq, 0, elements[which]));
        QCOMPARE(m->ok, ok);
        QCOMPARE(m->text, matched);
        QCOMPARE(m->start, 0);
        // A failed match reports its start as its end, so it appears to have consumed nothing.
        QCOMPARE(m->end, ok ? matched.length() : 0);
    }

    void rulesNameTheirBodyNodes()
    {
        Grammar g;
        MyParser p;
        NamedRule *num = g.rule("rNum", g.text(g.chr('0', '9', 3)), 7);
        NamedRule *pair = g.rule("rPair", g.seq({g.ref(num), g.key(","), g.ref(num)}), 5);
        CharSeq seq("1, 23");
        Parsed r(p.parse(&seq, 0, pair));
        QVERIFY(r->ok);
        MyNode *n = r->node;
        // A rule adds no node of its own: it puts its name, value and element on the node that its
        // body produced. The sequence node itself therefore carries rPair, and its children are
        // the parts of the body.
        QCOMPARE(n->ruleName, QString("rPair"));
        QCOMPARE(n->rule, pair);
        QCOMPARE(n->value, 5);
        QCOMPARE(n->element, static_cast<RuleElement *>(pair));
        QCOMPARE(kids(n).size(), 3);
        MyNode *first = kids(n).at(0);
        QCOMPARE(first->ruleName, QString("rNum"));
        QCOMPARE(first->value, 7);
        QCOMPARE(first->element, static_cast<RuleElement *>(num));
        QVERIFY(kids(n).at(1)->ruleName.isEmpty()); // the comma belongs to no rule's body directly
        QCOMPARE(leafText(kids(n).at(2)), QString("23"));
        // Every rule that was entered must have been left again, or later parses would report
        // rules as open that are not.
        QVERIFY(p.ruleStack->isEmpty());
    }

    void trackingReportsFurthestAndOpenRules()
    {
        Grammar g;
        MyParser p;
        NamedRule *r = g.rule("R", g.seq({g.key("{"), g.text(g.letters(3)), g.key("}")}));
        CharSeq seq("{a");
        Parsed res(p.parseTracked(&seq, 0, r, true));
        QVERIFY(!res->ok);
        // The bracket and the letter match, and the closing bracket is then looked for at 2, the
        // end of the text. That is the furthest position tried, with R as the one open rule.
        QCOMPARE(p.furthest, 2);
        QCOMPARE(p.expected->size(), 1);
        QCOMPARE(p.expected->at(0)->size(), 1);
        QCOMPARE(p.expected->at(0)->top(), r);
        // Tracking stays on after the call, so what the parse recorded can still be read.
        QVERIFY(p.tracking);

        // a second tracked parse reports only its own furthest position
        CharSeq shorter("{");
        Parsed res2(p.parseTracked(&shorter, 0, r, true));
        QVERIFY(!res2->ok);
        // The value must drop from 2 to 1; a maximum kept across calls would still point behind
        // the end of the shorter text.
        QCOMPARE(p.furthest, 1);
    }

    void trackingAtTheEndKeepsEveryStack()
    {
        Grammar g;
        MyParser p;
        NamedRule *r = g.rule("R", g.seq({g.key("a")}));
        CharSeq seq("a");
        Parsed res(p.parseTracked(&seq, 0, r, true));
        QVERIFY(res->ok);
        QCOMPARE(p.furthest, 1);
        // the key and the sequence inside R, then R itself after it closed
        QCOMPARE(p.expected->size(), 3);
        QCOMPARE(*p.expected->at(0), QStack<NamedRule *>() << r);
        QCOMPARE(*p.expected->at(1), QStack<NamedRule *>() << r);
        // R has already been taken off the stack when its own end is recorded, so this last stack
        // is empty.
        QVERIFY(p.expected->at(2)->isEmpty());
    }

    void unboundReferenceFailsTheMatch()
    {
        Grammar g;
        MyParser p;
        // The reference is created by name only and never tied to a rule.
        auto *dangling = g.own(new NamedRuleRef("rMissing"));
        CharSeq seq("x");
        Parsed r1(p.parse(&seq, 0, dangling));
        // It has to behave like an ordinary mismatch and not like a crash, so that the choice
        // below can go on to its second alternative.
        QVERIFY(!r1->ok);
        Parsed r2(p.parse(&seq, 0, g.orr({dangling, g.key("x")})));
        QVERIFY(r2->ok);
        QCOMPARE(r2->end, 1);
    }

    void moderateNestingParses()
    {
        Brackets b;
        MyParser p;
        // The limit on nesting must leave room for ordinary input: 100 levels, 200 characters,
        // have to pass without touching it.
        const int depth = 100;
        CharSeq seq(QString(depth, '(') + QString(depth, ')'));
        Parsed r(p.parse(&seq, 0, b.r));
        QVERIFY(r->ok);
        QCOMPARE(r->end, 2 * depth);
        QVERIFY(!p.nestingExceeded());
    }

    void deepNestingFailsCleanly_data()
    {
        QTest::addColumn<QString>("text");
        // This text is valid by the grammar, so only the depth limit can make it fail. The
        // unclosed one would be refused in any case, but must report the excess as well.
        QTest::newRow("10000 closed") << QString(10000, '(') + QString(10000, ')');
        QTest::newRow("10000 unclosed") << QString(10000, '(');
    }
    void deepNestingFailsCleanly()
    {
        QFETCH(QString, text);
        Brackets b;
        MyParser p;
        CharSeq seq(text);
        Parsed r(p.parseTracked(&seq, 0, b.r, true));
        QVERIFY(!r->ok);
        QVERIFY(!r->node);
        QVERIFY(p.nestingExceeded());
        // Giving up deep inside the nesting must still unwind every entered rule.
        QVERIFY(p.ruleStack->isEmpty());
        // the parser is usable again afterwards
        CharSeq ok("(())");
        Parsed r2(p.parse(&ok, 0, b.r));
        QVERIFY(r2->ok);
        QVERIFY(!p.nestingExceeded());
        // a parse that fails before any element says nothing about nesting either
        QVERIFY(!Parsed(p.parse(&seq, 0, b.r))->ok);
        // The deep parse just above has set the mark again. An empty text is refused before any
        // element is tried, so this checks that the mark is reset at the very start of a parse.
        CharSeq empty("");
        QVERIFY(!Parsed(p.parse(&empty, 0, b.r))->ok);
        QVERIFY(!p.nestingExceeded());
    }

    void leftRecursionFailsCleanly()
    {
        Grammar g;
        MyParser p;
        NamedRule *a = g.rule("A", nullptr);
        // The first alternative begins with A itself and reaches it again at the same position, so
        // nothing is consumed and only the nesting limit ends the descent. Hitting the limit fails
        // the whole parse, although the second alternative could match an x.
        a->body = g.orr({g.seq({g.ref(a), g.key("x")}), g.key("x")});
        CharSeq seq("xx");
        Parsed r(p.parse(&seq, 0, a));
        QVERIFY(!r->ok);
        QVERIFY(p.nestingExceeded());
    }

    void repeatingWhatConsumesNothingEnds()
    {
        Grammar g;
        MyParser p;
        CharSeq seq("b");
        // zero-or-more of an optional key, and a character sequence of optional parts
        Parsed r(p.parse(&seq, 0, g.seq({g.seq({g.key("a", 4)}, 1), g.key("b")})));
        // A pass that succeeds without moving forward must end the repetition, or the loop would
        // run forever. The b is then still there for the key that follows.
        QVERIFY(r->ok);
        QCOMPARE(r->end, 1);
        std::unique_ptr<MatchResult> m(p.matchChars(&seq, 0, g.chseq({g.ch('a', 4)}, 1)));
        QVERIFY(m->ok);
        QCOMPARE(m->end, 0);
        std::unique_ptr<MatchResult> m2(p.matchChars(&seq, 0, g.chor({g.ch('a', 1)}, 3)));
        // The inner match of zero characters counts as one occurrence, so even one-or-more
        // succeeds here, with its end still at 0.
        QVERIFY(m2->ok);
        QCOMPARE(m2->end, 0);
    }

    void randomInputIsRefusedOrParsedCleanly()
    {
        Brackets b;
        Grammar g;
        // R2 -> ( "(" R2* ")" | word | "{" R2? "}" )
        NamedRule *r2 = g.rule("R2", nullptr);
        r2->body = g.orr({g.seq({g.key("("), g.ref(r2, 1), g.key(")")}), g.text(g.letters(3)),
                          g.seq({g.key("{"), g.ref(r2, 4), g.key("}")})});
        // Besides brackets and letters, this holds the characters that form comments and line
        // continuations, so blank skipping is hit with broken combinations too.
        const QString alphabet = "(){}/*\\\n\r ax";
        // The fixed seed yields the same texts in every run, so a failing round can be repeated.
        QRandomGenerator rng(1234);
        MyParser p;
        for (int round = 0; round < 400; ++round) {
            QString text;
            const int len = int(rng.bounded(40));
            for (int i = 0; i < len; ++i)
                text += alphabet.at(int(rng.bounded(alphabet.length())));
            CharSeq seq(text);
            for (NamedRule *start : {b.r, r2}) {
                // Even rounds record positions and odd ones do not, so both ways of parsing are
                // covered.
                Parsed r(p.parseTracked(&seq, 0, start, round % 2 == 0));
                // The outcome is not predicted, only the rules that every result must keep: a node
                // exists exactly when the parse succeeded, and the end lies within the text.
                QVERIFY(r->ok == (r->node != nullptr));
                QVERIFY(r->end >= 0 && r->end <= seq.length());
                QVERIFY(p.ruleStack->isEmpty());
            }
        }
    }

    void longUnclosedCommentIsHandled()
    {
        Grammar g;
        MyParser p;
        Key *x = g.key("x", 1);
        // After the second x the parser looks for a third and meets a comment of 200000 characters
        // that never closes. That must neither exhaust the stack nor spoil the two matches already
        // made.
        CharSeq tail("x x /*" + QString(200000, 'a'));
        Parsed r(p.parse(&tail, 0, x));
        QVERIFY(r->ok);
        QCOMPARE(kids(r->node).size(), 2);
        QVERIFY(acceptsWhole(p, tail, r.r.get())); // the comment runs to the end
        // Every star might begin the closing mark, but no slash ever follows. The whole text is
        // one comment, so it counts as blank and is refused even for zero or more.
        CharSeq only("/*" + QString(200000, '*'));
        Parsed r2(p.parse(&only, 0, x));
        QVERIFY(!r2->ok);
    }
};

QTEST_GUILESS_MAIN(TestMyParser)
#include "tst_myparser.moc"
