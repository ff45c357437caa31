// Rule elements, parser input and result records, parse-tree nodes and the tree helpers.
#include "grammarfixture.h"

#include <QtTest>

using namespace fixture;
namespace P = com::vorlen::lang::parser;

namespace {

// Counts destructions of the objects it watches.
struct DeathCount {
    // Keyed by address. After a death the key serves only as an identifier and must not be
    // dereferenced.
    QHash<QObject *, int> deaths;
    // Enters the object with 0, so one that is not destroyed also fails allOnce(). The connection
    // captures this, so the counter must stay in place and outlive what it watches.
    void watch(QObject *o)
    {
        deaths.insert(o, 0);
        QObject::connect(o, &QObject::destroyed, [this, o] { deaths[o]++; });
    }
    bool allOnce() const
    {
        for (int n : deaths)
            if (n != 1)
                return false;
        return true;
    }
};

// root(rA) -> [ b1(rB) -> [ b2(rB) ], c(rC) -> [ b3(rB) ] ]
struct RuleTree {
    // Has to be declared first: members are initialised in order, and the rules and nodes below
    // are made with it. The destructor body deletes the tree before the members go, so the nodes
    // are gone before the fixture that made their rules.
    Grammar g;
    NamedRule *rA = g.rule("rA", nullptr);
    NamedRule *rB = g.rule("rB", nullptr);
    NamedRule *rC = g.rule("rC", nullptr);
    CombinedNode *root = newCombinedNode(rA);
    CombinedNode *b1 = newCombinedNode(rB);
    CombinedNode *b2 = newCombinedNode(rB);
    CombinedNode *c = newCombinedNode(rC);
    CombinedNode *b3 = newCombinedNode(rB);
    RuleTree()
    {
        b1->addChild(b2);
        c->addChild(b3);
        root->addChild(b1);
        root->addChild(c);
    }
    ~RuleTree() { deleteNode(root); }
};

} // namespace

// Rule graphs and trees are put together by hand, without running a parser, so links such as a
// reference's rule are set directly by the tests.
class TestParseTree : public QObject {
    Q_OBJECT
private slots:
    void chrRangeIsInclusive()
    {
        Chr r(2, 'a', 'z');
        QVERIFY(r.contains('a'));
        QVERIFY(r.contains('z'));
        // The brace is the character right after 'z', so this checks the upper bound exactly.
        QVERIFY(!r.contains('{'));
        QVERIFY(!r.contains('A'));
        QCOMPARE(r.kind, int(RuleElementKind::Chr));
    }

    void elementDefaults()
    {
        RuleElement bare;
        QCOMPARE(bare.kind, int(RuleElementKind::Bare));
        QVERIFY(bare.kind != RuleElementKind::NamedRule);
        QCOMPARE(bare.repeat, 2);
        QCOMPARE(bare.value, 2);
        QCOMPARE(bare.keywordIndex, -1);
        // Left without a list, these constructors create an empty one, so code may loop over it
        // without a null check.
        TextOr o(2);
        TheSeq s(2);
        QVERIFY(o.alternatives && o.alternatives->isEmpty());
        QVERIFY(s.elements && s.elements->isEmpty());
        // The number given to a NamedRule is its value, not its repeat, which stays at 2. For a
        // Key, the first argument is the repeat.
        NamedRule r("rX", 9, nullptr);
        QCOMPARE(r.repeat, 2);
        QCOMPARE(r.value, 9);
        NamedRuleRef ref("rX");
        QCOMPARE(ref.kind, int(RuleElementKind::NamedRuleRef));
        QVERIFY(!ref.rule && !ref.excluded);
        Key k(1, "sin");
        QCOMPARE(k.shared, 0);
        QCOMPARE(k.repeat, 1);
    }

    void charSeq()
    {
        CharSeq s("abc");
        QCOMPARE(s.length(), 3);
        QCOMPARE(s.charAt(1), QChar('b'));
        // Only one character is left at index 2, so a two-character prefix must give false without
        // reading past the end.
        QVERIFY(!s.startsWithAt("ab", s.length() - 1));
        QVERIFY(s.startsWithAt("bc", 1));
        QVERIFY(s.startsWithAt("", 2));
        // The position just past the last character is valid, and the empty prefix matches there.
        QVERIFY(s.startsWithAt("", 3));
        QVERIFY(s.textBetween(3, 3).isEmpty());
        // The end index is exclusive: 1 to 3 takes the characters at 1 and 2.
        QCOMPARE(s.textBetween(1, 3), QString("bc"));
        QVERIFY(!s.startsWithAt("c", 7));
    }

    void failedResultMarksItsNodeIncomplete()
    {
        MyNode *a = newNullNode(nullptr);
        // Building a failed result changes the node it is given: complete becomes false. A
        // successful result leaves the node as it was, and a null node is accepted.
        ParseResult bad(false, 0, a);
        QVERIFY(!a->complete);
        MyNode *b = newNullNode(nullptr);
        ParseResult good(true, 0, b);
        QVERIFY(b->complete);
        ParseResult none(false, 3, nullptr);
        QCOMPARE(none.end, 3);
        // The result records do not own their nodes, so the test deletes them itself.
        deleteNode(a);
        deleteNode(b);
        MatchResult m(true, 4, "ab");
        QCOMPARE(m.start, 0);
        QCOMPARE(m.end, 4);
    }

    void deleteRuleGraphDeletesSharedAndCyclicOnce()
    {
        DeathCount dc;
        // a class shared by two rules, a rule reaching itself, and an exclusion list
        auto *letters = new ChOr(2, new QVector<RuleElement *>{new Chr(2, 'a', 'z'), new Chr(2, 'A', 'Z')});
        auto *word = new Text(2, letters);
        auto *name = new Text(3, letters);
        auto *rB = new NamedRule("rB", 2, name);
        auto *self = new NamedRuleRef("rA");
        auto *excludedRef = new NamedRuleRef("rB");
        // No init() runs here, so the references are bound by hand. This one leads to rB by a
        // second path, through the exclusion list.
        excludedRef->rule = rB;
        auto *toB = new NamedRuleRef("rB", new QVector<RuleElement *>{excludedRef});
        toB->rule = rB;
        auto *body = new TheSeq(2, new QVector<RuleElement *>{word, self, toB, new Key(2, "x")});
        auto *rA = new NamedRule("rA", 2, body);
        // Closes the cycle from rA through its body and this reference back to rA. It can be set
        // only once rA exists.
        self->rule = rA;
        // Watches nine objects. The shared letters can be reached from both word and name, and rB
        // from both toB and excludedRef, so a walk that did not remember what it had seen would
        // delete them twice.
        for (QObject *o : {static_cast<QObject *>(letters), static_cast<QObject *>(word), static_cast<QObject *>(name),
                           static_cast<QObject *>(rB), static_cast<QObject *>(self), static_cast<QObject *>(toB),
                           static_cast<QObject *>(excludedRef), static_cast<QObject *>(body), static_cast<QObject *>(rA)})
            dc.watch(o);
        deleteRuleGraph(rA);
        QVERIFY(dc.allOnce());
        deleteRuleGraph(nullptr); // nothing to do
    }

    void unboundReferenceIsSafeToWalk()
    {
        auto *dangling = new NamedRuleRef("rNone");
        auto *rA = new NamedRule("rA", 2, new TheSeq(2, new QVector<RuleElement *>{new Key(2, "k"), dangling}));
        // The walk has to step over a reference whose rule is null and still find the key beside
        // it. The caller owns the returned set.
        QSet<QString> *keys = P::collectKeywords(rA);
        QCOMPARE(*keys, QSet<QString>{"k"});
        delete keys;
        deleteRuleGraph(rA);
    }

    void newNodeDefaults()
    {
        MyNode bare;
        QCOMPARE(bare.kind, int(MyNodeKind::Null));
        QCOMPARE(bare.value, 2);
        QVERIFY(bare.complete);
        QCOMPARE(bare.furthest, 0);
        QVERIFY(bare.ruleName.isEmpty());
        QVERIFY(!bare.tag && !bare.parent && !bare.element && !bare.rule);
        std::unique_ptr<TextNode> t(newTextNode(nullptr, "x", 3));
        QVERIFY(t->ruleName.isEmpty());
        QCOMPARE(t->kind, int(MyNodeKind::Text));
        NamedRule r("rZ", 2, nullptr);
        std::unique_ptr<SymbolNode> s(newSymbolNode(&r, "+", 1));
        // The rule name comes from the rule passed in; with a null rule it stays empty, as for the
        // text node above.
        QCOMPARE(s->ruleName, QString("rZ"));
        QCOMPARE(s->rule, &r);
    }

    void addChildPropagatesCompleteAndFurthest()
    {
        CombinedNode *root = newCombinedNode(nullptr);
        ListNode *mid = newListNode(nullptr);
        CombinedNode *low = newCombinedNode(nullptr);
        // Set before the children are linked, to show that a lower value coming up from below does
        // not replace a higher one.
        root->furthest = 9;
        root->addChild(mid);
        mid->addChild(low);

        MyNode *good = newTextNode(nullptr, "a", 0);
        low->addChild(good);
        QVERIFY(root->complete && mid->complete && low->complete);

        MyNode *far = newTextNode(nullptr, "b", 1);
        // Must be set before addChild(), which is what carries the value to the ancestors. The 7
        // raises low and mid from 0, while root keeps its 9.
        far->furthest = 7;
        low->addChild(far);
        QCOMPARE(low->furthest, 7);
        QCOMPARE(mid->furthest, 7);
        QCOMPARE(root->furthest, 9); // higher stays

        MyNode *bad = newNullNode(nullptr);
        // An incomplete child marks its whole chain of ancestors incomplete, including the list
        // that is not its direct parent.
        bad->complete = false;
        low->addChild(bad);
        QVERIFY(!low->complete && !mid->complete && !root->complete);
        QCOMPARE(bad->parent, static_cast<MyNode *>(low));
        QCOMPARE(mid->count(), 1);
        QCOMPARE(mid->child(0), static_cast<MyNode *>(low));
        QVERIFY(!mid->child(1));
        deleteNode(root);
    }

    void deleteNodeDeletesEveryNodeOnce()
    {
        // Each node owns a record, freed with the node: the records' deaths are the nodes'.
        DeathCount dc;
        // Gives the node a record of its own to be counted. Without ownsTag the record would be
        // left alone and its count would stay at 0.
        auto watch = [&dc](MyNode *n) {
            n->tag = new MyNodeTag;
            n->ownsTag = true;
            dc.watch(n->tag);
        };
        CombinedNode *root = newCombinedNode(nullptr);
        ListNode *list = newListNode(nullptr);
        root->addChild(newSymbolNode(nullptr, "(", 0));
        root->addChild(list);
        for (int i = 0; i < 3; ++i)
            list->addChild(newTextNode(nullptr, "t", i));
        watch(root);
        watch(list);
        for (MyNode *n : kids(list))
            watch(n);
        MyNodeTag record;
        bool recordFreed = false;
        QObject::connect(&record, &QObject::destroyed, [&recordFreed] { recordFreed = true; });
        kids(root).at(0)->tag = &record; // a record the node does not own is left alone
        deleteNode(root);
        QVERIFY(dc.allOnce());
        QVERIFY(!recordFreed);
        deleteNode(nullptr);
    }

    void deleteNodeHandlesVeryDeepTrees()
    {
        CombinedNode *root = newCombinedNode(nullptr);
        CombinedNode *n = root;
        // Deleting by recursion would need 50000 nested calls, enough to endanger the stack, so
        // this tree checks that deleteNode() copes with such depth.
        for (int i = 0; i < 50000; ++i) {
            auto *c = newCombinedNode(nullptr);
            n->children->append(c); // plain append: addChild would walk to the root each time
            c->parent = n;
            n = c;
        }
        deleteNode(root);
    }

    void findByRuleStopsAtNearestAndOtherRules()
    {
        RuleTree t;
        std::unique_ptr<QVector<MyNode *>> found(t.root->findByRule("rB"));
        // The search collects b1 and does not look below it, so b2 is missing. It does not enter c
        // either, which belongs to another rule, so b3 stays hidden.
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->at(0), static_cast<MyNode *>(t.b1));
        std::unique_ptr<QVector<MyNode *>> none(t.root->findByRule("rA"));
        QVERIFY(none->isEmpty()); // the start node itself is never collected
    }

    void findByRulePassesThroughOwnRuleName()
    {
        Grammar g;
        NamedRule *rL = g.rule("rL", nullptr);
        NamedRule *rI = g.rule("rI", nullptr);
        CombinedNode *root = newCombinedNode(rL);
        ListNode *items = newListNode(rL); // a repeated body's list carries the rule too
        CombinedNode *item = newCombinedNode(rL);
        CombinedNode *inner = newCombinedNode(rI);
        item->addChild(inner);
        items->addChild(item);
        root->addChild(items);
        std::unique_ptr<QVector<MyNode *>> found(root->findByRule("rI"));
        QCOMPARE(found->size(), 1);
        // The list and the item carry the same rule name as the start node, so the search goes
        // through both and finds inner three levels down.
        QCOMPARE(found->at(0), static_cast<MyNode *>(inner));
        deleteNode(root);
    }

    void ancestorChildOf()
    {
        RuleTree t;
        // Gives the child of the first node that lies on the way to the second: b2 is below b1,
        // and b1 is a direct child of the root.
        QCOMPARE(P::ancestorChildOf(t.root, t.b2), static_cast<MyNode *>(t.b1));
        QCOMPARE(P::ancestorChildOf(t.b1, t.b2), static_cast<MyNode *>(t.b2));
        QVERIFY(!P::ancestorChildOf(t.b2, t.root));
        QVERIFY(!P::ancestorChildOf(t.c, t.b2));
        // The root's parent is null too, so a climb that merely compared parents would take null
        // for a match here.
        QVERIFY(!P::ancestorChildOf(nullptr, t.b2));
    }

    void commonListAncestor()
    {
        ListNode *list = newListNode(nullptr);
        CombinedNode *item1 = newCombinedNode(nullptr);
        CombinedNode *item2 = newCombinedNode(nullptr);
        MyNode *leaf1 = newTextNode(nullptr, "a", 0);
        MyNode *leaf2 = newTextNode(nullptr, "b", 2);
        item1->addChild(leaf1);
        item2->addChild(leaf2);
        list->addChild(item1);
        list->addChild(item2);
        QCOMPARE(P::commonListAncestor(item1, item2), static_cast<MyNode *>(list));
        // The leaves have different parents, so the climb goes on to the two items, whose shared
        // parent is the list.
        QCOMPARE(P::commonListAncestor(leaf1, leaf2), static_cast<MyNode *>(list));
        QCOMPARE(P::commonListAncestor(item1, item1), static_cast<MyNode *>(list));
        QVERIFY(!P::commonListAncestor(leaf1, leaf1)); // the parent is a combined node
        QVERIFY(!P::commonListAncestor(list, list));
        deleteNode(list);

        CombinedNode *seq = newCombinedNode(nullptr);
        MyNode *p1 = newTextNode(nullptr, "a", 0);
        MyNode *p2 = newTextNode(nullptr, "b", 1);
        seq->addChild(p1);
        seq->addChild(p2);
        // These two do share a parent, but it is a sequence and no list stands above it, so the
        // answer is null.
        QVERIFY(!P::commonListAncestor(p1, p2));
        deleteNode(seq);
    }

    // The shape number selects a branch in nodeSourceRange(), which builds the tree for the row.
    void nodeSourceRange_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // The last index is inclusive: 5 + 3 - 1 = 7. In the next row the last text is "yz" at 8,
        // which gives 8 + 2 - 1 = 9.
        QTest::newRow("text abc at 5") << 0 << 5 << 7;
        QTest::newRow("sequence of key and list") << 1 << 2 << 9;
        // The start is taken from the first child. An empty list has no position, so the start is
        // -1 even though a later child has one.
        QTest::newRow("first child an empty list") << 2 << -1 << 4;
        QTest::newRow("null node") << 3 << -1 << -1;
    }
    void nodeSourceRange()
    {
        QFETCH(int, shape);
        QFETCH(int, first);
        QFETCH(int, last);
        MyNode *n = nullptr;
        if (shape == 0) {
            n = newTextNode(nullptr, "abc", 5);
        } else if (shape == 1) {
            CombinedNode *c = newCombinedNode(nullptr);
            ListNode *l = newListNode(nullptr);
            c->addChild(newSymbolNode(nullptr, "(", 2));
            l->addChild(newTextNode(nullptr, "x", 4));
            l->addChild(newTextNode(nullptr, "yz", 8));
            c->addChild(l);
            n = c;
        } else if (shape == 2) {
            CombinedNode *c = newCombinedNode(nullptr);
            c->addChild(newListNode(nullptr));
            c->addChild(newSymbolNode(nullptr, ")", 4));
            n = c;
        } else {
            n = newNullNode(nullptr);
        }
        int calls = 0;
        // Starts at -2 because -1 is a real answer for a node without a position.
        int gotFirst = -2, gotLast = -2;
        P::nodeSourceRange(n, [&](int f, int l) {
            ++calls;
            gotFirst = f;
            gotLast = l;
        });
        QCOMPARE(calls, 1);
        QCOMPARE(gotFirst, first);
        QCOMPARE(gotLast, last);
        deleteNode(n);
    }

    void collectKeywords()
    {
        Grammar g;
        NamedRule *r = g.rule("rE", nullptr);
        // The body is set after the rule is made because it refers back to that rule, so the walk
        // has to stop at rules it has already visited. The second "(" adds nothing to the set, and
        // the digit text contributes no key.
        r->body = g.orr({g.seq({g.key("("), g.ref(r), g.key(")")}), g.seq({g.key("-"), g.ref(r)}),
                         g.text(g.chr('0', '9', 3)), g.key("(")});
        std::unique_ptr<QSet<QString>> keys(P::collectKeywords(r));
        QCOMPARE(*keys, (QSet<QString>{"(", ")", "-"}));
        // A grammar without keys gives an empty set, not null.
        std::unique_ptr<QSet<QString>> none(P::collectKeywords(g.text(g.letters())));
        QVERIFY(none->isEmpty());
    }

    void walkParseTreeLetsTheVisitorChoose()
    {
        CombinedNode *root = newCombinedNode(nullptr);
        root->addChild(newTextNode(nullptr, "a", 0));
        root->addChild(newTextNode(nullptr, "b", 1));
        QStringList seen;
        // visit children in reverse order
        walkParseTree(root, [&seen](MyNode *n, std::function<void(MyNode *)> cont) {
            // Logs a node before handing its children to cont, so the order seen is parent first
            // and then the children as chosen.
            seen << (n->kind == MyNodeKind::Combined ? QString("seq") : leafText(n));
            QVector<MyNode *> k = kids(n);
            for (int i = k.size() - 1; i >= 0; --i)
                cont(k.at(i));
        });
        QCOMPARE(seen, (QStringList{"seq", "b", "a"}));
        int calls = 0;
        // This visitor does not call cont, so the walk ends at the root and the count is 1.
        walkParseTree(root, [&calls](MyNode *, std::function<void(MyNode *)>) { ++calls; });
        QCOMPARE(calls, 1);
        walkParseTree(root, nullptr); // an empty visitor does nothing
        deleteNode(root);
    }
};

QTEST_GUILESS_MAIN(TestParseTree)
#include "tst_parsetree.moc"
