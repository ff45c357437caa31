// Languages declared in code: rule definition and binding, the action walk,
// the callback contexts, and the shared character classes and builders.
#include "grammarfixture.h"
#include "lang/parser/oxbase.h"

#include <QtTest>

using namespace fixture;

namespace {

// An integer result whose destructor can report itself: with a log it appends "free" and its
// value, so a test can see which results were deleted and when. The log is borrowed, so it must
// outlive the object or be detached first.
struct Num : QObject {
    explicit Num(int v, QStringList *log = nullptr) : v(v), log(log) {}
    ~Num() override
    {
        if (log)
            log->append(QString("free %1").arg(v));
    }
    int v;
    QStringList *log;
};

// Results are stored as void pointers, so nothing checks this cast. It is valid only for entries
// that were appended as a Num.
int numOf(void *p) { return static_cast<Num *>(p)->v; }

// rSum -> rTerm ("+" rTerm)* ; rTerm -> rNum | "(" rSum ")" ; rNum -> digits
// rSum's action adds its terms; rNum's action is a leaf action; rParen passes the inner sum through.
struct SumLang : OxBase {
    QStringList log;
    // Makes the rNum action return false when it meets a 7, to show how a failing action ends the
    // walk.
    bool failOnSeven = false;
    int textRuleCalls = 0;
    int orRuleCalls = 0;

    // The second argument of defineRule selects the form: 9 is a sequence, 8 a choice, 7 a text,
    // and 6 is refused. The third is the repeat: 2 means once and 3 one or more; on elements, 1
    // also means zero or more. rSum has to be defined first because evaluate() starts at
    // rules->first(). References to later rules are made by name and bound in init().
    void buildRules() override
    {
        // Has to come before the definitions, since digitClass and letterClass are placed in their
        // element lists by pointer.
        buildSharedClasses();
        // The inner sequence has repeat 1, so a lone term such as "5" is a complete sum.
        defineRule("rSum", 9, 2, new QVector<RuleElement *>{ruleRef("rTerm"), new TheSeq(1, new QVector<RuleElement *>{new Key(2, "+"), ruleRef("rTerm")})},
                   [this](CbContext *c, CombinedNode *) {
                       // collect() moves the results of the nested contexts into this one, so the
                       // loop sees the terms in source order. For "1 + 2" it holds 1 and 2.
                       c->collect();
                       int sum = 0;
                       for (void *r : *c->results)
                           sum += numOf(r);
                       // Deletes the term objects, so it must follow the loop that reads them. The
                       // new sum is appended afterwards, or it would be deleted along with its
                       // terms.
                       c->clearResults();
                       c->clear();
                       c->results->append(new Num(sum, &log));
                       log << QString("sum %1").arg(sum);
                       return true;
                   });
        defineRule("rTerm", 8, 2, new QVector<RuleElement *>{ruleRef("rNum"), ruleRef("rParen")},
                   [this](CbContext *, CombinedNode *) {
                       // Counts calls to a choice rule's action. The tests expect it to stay 0,
                       // because runActions() skips rules of this form.
                       ++orRuleCalls;
                       return true;
                   });
        // Leaves the inner sum untouched; the enclosing rSum gathers it from the nested contexts
        // with collect().
        defineRule("rParen", 9, 2, new QVector<RuleElement *>{new Key(2, "("), ruleRef("rSum"), new Key(2, ")")},
                   [](CbContext *, CombinedNode *) { return true; });
        defineRule("rNum", 9, 2, new QVector<RuleElement *>{new Text(2, new ChOr(3, new QVector<RuleElement *>{digitClass}))},
                   [this](CbContext *c, CombinedNode *) {
                       // The rule's body is a sequence holding one Text, which is why the first
                       // child can be cast to a TextNode. The child has to be read before
                       // collect(), which empties the child list.
                       const int v = static_cast<TextNode *>(c->child(0)->node)->text.toInt();
                       log << QString("num %1").arg(v);
                       // Returns after logging but before appending, so a refused 7 shows up as
                       // "num 7" in the log and leaves no result.
                       if (failOnSeven && v == 7)
                           return false;
                       c->collect();
                       c->clear();
                       c->results->append(new Num(v, &log));
                       return true;
                   });
        // a Text rule keeps only its first element; the rest is freed with the grammar
        defineRule("rWord", 7, 2, new QVector<RuleElement *>{new ChOr(3, new QVector<RuleElement *>{letterClass}), new Key(2, "unused")},
                   [this](CbContext *, CombinedNode *) {
                       ++textRuleCalls;
                       return true;
                   });
        // never defined: its elements are freed with the grammar, a shared class once
        QVERIFY(!defineRule("rBad", 6, 2, new QVector<RuleElement *>{new Key(2, "never"), letterClass},
                            [](CbContext *, CombinedNode *) { return true; }));
    }

    // The parse sequence of a language declared in code.
    Num *evaluate(const QString &text)
    {
        CharSeq seq(text);
        std::unique_ptr<ParseResult> r(parser->parse(&seq, 0, rules->first()));
        // A successful parse may stop before the end of the text. Blanks and comments after it are
        // skipped, and anything still left is a failure: "1 2" ends after the 1, the skip reaches
        // position 2, and the length is 3.
        if (!r->ok || parser->skipBlanks(&seq, r->end, seq.length()) != seq.length()) {
            // The parse result does not free its tree, so both ways out of evaluate() must delete
            // the node.
            deleteNode(r->node);
            return nullptr;
        }
        // The caller owns the returned object. It does not depend on the tree, which can be
        // deleted straight away.
        auto *product = static_cast<Num *>(runActions(r->node));
        deleteNode(r->node);
        return product;
    }
};

// A language whose results are not QObjects frees them its own way.
struct ListLang : OxBase {
    int freed = 0;
    ListLang()
    {
        // The results are plain vectors, so the deleter casts back to the real type before
        // deleting; deleting through a void pointer would not run the destructor.
        resultDeleter = [this](void *p) {
            ++freed;
            delete static_cast<QVector<QString> *>(p);
        };
    }
    void buildRules() override
    {
        buildSharedClasses();
        // Each Text takes one letter, and blanks may stand between the two, so "a b" is a pair.
        defineRule("rPair", 9, 2, new QVector<RuleElement *>{new Text(2, letterClass), new Text(2, letterClass)},
                   [](CbContext *c, CombinedNode *) {
                       // Appends two results to a single context, in source order, so that the
                       // root ends up with more than runActions() can return.
                       for (int i = 0; i < 2; ++i)
                           c->results->append(new QVector<QString>{static_cast<TextNode *>(c->child(i)->node)->text});
                       return true;
                   });
    }
};

// Requires the element to match the whole text, not just a prefix. The matched part is handed out
// even when the answer is false, so a caller can see how far the match got.
bool accepts(RuleElement *e, const QString &text, QString *matched = nullptr)
{
    MyParser p;
    CharSeq seq(text);
    std::unique_ptr<MatchResult> m(p.matchChars(&seq, 0, e));
    if (matched)
        *matched = m->text;
    return m->ok && m->end == text.length();
}

} // namespace

// Qt Test runs each private slot as a test of its own, except that a slot ending in _data only
// supplies the rows for the slot it is named after.
class TestOxBase : public QObject {
    Q_OBJECT
private slots:
    void forwardReferencesBindAfterInit()
    {
        SumLang lang;
        lang.init();
        // Six definitions are attempted, but rBad is refused and does not enter the list.
        QCOMPARE(lang.rules->size(), 5);
        QCOMPARE(lang.rules->first()->name, QString("rSum"));
        // The bracketed part becomes a single term of the outer sum: 2 + 3 gives 5, then 1 + 5 + 4
        // gives 10.
        std::unique_ptr<Num> n(lang.evaluate("1 + (2 + 3) + 4"));
        QVERIFY(n);
        QCOMPARE(n->v, 10);
        // Detaches the product from the log, so its own destruction writes nothing there.
        n->log = nullptr;
    }

    void actionsRunChildrenFirstAndOnlyForSequences()
    {
        SumLang lang;
        lang.init();
        std::unique_ptr<Num> n(lang.evaluate("(1 + 2)"));
        QVERIFY(n);
        n->log = nullptr;
        // The inner sum reads its terms and then frees them, so "free 1" comes right after both
        // numbers. The inner "sum 3" follows, then the outer rSum frees that object and logs its
        // own "sum 3".
        QCOMPARE(lang.log.mid(0, 3), (QStringList{"num 1", "num 2", "free 1"}));
        QVERIFY(lang.log.contains("sum 3"));
        QCOMPARE(lang.log.last(), QString("sum 3")); // the outer sum acts last
        // The text passes through rTerm three times, for the bracket, the 1 and the 2, yet its
        // action is not run.
        QCOMPARE(lang.orRuleCalls, 0);
        QCOMPARE(lang.textRuleCalls, 0);
    }

    void failingActionStopsTheWalk()
    {
        SumLang lang;
        lang.init();
        lang.failOnSeven = true;
        // By the time the 7 is refused, the 1 already has a result waiting. The walk has to free
        // it, return null and not go on to the 9.
        std::unique_ptr<Num> n(lang.evaluate("1 + 7 + 9"));
        QVERIFY(!n);
        QCOMPARE(lang.log.mid(0, 2), (QStringList{"num 1", "num 7"}));
        QVERIFY(!lang.log.contains("num 9"));
        QVERIFY(lang.log.contains("free 1")); // results left behind are freed
    }

    void failedParseRunsNoAction()
    {
        SumLang lang;
        lang.init();
        QVERIFY(!lang.evaluate("1 +"));
        QVERIFY(!lang.evaluate(""));
        QVERIFY(!lang.evaluate("1 2"));
        // evaluate() returns before runActions() for all three texts, so no sum can have been
        // logged.
        QVERIFY(lang.log.filter("sum").isEmpty());
        std::unique_ptr<Num> n(lang.evaluate("5 // trailing comment"));
        QVERIFY(n);
        n->log = nullptr;
    }

    void firstOfSeveralRootResultsIsReturned()
    {
        ListLang lang;
        lang.init();
        CharSeq seq("a b");
        std::unique_ptr<ParseResult> r(lang.parser->parse(&seq, 0, lang.rules->first()));
        QVERIFY(r->ok);
        // Ownership of the first result passes to the caller, which must delete it as the vector
        // type it really is.
        std::unique_ptr<QVector<QString>> first(static_cast<QVector<QString> *>(lang.runActions(r->node)));
        deleteNode(r->node);
        QVERIFY(first);
        QCOMPARE(*first, QVector<QString>{"a"});
        QCOMPARE(lang.freed, 1); // the second result went through the language's deleter
    }

    void actionPushingNothingGivesNull()
    {
        Grammar g;
        OxBase lang;
        int calls = 0;
        lang.defineRule("rA", 9, 2, new QVector<RuleElement *>{g.key("a")}, [&calls](CbContext *, CombinedNode *) {
            ++calls;
            return true;
        });
        lang.init();
        CharSeq seq("a");
        std::unique_ptr<ParseResult> r(lang.parser->parse(&seq, 0, lang.rules->first()));
        QVERIFY(r->ok);
        // The action ran and succeeded but left no result, so null here does not by itself mean
        // that the walk failed.
        QVERIFY(!lang.runActions(r->node));
        QCOMPARE(calls, 1);
        deleteNode(r->node);
        g.made.clear(); // the language frees its grammar, the key included
    }

    void repeatedSequenceRuleActsPerRepetition()
    {
        OxBase lang;
        int calls = 0;
        // The returned comparison doubles as a check: a wrong rule name would give false, stop the
        // walk and leave the count below 3.
        lang.defineRule("rItem", 9, 3, new QVector<RuleElement *>{new Key(2, "x")}, [&calls](CbContext *, CombinedNode *n) {
            ++calls;
            return n->ruleName == "rItem";
        });
        lang.init();
        CharSeq seq("x x x");
        std::unique_ptr<ParseResult> r(lang.parser->parse(&seq, 0, lang.rules->first()));
        QVERIFY(r->ok);
        // With repeat 3 the root is a list holding one sequence node per "x". The action is called
        // for those three nodes and not for the list itself.
        QCOMPARE(r->node->kind, int(MyNodeKind::List));
        lang.runActions(r->node);
        QCOMPARE(calls, 3);
        deleteNode(r->node);
    }

    void duplicateNamesBindToTheFirst()
    {
        OxBase lang;
        // Made before any rule of that name exists; init() fills in its rule pointer later.
        auto *ref = lang.ruleRef("rX");
        lang.defineRule("rStart", 9, 2, new QVector<RuleElement *>{ref}, nullptr);
        NamedRule *first = lang.defineRule("rX", 9, 2, new QVector<RuleElement *>{new Key(2, "1")}, nullptr);
        lang.defineRule("rX", 9, 2, new QVector<RuleElement *>{new Key(2, "2")}, nullptr);
        auto *unbound = lang.ruleRef("rNowhere");
        // an element built without its list binds nothing and breaks nothing
        lang.defineRule("rOther", 8, 2, new QVector<RuleElement *>{unbound, new TheSeq(2, nullptr)}, nullptr);
        lang.init();
        // Both rX definitions are kept in the grammar, but the lookup by name takes the earlier
        // one. A name without a definition leaves its reference null.
        QCOMPARE(ref->rule, first);
        QVERIFY(!unbound->rule);
    }

    void separateBaseIndexesItsGrammar()
    {
        OxSeparateBase lang;
        Key *plus = new Key(2, "+");
        // Kept in a variable so the test can check after init() that references inside an
        // exclusion list are bound as well.
        auto *excluded = new QVector<RuleElement *>{lang.ruleRef("rNum")};
        NamedRuleRef *except = lang.ruleRefExcept("rAtom", excluded);
        // Only the first rAtom excludes rNum, so "a+1" parses and "1+a" fails at its first
        // character. The second reference has no exclusion and takes the digit.
        lang.defineRule("rExpr", 9, 2, new QVector<RuleElement *>{except, plus, lang.ruleRef("rAtom")}, [](CbContext *c, CombinedNode *) {
            c->collect();
            return true;
        });
        lang.defineRule("rAtom", 8, 2, new QVector<RuleElement *>{lang.ruleRef("rNum"), lang.ruleRef("rName")}, nullptr);
        lang.defineRule("rNum", 7, 2, new QVector<RuleElement *>{new Chr(3, '0', '9')}, nullptr);
        lang.defineRule("rName", 7, 2, new QVector<RuleElement *>{new Chr(3, 'a', 'z')}, nullptr);
        lang.init();
        QCOMPARE(except->rule->name, QString("rAtom"));
        QVERIFY(static_cast<NamedRuleRef *>(excluded->first())->rule);
        // A key starts with index -1; init() numbers the keys from 0, and this is the only one.
        QCOMPARE(plus->keywordIndex, 0);
        QCOMPARE(lang.parser->tokenElements->size(), 3);
        for (auto [text, ok] : {std::make_pair(QString("a+1"), true), std::make_pair(QString("1+a"), false)}) {
            CharSeq seq(text);
            std::unique_ptr<ParseResult> r(lang.parser->parse(&seq, 0, lang.rules->first(), true));
            QCOMPARE(r->ok, ok);
            // Actions are run for a successful parse only, while the tree is deleted in either
            // case. The action collects from contexts that hold nothing, so the product is null.
            if (r->ok)
                QVERIFY(!lang.runActions(r->node));
            deleteNode(r->node);
        }
    }

    void contextCollectGathersInTreeOrder()
    {
        CbContext root(nullptr);
        auto *a = new CbContext(nullptr, nullptr);
        auto *b = new CbContext(nullptr, nullptr);
        auto *a1 = new CbContext(nullptr, nullptr);
        // The tree is root with children a and b, and a1 below a. Each context holds one number,
        // given in the order expected from collect(): own results first, then each child with
        // everything below it.
        root.children->append(a);
        root.children->append(b);
        a->children->append(a1);
        QStringList log;
        root.results->append(new Num(0, &log));
        a->results->append(new Num(1, &log));
        a1->results->append(new Num(2, &log));
        b->results->append(new Num(3, &log));
        QCOMPARE(root.childCount(), 2);
        QCOMPARE(root.child(1), b);
        // An index past the last child gives null instead of failing.
        QVERIFY(!root.child(2));
        root.collect();
        QCOMPARE(root.childCount(), 0);
        QVector<int> order;
        for (void *r : *root.results)
            order << numOf(r);
        QCOMPARE(order, (QVector<int>{0, 1, 2, 3}));
        root.clearResults();
        // clearResults() deletes the objects as well as emptying the list, so there are four
        // "free" entries.
        QCOMPARE(log.size(), 4);
        QVERIFY(root.results->isEmpty());

        CbContext lists(nullptr);
        auto *child = new CbContext(nullptr, nullptr);
        lists.children->append(child);
        child->results->append(new QVector<QString>{"x"});
        lists.results->append(new QVector<QString>{"y", "z"});
        // A null entry among the results has to be tolerated when the lists are freed.
        lists.results->append(nullptr);
        // Frees the vectors here and in the child contexts, but keeps the contexts themselves,
        // which is why child can still be read on the next line.
        lists.freeResultLists();
        QVERIFY(lists.results->isEmpty() && child->results->isEmpty());

        CbContext keep(nullptr);
        // Lives on the stack, so clear() would corrupt memory if it deleted the entries it drops.
        Num kept(5);
        keep.results->append(&kept);
        keep.children->append(new CbContext(nullptr, nullptr));
        keep.clear(); // drops the entries without freeing them
        QVERIFY(keep.results->isEmpty());
        QCOMPARE(keep.childCount(), 0);
    }

    void deepTreeWalksWithoutCrashing()
    {
        OxBase lang;
        lang.defineRule("rB", 9, 2, new QVector<RuleElement *>{new Key(2, "("), lang.ruleRef("rB"), new Key(2, ")")},
                        [](CbContext *c, CombinedNode *) {
                            c->collect();
                            c->clear();
                            return true;
                        });
        // Makes the nested rB optional, so the recursion can end at an innermost "()". With the
        // default of exactly once, no finite text could match. The cast relies on form 9 having a
        // TheSeq as its body.
        static_cast<TheSeq *>(lang.rules->first()->body)->elements->at(1)->repeat = 4;
        lang.init();
        // as deep as the nesting bound allows: three nested calls per bracket
        const int depth = MyParser::maxNesting / 3 - 2;
        CharSeq seq(QString(depth, '(') + QString(depth, ')'));
        std::unique_ptr<ParseResult> r(lang.parser->parse(&seq, 0, lang.rules->first()));
        QVERIFY(r->ok);
        QVERIFY(!lang.runActions(r->node));
        int first = 0, last = 0;
        nodeSourceRange(r->node, [&](int f, int l) {
            first = f;
            last = l;
        });
        QCOMPARE(first, 0);
        // There are as many closing brackets as opening ones, so the text has 2 * depth characters
        // and the last index is one less.
        QCOMPARE(last, 2 * depth - 1);
        deleteNode(r->node);
    }

    // The column "which" is an index into the array in sharedClasses(), so the rows and that array
    // must change together.
    void sharedClasses_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        // 0 digit, 1 markup text, 2 string char, 3 command escape, 4 text escape, 5 string escape, 6 letter
        QTest::newRow("digit 0") << 0 << "0" << true;
        QTest::newRow("digit 9") << 0 << "9" << true;
        QTest::newRow("digit a") << 0 << "a" << false;
        QTest::newRow("markup tab") << 1 << "\t" << true;
        QTest::newRow("markup CR") << 1 << "\r" << true;
        QTest::newRow("markup LF") << 1 << "\n" << true;
        // Control characters are refused in markup text, apart from the tab, CR and LF in the rows
        // above.
        QTest::newRow("markup 0x01") << 1 << QString(QChar(1)) << false;
        QTest::newRow("markup backslash") << 1 << "\\" << false;
        QTest::newRow("markup left brace") << 1 << "{" << false;
        QTest::newRow("markup right brace") << 1 << "}" << false;
        QTest::newRow("markup bar") << 1 << "|" << true;
        QTest::newRow("markup tilde") << 1 << "~" << true;
        QTest::newRow("markup 0xFFFF") << 1 << QString(QChar(0xFFFF)) << true;
        QTest::newRow("markup Han") << 1 << QString(QChar(0x8349)) << true;
        QTest::newRow("string quote") << 2 << "\"" << false;
        QTest::newRow("string backslash") << 2 << "\\" << false;
        QTest::newRow("string tab") << 2 << "\t" << false;
        QTest::newRow("string blank") << 2 << " " << true;
        QTest::newRow("string 0xFFFF") << 2 << QString(QChar(0xFFFF)) << true;
        QTest::newRow("command brace") << 3 << "\\{" << true;
        QTest::newRow("command bar") << 3 << "\\|" << true;
        QTest::newRow("command word") << 3 << "\\alpha" << true;
        QTest::newRow("command lone backslash") << 3 << "\\" << true;
        // The backslash matches alone, as in the row above, but the match ends at 1 of 2
        // characters, so accepts() says no.
        QTest::newRow("command digit not taken") << 3 << "\\1" << false;
        QTest::newRow("text escape brace") << 4 << "\\}" << true;
        QTest::newRow("text escape backslash") << 4 << "\\\\" << true;
        // The two escape classes differ here: a quote can be escaped in a string but not in text,
        // and a brace in text but not in a string.
        QTest::newRow("text escape quote") << 4 << "\\\"" << false;
        QTest::newRow("string escape quote") << 5 << "\\\"" << true;
        QTest::newRow("string escape brace") << 5 << "\\{" << false;
        QTest::newRow("letter") << 6 << "Q" << true;
        QTest::newRow("letter underscore") << 6 << "_" << false;
    }
    void sharedClasses()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        OxBase lang;
        lang.buildSharedClasses();
        RuleElement *classes[] = {lang.digitClass,       lang.markupTextClass,   lang.stringCharClass, lang.commandEscapeClass,
                                  lang.textEscapeClass, lang.stringEscapeClass, lang.letterClass};
        QCOMPARE(accepts(classes[which], text), ok);
    }

    void punctuationIsExactlyFifteenCharacters()
    {
        OxBase lang;
        lang.buildSharedClasses();
        QString accepted;
        // Tries the ASCII range in ascending order, so the expected string has to list its
        // characters by code.
        for (int c = 0; c < 0x80; ++c) {
            if (accepts(lang.punctuationClass, QString(QChar(c))))
                accepted += QChar(c);
        }
        QCOMPARE(accepted, QString("!'+,-.<=>@[]`|~"));
    }

    void integersHaveNoLeadingZero()
    {
        Grammar g;
        ChOr *integer = g.own(new ChOr(2, integerElements()));
        // Deleting a choice or sequence does not delete its elements, so the fixture has to be
        // given each one, including those inside the nested sequence below.
        for (RuleElement *e : *integer->alternatives)
            g.own(e);
        for (RuleElement *e : *static_cast<ChSeq *>(integer->alternatives->at(1))->elements)
            g.own(e);
        QString m;
        QVERIFY(accepts(integer, "0"));
        QVERIFY(accepts(integer, "105"));
        // The zero is an alternative of its own, so the match ends after the first character and
        // "12" is left over.
        QVERIFY(!accepts(integer, "012", &m));
        QCOMPARE(m, QString("0"));
    }

    void signAndBracedBuilders()
    {
        Grammar g;
        ChOr *sign = g.own(new ChOr(2, signChars()));
        for (RuleElement *e : *sign->alternatives)
            g.own(e);
        QVERIFY(accepts(sign, "+"));
        QVERIFY(accepts(sign, "-"));
        QVERIFY(!accepts(sign, "*"));

        // the given element stands between two new keys, itself and not a copy
        Text *word = g.text(g.letters(3));
        TheSeq *braced = g.own(new TheSeq(2, bracedElements(word)));
        QCOMPARE(braced->elements->size(), 3);
        QCOMPARE(braced->elements->at(1), static_cast<RuleElement *>(word));
        // Only the two new keys are handed over. The word already belongs to the fixture, and a
        // second entry would delete it twice.
        g.own(braced->elements->at(0));
        g.own(braced->elements->at(2));
        MyParser p;
        CharSeq seq("{ ab }");
        Parsed r(p.parse(&seq, 0, braced));
        QVERIFY(r->ok);
        QCOMPARE(r->end, 6);
        const QVector<MyNode *> parts = kids(r->node);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(leafText(parts.at(0)), QString("{"));
        QCOMPARE(leafText(parts.at(1)), QString("ab"));
        QCOMPARE(leafText(parts.at(2)), QString("}"));
    }

    void quotedStringBuilder()
    {
        OxBase lang;
        lang.buildSharedClasses();
        auto *quoted = new ChSeq(2, quotedStringElements(&lang));
        // The text holds an escaped quote and ends with an escaped backslash. That backslash pair
        // is taken together, so the quote after it closes the string.
        QVERIFY(accepts(quoted, "\"a \\\" b\\\\\""));
        QVERIFY(accepts(quoted, "\"\""));
        // This is a backslash followed by the letter n, not a line break, and the string escapes
        // do not include it.
        QVERIFY(!accepts(quoted, "\"a\\n\""));
        QVERIFY(!accepts(quoted, "\"open"));
        // the builder's own elements, not the shared classes
        auto *mid = static_cast<ChOr *>(quoted->elements->at(1));
        // The elements are reached through the sequence, so it is deleted last. The shared classes
        // used inside them stay with lang, which frees them.
        delete quoted->elements->at(0);
        delete quoted->elements->at(2);
        delete mid;
        delete quoted;
    }
};

QTEST_GUILESS_MAIN(TestOxBase)
#include "tst_oxbase.moc"
