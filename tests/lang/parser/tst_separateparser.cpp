// The token parser: keyword numbering, tokenizing with the word-boundary rule,
// token-level parsing, exclusions and partial trees on failure.
#include "grammarfixture.h"
#include "lang/parser/separateparser.h"

#include <QtTest>

using namespace fixture;

namespace {

// Returns the token texts in order, with "!" in front of a token that no element of the grammar
// matches. indexKeywords must have run on the parser first.
QStringList tokensOf(SeparateParser &p, RuleElement *start, const QString &text)
{
    SeparateParserState state;
    CharSeq seq(text);
    QSet<QString> none;
    p.tokenize(&state, &seq, 0, start, &none);
    QStringList out;
    // An empty index list means that no numbered element fits the word.
    for (Word *w : *state.tokens)
        out << (w->indexes->isEmpty() ? "!" + w->text : w->text);
    return out;
}

// Items of numbers, identifiers and "*": start -> (item)* ; a rule body is
// parsed once, so the repetition sits inside it
struct Tokens {
    // Members are initialized in the order they are declared, so g must stay first: the elements
    // below are made through it. It is also destroyed last, after the parser that points to its
    // elements.
    Grammar g;
    Text *num = g.text(g.chr('0', '9', 3));
    Text *id = g.text(g.letters(3));
    Key *star = g.key("*");
    // The choice is a repeated group inside the sequence, so one pass over the rule's body can
    // take many items.
    NamedRule *start = g.rule("rItems", g.seq({g.orr({star, num, id}, 1)}));
    SeparateParser p;
    Tokens() { p.indexKeywords(start); }
};

} // namespace

// Each test builds a small graph by hand and calls indexKeywords before it tokenizes or parses,
// because tokens refer to elements by the numbers given there.
class TestSeparateParser : public QObject {
    Q_OBJECT
private slots:
    // Equal key texts share a number, and texts are numbered after all keys. Here "+" gets 0, "-"
    // gets 1, the letters 2 and the digits 3, although the letters are reached before either key.
    void indexKeywordsNumbersKeysFirstThenTexts()
    {
        Grammar g;
        Key *a1 = g.key("+");
        Key *a2 = g.key("+"); // same text in another rule
        Key *b = g.key("-");
        Text *t1 = g.text(g.letters(3));
        NamedRule *inner = g.rule("rInner", g.seq({t1, a2}));
        NamedRule *start = g.rule("rStart", g.seq({g.ref(inner), a1, b, g.text(g.chr('0', '9', 3))}));
        SeparateParser p;
        p.indexKeywords(start);
        // There are five elements but four entries, since the two "+" keys fill one.
        QCOMPARE(p.tokenElements->size(), 4);
        QCOMPARE(a2->keywordIndex, 0); // discovered first, through the reference
        QCOMPARE(a1->keywordIndex, 0);
        QCOMPARE(b->keywordIndex, 1);
        // The entry holds the key that was discovered first. The second key with that text gets
        // the number but no entry of its own.
        QCOMPARE(p.tokenElements->at(0), static_cast<RuleElement *>(a2));
        QCOMPARE(t1->keywordIndex, 2);
        QCOMPARE(p.tokenElements->at(2), static_cast<RuleElement *>(t1));
    }

    void tokenize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("empty") << "" << QStringList();
        // The digits alone would match "2", but a word character follows directly, so the number
        // is refused and the rest of the text becomes one unmatched token.
        QTest::newRow("number glued to a word is refused") << "2x" << QStringList{"!2x"};
        QTest::newRow("number and word") << "2 x" << QStringList{"2", "x"};
        QTest::newRow("with a key between") << "2*x" << QStringList{"2", "*", "x"};
        // Blanks are skipped after a token, not before the first one, so the unmatched token
        // includes the blank.
        QTest::newRow("leading blank stands for nothing") << " 2" << QStringList{"! 2"};
        QTest::newRow("trailing comment skipped") << "ab /* c */ 7" << QStringList{"ab", "7"};
        // Tokenizing ends at the first place where nothing matches: "?b" stays in one piece,
        // although "b" alone would be an identifier.
        QTest::newRow("unknown rest") << "a ?b" << QStringList{"a", "!?b"};
    }
    void tokenize()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        Tokens t;
        QCOMPARE(tokensOf(t.p, t.start, text), tokens);
    }

    void parseUsesEveryToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // Empty text is refused even though the repetition in the grammar could match zero items.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("2x") << "2x" << false;
        QTest::newRow("2 x") << "2 x" << true;
        QTest::newRow("2*x") << "2*x" << true;
        QTest::newRow("leading blank") << " 2" << false;
        // The "2" is a valid item, but the unmatched token after it can't be used up, so the whole
        // parse fails.
        QTest::newRow("unknown rest") << "2 ?" << false;
    }
    void parseUsesEveryToken()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        Tokens t;
        CharSeq seq(text);
        // The start offset is 0, and the result is held by an owning wrapper for the length of the
        // test.
        Parsed r(t.p.parse(&seq, 0, t.start, true));
        QCOMPARE(r->ok, ok);
    }

    // For "sinx" the key matches the first three letters, but a letter follows, so the key doesn't
    // count and the identifier takes the whole word.
    void keywordBeatsWordOnlyWhenWhole()
    {
        Grammar g;
        Key *sin = g.key("sin");
        Text *id = g.text(g.letters(3));
        NamedRule *start = g.rule("rS", g.orr({sin, id}));
        SeparateParser p;
        p.indexKeywords(start);
        // The casts give both pairs the same type, which a braced list in a range-based for
        // requires.
        for (auto [text, element] : {std::make_pair(QString("sin"), static_cast<RuleElement *>(sin)),
                                     std::make_pair(QString("sinx"), static_cast<RuleElement *>(id))}) {
            CharSeq seq(text);
            Parsed r(p.parse(&seq, 0, start, true));
            QVERIFY(r->ok);
            QVERIFY(r->node);
            QCOMPARE(leafText(r->node), text);
            QCOMPARE(r->node->element, static_cast<RuleElement *>(start)); // the rule's top node
        }
    }

    // Keys are tried in the order of discovery, not by length: with "<" first, "<=" splits into
    // "<" and "=", and with "<=" first it stays one token.
    void discoveryOrderDecidesBetweenKeys()
    {
        Grammar g;
        Key *lt = g.key("<");
        Key *le = g.key("<=");
        Key *eq = g.key("=");
        {
            NamedRule *start = g.rule("rA", g.orr({lt, le, eq}, 1));
            SeparateParser p;
            p.indexKeywords(start);
            QCOMPARE(tokensOf(p, start, "<="), (QStringList{"<", "="}));
        }
        {
            // Fresh keys are made because keywordIndex is stored in the element itself, and the
            // first block has already numbered the others.
            Key *lt2 = g.key("<");
            Key *le2 = g.key("<=");
            NamedRule *start = g.rule("rB", g.orr({le2, lt2}, 1));
            SeparateParser p;
            p.indexKeywords(start);
            QCOMPARE(tokensOf(p, start, "<="), QStringList{"<="});
        }
    }

    void sharedKeyStandsForOtherElements()
    {
        Grammar g;
        Key *t = g.sharedKey("T");
        Text *id = g.text(g.letters(3));
        // rS -> "T" "(" id ")" : the second T must be taken as an identifier
        NamedRule *start = g.rule("rS", g.seq({t, g.key("("), id, g.key(")")}));
        SeparateParser p;
        p.indexKeywords(start);
        // The tokens are "T", "(", "T" and ")". Both T tokens can stand for the key or the
        // identifier, and the place in the sequence decides which.
        CharSeq seq("T(T)");
        Parsed r(p.parse(&seq, 0, start, true));
        QVERIFY(r->ok);
        QCOMPARE(kids(r->node).size(), 4);
        // A Text node, not a Symbol, shows that the third token was taken by the identifier.
        QCOMPARE(kids(r->node).at(2)->kind, int(MyNodeKind::Text));
        QCOMPARE(leafText(kids(r->node).at(2)), QString("T"));
        QCOMPARE(static_cast<TextNode *>(kids(r->node).at(2))->position, 2);
    }

    // Being shared lets a token stand for other elements that match the whole of it. "<" covers
    // just the first character of "<=", so its number must not be listed.
    void sharedKeyDoesNotStandForAShorterKey()
    {
        Grammar g;
        Key *le = g.sharedKey("<=");
        Key *lt = g.key("<");
        NamedRule *start = g.rule("rS", g.seq({g.text(g.letters(3)), g.orr({le, lt}), g.text(g.letters(3))}));
        SeparateParser p;
        p.indexKeywords(start);
        SeparateParserState state;
        CharSeq seq("a<=b");
        QSet<QString> none;
        p.tokenize(&state, &seq, 0, start, &none);
        QCOMPARE(state.tokens->size(), 3);
        // Token 1 is the operator between "a" and "b", and it carries the number of "<=" alone.
        QCOMPARE(*state.tokens->at(1)->indexes, QVector<int>{le->keywordIndex});
    }

    // The parser matches keys by number, so k2 accepts the second comma even though only one of
    // the two keys has an entry in tokenElements.
    void keysWithTheSameTextMatchTheSameTokens()
    {
        Grammar g;
        Key *k1 = g.key(",");
        Key *k2 = g.key(",");
        Text *num = g.text(g.chr('0', '9', 3));
        NamedRule *start = g.rule("rS", g.seq({num, k1, num, k2}));
        SeparateParser p;
        p.indexKeywords(start);
        QCOMPARE(k1->keywordIndex, k2->keywordIndex);
        CharSeq seq("1, 2,");
        Parsed r(p.parse(&seq, 0, start, true));
        QVERIFY(r->ok);
        // The end counts tokens, not characters: "1, 2," has five characters but four tokens.
        QCOMPARE(r->end, 4);
    }

    void exclusionHoldsOnlyAtTheFirstToken()
    {
        Grammar g;
        Key *open = g.key("[");
        // The two rules refer to each other, so both are created without a body, which is filled
        // in once both exist.
        NamedRule *mat = g.rule("rMat", nullptr);
        NamedRule *expr = g.rule("rExpr", nullptr);
        NamedRule *num = g.rule("rNum", g.text(g.chr('0', '9', 3)));
        mat->body = g.seq({open, g.ref(expr), g.key("]")});
        expr->body = g.orr({g.ref(mat), g.ref(num)});
        auto *noMat = new QVector<RuleElement *>{g.ref(mat)};
        auto *exprNoMat = g.own(new NamedRuleRef("rExpr", noMat));
        // This reference is made directly and not through g.ref, so its target has to be set by
        // hand.
        exprNoMat->rule = expr;
        // rTop -> "{" rExpr-but-not-rMat "}"
        NamedRule *top = g.rule("rTop", g.seq({g.key("{"), exprNoMat, g.key("}")}));
        SeparateParser p;
        p.indexKeywords(top);
        CharSeq plain("{ 1 }");
        Parsed r1(p.parse(&plain, 0, top, true));
        QVERIFY(r1->ok);
        // Token 1 is "[", which only rMat can start. With rMat excluded at that point, no
        // alternative is left.
        CharSeq startsWithMat("{ [1] }");
        Parsed r2(p.parse(&startsWithMat, 0, top, true));
        QVERIFY(!r2->ok);
        // an rMat that starts at a later token is fine: rMat -> "[" rExpr "]" where rExpr is rMat again
        NamedRule *top2 = g.rule("rTop2", g.seq({g.key("{"), g.key("("), exprNoMat, g.key("}")}));
        SeparateParser p2;
        p2.indexKeywords(top2);
        // The reference begins at token 2 here. The exclusion applies to the token where the
        // reference starts, however many tokens come before it.
        CharSeq later("{ ( [ [1] ] }");
        Parsed r3(p2.parse(&later, 0, top2, true));
        QVERIFY(!r3->ok); // the rMat at token 2 is where the reference starts
        NamedRule *top3 = g.rule("rTop3", g.seq({g.key("{"), exprNoMat, g.key("}")}));
        mat->body = g.seq({open, g.ref(expr), g.key("]")});
        // The new first alternative lets a number come before rMat. In "{ 1 [2] }" the reference
        // starts at token 1 and rMat at token 2, where the exclusion no longer holds.
        expr->body = g.orr({g.seq({g.ref(num), g.ref(mat)}), g.ref(mat), g.ref(num)});
        SeparateParser p3;
        p3.indexKeywords(top3);
        CharSeq inner("{ 1 [2] }");
        Parsed r4(p3.parse(&inner, 0, top3, true));
        QVERIFY(r4->ok); // rMat starts at the second token of the reference
    }

    void leftoverTokensFailTheParse()
    {
        Grammar g;
        Text *num = g.text(g.chr('0', '9', 3));
        NamedRule *start = g.rule("rS", g.seq({num, num}));
        SeparateParser p;
        p.indexKeywords(start);
        CharSeq seq("1 2 3");
        Parsed r(p.parse(&seq, 0, start, true));
        QVERIFY(!r->ok);
        // Two tokens were matched, and the end stays there although the parse as a whole is
        // refused for the third.
        QCOMPARE(r->end, 2);
    }

    void failedSequenceCarriesItsPartialNode()
    {
        Grammar g;
        Text *num = g.text(g.chr('0', '9', 3));
        NamedRule *start = g.rule("rS", g.seq({g.key("("), num, g.key(")")}));
        SeparateParser p;
        p.indexKeywords(start);
        // The test tokenizes and calls parseElementAt itself, to see the result of the rule
        // without the final check for leftover tokens. The state must be filled by tokenize first.
        SeparateParserState state;
        CharSeq seq("( 4");
        QSet<QString> none;
        p.tokenize(&state, &seq, 0, start, &none);
        Parsed r(p.parseElementAt(&state, 0, start, &none));
        QVERIFY(!r->ok);
        QVERIFY(r->node);
        QCOMPARE(r->node->ruleName, QString("rS"));
        QVERIFY(!r->node->complete);
        QCOMPARE(r->node->kind, int(MyNodeKind::Combined));
        // The children are "(" and "4". The missing ")" adds no child but leaves the node marked
        // as incomplete.
        QCOMPARE(kids(r->node).size(), 2);
        QCOMPARE(r->end, 2);
    }

    void repeatedItemsRecordWhereTheyEnd()
    {
        Tokens t;
        CharSeq seq("a 1 b");
        Parsed r(t.p.parse(&seq, 0, t.start, true));
        QVERIFY(r->ok);
        // The outer kids call gives the items, the inner one the children of the rule's node,
        // whose first child is the list of the repetition.
        QVector<MyNode *> items = kids(kids(r->node).at(0));
        QCOMPARE(items.size(), 3);
        // furthest is the number of the token after the item: 1 after "a" and 3 after "b", which
        // is also where the whole rule ends.
        QCOMPARE(items.at(0)->furthest, 1);
        QCOMPARE(items.at(2)->furthest, 3);
        QCOMPARE(r->node->furthest, 3);
    }

    // One key "x" under each repeat mode, over the tokens of text; kind 0: no node.
    void repeatModesOfOneElement_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        // Once takes a single "x" and leaves the second, so the end is 1. The leftover is no
        // failure, because parseRepeat is called directly.
        QTest::newRow("once present") << int(RepeatMode::Once) << "x x" << true << 1 << int(MyNodeKind::Symbol) << 0;
        QTest::newRow("once absent") << int(RepeatMode::Once) << "y" << false << 0 << 0 << 0;
        QTest::newRow("optional present") << int(RepeatMode::Optional) << "x x" << true << 1 << int(MyNodeKind::Symbol) << 0;
        // An absent optional element succeeds with a Null node, using no token, while the list
        // modes return a List even when it is empty.
        QTest::newRow("optional absent") << int(RepeatMode::Optional) << "y" << true << 0 << int(MyNodeKind::Null) << 0;
        QTest::newRow("zero or more") << int(RepeatMode::ZeroOrMore) << "x x y" << true << 2 << int(MyNodeKind::List) << 2;
        QTest::newRow("zero or more, none") << int(RepeatMode::ZeroOrMore) << "y" << true << 0 << int(MyNodeKind::List) << 0;
        QTest::newRow("one or more") << int(RepeatMode::OneOrMore) << "x x y" << true << 2 << int(MyNodeKind::List) << 2;
        // the failure hands back the empty list
        QTest::newRow("one or more, none") << int(RepeatMode::OneOrMore) << "y" << false << 0 << int(MyNodeKind::List) << 0;
        QTest::newRow("invalid mode") << 7 << "x" << false << 0 << 0 << 0;
    }
    void repeatModesOfOneElement()
    {
        QFETCH(int, repeat);
        QFETCH(QString, text);
        Grammar g;
        Key *x = g.key("x", repeat);
        // The key "y" is in the grammar so that "y" is a known token. The rows without an "x" then
        // test the repeat mode and not an unmatched text.
        NamedRule *start = g.rule("rS", g.orr({x, g.key("y")}));
        SeparateParser p;
        p.indexKeywords(start);
        SeparateParserState state;
        CharSeq seq(text);
        QSet<QString> none;
        p.tokenize(&state, &seq, 0, start, &none);
        Parsed r(p.parseRepeat(&state, 0, x, &none));
        QTEST(r->ok, "ok");
        QTEST(r->end, "end");
        // A missing node is mapped to 0, the value the rows use for it.
        QTEST(r->node ? r->node->kind : 0, "kind");
        QTEST(kids(r->node).size(), "count");
    }

    void unboundReferenceFailsTheMatch()
    {
        Grammar g;
        auto *dangling = g.own(new NamedRuleRef("rMissing"));
        // a bare element (of the rule's kind number) matches nothing either
        NamedRule *start = g.rule("rS", g.orr({g.own(new RuleElement), dangling, g.key("x")}));
        SeparateParser p;
        p.indexKeywords(start);
        CharSeq seq("x");
        Parsed r(p.parse(&seq, 0, start, true));
        QVERIFY(r->ok);
    }

    void randomInputIsRefusedOrParsedCleanly()
    {
        Grammar g;
        // rE -> "(" rE* ")" | number | word | "[" rE-but-not-rE "]"
        NamedRule *e = g.rule("rE", nullptr);
        auto *notE = g.own(new NamedRuleRef("rE", new QVector<RuleElement *>{g.ref(e)}));
        notE->rule = e;
        e->body = g.orr({g.seq({g.key("("), g.ref(e, 1), g.key(")")}), g.text(g.chr('0', '9', 3)),
                         g.text(g.letters(3)), g.seq({g.key("["), notE, g.key("]")})});
        SeparateParser p;
        p.indexKeywords(e);
        const QString alphabet = "()[]/* 1a";
        // The fixed seed gives the same 400 texts in each run, so a failure can be repeated.
        QRandomGenerator rng(99);
        for (int round = 0; round < 400; ++round) {
            QString text;
            // bounded excludes its limit, so lengths run from 0 to 29, and the index below always
            // falls inside the alphabet.
            const int len = int(rng.bounded(30));
            for (int i = 0; i < len; ++i)
                text += alphabet.at(int(rng.bounded(alphabet.length())));
            CharSeq seq(text);
            Parsed r(p.parse(&seq, 0, e, true));
            // Either outcome is accepted for a random text, but a successful parse must come with
            // a node.
            QVERIFY(!r->ok || r->node);
        }
    }

    void deepNestingFailsCleanly()
    {
        Grammar g;
        NamedRule *r = g.rule("R", nullptr);
        // The body is set after the rule exists because it refers to the rule itself.
        r->body = g.seq({g.key("("), g.ref(r, 4), g.key(")")});
        SeparateParser p;
        p.indexKeywords(r);
        CharSeq ok(QString(50, '(') + QString(50, ')'));
        Parsed r1(p.parse(&ok, 0, r, true));
        QVERIFY(r1->ok);
        // The parentheses balance just as in the case with 50, so the text fits the grammar and
        // only its depth makes it fail. The parse has to report that and not run out of stack.
        CharSeq deep(QString(10000, '(') + QString(10000, ')'));
        Parsed r2(p.parse(&deep, 0, r, true));
        QVERIFY(!r2->ok);
    }
};

// This macro defines main, so these tests are built as a program of their own.
QTEST_GUILESS_MAIN(TestSeparateParser)
#include "tst_separateparser.moc"
