// The formula node tree: ownership, child access, the pre-order searches and
// walks, the list helpers, the recursive mapping, and the Greek name tables.
#include "formulatexts.h"
#include "lang/formula/greeknames.h"
#include "lang/formula/oxsympyml.h"
#include "lang/formula/oxsympynode.h"

#include <QtTest>
#include <memory>

using namespace com::vorlen::lang::parser;

namespace {

using Tree = std::unique_ptr<OxSymPyNode>;

// Nodes are written in list order as rule:text, so a comparison checks order as well as content. A
// node without text shows its rule alone: rVariant with y gives "rVariant:y", a bare rMulti gives
// "rMulti".
QString rules(const NodeList &nodes)
{
    QStringList out;
    for (OxSymPyNode *n : nodes)
        out << n->rule + (n->nodeText.isEmpty() ? "" : ":" + n->nodeText);
    return out.join(' ');
}

// The rule is captured by value because the predicate outlives the temporary QString that callers
// pass in.
NodePredicate ruleIs(const QString &rule)
{
    return [rule](OxSymPyNode *n) { return n->rule == rule; };
}

} // namespace

// Qt Test runs each private slot as its own test. The slots share no members, so each one builds
// the trees it needs, and searches() runs once per row of searches_data().
class TestOxSymPyNode : public QObject {
    Q_OBJECT
private slots:
    void childrenByKeyAndRule();
    void deletingARootDeletesTheTree();
    void searches_data();
    void searches();
    void containsInChainStopsAtABranch();
    void joins();
    void listHelpers();
    void walkSkipsChildrenOnTrue();
    void mapNodeRecursivelyVisitsWhatTheMapperAsks();
    void postMapperSeesEveryNodeButTheRoot();
    void greekNameTables();
};

void TestOxSymPyNode::childrenByKeyAndRule()
{
    // In the written form, "rOp=rOp:+" gives key, rule and text, and parentheses hold children.
    // The root has four direct children; x sits one level lower and must not be counted.
    Tree t = tree("rExprRight(rOp=rOp:+ rMulti=rMulti(rFirst=rVariant:x) rVariant:y rOp:-)");
    QCOMPARE(t->childCount(), 4);
    // The empty key selects the children written without a key, not all children.
    QCOMPARE(rules(t->childrenByKey("")), QString("rVariant:y rOp:-"));
    QCOMPARE(rules(t->childrenByKey("rOp")), QString("rOp:+"));
    // Lookup by rule ignores keys, so it also finds the minus that the lookup by key "rOp" leaves
    // out.
    QCOMPARE(rules(t->childrenByRule("rOp")), QString("rOp:+ rOp:-"));
    QCOMPARE(rules(t->childrenByKey("rMulti")), QString("rMulti"));
    QCOMPARE(t->child(1)->parentNode, t.get());
    QCOMPARE(t->child(1)->child(0)->key, QString("rFirst"));

    // addChild without a key keeps the child's own key.
    auto *c = new OxSymPyNode("rSign", "-");
    c->key = "rSign";
    // addChild returns the parent, not the child. The tree owns c from here on, so the test must
    // not delete it.
    QCOMPARE(t->addChild(c), t.get());
    QCOMPARE(t->child(4)->key, QString("rSign"));
}

void TestOxSymPyNode::deletingARootDeletesTheTree()
{
    Tree t = tree("a(b(c d(e)) f)");
    int destroyed = 0;
    // Returning false makes the walk descend everywhere, so each of the six nodes gets a counter
    // on its destroyed signal.
    t->walk([&destroyed](OxSymPyNode *n) {
        QObject::connect(n, &QObject::destroyed, [&destroyed] { ++destroyed; });
        return false;
    });
    // The smart pointer deletes only a; the other five signals have to come from a's own
    // destruction. The explicit reset lets the count be read while the counter is still in scope.
    t.reset();
    QCOMPARE(destroyed, 6);

    // A result holder frees a node it still holds, and keeps away from one it gave up.
    destroyed = 0;
    auto *held = new OxSymPyText(new OxSymPyNode("rVariant", "x"));
    QObject::connect(held->node, &QObject::destroyed, [&destroyed] { ++destroyed; });
    delete held;
    QCOMPARE(destroyed, 1);
    auto *holder = new OxSymPyText(new OxSymPyNode("rVariant", "y"));
    // After takeNode the smart pointer is the sole owner. If the holder still freed the node, the
    // text check below would read freed memory and the node would be deleted twice.
    Tree kept(holder->takeNode());
    delete holder;
    QCOMPARE(kept->nodeText, QString("y"));
}

void TestOxSymPyNode::searches_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("found"); // findAll: topmost matches in pre-order
    QTest::addColumn<int>("count");     // matches inside matches too
    // The start node is tested too. As it matches, findAll returns it alone, while count goes on
    // into it and finds four: the root, the m below it, that one's child and the m in b.
    QTest::newRow("start node matches") << "m(a m(m) b(m))" << "m" << "m" << 4;
    // findAll does not look inside a match, so m:2 is missing from the found list, yet count
    // includes it.
    QTest::newRow("topmost in pre-order") << "r(a:1(m:1(m:2)) m:3 b(c(m:4)))" << "m" << "m:1 m:3 m:4" << 4;
    QTest::newRow("leaf only") << "m" << "m" << "m" << 1;
    QTest::newRow("leaf, no match") << "a" << "m" << "" << 0;
}

void TestOxSymPyNode::searches()
{
    QFETCH(QString, written);
    QFETCH(QString, rule);
    QFETCH(QString, found);
    QFETCH(int, count);
    Tree t = tree(written);
    QCOMPARE(rules(t->findAll(ruleIs(rule))), found);
    QCOMPARE(t->count(ruleIs(rule)), count);
    QCOMPARE(t->contains(ruleIs(rule)), count > 0);
}

void TestOxSymPyNode::containsInChainStopsAtABranch()
{
    // The log of tested rules shows where the search stopped, which the boolean result alone
    // cannot tell.
    QStringList tested;
    auto logging = [&tested](const QString &rule) {
        return [&tested, rule](OxSymPyNode *n) {
            tested << n->rule;
            return n->rule == rule;
        };
    };
    // The child m would match, but a has two children, so the search ends after testing a.
    Tree branch = tree("a(m c)");
    QVERIFY(!branch->containsInChain(logging("m")));
    QCOMPARE(tested, QStringList{"a"});

    tested.clear();
    Tree chain = tree("a(b(c))");
    QVERIFY(!chain->containsInChain(logging("m")));
    QCOMPARE(tested, QStringList({"a", "b", "c"}));
    QVERIFY(chain->containsInChain(logging("c")));
    // A branching node is still tested itself: b is the only child of a and is reached, though the
    // search may not go below it.
    QVERIFY(tree("a(b(m n))")->containsInChain(ruleIs("b")));
}

void TestOxSymPyNode::joins()
{
    Tree t = tree("r(m:1 x(m:2) m:3)");
    // A node's text is a 1-based position in the list, so m:2 maps to the second entry.
    auto texts = [](const QStringList &out) {
        return [out](OxSymPyNode *n) { return out.value(n->nodeText.toInt() - 1); };
    };
    QCOMPARE(t->joinMapped(",", ruleIs("m"), texts({"a", "b", "c"})), QString("a,b,c"));
    // An empty text at the front leaves no separator behind, whereas the next check shows that one
    // in the middle does: "a,,b". Joining a plain string list would give ",b" here.
    QCOMPARE(tree("r(m:1 m:2)")->joinMapped(",", ruleIs("m"), texts({"", "b"})), QString("b"));
    QCOMPARE(t->joinMapped(",", ruleIs("m"), texts({"a", "", "b"})), QString("a,,b"));
    QCOMPARE(t->joinText(",", ruleIs("none")), QString());
    // joinText writes each match's SymPy text.
    Tree parsed(OxSymPyML::instance()->parseTree("f(a+b, c)"));
    // Only the outermost rExpr is written; the arguments are inside it and are not repeated.
    QCOMPARE(parsed->joinText(";", ruleIs("rExpr")), QString("f(a+b, c)"));
    QCOMPARE(parsed->joinText(";", ruleIs("rVariant")), QString("f;a;b;c"));
}

void TestOxSymPyNode::listHelpers()
{
    Tree x = tree("r(rVariant:x)");
    Tree none = tree("r(w)");
    Tree y = tree("r(rVariant:y rVariant:z)");
    // The list holds plain pointers, so the three smart pointers must outlive it.
    const NodeList trees{x.get(), none.get(), y.get()};
    auto text = [](OxSymPyNode *n) { return n->nodeText; };
    QCOMPARE(joinMappedNodeTexts(trees, "|", ruleIs("rVariant"), text), QString("x|y|z"));
    QCOMPARE(rules(findAllInNodes(trees, ruleIs("rVariant"))), QString("rVariant:x rVariant:y rVariant:z"));
    // the tree without a match adds no separator
    QCOMPARE(joinNodeTexts(trees, "|", ruleIs("rVariant")), QString("x|y|z"));

    QStringList examined;
    auto logging = [&examined](OxSymPyNode *n) {
        examined << n->rule;
        return n->rule == "w";
    };
    QVERIFY(anyNodeContains(trees, logging));
    // The search goes tree by tree in pre-order and stops at the first match. Examining the third
    // tree would add another "r".
    QCOMPARE(examined, QStringList({"r", "rVariant", "r", "w"})); // the third tree is not examined
    QVERIFY(!anyNodeContains(trees, ruleIs("none")));

    QStringList walked;
    walkNodes(trees, [&walked](OxSymPyNode *n) {
        walked << n->rule;
        return false;
    });
    QCOMPARE(walked.join(' '), QString("r rVariant r w r rVariant rVariant"));
}

void TestOxSymPyNode::walkSkipsChildrenOnTrue()
{
    Tree t = tree("a(b(c) d)");
    QStringList seen;
    t->walk([&seen](OxSymPyNode *n) {
        seen << n->rule;
        return n->rule == "a";
    });
    QCOMPARE(seen, QStringList{"a"});
    seen.clear();
    t->walk([&seen](OxSymPyNode *n) {
        seen << n->rule;
        return n->rule == "b";
    });
    // Returning true skips only the children of that node: c is left out, but the walk continues
    // with b's sibling d.
    QCOMPARE(seen, QStringList({"a", "b", "d"}));

    // walkNodeTree hands back the tree function's result for the start node.
    int visits = 0;
    // The recursive call stands before "|| any" on purpose. With the operands swapped, the match
    // in c would short-circuit the call for d, and visits would be 3 instead of 4.
    QVERIFY(walkNodeTree(t.get(), [&visits](OxSymPyNode *n, NodeWalkRecursion r) {
        ++visits;
        bool any = n->rule == "c";
        for (OxSymPyNode *c : n->children)
            any = r(c) || any;
        return any;
    }));
    QCOMPARE(visits, 4);
}

void TestOxSymPyNode::mapNodeRecursivelyVisitsWhatTheMapperAsks()
{
    Tree t = tree("a(b(c) d)");
    QStringList visited;
    // The mapper alone decides which children are visited and in what order. Here a asks for d
    // before b, giving "[db]", and b returns without recursing.
    const QString out = mapNodeRecursively(t.get(), [&visited](OxSymPyNode *n, NodeRecursion r) {
        visited << n->rule;
        if (n->rule == "a") {
            const QString second = r(n->child(1));
            return "[" + second + r(n->child(0)) + "]";
        }
        return n->rule;
    });
    QCOMPARE(out, QString("[db]"));
    QCOMPARE(visited, QStringList({"a", "d", "b"})); // c is never asked for
}

void TestOxSymPyNode::postMapperSeesEveryNodeButTheRoot()
{
    Tree root(OxSymPyML::instance()->parseTree("(x) + y"));
    QStringList seen;
    // The post-mapper's return value replaces the node's text in the output, so turning x into z
    // changes what the enclosing parentheses write. The blanks of the input are not kept.
    const QString out = root->toSymPy(true, [&seen](OxSymPyNode *n, QString t) {
        seen << n->rule;
        return n->rule == "rVariant" && t == "x" ? QString("z") : t;
    });
    QCOMPARE(out, QString("(z)+y"));
    QVERIFY(!seen.contains("rOxSymPy"));
    QVERIFY(seen.contains("rLines") && seen.contains("rParenthesesUnit"));
    // With the flag clear the post-mapper is never called.
    QCOMPARE(root->toSymPy(false, [](OxSymPyNode *, QString) { return QString("never"); }), QString("(x)+y"));
    QCOMPARE(root->text(), QString("(x)+y"));
    QCOMPARE(root->toNumPyPlain(), root->toNumPy(false));
}

void TestOxSymPyNode::greekNameTables()
{
    const QStringList lower = lowerGreekNames();
    const QStringList upper = upperGreekNames();
    QCOMPARE(lower.size(), 31);
    QCOMPARE(upper.size(), 11);
    QCOMPARE(lower.first(), QString("alpha"));
    // The first 23 entries, at indexes 0 to 22, come before the variant forms; the eight names
    // from index 23 on bring the total to 31.
    QCOMPARE(lower.mid(23), QStringList({"varepsilon", "vartheta", "varpi", "varrho", "varsigma", "varphi",
                                        "digamma", "nabla"}));
    QCOMPARE(upper, QStringList({"Gamma", "Delta", "Theta", "Lambda", "Xi", "Pi", "Sigma", "Upsilon", "Phi", "Psi",
                                 "Omega"}));
    // Within each table no name may be the beginning of another, so a prefix match cannot stop at
    // a shorter name. The a == b test exempts a name compared with itself.
    for (const QStringList &names : {lower, upper})
        for (const QString &a : names)
            for (const QString &b : names)
                QVERIFY2(a == b || !b.startsWith(a), qPrintable(a + " starts " + b));
    for (const QString &absent : QStringList{"Alpha", "omicron", "Beta", "Tau"})
        QVERIFY(!lower.contains(absent) && !upper.contains(absent));
    // Every call makes its own list.
    QStringList changed = lowerGreekNames();
    changed[0] = "changed";
    QCOMPARE(lowerGreekNames().first(), QString("alpha"));
}

// This main creates an application object without GUI support, which is enough for node trees. The
// moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOxSymPyNode)
#include "tst_oxsympynode.moc"
