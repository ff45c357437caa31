// The formula notation: which texts it accepts, the token order, the node trees
// and display texts the rule actions build, and the entry points.
#include "formulatexts.h"
#include "lang/formula/oxsympyml.h"
#include "lang/latex/mylatex.h"

#include <QRandomGenerator>
#include <QtTest>
#include <memory>

using namespace com::vorlen::lang::parser;

namespace {

using Tree = std::unique_ptr<OxSymPyNode>;

// The tests share this instance and never delete it; rulesAreDefinedOnceInOrder checks that a
// second call returns the same pointer.
OxSymPyML *language() { return OxSymPyML::instance(); }

// The first statement of the first line.
OxSymPyNode *statement(OxSymPyNode *root) { return root->child(0)->child(0)->child(0); }

// The operand of an expression statement made of one operand.
OxSymPyNode *operand(OxSymPyNode *root)
{
    // Needs a tree whose statement has at least one child, because the calls up to child(0) are
    // not guarded. From there the walk goes by key, and value(0) on an empty list gives a null
    // pointer instead of failing.
    OxSymPyNode *first = statement(root)->child(0)->childrenByKey("rFirst").value(0);
    // A missing "rFirst" gives null here. operandTrees passes that through follow() to its
    // QVERIFY, so an unexpected tree shape is reported as a failed row and not as a crash.
    return first ? first->childrenByKey("rSingleExpr").value(0) : nullptr;
}

// The children of a node in one line: key, "=rule" where the rule is not the
// key, then ":text" for a leaf or "(SymPy text)" for a subtree.
QString describe(OxSymPyNode *node)
{
    // Parts are joined in child order, so a comparison with the result checks the order and number
    // of the children as well as their content. For "x == 1" the statement gives "rLeft=rExpr(x)
    // rRight=rExpr(1)"; a node without children gives an empty string.
    QStringList parts;
    for (OxSymPyNode *c : node->children) {
        QString p = c->key;
        // Equal key and rule are written once, as in "rVariant:x". A differing rule is added after
        // "=", as in "rOp=rRelation:lt", and a child without a key shows its rule alone.
        if (c->rule != c->key)
            p += (c->key.isEmpty() ? "" : "=") + c->rule;
        // A leaf keeps its colon even when its text is empty. That is how "rSide:" for a limit
        // without a side, or "rPatial:" for a derivative without "+", differs from a child that is
        // absent altogether.
        p += c->children.isEmpty() ? ":" + c->nodeText : "(" + c->text() + ")";
        parts << p;
    }
    return parts.join(' ');
}

// Child keys, or "#n" for the n-th child, separated by "/".
OxSymPyNode *follow(OxSymPyNode *node, const QString &path)
{
    // An empty path has no steps, so the start node itself comes back; the rows with path "" rely
    // on this. "rExpr/#0" goes to the first child with the key "rExpr" and then to that node's
    // first child.
    for (const QString &step : path.split('/', Qt::SkipEmptyParts)) {
        // A step that finds nothing leaves null, and the walk must stop before the next step
        // dereferences it. Callers check the result with QVERIFY.
        if (!node)
            break;
        // Indices count from 0 over the children of all keys. In an "@var" statement "#1" is
        // therefore the first symbol, since "#0" is the rType leaf. An index past the end gives
        // null.
        node = step.startsWith('#') ? node->children.value(step.mid(1).toInt()) : node->childrenByKey(step).value(0);
    }
    return node;
}

// Unlike describe(), this leaves the colon out when the text is empty: "@compute" gives plain
// "rCompute", while the natural 12 gives "rNatural:12".
QString ruleAndText(OxSymPyNode *node)
{
    return node->nodeText.isEmpty() ? node->rule : node->rule + ":" + node->nodeText;
}

// The display text of a text of one statement.
QString oneStatement(const QString &latex)
{
    // The outer array holds the lines and the inner one the statements of a line. A text with two
    // lines has two inner arrays in one outer array, so it cannot be written with this helper; see
    // the "two lines" row of displayTexts_data.
    return R"(\begin{array}{l}\begin{array}{l})" + latex + R"(\end{array}\end{array})";
}

// The display text of an expression statement made of one operand.
QString oneOperand(const QString &latex) { return oneStatement("{" + latex + "}"); }

// Given to transform() so that what comes back shows just the changes transform() makes by itself,
// such as dropped blanks and added line ends.
QString identity(QString s) { return s; }

// Rows of displayTexts for function, calculus and matrix operands: the display
// text of the one operand of an expression statement.
void addOperandRows()
{
    // The rows go into the table being filled by the calling _data function, so its columns "text"
    // and "latex" must already exist, in that order. oneOperand() adds the braces and arrays
    // around the operand; a row gives the operand's own text.
    auto row = [](const char *name, const char *text, const QString &latex) {
        QTest::newRow(name) << QString(text) << oneOperand(latex);
    };
    // An argument is a whole expression and so carries two pairs of braces, one more than a bare
    // name. Variables of integration or differentiation are names, not expressions, and appear
    // below as {x}.
    const QString x = "{{x}}", f = "{{f}}"; // the display texts of x and f as arguments
    // The second argument of log picks the display: none gives \ln, 10 gives \lg, and another base
    // such as 2 is written as a subscript of \log.
    row("log as ln", "log(x)", R"({\ln\left()" + x + R"(\right)})");
    row("ln", "ln(x)", R"({\ln\left()" + x + R"(\right)})");
    row("lg", "log(x, 10)", R"({\lg\left()" + x + R"(\right)})");
    row("log", "log(x, 2)", R"({\log_{{{2}}} \left()" + x + R"(\right)})");
    // The brackets around the 3 belong to the notation: acceptsTheNotation_data lists pow(x, 1/3)
    // and pow(x, 2) as refused. The display uses the 3 as the root's index and drops the "1/".
    row("root", "pow(x, 1/(3))", R"({\sqrt[{{3}}]{)" + x + "}}");
    row("square root", "sqrt(x)", R"({\sqrt{)" + x + "}}");
    row("exp", "exp(x)", R"({\operatorname{e}^{)" + x + "}}");
    row("sin", "sin(x)", R"({\operatorname{sin}\left()" + x + R"(\right)})");
    row("cos", "cos(x)", R"({\operatorname{cos}\left()" + x + R"(\right)})");
    row("tan", "tan(x)", R"({\operatorname{tan}\left()" + x + R"(\right)})");
    row("cot", "cot(x)", R"({\operatorname{cot}\left()" + x + R"(\right)})");
    row("asin", "asin(x)", R"({\operatorname{arcsin}\left()" + x + R"(\right)})");
    row("acos", "acos(x)", R"({\operatorname{arccos}\left()" + x + R"(\right)})");
    row("atan", "atan(x)", R"({\operatorname{arctan}\left()" + x + R"(\right)})");
    row("acot", "acot(x)", R"({\operatorname{arccot}\left()" + x + R"(\right)})");
    row("capital O", "O(x)", R"({\operatorname O\left()" + x + R"(\right)})");
    row("small o", "o(x)", R"({\operatorname o\left()" + x + R"(\right)})");
    row("abs", "abs(x)", R"({\left |)" + x + R"(\right |})");
    // The norm is written after a bracketed expression, and those brackets are not displayed: the
    // bars take their place.
    row("norm", "(x).norm()", R"({\left \|)" + x + R"(\right \|})");
    row("Re", "Re(x)", R"({\Re\left()" + x + R"(\right)})");
    row("Im", "Im(x)", R"({\Im\left()" + x + R"(\right)})");
    // The number of variables picks the integral sign: one gives \int, two \iint and three \iiint.
    // Variables count by occurrence, so x, x, x below still gives three signs and three
    // differentials.
    row("indefinite", "integrate(f, x)", R"({\int )" + f + R"( \operatorname{d}{x}})");
    row("two variables", "integrate(f, x, y)",
                                   R"({\iint )" + f + R"( \operatorname{d}{x} \operatorname{d}{y}})");
    row("repeated variable", "integrate(f, x, x, x)",
                                       R"({\iiint )" + f +
                                              R"( \operatorname{d}{x} \operatorname{d}{x} \operatorname{d}{x}})");
    row("definite", "Integral(f, (x, 0, 1))", R"({\int_{{{0}}}^{{{1}}})" + f + R"(\operatorname{d}{x}})");
    // The ranges are written from the inside out. The first one, x from a to b, has its sign next
    // to f, and the last one, y from c to d, has its sign outermost. The differentials keep the
    // order of the text, x before y.
    row("nested in order", "integrate(f, (x, a, b), (y, c, d))",
                                     R"({\int_{{{c}}}^{{{d}}}\int_{{{a}}}^{{{b}}})" + f +
                                            R"(\operatorname{d}{x}\operatorname{d}{y}})");
    // An order of 1 is left unwritten both above and below the fraction line; from 2 on, it is
    // written as an exponent in both places.
    row("first order", "diff(f, x, 1)", R"({\frac{\operatorname{d})" + f + R"(}{\operatorname{d}{x}}})");
    row("second order", "diff(f, x, 2)",
                                  R"({\frac{\operatorname{d^{2}})" + f + R"(}{\operatorname{d}{x}^{2}}})");
    // The exponent above the line is the sum of the orders, 1 + 2 = 3, while below it each
    // variable shows its own order.
    row("total of two", "diff(f, x, 1, y, 2)",
                                  R"({\frac{\operatorname{d^{3}})" + f +
                                         R"(}{\operatorname{d}{x}\operatorname{d}{y}^{2}}})");
    // One "+" before an order turns every d of the fraction into \partial, also the d of y, whose
    // order has no sign. The next row shows that the place of the "+" does not matter.
    row("partial", "diff(f, x, +1, y, 1)",
                             R"({\frac{\operatorname{\partial^{2}})" + f +
                                    R"(}{\operatorname{\partial}{x}\operatorname{\partial}{y}}})");
    row("partial later", "diff(f, x, 1, y, +1)",
                                   R"({\frac{\operatorname{\partial^{2}})" + f +
                                          R"(}{\operatorname{\partial}{x}\operatorname{\partial}{y}}})");
    // Each order is the largest signed 64-bit number, so their sum does not fit that type. The
    // expected total stays at that largest number instead of wrapping round to a negative one.
    row("orders past the count", "diff(f, x, 9223372036854775807, y, 9223372036854775807)",
                                           R"({\frac{\operatorname{d^{9223372036854775807}})" + f +
                                                  R"(}{\operatorname{d}{x}^{9223372036854775807})"
                                                  R"(\operatorname{d}{y}^{9223372036854775807}}})");
    // The blank at the end of the three limit texts is part of what is expected. It stands after
    // the operand's own braces and inside those oneOperand() adds, and the comparison is exact.
    row("limit from below", "limit(f, x, 0, '-')", R"({\lim\limits_{{x} \to {{0}}^-} {)" + f + "}} ");
    row("limit from above", "limit(f, x, 0, '+')", R"({\lim\limits_{{x} \to {{0}}^+} {)" + f + "}} ");
    row("limit", "limit(f, x, 0)", R"({\lim\limits_{{x} \to {{0}}} {)" + f + "}} ");
    // The closing ".doit()" is required by the notation but leaves no trace in the display. The
    // counting variable has one pair of braces, its bounds two or three.
    row("Sum", "Sum(k, (k, 1, n)).doit()", R"({\sum\limits_{{k}={{1}}}^{{{n}}}{{k}}})");
    row("Product", "Product(k, (k, 1, n)).doit()", R"({\prod\limits_{{k}={{1}}}^{{{n}}}{{k}}})");
    const QString one = R"(\,\,{{1}}\,\,)", two = R"(\,\,{{2}}\,\,)", three = R"(\,\,{{3}}\,\,)",
                  four = R"(\,\,{{4}}\,\,)";
    // A flat list inside Matrix() is a column: one "c" and a row break after each entry but the
    // last. The plain bracket form [1, 2, 3] further down is a row of three columns instead.
    row("column", "Matrix([1, 2, 3])",
                            R"({\left(\begin{array}{c})" + one + R"( \\ )" + two + R"( \\ )" + three +
                                   R"(\end{array}\right)})");
    row("rows", "Matrix([[1, 2], [3, 4]])",
                          R"({\left(\begin{array}{c|c})" + one + " & " + two + R"( \\ )" + three + " & " + four +
                                 R"(\end{array}\right)})");
    // The longest row sets the column format: rows of one and three entries give three columns.
    // The short row gets no filler cells.
    row("ragged rows", "Matrix([[1], [2, 3, 4]])",
                                 R"({\left(\begin{array}{c|c|c})" + one + R"( \\ )" + two + " & " + three + " & " +
                                        four + R"(\end{array}\right)})");
    // The bracket form separates rows with ";" and displays exactly as Matrix([[1, 2], [3, 4]])
    // does.
    row("bracket form", "[1, 2; 3, 4]",
                                  R"({\left(\begin{array}{c|c})" + one + " & " + two + R"( \\ )" + three + " & " +
                                         four + R"(\end{array}\right)})");
    row("bracket row", "[1, 2, 3]",
                                 R"({\left(\begin{array}{c|c|c})" + one + " & " + two + " & " + three +
                                        R"(\end{array}\right)})");
    // The determinant keeps the array and replaces the round brackets by bars.
    row("determinant", "Matrix([[1, 2], [3, 4]]).det()",
                                 R"({\left |\begin{array}{c|c})" + one + " & " + two + R"( \\ )" + three + " & " +
                                        four + R"(\end{array}\right |})");
    // The display does not ask for a square matrix: two rows of one column are laid out like any
    // other.
    row("bracket determinant", "[1; 2].det()",
                                         R"({\left |\begin{array}{c})" + one + R"( \\ )" + two +
                                                R"(\end{array}\right |})");
    row("transpose", "A.T", R"({{A}^{\operatorname T}})");
    row("inverse", "A.inv()", R"({{A}^{-1}})");
    // Row and column are expressions, hence their two pairs of braces, while the matrix name has
    // one.
    row("cell", "A[1, 2]", R"({{A}_{{{1}},{{2}}}})");
    // The argument goes through the same conversion as a free-standing name: "_dot" becomes an
    // accent over the Greek letter.
    row("greek argument", "sin(theta_dot)", R"({\operatorname{sin}\left({{\dot{\theta}}}\right)})");
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot whose name ends in _data is not
// a test of its own: it fills the table for the slot named before the suffix, which then runs once
// for each row.
class TestOxSymPyML : public QObject {
    Q_OBJECT
private slots:
    void acceptsTheNotation_data();
    void acceptsTheNotation();
    void wordsThatCannotBeNames_data();
    void wordsThatCannotBeNames();
    void tokenOrderPutsDecimalsFirstAndKeywordsInWalkOrder();
    void rulesAreDefinedOnceInOrder();
    void statementTrees_data();
    void statementTrees();
    void operandTrees_data();
    void operandTrees();
    void displayTexts_data();
    void displayTexts();
    void dataLayout_data();
    void dataLayout();
    void identifiersInLatex_data();
    void identifiersInLatex();
    void displayTextsReadByLaTeX_data();
    void displayTextsReadByLaTeX();
    void matchesNodeComparesSymPyTexts_data();
    void matchesNodeComparesSymPyTexts();
    void transformRebuildsStatements_data();
    void transformRebuildsStatements();
    void numPyTextOfExpressions();
    void entryPointsOnFailure_data();
    void entryPointsOnFailure();
    void parseTreeBelongsToTheCaller();
    void malformedTextsFailCleanly();
    void deepNestingFailsCleanly_data();
    void deepNestingFailsCleanly();
};

// The text itself becomes part of the row's name, so a failure shows which text was misjudged. The
// prefix tells the two lists apart.
void TestOxSymPyML::acceptsTheNotation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Several entries are best read beside a refused one. "sinx" is a name, but "sin x" is
    // refused. 1.5e-3 is a number, but 1e-3 is not, so an exponent needs a decimal point before
    // it. "a ;" may end in a semicolon, but "x; ;" may not hold an empty line.
    const QStringList valid{"x == 1; y < 2, z", "2*x", "T + A.T", "@nsolve{x y}[1 0.01, -2 0.01]", "x /* note */ + 1",
                            "0.01", "sinx", "a ;",
                            // further readings the grammar settles
                            "a <= b", "a >= b", "x != y", "6.28", "1.5e-3", "1.5e+3", "10.5", "sinh(x)", "sin(x)",
                            "Ex", "pix", "x_1", "2^-1", "+-x", "2**3**2", "e", "@file \"a.csv\"", "@file \"a\\\"b\"",
                            "integrate(f, (x, 0, 1))", "Integral(f, (x, 0, 1))", "diff(f, x, 2)", "log(x, 10)",
                            "pow(x, 1/(3))", "[1, 2; 3, 4].T", "Matrix([[1, 2], [3, 4]]).det()", "A[1, 2]", "f(x, y)",
                            "{ x == 1; y == 2 }", "@var{a in [0, 1], M 3*3, k}", "@to-shape{line: x y, points: t}",
                            "@data(3) {1 -2 3}", "@linspace (0, 100, 1]", "@to-latex, @compute",
                            "@init{x == 1; y == 2;}", "@replace{a : b; c : d}", "  x // end of line\n",
                            "limit(f, x, 0, '-')", "Sum(1/k, (k, 1, n)).doit()",
                            // several names in one statement, as the README writes them
                            "@param {k, c, m}", "@fun {x, v}", "@var {t}", "@input {t u}", "@output {t x v}",
                            "@solve{x y}", "@to-shape {line: t x, points: t v}", "@init { t==0; x==1; v==0 }",
                            // names the README offers for the words of the notation; T_0 between
                            // blanks is two names
                            "@param {E0, R, C}", "@fun {u, iR}", "@param {U}", "@input {T_0}", "@param {T, e}"};
    // An empty text, blanks and a lone note are refused, so a text needs at least one statement.
    // Other entries fix narrower rules: the count of @linspace must be a natural number, Product
    // needs its ".doit()", Integral needs a range, and "x < y < z" shows that relations do not
    // chain.
    const QStringList invalid{"2x", "pi_1", "012", "3.", ".5", "a = b", ";;", "sin x", "", "x +", "@nsolve{x y}",
                              "@var{M 3*3 in (0, 1)}", "@input{}",
                              // further refusals
                              "2 x", "x y", "007", "1e-3", "1.5E3", "5.", "in", "line", "@file a.csv",
                              "@file \"a.csv", "Integral(f, x)", "diff(f, x)", "pow(x, 1/3)", "pow(x, 2)",
                              "Product(f, (k, 1, n))", "Matrix([1, 2]).det()", "sin(x, y)", "norm(v)", "x < y < z",
                              "@linspace [0, 1.5, 1]", "   ", "/* only a note */", "x; ;",
                              // names separated the other way
                              "@param {k c m}", "@fun {x v}", "@output {t, x}", "@input {t, u}", "@solve{x, y}",
                              "@to-shape {line: t, x}",
                              // words of the notation where a name stands, as the README writes them
                              "@param {E, R, C}", "@fun {u, i}", "@output {t line}", "@param {E_0}", "@fun {i_R}",
                              "@param {T_0}"};
    for (const QString &t : valid)
        QTest::newRow(qPrintable("valid: " + t)) << t << true;
    for (const QString &t : invalid)
        QTest::newRow(qPrintable("invalid: " + t)) << t << false;
}

// One comparison serves both lists: a row from the refused texts passes when isValid() returns
// false.
void TestOxSymPyML::acceptsTheNotation()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(language()->isValid(text), valid);
}

// The README's list of the words of the notation that cannot be names: each is refused wherever a
// name stands, also with "_" and more after it; a longer word beginning with one is a name. e and
// T are names, but T_0 is not.
void TestOxSymPyML::wordsThatCannotBeNames_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("name");
    QTest::addColumn<bool>("withUnderscore"); // whether word + "_0" is a name
    // Each word here gets a row expecting refusal in both forms, alone and with "_0" behind it. A
    // word newly added to the notation belongs in this list if it can no longer be used as a name.
    const QStringList reserved{
        // constants
        "E", "I", "i", "j", "pi", "oo",
        // order terms, a declaration's interval, the plot kinds
        "O", "o", "in", "points", "line", "surface",
        // functions
        "diff", "integrate", "Integral", "limit", "Sum", "Product", "sqrt", "pow", "exp", "ln", "log", "sin", "cos",
        "tan", "cot", "asin", "acos", "atan", "acot", "abs", "Re", "Im", "Matrix",
        // written after a dot
        "det", "inv", "norm", "doit"};
    for (const QString &w : reserved)
        QTest::newRow(qPrintable("reserved: " + w)) << w << false << false;
    // T is the one row where the two answers differ, and the reason the table has two columns
    // instead of one.
    QTest::newRow("T") << "T" << true << false;
    // Several of these begin with a reserved word, as line2, pix and sinh do, yet count as names
    // because the word goes on with a letter or digit. Adding "_0" to them gives a name again.
    for (const char *w : {"e", "Ex", "iR", "E0", "line2", "pix", "sinh", "Pi", "R", "C", "u"})
        QTest::newRow(qPrintable(QString("a name: ") + w)) << QString(w) << true << true;
}

void TestOxSymPyML::wordsThatCannotBeNames()
{
    QFETCH(QString, word);
    QFETCH(bool, name);
    QFETCH(bool, withUnderscore);
    // The order matters: the second loop takes the first three places, which separate names by
    // commas, so a new place separated by blanks must go after them. With the word "u" the second
    // place becomes "@fun {u, u}", which is expected to be accepted, so a repeated name is no
    // syntax error.
    const QStringList places{"@param {%1}",  "@fun {u, %1}", "@var {%1 in [0, 1]}",    "@input {t %1}",
                             "@output {%1}", "@solve{%1}",   "@to-shape {line: t %1}", "@nsolve{%1}[1]"};
    // Comparing with the expected answer lets the same line check names and refused words. The
    // message carries the full text, since one row covers eight places.
    for (const QString &place : places)
        QVERIFY2(language()->isValid(place.arg(word)) == name, qPrintable(place.arg(word)));
    // Where names are separated by commas: between blanks, T_0 reads as the two names T and _0.
    for (const QString &place : places.mid(0, 3))
        QVERIFY2(language()->isValid(place.arg(word + "_0")) == withUnderscore, qPrintable(place.arg(word + "_0")));
}

// The order is compared as one list, so a change to a rule that adds, drops or moves a keyword
// fails here and the list has to be updated with it.
void TestOxSymPyML::tokenOrderPutsDecimalsFirstAndKeywordsInWalkOrder()
{
    // A keyword used by several rules is listed once: "(" stands after "diff" and not again at
    // "sqrt" or "sin".
    const QStringList keywords{
        "+",     "-",     "diff",  "(",     ",",        ")",        "integrate", "Integral", "pow",      "1",
        "/",     "sqrt",  "ln",    "log",   "10",       "exp",      "sin",       "cos",      "tan",      "cot",
        "asin",  "acos",  "atan",  "acot",  "O",        "o",        "limit",     "'+'",      "'-'",      "abs",
        ".",     "norm",  "Re",    "Im",    "oo",       "pi",       "I",         "E",        "i",        "j",
        "Matrix", "[",    "]",     ";",     "det",      "Sum",      "doit",      "Product",  "T",        "inv",
        "**",    "^",     "*",     "==",    "!=",       "<=",       "<",         ">=",       ">",        "{",
        "}",     "@model", "@init", "@to-latex", "@compute", "@solve", "@replace", ":",      "@nsolve",  "@input",
        "@output", "@linspace", "@data", "@from-file", "@to-file", "@file", "@to-shape", "points", "line",
        "surface", "@var", "@fun",  "@param", "in"};
    // Checks the list above and not the grammar, so that a slip made while editing the list is
    // noticed before it is compared.
    QCOMPARE(keywords.size(), 84);

    // The token texts, by the rule whose body holds them.
    QHash<RuleElement *, QString> texts;
    // A pattern token has no keyword to show, so it is named after the rule holding it. The lookup
    // goes by the element's address and works because the parser's token list holds the same
    // objects as the rules.
    for (NamedRule *r : *language()->rules) {
        // The cast below is valid for a sequence alone, so rules made of alternatives must be
        // skipped first.
        if (r->body->kind != RuleElementKind::TheSeq)
            continue;
        // Looks at the direct elements of the sequence and does not descend into nested ones.
        for (RuleElement *e : *static_cast<TheSeq *>(r->body)->elements)
            if (e->kind == RuleElementKind::Text)
                texts.insert(e, r->name);
    }
    QStringList order;
    // A keyword gives its own text, another token the name of its rule. A token that was not
    // collected above shows as "?", which makes the comparison fail at its position.
    for (RuleElement *e : *language()->parser->tokenElements)
        order << (e->kind == RuleElementKind::Key ? static_cast<Key *>(e)->text : texts.value(e, "?"));
    // rDecimals stands before "1", "10" and ".", which are also pieces of a decimal such as 10.5.
    // rVariant and rNatural stand after the keywords, among them words made of letters and the
    // natural "1".
    const QStringList expected = QStringList("rDecimals") + keywords + QStringList({"rVariant", "rNatural", "rDataFile"});
    QCOMPARE(order, expected);
}

// Checks the grammar's rule list itself, without parsing a text: the names and their order, the
// kind of each rule's body, and that a further call of instance() adds nothing to it.
void TestOxSymPyML::rulesAreDefinedOnceInOrder()
{
    const QStringList order{
        "rOxSymPy", "rLines", "rLine", "rStmt", "rSymbol", "rSymbols", "rInitial", "rShape", "rToShape", "rToFile",
        "rDataFile", "rFromFile", "rLinspace", "rData", "rOutput", "rInput", "rSolve", "rNumSolve", "rSolveInit",
        "rReplace", "rReplacePair", "rCompute", "rModel", "rToLatex", "rGroup", "rEquation", "rInequation", "rExpr",
        "rExprRight", "rMulti", "rRightFirstExpr", "rSingleExpr", "rInInt", "rInt", "rDerivative", "rRootOf",
        "rRootOf2", "rLn", "rLg", "rLog", "rExp", "rSin", "rCos", "rTan", "rCot", "rArcsin", "rArccos", "rArctan",
        "rArccot", "rO", "rLim", "rAbs", "rNorm", "rRe", "rIm", "rParenthesesUnit", "rRealDimDet", "rRealDimMatrix",
        "rArrayT", "rArray", "rArrayOfArray", "rMatArray", "rMatArrayOfArray", "rBaseExpr", "rMaybeMatrix",
        "rTranspose", "rInv", "rConst", "rVariant", "rMatrixCell", "rFuncCall", "rSum", "rProduct", "rNatural",
        "rDecimals"};
    // The rules that choose between alternatives; the rest must be sequences. A node made through
    // one of these has the choice's name as its key and the chosen rule as its rule, as in key
    // "rStmt" with rule "rEquation".
    const QSet<QString> choices{"rStmt", "rSingleExpr", "rBaseExpr", "rMaybeMatrix"};

    OxSymPyML *first = OxSymPyML::instance();
    QCOMPARE(OxSymPyML::instance(), first);
    QStringList names;
    for (NamedRule *r : *first->rules) {
        names << r->name;
        QCOMPARE(r->body->kind, choices.contains(r->name) ? int(RuleElementKind::TextOr) : int(RuleElementKind::TheSeq));
        // The body as a whole is not repeated; a repetition has to sit on an element inside it.
        QCOMPARE(r->body->repeat, int(RepeatMode::Once));
    }
    QCOMPARE(names, order); // 75, so the grammar was built once
}

void TestOxSymPyML::statementTrees_data()
{
    // The statement node, or the node that a path of child keys (or "#n" for
    // the n-th child) leads to from it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("rule"); // ":text" after it when the node has a text
    // Written in the form describe() produces, with children in order. The string is empty for a
    // node without children, such as "@compute".
    QTest::addColumn<QString>("children");
    QTest::newRow("equation") << "x == 1" << "" << "rEquation" << "rLeft=rExpr(x) rRight=rExpr(1)";
    // The relation is kept as a word and not as its sign: "<" becomes lt, and the rows below give
    // ne, le, ge and gt.
    QTest::newRow("less") << "a < b" << "" << "rInequation" << "rLeft=rExpr(a) rOp=rRelation:lt rRight=rExpr(b)";
    QTest::newRow("not equal") << "a != b" << "" << "rInequation" << "rLeft=rExpr(a) rOp=rRelation:ne rRight=rExpr(b)";
    QTest::newRow("at most") << "a <= b" << "" << "rInequation" << "rLeft=rExpr(a) rOp=rRelation:le rRight=rExpr(b)";
    QTest::newRow("at least") << "a >= b" << "" << "rInequation" << "rLeft=rExpr(a) rOp=rRelation:ge rRight=rExpr(b)";
    QTest::newRow("greater") << "a > b" << "" << "rInequation" << "rLeft=rExpr(a) rOp=rRelation:gt rRight=rExpr(b)";
    // The group holds its content as one rLines child, the same rule that stands under the root.
    // In that child's text the statements are separated by ";" and a line end.
    QTest::newRow("group") << "{ x == 1; y == 2 }" << "" << "rGroup" << "rLines(x == 1;\r\ny == 2)";
    // The brackets are stored as words, "[" and "]" as close, "(" and ")" as open. The count is a
    // natural leaf, while the two ends are full expressions, so 6.28 is allowed there.
    QTest::newRow("linspace closed") << "@linspace [0, 100, 6.28]" << "" << "rLinspace"
                                     << "rFromType:close rFrom=rExpr(0) rCount=rNatural:100 rTo=rExpr(6.28) "
                                        "rToType:close";
    QTest::newRow("linspace open") << "@linspace (0, 100, 1]" << "" << "rLinspace"
                                   << "rFromType:open rFrom=rExpr(0) rCount=rNatural:100 rTo=rExpr(1) rToType:close";
    // The variables come first, followed by one rSolveInit for each start entry. The line end and
    // the closing brace belong to the text of that node.
    QTest::newRow("nsolve") << "@nsolve{x y}[1 0.01, -2 0.01]" << "" << "rNumSolve"
                            << "rVariant:x rVariant:y rSolveInit(1 0.01\r\n}) rSolveInit(-2 0.01\r\n})";
    // rType keeps the word that opened the statement, which is how @var and @fun can share the
    // rule rSymbols. The text of a dimension uses "X" where the source has "*".
    QTest::newRow("var") << "@var{a in [0, 1], M 3*3, k}" << "" << "rSymbols"
                         << "rType:@var rSymbol(a in [0, 1]) rSymbol(M 3 X 3) rSymbol(k)";
    QTest::newRow("fun") << "@fun{f}" << "" << "rSymbols" << "rType:@fun rSymbol(f)";
    QTest::newRow("to-shape") << "@to-shape{line: x y, points: t}" << "" << "rToShape" << "rShape(line: x y) rShape(points: t)";
    QTest::newRow("input") << "@input{t u}" << "" << "rInput" << "rVariant:t rVariant:u";
    QTest::newRow("output") << "@output{t}" << "" << "rOutput" << "rVariant:t";
    QTest::newRow("solve") << "@solve{x y}" << "" << "rSolve" << "rVariant:x rVariant:y";
    QTest::newRow("init") << "@init{x == 1; y == 2}" << "" << "rInitial" << "rEquation(x == 1) rEquation(y == 2)";
    QTest::newRow("replace") << "@replace{a : b; c : d}" << "" << "rReplace" << "rReplacePair(a : b) rReplacePair(c : d)";
    // The entries form one flat list after the column count. The node knows nothing of rows: with
    // two columns, 1 2 3 4 becomes two rows only when it is displayed.
    QTest::newRow("data") << "@data(2) {1 2 3 4}" << "" << "rData" << "rCol=rNatural:2 rExpr(1) rExpr(2) rExpr(3) rExpr(4)";
    // The two numbers after the colon are the limit of rows and then of columns. They limit the
    // display; dataLayout checks that the node keeps all entries.
    QTest::newRow("data limited") << "@data(3: 1, 1) {1 2}" << "" << "rData"
                                  << "rCol=rNatural:3 rMaxRow=rNatural:1 rMaxCol=rNatural:1 rExpr(1) rExpr(2)";
    // Entries are expressions separated by blanks, so a minus joins its neighbours: "1 -2 3" gives
    // the two entries 1-2 and 3, not three.
    QTest::newRow("data sign") << "@data(3) {1 -2 3}" << "" << "rData" << "rCol=rNatural:3 rExpr(1-2) rExpr(3)";
    // The quotes and the backslash stay in the node's text, so the name is stored exactly as
    // written and not unescaped.
    QTest::newRow("file") << "@file \"a\\\"b.csv\"" << "" << "rDataFile:\"a\\\"b.csv\"" << "";
    QTest::newRow("compute") << "@compute" << "" << "rCompute" << "";
    QTest::newRow("model") << "@model" << "" << "rModel" << "";
    QTest::newRow("to-latex") << "@to-latex" << "" << "rToLatex" << "";
    QTest::newRow("to-file") << "@to-file" << "" << "rToFile" << "";
    QTest::newRow("from-file") << "@from-file" << "" << "rFromFile" << "";
    // "#3" is the second start entry, after x, y and the first entry. The signs of both numbers
    // come first and the values after them, and a missing sign is an empty leaf. A minus here
    // belongs to the value, unlike in "@data".
    QTest::newRow("nsolve start") << "@nsolve{x y}[1 0.01, -2 0.01]" << "#3" << "rSolveInit"
                                  << "rSign:- rSign: rValue=rNatural:2 rValue=rDecimals(0.01)";
    // "#1" because "#0" is the rType leaf. Here each end is followed by its bracket type, while
    // @linspace puts the first type before its end.
    QTest::newRow("interval") << "@var{a in [0, 1), M 3*3, k}" << "#1" << "rSymbol"
                              << "rVariant:a rFrom=rExpr(0) rFromType:close rTo=rExpr(1) rToType:open";
    // A symbol with dimensions has rRow and rCol where one with an interval has its ends; a plain
    // symbol has neither.
    QTest::newRow("dimensions") << "@var{a in [0, 1), M 3*3, k}" << "#2" << "rSymbol"
                                << "rVariant:M rRow=rNatural:3 rCol=rNatural:3";
    QTest::newRow("plain symbol") << "@var{a in [0, 1), M 3*3, k}" << "#3" << "rSymbol" << "rVariant:k";
    QTest::newRow("shape") << "@to-shape{line: x y, points: t}" << "#0" << "rShape" << "rType:line rVariant:x rVariant:y";
    QTest::newRow("pair") << "@replace{a : b; c : d}" << "#1" << "rReplacePair" << "rFrom=rExpr(c) rTo=rExpr(d)";
}

// Checks the fixed frame first, one rLines under rOxSymPy, and then the node the row asks for. The
// root owns the nodes, so it has to stay alive while s is used.
void TestOxSymPyML::statementTrees()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, rule);
    QFETCH(QString, children);
    Tree root(language()->parseTree(text));
    QVERIFY(root);
    QCOMPARE(root->rule, QString("rOxSymPy"));
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->child(0)->rule, QString("rLines"));
    OxSymPyNode *s = statement(root.get());
    // The key names the choice and stays "rStmt" for each kind of statement; the kind itself is in
    // the rule, which the row compares.
    QCOMPARE(s->key, QString("rStmt"));
    s = follow(s, path);
    // Must come before the comparisons, because ruleAndText() and describe() dereference the node.
    QVERIFY(s);
    QCOMPARE(ruleAndText(s), rule);
    QCOMPARE(describe(s), children);
}

// The rows read one operand standing alone as a statement, so that a failure points to the rule of
// that operand.
void TestOxSymPyML::operandTrees_data()
{
    // The node that a path of child keys (or "#n" for the n-th child) leads to
    // from the operand of a one-operand expression; ":text" after the rule of a
    // node with a text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("children");
    // A flat list and a list of rows lead to the same rule and key; the rule of the child tells
    // them apart, rArrayT here and rArrayOfArray below.
    QTest::newRow("column") << "Matrix([1, 2, 3])" << "" << "rRealDimMatrix" << "rExpr=rArrayT([1, 2, 3])";
    QTest::newRow("column entries") << "Matrix([1, 2, 3])" << "rExpr" << "rArrayT" << "rExpr(1) rExpr(2) rExpr(3)";
    QTest::newRow("rows") << "Matrix([[1, 2], [3, 4]])" << "" << "rRealDimMatrix" << "rExpr=rArrayOfArray([[1, 2], [3, 4]])";
    QTest::newRow("row") << "Matrix([[1, 2], [3, 4]])" << "rExpr/#0" << "rArray" << "rExpr(1) rExpr(2)";
    // The bracket form has its own rule for the content, but its text is written like the list
    // form, [[1, 2], [3, 4]]. The transpose row shows the whole operand's text as Matrix(...) too.
    QTest::newRow("bracket form") << "[1, 2; 3, 4]" << "" << "rRealDimMatrix" << "rExpr=rMatArrayOfArray([[1, 2], [3, 4]])";
    QTest::newRow("bracket rows") << "[1, 2; 3, 4]" << "rExpr" << "rMatArrayOfArray" << "rExpr=rMatArray([1, 2]) rExpr=rMatArray([3, 4])";
    QTest::newRow("bracket row") << "[1, 2, 3]" << "rExpr" << "rMatArrayOfArray" << "rExpr=rMatArray([1, 2, 3])";
    QTest::newRow("determinant") << "[1, 2; 3, 4].det()" << "" << "rRealDimDet" << "rExpr=rMatArrayOfArray([[1, 2], [3, 4]])";
    QTest::newRow("transpose") << "[1, 2; 3, 4].T" << "" << "rTranspose" << "rMaybeMatrix=rRealDimMatrix(Matrix([[1, 2], [3, 4]]))";
    // T is both a name and the word for transposing. Before the dot it is a variable, after it the
    // operation.
    QTest::newRow("transpose of T") << "T.T" << "" << "rTranspose" << "rMaybeMatrix=rVariant:T";
    QTest::newRow("inverse") << "A.inv()" << "" << "rInv" << "rMaybeMatrix=rVariant:A";
    QTest::newRow("cell") << "A[1, 2]" << "" << "rMatrixCell" << "rVariant:A rRow=rExpr(1) rCol=rExpr(2)";
    QTest::newRow("call") << "f(x, y)" << "" << "rFuncCall" << "rVariant:f rExpr(x) rExpr(y)";
    // Delta and gradient keep their first argument and drop the others: v is missing from the
    // expected children, while the plain call f(x, y) above keeps both.
    QTest::newRow("Delta") << "Delta(u, v)" << "" << "rFuncCall" << "rVariant:Delta rExpr(u)";
    QTest::newRow("gradient") << "gradient(u, v)" << "" << "rFuncCall" << "rVariant:gradient rExpr(u)";
    QTest::newRow("bracket") << "(a+b)" << "" << "rParenthesesUnit" << "rExpr(a+b)";
    // The brackets are part of the norm's own notation, so there is no rParenthesesUnit between
    // rNorm and the expression.
    QTest::newRow("norm") << "(a+b).norm()" << "" << "rNorm" << "rExpr(a+b)";
    QTest::newRow("constant") << "pi" << "" << "rConst" << "rConst:pi";
    // A decimal holds its digits in an rValue child, whereas a natural number is itself a leaf
    // with a text.
    QTest::newRow("decimal") << "1.5e-3" << "" << "rDecimals" << "rValue:1.5e-3";
    QTest::newRow("natural") << "12" << "" << "rNatural:12" << "";
    // The choice between natural, decimal and general logarithm is made while parsing and shows in
    // the rule. The base 10 is not kept as a child; another base is.
    QTest::newRow("log as ln") << "log(x)" << "" << "rLn" << "rExpr(x)";
    QTest::newRow("ln") << "ln(x)" << "" << "rLn" << "rExpr(x)";
    QTest::newRow("lg") << "log(x, 10)" << "" << "rLg" << "rExpr(x)";
    QTest::newRow("log") << "log(x, 2)" << "" << "rLog" << "rExpr(x) rBase=rExpr(2)";
    // The exponent child holds 3, the number in the inner brackets, and not 1/3.
    QTest::newRow("root") << "pow(x, 1/(3))" << "" << "rRootOf" << "rExpr(x) rExponent=rExpr(3)";
    QTest::newRow("small o") << "o(x)" << "" << "rO" << "rOp:o rExpr(x)";
    QTest::newRow("indefinite") << "integrate(f, x, y)" << "" << "rInInt" << "rExpr(f) rVariant:x rVariant:y";
    // The same variable twice gives two children; nothing merges them, which the display needs to
    // draw two integral signs.
    QTest::newRow("repeated variable") << "integrate(f, x, x)" << "" << "rInInt" << "rExpr(f) rVariant:x rVariant:x";
    QTest::newRow("capital O") << "O(x)" << "" << "rO" << "rOp:O rExpr(x)";
    // The ranges are not grouped: after the integrand come a variable and its two ends, again and
    // again, in the order of the text. Code reading the node has to take them in threes.
    QTest::newRow("definite") << "Integral(f, (x, a, b), (y, c, d))" << "" << "rInt"
                              << "rOp:Integral rExpr(f) rVariant:x rFrom=rExpr(a) rTo=rExpr(b) rVariant:y "
                                 "rFrom=rExpr(c) rTo=rExpr(d)";
    // One mark for the whole derivative stands before the variables, which then alternate with
    // their orders. Without a "+" the mark is an empty leaf, as in the "total" row.
    QTest::newRow("partial") << "diff(f, x, +1, y, 2)" << "" << "rDerivative"
                             << "rExpr(f) rPatial:+ rVariant:x rNatural:1 rVariant:y rNatural:2";
    QTest::newRow("total") << "diff(f, t, 2)" << "" << "rDerivative" << "rExpr(f) rPatial: rVariant:t rNatural:2";
    // The side is stored without its quotes. Without a side the leaf is still there, but empty.
    QTest::newRow("limit side") << "limit(f, x, 0, '-')" << "" << "rLim" << "rExpr(f) rVariant:x rTo=rExpr(0) rSide:-";
    QTest::newRow("limit") << "limit(f, x, 0)" << "" << "rLim" << "rExpr(f) rVariant:x rTo=rExpr(0) rSide:";
    // Has the same shape as one range of an integral: the term, its variable and the two ends. The
    // ".doit()" is not kept.
    QTest::newRow("sum") << "Sum(k, (k, 1, n)).doit()" << "" << "rSum"
                         << "rExpr(k) rVariant:k rFrom=rExpr(1) rTo=rExpr(n)";
    QTest::newRow("product") << "Product(k, (k, 1, n)).doit()" << "" << "rProduct"
                             << "rExpr(k) rVariant:k rFrom=rExpr(1) rTo=rExpr(n)";
    QTest::newRow("sin") << "sin(x)" << "" << "rSin" << "rExpr(x)";
}

void TestOxSymPyML::operandTrees()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, rule);
    QFETCH(QString, children);
    Tree root(language()->parseTree(text));
    QVERIFY(root);
    // Null from operand() passes through follow() unchanged, so the next line catches both a
    // missing operand and a path that leads nowhere.
    OxSymPyNode *n = follow(operand(root.get()), path);
    QVERIFY(n);
    QCOMPARE(ruleAndText(n), rule);
    QCOMPARE(describe(n), children);
}

void TestOxSymPyML::displayTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latex");
    // The braces of a bare name; the expression around it adds a second pair, which makes {{x}} in
    // the first row.
    const QString x = "{x}";
    QTest::newRow("identifier") << "x" << oneStatement("{" + x + "}");
    // A semicolon starts a new inner array after a line break, while the comma in the next row
    // keeps both statements in one array with spaces around the comma.
    QTest::newRow("two lines") << "x; y"
                               << R"(\begin{array}{l}\begin{array}{l}{{x}}\end{array} \\\\ \begin{array}{l}{{y}}\end{array}\end{array})";
    QTest::newRow("statements") << "x, y" << oneStatement(R"({{x}}\,\,,\,\,\,\,{{y}})");
    QTest::newRow("equation") << "x == 1" << oneStatement(R"({{x}}\,=\,{{1}})");
    QTest::newRow("inequation") << "a < b" << oneStatement(R"({{a}}\,\lt\,{{b}})");
    QTest::newRow("at least") << "a >= b" << oneStatement(R"({{a}}\,\ge\,{{b}})");
    QTest::newRow("sum") << "a+b-c" << oneStatement(R"({{a}}+{{b}}-{{c}})");
    // Products and quotients are read from left to right. The fraction takes all that stands
    // before the "/" as its numerator, so here a times b is over c, and in a/b*c the c follows
    // after the finished fraction.
    QTest::newRow("product then quotient") << "a*b/c" << oneStatement(R"(\frac{\,{{a}} \cdot {{b}}\,}{\,{{c}}\,})");
    QTest::newRow("quotient then product") << "a/b*c" << oneStatement(R"(\frac{\,{{a}}\,}{\,{{b}}\,} \cdot {{c}})");
    // By the same rule the first fraction becomes the numerator of the second.
    QTest::newRow("quotients nest") << "a/b/c"
                                    << oneStatement(R"(\frac{\,\frac{\,{{a}}\,}{\,{{b}}\,}\,}{\,{{c}}\,})");
    // The sign is written within the braces of the base and the exponent after them, without
    // brackets.
    QTest::newRow("signed power") << "-x**2" << oneStatement(R"({{-{x}}^{{2}}})");
    // The exponent is itself a power: the 3 carries the 2, so the text means 2 to the 9th and not
    // 8 squared.
    QTest::newRow("powers group right") << "2^3^2" << oneStatement(R"({{{2}}^{{{3}}^{{2}}}})");
    QTest::newRow("two signs") << "+-x" << oneStatement(R"({+-{x}})");
    QTest::newRow("bracket") << "(a+b)" << oneStatement(R"({{\left({{a}}+{{b}}\right)}})");
    QTest::newRow("call") << "f(x, y)" << oneStatement(R"({{{f}\left({{x}},\,{{y}}\right)}})");
    QTest::newRow("Delta") << "Delta(u)" << oneStatement(R"({{\Delta{{u}}}})");
    // The second argument is gone from the display as it is from the tree.
    QTest::newRow("gradient") << "gradient(u, v)" << oneStatement(R"({{\nabla{{u}}}})");
    QTest::newRow("e") << "E" << oneStatement(R"({{\operatorname e}})");
    QTest::newRow("infinity") << "oo" << oneStatement(R"({{\infty}})");
    QTest::newRow("pi") << "pi" << oneStatement(R"({{\operatorname \pi}})");
    QTest::newRow("I") << "I" << oneStatement(R"({{\operatorname i}})");
    QTest::newRow("j") << "j" << oneStatement(R"({{\operatorname j}})");
    QTest::newRow("decimal") << "1.5" << oneStatement(R"({{1.5}})");
    QTest::newRow("greek") << "theta" << oneStatement(R"({{\theta}})");
    QTest::newRow("capital greek") << "Omega" << oneStatement(R"({{\varOmega}})");
    // A group repeats the full nesting of lines and statements inside its brace. \right . closes
    // the pair without drawing anything, since \left needs a partner.
    QTest::newRow("group") << "{ x == 1; y == 2 }"
                           << oneStatement(R"(\left \{\begin{array}{l}\begin{array}{l}\begin{array}{l}{{x}}\,=\,{{1}})"
                                           R"(\end{array} \\\\ \begin{array}{l}{{y}}\,=\,{{2}}\end{array}\end{array})"
                                           R"(\end{array}\right .)");
    QTest::newRow("solve") << "@solve{x y}" << oneStatement(R"(@solve \, \{ \,{x} \, {y}\, \})");
    QTest::newRow("nsolve") << "@nsolve{x}[1]" << oneStatement(R"(@nsolve \, \{ \,{x}\, \} \, [ \\{1}\\ ])");
    // Each variable's start values get a line of their own. A minus is written in front of the
    // number's braces and not inside them.
    QTest::newRow("nsolve signs") << "@nsolve{x y}[1 0.01, -2 0.01]"
                                  << oneStatement(R"(@nsolve \, \{ \,{x} \, {y}\, \} \, [ \\{1} \,\, {0.01} \\ )"
                                                  R"(-{2} \,\, {0.01}\\ ])");
    QTest::newRow("var") << "@var{theta}" << oneStatement(R"(\begin{array}{l}@var: \\ {\theta}\end{array})");
    // The words are spelled out here: @param shows as @parameter and @fun as @function, while @var
    // stays as it is.
    QTest::newRow("param") << "@param{a}" << oneStatement(R"(\begin{array}{l}@parameter: \\ {a}\end{array})");
    QTest::newRow("fun") << "@fun{f}" << oneStatement(R"(\begin{array}{l}@function: \\ {f}\end{array})");
    // The bracket types turn back into the brackets of the source, so 0 is included and 1 is not.
    // Dimensions become a subscript of the name.
    QTest::newRow("symbols") << "@var{a in [0, 1), M 3*3, k}"
                             << oneStatement(R"(\begin{array}{l}@var: \\ {a} \in [{{0}},\,{{1}}) \\ )"
                                             R"({M}_{{3}\times{3}} \\ {k}\end{array})");
    QTest::newRow("init") << "@init{x == 1}" << oneStatement(R"(\begin{array}{l}@init: \\ {{x}}\,=\,{{1}}\end{array})");
    QTest::newRow("to-shape") << "@to-shape{line: x y, points: t}"
                              << oneStatement(R"(\begin{array}{l}@to-shape: \\ line \, {x} \, {y} \\ points \, {t})"
                                              R"(\end{array})");
    QTest::newRow("input") << "@input{t u}" << oneStatement(R"(@input: {t} ,\, {u})");
    QTest::newRow("output") << "@output{t}" << oneStatement(R"(@output: {t})");
    // The count is a plain number with one pair of braces; the two ends are expressions with two.
    QTest::newRow("linspace") << "@linspace (0, 100, 1]" << oneStatement(R"(@linspace\,({{0}},\,{100},\,{{1}}])");
    QTest::newRow("replace") << "@replace{a : b; c : d}"
                             << oneStatement(R"(@replace \, \{ \\ {{a}}\,\,=>\,\,{{b}} \\ {{c}}\,\,=>\,\,{{d}} \\ \})");
    QTest::newRow("file") << "@file \"a.csv\"" << oneStatement(R"(@file:"a.csv")");
    QTest::newRow("compute") << "@compute" << oneStatement("@compute");
    QTest::newRow("model") << "@model" << oneStatement("@model");
    // The display writes the word with LaTeX's own capitals, unlike the lower-case form of the
    // notation.
    QTest::newRow("to-latex") << "@to-latex" << oneStatement("@to-LaTeX");
    QTest::newRow("to-file") << "@to-file" << oneStatement("@to-file");
    QTest::newRow("from-file") << "@from-file" << oneStatement("@from-file");
    // Has to follow the addColumn calls above, since it adds rows to this same table.
    addOperandRows();
}

void TestOxSymPyML::displayTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, latex);
    QCOMPARE(language()->latexText(text), latex);
}

void TestOxSymPyML::dataLayout_data()
{
    // The table of a "@data" statement: its column format and its rows.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("rows");
    // The cell for an entry n, padded like a matrix entry.
    auto e = [](int n) { return QString(R"(\,\,{{%1}}\,\,)").arg(n); };
    // The dots stand for columns or for rows that are left out; the break follows a finished row.
    const QString more = R"(\,\, ... \,\,)", next = R"( \\ )";
    // A full row ends in a break even when it is the last. The next case has three entries for two
    // columns, so its second row is unfinished and gets none.
    QTest::newRow("two columns") << "@data(2) {1 2 3 4}" << "l|l"
                                 << e(1) + " & " + e(2) + next + e(3) + " & " + e(4) + next;
    QTest::newRow("unfinished row") << "@data(2) {1 2 3}" << "l|l" << e(1) + " & " + e(2) + next + e(3);
    QTest::newRow("one column") << "@data(1) {1 2}" << "l" << e(1) + next + e(2) + next;
    QTest::newRow("no entries") << "@data(3) {}" << "l|l|l" << "";
    // Limits of one row and one column: the 1 is shown, columns 2 and 3 share one marker, and
    // after the break one more marker stands for the second row.
    QTest::newRow("one row, one column shown") << "@data(3: 1, 1) {1 2 3 4 5 6}" << "l|l|l"
                                               << e(1) + " & " + more + next + more;
    // A column limit of 0 still shows the first column and draws no marker for the other two: 1
    // and 4, the first entries of both rows.
    QTest::newRow("first column only") << "@data(3: 5, 0) {1 2 3 4 5 6}" << "l|l|l" << e(1) + next + e(4) + next;
    // Three columns with a limit of two: just the last one lies past the limit, and it is shown
    // itself instead of a marker.
    QTest::newRow("all but the last column") << "@data(3: 5, 2) {1 2 3}" << "l|l|l"
                                             << e(1) + " & " + e(2) + " & " + e(3) + next;
    // With four columns and the same limit, two are left over, and a single marker replaces both.
    QTest::newRow("two of four columns") << "@data(4: 5, 2) {1 2 3 4}" << "l|l|l|l"
                                         << e(1) + " & " + e(2) + " & " + more + next;
    // One marker stands for all rows past the limit, here the second and the third.
    QTest::newRow("rows cut") << "@data(2: 1, 5) {1 2 3 4 5 6}" << "l|l" << e(1) + " & " + e(2) + next + more;
    QTest::newRow("no rows") << "@data(2: 0, 5) {1 2 3}" << "l|l" << more;
    // A column count of 0, or one that is no number, lays the entries out in one column.
    QTest::newRow("zero columns") << "@data(0) {1}" << "l" << e(1) + next;
    QTest::newRow("zero columns, more entries") << "@data(0) {1 2}" << "l" << e(1) + next + e(2) + next;
    // The number does not fit into 64 bits, so it counts as unreadable and is treated like 0.
    QTest::newRow("count past numbers") << "@data(99999999999999999999) {1}" << "l" << e(1) + next;
    // A count far beyond any table is bounded: as many columns as rows are shown by default.
    QTest::newRow("count beyond any table") << "@data(2000000000) {1 2}" << QString("l|").repeated(999999) + "l"
                                            << e(1) + " & " + e(2);
    // Limits at the largest signed 64-bit value must act like no limit at all; a calculation that
    // added to them would overflow.
    QTest::newRow("widest limits") << "@data(2: 9223372036854775807, 9223372036854775807) {1 2}" << "l|l"
                                   << e(1) + " & " + e(2) + next;
}

void TestOxSymPyML::dataLayout()
{
    QFETCH(QString, text);
    QFETCH(QString, columns);
    QFETCH(QString, rows);
    const QString table = R"(\begin{array}{)" + columns + "}" + rows + R"(\end{array})";
    QCOMPARE(language()->latexText(text), oneStatement(R"(\begin{array}{l}@data:\\)" + table + R"(\end{array})"));
    // Whatever is shown, the node keeps every entry.
    Tree root(language()->parseTree(text));
    QVERIFY(root);
    // Counts the entries in the source by cutting out the text between the braces and splitting at
    // blanks. This holds for rows with one blank between entries and no signs: "1 -2" would count
    // as two here but is one expression in the tree.
    const QString entries = text.section('{', 1).section('}', 0, 0).trimmed();
    QCOMPARE(statement(root.get())->childrenByKey("rExpr").size(), entries.isEmpty() ? 0 : entries.split(' ').size());
}

// Calls the conversion directly and not through the parser, so it can also cover an empty
// identifier, which is no valid text.
void TestOxSymPyML::identifiersInLatex_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("latex");
    // A leading letter or Greek name is the base, and what follows it is a subscript: xy gives x
    // with y. After "_" the subscript is split into letters, digits and Greek names. Accents apply
    // when they follow the base directly, so x_dot gets a dot, but x_1_dot spells out d o t.
    // Orders 1 to 3 of "_diff" become primes; others go into a bracketed exponent, where 10 is
    // converted like a name, to 1 with subscript 0.
    const QList<QPair<QString, QString>> rows{
        {"x", "{x}"},
        {"alpha", R"({\alpha})"},
        {"Omega", R"({\varOmega})"},
        {"xy", "{x_{y}}"},
        {"alpha1", R"({\alpha_{1}})"},
        {"x_1", "{x_{1 }}"},
        {"x_alpha", R"({x_{\alpha }})"},
        {"x_ab", "{x_{a b }}"},
        {"x_1_2", R"({x_{1 \_{2 }}})"},
        {"x_dot", R"({\dot{x}})"},
        {"x_dot_hat", R"({\hat{\dot{x}}})"},
        {"theta_vec", R"({\vec{\theta}})"},
        {"y_diff1", "{y'}"},
        {"y_diff2", "{y''}"},
        {"y_diff3", "{y'''}"},
        {"y_diffn", "{y^{({n})}}"},
        {"x_1_dot", R"({x_{1 \_{d o t }}})"},
        {"epsilon", R"({\epsilon})"},
        {"varepsilon", R"({\varepsilon})"},
        {"eta", R"({\eta})"},
        {"digamma", R"({\digamma})"},
        {"nabla", R"({\nabla})"},
        {"Gamma", R"({\varGamma})"},
        {"gamma", R"({\gamma})"},
        {"GAMMA", "{G_{AMMA}}"},
        {"pix", R"({\pi_{x}})"},
        {"alphabeta", R"({\alpha_{beta}})"},
        {"x_alphabeta", R"({x_{\alpha \beta }})"},
        {"y_diff", "{y^{({})}}"},
        {"y_diff10", "{y^{({1_{0}})}}"},
        {"_x", "{_{x }}"},
        {"x__1", R"({x_{\_{1 }}})"},
        // further accents, and a subscript that comes first
        {"u_ddot", R"({\ddot{u}})"},
        {"v_tilde_bar", R"({\bar{\tilde{v}}})"},
        {"x_dot_diff2", R"({\dot{x}''})"},
        {"xy_dot", R"({x_{y\_{d o t }}})"},
        {"x_Omegaomega", R"({x_{\varOmega \omega }})"},
        {"", "{}"},
        {"x_", "{x_{}}"},
    };
    // The empty identifier gets a readable name for its row.
    for (const auto &r : rows)
        QTest::newRow(qPrintable(r.first.isEmpty() ? QString("(empty)") : r.first)) << r.first << r.second;
}

void TestOxSymPyML::identifiersInLatex()
{
    QFETCH(QString, identifier);
    QFETCH(QString, latex);
    QCOMPARE(language()->identifierToLatex(identifier), latex);
}

// Has no column for an expected result, because each text has to pass the same check. Many texts
// join several operands, so the displays are also read next to each other.
void TestOxSymPyML::displayTextsReadByLaTeX_data()
{
    QTest::addColumn<QString>("text");
    const QStringList texts{
        "log(x)", "log(x, 10)", "log(x, 2)", "pow(x, 1/(3))", "sqrt(x) + exp(x)", "sin(x)*cos(x)/tan(x) - cot(x)",
        "asin(x) + acos(x) + atan(x) + acot(x)", "O(x) + o(x)", "abs(x) + (x).norm() + Re(x) + Im(x)",
        "integrate(f, x, x)", "integrate(f, (x, a, b), (y, c, d))", "Integral(f, (x, 0, 1))", "diff(f, x, +1, y, 2)",
        "diff(f, t, 2)", "limit(f, x, 0, '-')", "limit(sin(x)/x, x, 0)", "Sum(1/k, (k, 1, n)).doit()",
        "Product(k, (k, 1, n)).doit()", "Matrix([1, 2, 3])", "Matrix([[1, 2], [3, 4]]).det()", "[1, 2; 3, 4].T",
        "A.inv() * A[1, 2]", "@data(3: 1, 1) {1 2 3 4 5 6}", "@data(0) {1}", "y_diff10 + x__1 + theta_dot_hat",
        "x_1_2 + alpha1 + Omega + GAMMA + _x + y_diffn"};
    for (const QString &t : texts)
        QTest::newRow(qPrintable(t)) << t;
}

// Feeds one parser's output to the other: the display text must be accepted by the LaTeX reader
// after two small adjustments, which change the column formats and the colons and nothing else.
void TestOxSymPyML::displayTextsReadByLaTeX()
{
    QFETCH(QString, text);
    QString latex = language()->latexText(text);
    QVERIFY(!latex.isEmpty());
    // The LaTeX reader takes only letters in an array's column format
    // and has no colon among its symbols ("@data:").
    static const QRegularExpression columns(R"(\\begin\{array\}\{[a-z|]*\})");
    QRegularExpressionMatchIterator it = columns.globalMatch(latex);
    QString readable;
    int from = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text since the last match unchanged and then the format without its bars:
        // {array}{c|c} becomes {array}{cc}.
        readable += latex.mid(from, m.capturedStart() - from) + m.captured().remove('|');
        from = m.capturedEnd();
    }
    // The rest after the last match, or the whole text if there was none.
    readable += latex.mid(from);
    readable.remove(':');
    std::unique_ptr<ParseResult> read(MyLaTeX::instance()->parseText(readable));
    QVERIFY(read->ok);
    // The tree is released by hand; the end position compared next is read from the result and not
    // from the tree.
    deleteNode(read->node);
    // Success alone is not enough: the reader must also have reached the end, or an unread rest
    // would go unnoticed.
    QCOMPARE(read->end, readable.size());
}

void TestOxSymPyML::matchesNodeComparesSymPyTexts_data()
{
    QTest::addColumn<QString>("parsed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("blanks do not count") << "a+b" << "a + b" << true;
    QTest::newRow("other operand") << "a+b" << "a+c" << false;
    // The texts are compared as written and not by value, so the bracket makes a difference.
    QTest::newRow("brackets count") << "(a+b)*c" << "a+b*c" << false;
    QTest::newRow("equation") << "x == 2*y" << "x==2 * y" << true;
    // A text that cannot be parsed counts as no match rather than as an error.
    QTest::newRow("text does not parse") << "a+b" << "a+" << false;
}

void TestOxSymPyML::matchesNodeComparesSymPyTexts()
{
    QFETCH(QString, parsed);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    Tree node(language()->parseTree(parsed));
    QVERIFY(node);
    QCOMPARE(language()->matchesNode(node.get(), text), matches);
    // Parses the source again for a fresh text to compare with, which shows that matchesNode() did
    // not alter the tree it was given.
    QCOMPARE(node->text(), Tree(language()->parseTree(parsed))->text()); // the node is left as it was
    QVERIFY(!language()->matchesNode(nullptr, text));
}

// The marked column shows what fn receives: the sides of a relation, numbers included, but not the
// sign between them. Each line of the result ends in ";" and a line end, "==" has blanks around
// it, and the other relations have none.
void TestOxSymPyML::transformRebuildsStatements_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("marked"); // fn wraps each text it gets in <>
    QTest::newRow("relation") << "x < y" << "x<y;\r\n" << "<x><<y>;\r\n";
    QTest::newRow("lines") << "a == 1; b" << "a == 1;\r\nb;\r\n" << "<a> == <1>;\r\n<b>;\r\n";
    QTest::newRow("line") << "x, y" << "x,y;\r\n" << "<x>,<y>;\r\n";
    // The statements inside the braces already end in a line end, and the group adds another,
    // which gives the empty line before the closing brace.
    QTest::newRow("group") << "{ a == 1 }" << "{\r\na == 1;\r\n\r\n};\r\n" << "{\r\n<a> == <1>;\r\n\r\n};\r\n";
    QTest::newRow("at most") << "x <= y" << "x<=y;\r\n" << "<x><=<y>;\r\n";
    QTest::newRow("not equal") << "x != y" << "x!=y;\r\n" << "<x>!=<y>;\r\n";
    // An expression reaches fn whole and with its blanks removed, not operand by operand.
    QTest::newRow("expression") << "a + b*(c - 1)" << "a+b*(c-1);\r\n" << "<a+b*(c-1)>;\r\n";
    // The result on failure is this message, Chinese for "syntax error", whichever function is
    // given.
    QTest::newRow("parse failure") << "x +" << "语法错误" << "语法错误";
}

void TestOxSymPyML::transformRebuildsStatements()
{
    QFETCH(QString, text);
    QFETCH(QString, identity);
    QFETCH(QString, marked);
    // The "::" is needed because the fetched column is a local variable of the same name and hides
    // the function.
    QCOMPARE(language()->transform(text, ::identity), identity);
    QStringList given;
    const QString out = language()->transform(text, [&given](QString s) {
        given << s;
        return "<" + s + ">";
    });
    QCOMPARE(out, marked);
    if (!language()->isValid(text))
        QVERIFY(given.isEmpty()); // a text that does not parse never reaches fn
}

void TestOxSymPyML::numPyTextOfExpressions()
{
    // The constant pi gets the "np." prefix while the name x stays as it is; the blanks around "*"
    // and "+" are dropped, whereas the equation in the next line keeps those around "==".
    QCOMPARE(language()->numPyText("2*pi + x", false), QString("2*np.pi+x"));
    QCOMPARE(language()->numPyText("f(x) == -y**2", true), QString("f(x) == -y**2"));
}

void TestOxSymPyML::entryPointsOnFailure_data()
{
    QTest::addColumn<QString>("text");
    // Three ways to fail: nothing to read, a text that stops too early, and a character the
    // notation does not have.
    QTest::newRow("empty") << "";
    QTest::newRow("unfinished") << "x +";
    QTest::newRow("no token") << "x § y";
}

void TestOxSymPyML::entryPointsOnFailure()
{
    QFETCH(QString, text);
    QVERIFY(!language()->isValid(text));
    // Qt treats a null and an empty string as equal, so this checks that no text came back,
    // whichever of the two it is.
    QCOMPARE(language()->latexText(text), QString());
    // Wrapped in the owning pointer so that a tree returned against expectation is freed as well.
    QVERIFY(!Tree(language()->parseTree(text)));
    QCOMPARE(language()->numPyText(text, false), QString());
    QCOMPARE(language()->transform(text, identity), QString("语法错误"));
}

void TestOxSymPyML::parseTreeBelongsToTheCaller()
{
    // Deleting one tree leaves the language and other trees usable.
    Tree a(language()->parseTree("a*x**2 + b == 0"));
    // Parsed from the same text as the first, so that nodes shared between the two results would
    // show up once one of them is deleted.
    Tree b(language()->parseTree("a*x**2 + b == 0"));
    QVERIFY(a && b);
    // If the trees had nodes in common, b->text() below would now read freed memory.
    a.reset();
    QCOMPARE(b->text(), QString("a*x**2+b == 0"));
    QVERIFY(language()->isValid("a*x**2 + b == 0"));
    // The parse result holder gives its tree up and keeps nothing.
    std::unique_ptr<OxSymPyText> result(language()->parseResult("x"));
    QVERIFY(result && result->node);
    // Ownership moves to the caller and the holder's pointer becomes null, so the tree is not
    // deleted twice.
    Tree taken(result->takeNode());
    QVERIFY(!result->node);
    // The holder goes before the tree is read; if it still deleted what it handed out, the two
    // checks below would touch freed memory.
    result.reset();
    QCOMPARE(taken->rule, QString("rOxSymPy"));
    QCOMPARE(taken->text(), QString("x"));
}

void TestOxSymPyML::malformedTextsFailCleanly()
{
    // Random texts over the notation's characters, and every cut of valid texts:
    // each either parses into a whole tree or fails, without a fault the
    // sanitizers would report.
    auto tryParse = [](const QString &text) {
        // Either result is accepted, so the value lies in the parsing itself; the owning pointer
        // frees whatever was built. A failed QCOMPARE leaves just this lambda, and the loops go on
        // with the next text.
        Tree root(language()->parseTree(text));
        if (root)
            QCOMPARE(root->rule, QString("rOxSymPy"));
    };
    // Holds digits, operators, brackets, quotes and the letters of some words of the notation, so
    // that tokens can be begun and broken off at random places.
    const QString alphabet = "xyT1 0.5e+-*/^()[]{},;:=<>!'\"@._ \n/sinlogMatrixdiff";
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(26);
    for (int i = 0; i < 100; ++i)
        tryParse(randomText(random, alphabet, 39));
    // The second text has a string with an escaped quote and a note, so that some cuts end inside
    // them.
    const QStringList formulas{"integrate(f, (x, 0, 1)) + diff(y, t, 2) == limit(sin(x)/x, x, 0, '+')",
                               "@var{a in [0, 1], M 3*3}; @nsolve{x}[-2 0.01], @file \"a\\\"b\" /* c */"};
    // Both ends are included: cut 0 tries the empty text and the last cut the complete one.
    for (const QString &f : formulas)
        for (int cut = 0; cut <= f.size(); ++cut)
            tryParse(f.left(cut));
}

void TestOxSymPyML::deepNestingFailsCleanly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // For example, open "f(", inner "x", close ")" and n = 2 give "f(f(x))". An empty close leaves
    // the brackets unclosed or, with "x**", builds a chain of powers.
    auto nest = [](const QString &open, const QString &inner, const QString &close, int n) {
        return open.repeated(n) + inner + close.repeated(n);
    };
    // Within reach: each bracket level is read once however many readings try it.
    QTest::newRow("brackets 25") << nest("(", "x", ")", 25) << true;
    QTest::newRow("calls 20") << nest("f(", "x", ")", 20) << true;
    QTest::newRow("groups 25") << nest("{", "x", "}", 25) << true;
    // A text that fails makes the parser try its other readings too. Were each level read just
    // twice, 25 levels would already mean 2^25, or 33,554,432, readings.
    QTest::newRow("unclosed 25") << nest("(", "x", "", 25) << false;
    QTest::newRow("powers 40") << nest("x**", "x", "", 40) << true;
    // A run of signs is accepted at a length where brackets are refused, so signs do not count
    // against the bound the way brackets do.
    QTest::newRow("signs 1000") << nest("-", "x", "", 1000) << true;
    // Past the parser's nesting bound the whole parse fails.
    QTest::newRow("brackets 1000") << nest("(", "x", ")", 1000) << false;
    QTest::newRow("unclosed 1000") << nest("(", "", "", 1000) << false;
    QTest::newRow("matrices 500") << nest("[", "1", "]", 500) << false;
}

void TestOxSymPyML::deepNestingFailsCleanly()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    Tree root(language()->parseTree(text));
    QCOMPARE(root != nullptr, valid);
    // Building the text walks the whole tree, so a deep tree has to be usable after parsing and
    // not just returned.
    if (root)
        QVERIFY(!root->text().isEmpty());
}

// Starts the tests without a GUI application, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOxSymPyML)
#include "tst_oxsympyml.moc"
