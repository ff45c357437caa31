// The formula parser remembers rule outcomes within one parse; it must accept
// exactly the texts the plain token parser accepts and build the same trees.
#include "formulatexts.h"
#include "lang/formula/formulaparser.h"
#include "lang/formula/oxsympyml.h"
#include "lang/parser/grammarfixture.h"

#include <QRandomGenerator>
#include <QtTest>
#include <memory>

using namespace com::vorlen::lang::parser;

namespace {

// Every field of every node that a parse sets, in pre-order.
QString shape(MyNode *n)
{
    if (!n)
        return "-";
    QString text;
    if (auto *s = dynamic_cast<SymbolNode *>(n))
        text = s->text + "@" + QString::number(s->position);
    else if (auto *t = dynamic_cast<TextNode *>(n))
        text = t->text + "@" + QString::number(t->position);
    // a node the formula parser shared would show more holders than the plain parser's
    QString out = QString("%1 %2 %3 %4 %5 %6 %7 %8 h%9")
                      .arg(n->kind)
                      .arg(n->ruleName)
                      .arg(n->rule ? n->rule->name : QString("-"))
                      .arg(n->value)
                      .arg(n->complete)
                      .arg(n->furthest)
                      .arg(quintptr(n->element))
                      .arg(text)
                      .arg(n->holders);
    if (QVector<MyNode *> *kids = nodeChildren(n)) {
        out += " [";
        for (MyNode *k : *kids) {
            if (k && k->parent != n)
                out += "(parent?)";
            out += shape(k) + "; ";
        }
        out += "]";
    }
    return out;
}

struct Outcome {
    bool ok;
    QString tree;
};

Outcome parseWith(SeparateParser *parser, const QString &text)
{
    CharSeq seq(text);
    std::unique_ptr<ParseResult> r(parser->parse(&seq, 0, OxSymPyML::instance()->rules->first(), true));
    Outcome o{r->ok, r->ok ? shape(r->node) : QString()};
    deleteNode(r->node);
    return o;
}

} // namespace

class TestFormulaParser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameOutcomeAsThePlainParser_data();
    void sameOutcomeAsThePlainParser();
    void copyParseTreeCopiesEveryField();
    void outcomesUnderAnExclusionAreKeptApart();

private:
    SeparateParser plain;
};

void TestFormulaParser::initTestCase()
{
    // The same grammar and token order, parsed without memory.
    *plain.tokenElements = *OxSymPyML::instance()->parser->tokenElements;
    QVERIFY(dynamic_cast<FormulaParser *>(OxSymPyML::instance()->parser));
}

void TestFormulaParser::sameOutcomeAsThePlainParser_data()
{
    QTest::addColumn<QString>("text");
    const QStringList texts{
        "x == 1; y < 2, z", "T + A.T", "@nsolve{x y}[1 0.01, -2 0.01]", "x /* note */ + 1", "a ;", "2x",
        "Matrix([[1, 2], [3, 4]])", "Matrix([1, 2, 3])", "[1, 2; 3, 4]", "[1, 2; 3, 4].det()", "Matrix([1, 2]).det()",
        "[[1, 2], [3]]", "Matrix([[1, 2], [3, 4]]).T", "A.inv() * A[1, 2]", "(a+b).norm() + (a+b)", "log(x, 10)",
        "log(x, 2) + log(x)", "integrate(f, x) + integrate(f, (x, 0, 1))", "diff(f, x, +1, y, 1)",
        "limit(f(x), x, 0, '+')", "Sum(k, (k, 1, n)).doit()", "Product(k, (k, 1, n))", "{ a == 1; b }",
        "@var{a in [0, 1], M 3*3, k}", "@data(3: 1, 1) {1 -2 3}", "-x**-2**+y", "((a))*((b))", "f(g(x), [1, 2])",
        "@to-shape{line: x y, points: t}", "@replace{a : b; c : d;}", "@linspace (0, 100, 1]",
        // remembered subtrees handed out many times over, and empty matches met twice
        "x" + QString("**x").repeated(40), "-(" + QString("(a+b)*").repeated(12) + "c)" + QString(".T").repeated(3),
        "f(,)", "[,;]", "@var{}", "{;;}"};
    for (const QString &t : texts)
        QTest::newRow(qPrintable(t)) << t;
    // Random texts over the notation's characters, shallow enough for the plain parser.
    const QString alphabet = "xyT1 0.5+-*/^()[],;:=<>.@sinlogMatrix";
    QRandomGenerator random(2610);
    for (int i = 0; i < 60; ++i)
        QTest::newRow(qPrintable(QString("random %1").arg(i))) << randomText(random, alphabet, 15);
}

void TestFormulaParser::sameOutcomeAsThePlainParser()
{
    QFETCH(QString, text);
    const Outcome expected = parseWith(&plain, text);
    const Outcome actual = parseWith(OxSymPyML::instance()->parser, text);
    QCOMPARE(actual.ok, expected.ok);
    QCOMPARE(actual.tree, expected.tree);
}

void TestFormulaParser::copyParseTreeCopiesEveryField()
{
    CharSeq seq("f(x, [1, 2; 3, 4]) == -y");
    std::unique_ptr<ParseResult> r(plain.parse(&seq, 0, OxSymPyML::instance()->rules->first(), true));
    QVERIFY(r->ok);
    MyNode *copy = copyParseTree(r->node);
    QVERIFY(copy != r->node);
    QCOMPARE(shape(copy), shape(r->node));
    deleteNode(copy);
    deleteNode(r->node);
    QCOMPARE(copyParseTree(nullptr), static_cast<MyNode *>(nullptr));
}

void TestFormulaParser::outcomesUnderAnExclusionAreKeptApart()
{
    // rTop -> rA | rA | rB; rA -> "[" rE-but-not-rM "x"; rB -> "[" rE "y";
    // rE -> rM | "a"; rM -> "(" "a" ")". In "[ ( a ) y" rE at token 1 fails twice
    // under the exclusion and then must still match without it.
    fixture::Grammar g;
    NamedRule *m = g.rule("rM", g.seq({g.key("("), g.key("a"), g.key(")")}));
    NamedRule *e = g.rule("rE", g.orr({g.ref(m), g.key("a")}));
    auto *eButNotM = g.own(new NamedRuleRef("rE", new QVector<RuleElement *>{g.ref(m)}));
    eButNotM->rule = e;
    NamedRule *a = g.rule("rA", g.seq({g.key("["), eButNotM, g.key("x")}));
    NamedRule *b = g.rule("rB", g.seq({g.key("["), g.ref(e), g.key("y")}));
    NamedRule *top = g.rule("rTop", g.orr({g.ref(a), g.ref(a), g.ref(b)}));
    FormulaParser p;
    p.indexKeywords(top);
    for (const QString &text : {QString("[ ( a ) y"), QString("[ a x"), QString("[ a y")}) {
        CharSeq seq(text);
        fixture::Parsed r(p.parse(&seq, 0, top, true));
        QVERIFY2(r->ok, qPrintable(text));
    }
    CharSeq refused("[ ( a ) x");
    fixture::Parsed r(p.parse(&refused, 0, top, true));
    QVERIFY(!r->ok);
}

QTEST_GUILESS_MAIN(TestFormulaParser)
#include "tst_formulaparser.moc"
