// The code emitters of the formula notation: the SymPy and NumPy/SciPy text of
// hand-made and parsed trees, the order in which children are asked for, and
// the generated Python itself, read and run by the Debian interpreter.
#include "formulatexts.h"
#include "lang/formula/formulaemitters.h"
#include "lang/formula/oxsympyml.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace com::vorlen::lang::parser;

namespace {

using Tree = std::unique_ptr<OxSymPyNode>;

OxSymPyML *language() { return OxSymPyML::instance(); }

QString symPy(OxSymPyNode *n) { return n->toSymPy(false, NodePostMapper()); }

// The SymPy text of a formula as the compute operations take it.
QString symPyOf(const QString &text)
{
    // The tree owns the parsed nodes and frees them on return. A refused text comes back as the
    // marker in brackets and not as an empty string, so a comparison that fails on it shows the
    // cause.
    Tree root(language()->parseTree(text));
    return root ? root->text() : QString("(does not parse)");
}

// A text as a Python string literal.
QString literal(const QString &text)
{
    QString s = text;
    // Backslashes must be doubled first: a'b becomes a\'b, and doubling afterwards would make it
    // a\\'b, where the quote ends the literal early. Line breaks are escaped because statement
    // texts contain \r\n and a single-quoted Python literal can't span lines.
    s.replace("\\", "\\\\").replace("'", "\\'").replace("\r", "\\r").replace("\n", "\\n");
    return "'" + s + "'";
}

// Runs a program with the system's Python; its standard output, or "" with the
// reason in error.
QString runPython(const QString &program, QString *error)
{
    QProcess p;
    // -I: no user site or PYTHON* variables, only the Debian packages count
    p.start("/usr/bin/python3", {"-I", "-"});
    if (!p.waitForStarted(30000)) {
        *error = "/usr/bin/python3 did not start";
        return QString();
    }
    p.write(program.toUtf8());
    // Python reads a program given on standard input up to its end before running it. Without this
    // close it would wait for more text and the wait below would run into its 300 seconds.
    p.closeWriteChannel();
    if (!p.waitForFinished(300000)) {
        // After the kill the second wait collects the process, so that p isn't destroyed while its
        // child still runs.
        p.kill();
        p.waitForFinished();
        *error = "python3 did not finish";
        return QString();
    }
    *error = QString::fromUtf8(p.readAllStandardError());
    // The exit code isn't read. An uncaught exception shows as a traceback in error, and callers
    // require error to be empty, so a mere warning on standard error fails them too.
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The star import gives the SymPy texts their bare names, such as integrate, oo and Symbol, while
// the NumPy texts reach theirs through np and scipy.
const char *const imports = "from sympy import *\nimport numpy as np\nimport scipy\n\n";

// A random formula of expressions, equations and relations, with every
// construct of the notation that code is written for.
class FormulaMaker {
public:
    // The same start value gives the same series of draws, so a formula that fails in one run
    // comes up again in the next run of that build.
    explicit FormulaMaker(quint32 start) : random_(start) {}

    QString statement()
    {
        // Values 2 to 4 fall to the default, so three statements in five are plain expressions,
        // one is an equation and one a relation.
        switch (random_.bounded(5)) {
        case 0:
            return expression(3) + " == " + expression(3);
        case 1: {
            // The bound of the draw below must equal the length of this list: a smaller one leaves
            // relations out, a larger one reads past the end.
            static const char *const relations[] = {" < ", " <= ", " > ", " >= ", " != "};
            return expression(3) + relations[random_.bounded(5)] + expression(3);
        }
        default:
            return expression(3);
        }
    }

    QString formula()
    {
        QString out = statement();
        // One draw in four adds a further statement, so a formula has 4/3 statements on average
        // and the loop ends without a fixed limit.
        while (random_.bounded(4) == 0)
            out += QString(random_.bounded(2) ? "; " : ", ") + statement();
        return out;
    }

    QString expression(int depth)
    {
        // Recursive calls pass depth - 1, which ends them here. An expression of depth 3 splits
        // into at most two parts per level and so holds at most 2*2*2 = 8 drawn atoms.
        if (depth <= 0)
            return pick(atoms());
        const QString a = expression(depth - 1);
        switch (random_.bounded(4)) {
        case 0: {
            static const char *const ops[] = {" + ", " - ", "*", "/", "**", "^"};
            // Operands are joined without brackets, so precedence may regroup them: "x + y" and
            // "2" joined by "*" give "x + y*2". That does no harm, because the test asks whether
            // the text is valid and not what it is worth.
            return a + ops[random_.bounded(6)] + expression(depth - 1);
        }
        case 1:
            return "-" + a;
        default: {
            QString shape = pick(shapes());
            // Two replacements in a row are sound because a is already complete and holds no %2 of
            // its own. The second expression is drawn even for a shape without %2; replace then
            // finds nothing and the text is dropped.
            shape.replace("%1", a).replace("%2", expression(depth - 1));
            return shape;
        }
        }
    }

private:
    static const QStringList &atoms()
    {
        // An atom has to be accepted wherever a shape or operator puts an operand, since the test
        // fails on a text the notation refuses. Having lambda here makes the renaming of Python
        // keywords turn up inside larger formulas.
        static const QStringList list{"x", "y", "t", "lambda", "alpha_1", "2", "3.5", "1.5e-3", "pi", "oo", "E",
                                      "I", "i", "j", "A[1, 2]", "A[i, x + 1]", "A.T", "A.inv()"};
        return list;
    }
    static const QStringList &shapes()
    {
        // The generated code is parsed by Python and not run, so undefined names such as f, g and
        // B, or bounds without mathematical sense, are fine here. What counts is that the notation
        // accepts the shape with any expression filled in.
        static const QStringList list{
            "sin(%1)", "cos(%1)", "tan(%1)", "cot(%1)", "asin(%1)", "acos(%1)", "atan(%1)", "acot(%1)",
            "ln(%1)", "log(%1)", "log(%1, 10)", "log(%1, %2)", "exp(%1)", "sqrt(%1)", "pow(%1, 1/(%2))",
            "abs(%1)", "Re(%1)", "Im(%1)", "O(%1)", "o(%1)", "(%1).norm()", "(%1)", "f(%1, %2)", "Delta(%1)",
            "gradient(%1)", "diff(%1, x, 1)", "diff(%1, x, +2, y, 1)", "integrate(%1, x)",
            "integrate(%1, (x, 0, %2))", "Integral(%1, (x, 0, 1), (y, %2, 2))", "limit(%1, x, 0)",
            "limit(%1, x, oo, '+')", "Sum(%1, (k, 1, %2)).doit()", "Product(%1, (k, 1, n)).doit()",
            // matrix entries may not start with a bracket matrix, so they are put in brackets
            "Matrix([[(%1), 1], [2, (%2)]]).det()", "Matrix([(%1), 1])", "[(%1), 1; 2, (%2)]",
            "[(%1), 1; 2, 3].det()", "Matrix([[1, (%1)], [3, 4]]).inv()", "B[%1, 0]", "g(%1)"};
        return list;
    }
    QString pick(const QStringList &list) { return list.at(random_.bounded(list.size())); }

    // The drawing methods share this state, so an added draw or a longer list changes all formulas
    // that follow for the same start value.
    QRandomGenerator random_;
};

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once per row,
// fetching the columns by name. The names in addColumn and QFETCH therefore have to match, and so
// do their types.
class TestFormulaEmitters : public QObject {
    Q_OBJECT
private slots:
    void rowsOfHandMadeTrees_data();
    void rowsOfHandMadeTrees();
    void textsOfParsedFormulas_data();
    void textsOfParsedFormulas();
    void childrenAreAskedForInRowOrder_data();
    void childrenAreAskedForInRowOrder();
    void postMapperReplacesChildTexts();
    void numPyReplaceUsesTheSameFlag();
    void pythonNames();
    void namesAsWritten_data();
    void namesAsWritten();
    void generatedExpressionsAreValidPython();
    void generatedProgramsGiveExpectedValues();
};

void TestFormulaEmitters::rowsOfHandMadeTrees_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("sympy");
    QTest::addColumn<QString>("numpy"); // derivative flag clear
    QTest::addColumn<QString>("ode");   // derivative flag set

    // Read by buildTree as key=rule:text: the part before "=" is the key under which the parent
    // files the child, and the rest makes a node of rule rVariant with the text x.
    const QString x = "rVariant=rVariant:x";
    auto same = [](const char *name, const QString &written, const QString &text) {
        QTest::newRow(name) << written << text << text << text;
    };
    same("equation", "rEquation(rLeft=rVariant:a rRight=rVariant:b)", "a == b");
    same("at most", "rInequation(rLeft=rVariant:x rOp=rRelation:le rRight=rVariant:y)", "x<=y");
    // A relation text without an operator of its own adds nothing, so the two sides end up next to
    // each other.
    same("unknown relation", "rInequation(rLeft=rVariant:x rOp=rRelation:eq rRight=rVariant:y)", "xy");
    // With the flag set, the derivative turns into a single Python name made of __d_ and the
    // expression, then __d_, the variable, __ and the order. Code can then treat it as an ordinary
    // unknown.
    QTest::newRow("derivative") << "rDerivative(rExpr=rVariant:f rPatial=rPatial: rVariant=rVariant:t rNatural=rNatural:2)"
                                << "diff(f, t, 2)" << "diff(f, t, 2)" << "__d_f__d_t__2";
    // The + before the order stays in the call but is left out of the name, so diff(f, t, 2) and
    // diff(f, t, +2) stand for the same unknown.
    QTest::newRow("partial mark") << "rDerivative(rExpr=rVariant:f rPatial=rPatial:+ rVariant=rVariant:t rNatural=rNatural:2)"
                                  << "diff(f, t, +2)" << "diff(f, t, +2)" << "__d_f__d_t__2";
    // Variables and orders repeat under the same keys and are paired by position: x goes with the
    // first order, 2, and y with the second, 1.
    QTest::newRow("two variables")
        << "rDerivative(rExpr=rVariant:f rPatial=rPatial: " + x + " rNatural=rNatural:2 rVariant=rVariant:y rNatural=rNatural:1)"
        << "diff(f, x, 2, y, 1)" << "diff(f, x, 2, y, 1)" << "__d_f__d_x__2__d_y__1";
    // An empty side leaves out the fourth argument of limit, while the next row's + is written as
    // a quoted string.
    same("limit", "rLim(rExpr=rVariant:f " + x + " rTo=rNatural:0 rSide=rSide:)", "limit(f, x, 0)");
    same("one-sided limit", "rLim(rExpr=rVariant:f " + x + " rTo=rNatural:0 rSide=rSide:+)", "limit(f, x, 0, '+')");
    // Each of the three values is followed by a comma and a space, also the last, which is why a
    // comma stands before the closing bracket. The two type children choose the brackets
    // independently: close gives a square one, open a round one.
    same("closed linspace",
         "rLinspace(rFromType=rFromType:close rFrom=rNatural:0 rCount=rNatural:100 rTo=rNatural:1 rToType=rToType:close)",
         "@linspace [0, 100, 1, ]");
    same("open linspace",
         "rLinspace(rFromType=rFromType:open rFrom=rNatural:0 rCount=rNatural:100 rTo=rNatural:1 rToType=rToType:open)",
         "@linspace (0, 100, 1, )");
    // Signs and values are matched by position within one rSolveInit: the empty first sign leaves
    // 1 as it is and the second makes -2. The last value is nested in rDecimals and still comes
    // out as plain 4.5.
    same("nsolve",
         "rNumSolve(" + x + " rVariant=rVariant:y "
         "rSolveInit=rSolveInit(rSign=rSign: rSign=rSign:- rValue=rNatural:1 rValue=rNatural:2) "
         "rSolveInit=rSolveInit(rSign=rSign: rSign=rSign: rValue=rNatural:3 rValue=rDecimals(rValue=rValue:4.5)))",
         "@nsolve{ x y } [\r\n1 -2\r\n},\r\n3 4.5\r\n}\r\n]");
    same("output", "rOutput(rVariant=rVariant:t " + x + ")", "@output {tx}");
    same("solve", "rSolve(rVariant=rVariant:t " + x + ")", "@solve{ t x }");
    const QString five = " rExpr=rExpr:1 rExpr=rExpr:2 rExpr=rExpr:3 rExpr=rExpr:4 rExpr=rExpr:5)";
    // Five values in three columns give a full row, 1 2 3, and a short last row, 4 5, without
    // padding.
    same("data", "rData(rCol=rNatural:3" + five, "@data (3){\r\n1 2 3\r\n4 5\r\n}");
    // A column count of 0 gives no row length to break at; the values then stand one to a line.
    same("data of no columns", "rData(rCol=rNatural:0 rExpr=rExpr:1 rExpr=rExpr:2)", "@data (0){\r\n1\r\n2\r\n}");
    same("data with limits", "rData(rCol=rNatural:2 rMaxRow=rNatural:1 rMaxCol=rNatural:1 rExpr=rExpr:1)",
         "@data (2: 1, 1){\r\n1\r\n}");
    same("shape", "rShape(rType=rType:line rVariant=rVariant:t " + x + ")", "line: t x");
    same("keyword statements", "rLine(rStmt=rToFile rStmt=rFromFile rStmt=rCompute rStmt=rModel rStmt=rToLatex)",
         "@to-file ,@from-file ,@compute,@model,@to-latex");
    same("keyed leaf", "rSign:-", "");
    // A rule the emitters don't know gives an empty text, and its children are not emitted either:
    // the x is gone.
    same("rule without a row", "rNothing(rVariant:x)", "");
    QTest::newRow("constants") << "rConst(rConst=rConst:pi rConst=rConst:oo rConst=rConst:E rConst=rConst:I rConst=rConst:i rConst=rConst:j)"
                               << "piooEIII" << "np.pinp.infnp.e1j1j1j" << "np.pinp.infnp.e1j1j1j";
    // nquad calls a range function with the variables that come later in the list, so the range of
    // x takes y and the last range takes nothing. That lets inner bounds depend on outer
    // variables. It returns the value with an error estimate, and [0] picks the value.
    QTest::newRow("integral") << "rInt(rOp=rOp:integrate rExpr=rVariant:f " + x +
                                     " rFrom=rNatural:0 rTo=rNatural:1 rVariant=rVariant:y rFrom=rNatural:0 rTo=rNatural:2)"
                              << "integrate(f, (x, 0, 1), (y, 0, 2))"
                              << "scipy.integrate.nquad(lambda x, y: f, [lambda y: [0, 1], lambda : [0, 2]])[0]"
                              << "scipy.integrate.nquad(lambda x, y: f, [lambda y: [0, 1], lambda : [0, 2]])[0]";
}

void TestFormulaEmitters::rowsOfHandMadeTrees()
{
    QFETCH(QString, written);
    QFETCH(QString, sympy);
    QFETCH(QString, numpy);
    QFETCH(QString, ode);
    Tree t = tree(written);
    QCOMPARE(symPy(t.get()), sympy);
    QCOMPARE(t->toNumPy(false), numpy);
    // The plain emitter has to agree with toNumPy when the flag is clear. All four calls read one
    // tree, so an emitter that changed it would spoil the comparisons after it.
    QCOMPARE(t->toNumPyPlain(), numpy);
    QCOMPARE(t->toNumPy(true), ode);
}

void TestFormulaEmitters::textsOfParsedFormulas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sympy");
    QTest::addColumn<QString>("numpy");
    QTest::addColumn<QString>("ode");

    auto same = [](const char *name, const QString &text, const QString &code) {
        QTest::newRow(name) << text << code << code << code;
    };
    // statements: composite parts come out whole
    same("linspace", "@linspace [0, 100, 10]", "@linspace [0, 100, 10, ]");
    QTest::newRow("linspace of expressions") << "@linspace (-1, 5, 2*pi)" << "@linspace (-1, 5, 2*pi, )"
                                             << "@linspace (-1, 5, 2*np.pi, )" << "@linspace (-1, 5, 2*np.pi, )";
    same("init", "@init { t==0; x==1 }", "@init {\r\nt == 0;\r\nx == 1;\r\n}");
    same("symbols", "@var {t in [0, 10), A 2*3}", "@var{\r\nt in [0, 10),\r\nA 2 X 3\r\n}");
    same("to-shape", "@to-shape { line: t x, points: x y }", "@to-shape {\r\nline: t x,\r\npoints: x y\r\n}");
    same("data", "@data (2){1 2 y x+1}", "@data (2){\r\n1 2\r\ny x+1\r\n}");
    // The NumPy texts have one more line break before the brace than the SymPy text. It has to be
    // spelled out here, because trimmed() in the test removes space at the ends only.
    QTest::newRow("replace") << "@replace {a : b; c : d}" << "@replace {\r\na : b;\r\nc : d;\r\n}"
                             << "@replace {\r\na : b;\r\nc : d;\r\n\r\n}" << "@replace {\r\na : b;\r\nc : d;\r\n\r\n}";
    same("file", "@file \"data.csv\"", "@file \"data.csv\"");
    // toSymPy leaves a space after this keyword, as the row of keyword statements shows. symPyOf
    // goes through text(), which has to drop it; the NumPy texts are trimmed by the test.
    same("to-file is trimmed", "@to-file", "@to-file");
    // expressions
    same("matrix cell", "A[1, 2]", "A[1, 2]");
    same("matrix cell of expressions", "A[n + 1, 2*k]", "A[n+1, 2*k]");
    same("keyword name", "lambda + 1", "lambda_+1");
    same("keyword in a cell", "lambda[1, 2]", "lambda_[1, 2]");
    QTest::newRow("re and im") << "Re(z) + Im(z)" << "re(z)+im(z)" << "np.real(z)+np.imag(z)" << "np.real(z)+np.imag(z)";
    QTest::newRow("imaginary units") << "i*j + I" << "I*I+I" << "1j*1j+1j" << "1j*1j+1j";
    QTest::newRow("inverse") << "A.inv()" << "A.inv()" << "np.linalg.inv(A)" << "np.linalg.inv(A)";
    QTest::newRow("determinant") << "[1, 2; 3, 4].det()" << "Matrix([[1, 2], [3, 4]]).det()"
                                 << "np.linalg.det([[1, 2], [3, 4]])" << "np.linalg.det([[1, 2], [3, 4]])";
    // In the name, a character that can't be part of one becomes its hexadecimal code between
    // underscores: * is 2a, so x**2 turns into x, _2a_, _2a_, 2, together x_2a__2a_2.
    QTest::newRow("derivative of an expression") << "diff(x**2, t, 1) == x" << "diff(x**2, t, 1) == x"
                                                 << "diff(x**2, t, 1) == x" << "__d_x_2a__2a_2__d_t__1 == x";
    // one name per derivative: an identifier that spells like an escape keeps apart from the expression
    QTest::newRow("derivative of x_2a_3") << "diff(x_2a_3, t, 1) == x" << "diff(x_2a_3, t, 1) == x"
                                          << "diff(x_2a_3, t, 1) == x" << "__d_x_5f_2a_5f_3__d_t__1 == x";
    // Here * gives x_2a_3, the very spelling of the identifier in the row before. They differ only
    // because that row's own underscores are escaped as _5f_.
    QTest::newRow("derivative of x*3") << "diff(x*3, t, 1) == x" << "diff(x*3, t, 1) == x"
                                       << "diff(x*3, t, 1) == x" << "__d_x_2a_3__d_t__1 == x";
    QTest::newRow("one integral") << "integrate(x**2, (x, 0, 1))" << "integrate(x**2, (x, 0, 1))"
                                  << "scipy.integrate.nquad(lambda x: x**2, [lambda : [0, 1]])[0]"
                                  << "scipy.integrate.nquad(lambda x: x**2, [lambda : [0, 1]])[0]";
    same("sum", "Sum(k**2, (k, 1, n)).doit()", "Sum(k**2, (k, 1, n)).doit()");
    // NumPy has no logarithm of a free base, so the base is changed by division: log(x, 2) is
    // np.log(x)/np.log(2).
    QTest::newRow("logarithms") << "log(x, 2) + log(x, 10) + log(x)" << "log(x, 2)+log(x, 10)+ln(x)"
                                << "np.log(x)/np.log(2)+np.log(x)/np.log(10)+np.log(x)"
                                << "np.log(x)/np.log(2)+np.log(x)/np.log(10)+np.log(x)";
    // The brackets in 1/(x) matter once the argument is compound: for x+1, the text 1/x+1 would be
    // another value.
    QTest::newRow("cotangents") << "cot(x) - acot(x)" << "cot(x)-acot(x)" << "1/np.tan(x)-np.arctan(1/(x))"
                                << "1/np.tan(x)-np.arctan(1/(x))";
    QTest::newRow("roots") << "pow(x, 1/(3)) * sqrt(x)" << "pow(x, 1/(3))*sqrt(x)" << "np.power(x, 1/(3))*np.sqrt(x)"
                           << "np.power(x, 1/(3))*np.sqrt(x)";
    // free_symbols is a set without a fixed order, so the symbols are sorted by name to settle
    // which component comes first. The key is needed because comparing two symbols with < gives a
    // relation and not a truth value.
    same("gradient", "gradient(u)", "derive_by_array(u, sorted(sympify(u).free_symbols, key=str))");
    same("change", "Delta(x)/Delta(t)", "Delta(x)/Delta(t)");
    same("function call", "f(x, y)", "f(x, y)");
    same("relation", "x <= y", "x<=y");
}

void TestFormulaEmitters::textsOfParsedFormulas()
{
    QFETCH(QString, text);
    QFETCH(QString, sympy);
    QFETCH(QString, numpy);
    QFETCH(QString, ode);
    QCOMPARE(symPyOf(text), sympy);
    QCOMPARE(language()->numPyText(text, false).trimmed(), numpy);
    QCOMPARE(language()->numPyText(text, true).trimmed(), ode);
}

void TestFormulaEmitters::childrenAreAskedForInRowOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asked"); // the leaves the post-mapper sees, in order
    QTest::newRow("equation: right side first") << "a == b" << "b a";
    QTest::newRow("relation: right side first") << "a < b" << "b a";
    QTest::newRow("integral: upper, lower, variable") << "integrate(f, (x, a, b), (y, c, d))" << "f b a x d c y";
    QTest::newRow("derivative: order, variable") << "diff(f, x, 2, y, 3)" << "f 2 x 3 y";
    QTest::newRow("sum: term, then bounds from the last") << "Sum(f, (k, a, b)).doit()" << "f b a k";
    QTest::newRow("replace pair: right side first") << "@replace {a : b}" << "b a";
}

void TestFormulaEmitters::childrenAreAskedForInRowOrder()
{
    QFETCH(QString, text);
    QFETCH(QString, asked);
    Tree root(language()->parseTree(text));
    QVERIFY(root);
    QStringList seen;
    // The mapper returns the text unchanged and only records. It notes leaves alone, since
    // composite nodes pass through it as well and would repeat the texts of their parts.
    root->toSymPy(true, [&seen](OxSymPyNode *n, QString t) {
        if (n->rule == "rVariant" || n->rule == "rNatural")
            seen << t;
        return t;
    });
    QCOMPARE(seen.join(' '), asked);
}

void TestFormulaEmitters::postMapperReplacesChildTexts()
{
    Tree root(language()->parseTree("@linspace [x, 10, 2*x], A[x, 1]"));
    QVERIFY(root);
    // The rule and the whole text are both checked, so A stays and only the variable x changes.
    // Inner parts are mapped before their parent is put together, which is how 2*x becomes 2*y.
    const QString out = root->toSymPy(true, [](OxSymPyNode *n, QString t) {
        return n->rule == "rVariant" && t == "x" ? QString("y") : t;
    });
    // the parts of a statement are emitted, so the mapper reaches them too
    QCOMPARE(out, QString("@linspace [y, 10, 2*y, ],A[y, 1]"));
}

void TestFormulaEmitters::numPyReplaceUsesTheSameFlag()
{
    const QString text = "@replace {diff(x, t, 1) : 1}";
    // The flag has to reach the parts of a pair: a derivative named here must be spelled as in the
    // equations, or the replacement would not match it.
    QCOMPARE(language()->numPyText(text, true), QString("@replace {\r\n__d_x__d_t__1 : 1;\r\n\r\n}"));
    QCOMPARE(language()->numPyText(text, false), QString("@replace {\r\ndiff(x, t, 1) : 1;\r\n\r\n}"));
}

void TestFormulaEmitters::pythonNames()
{
    QCOMPARE(pythonName("lambda"), QString("lambda_"));
    QCOMPARE(pythonName("None"), QString("None_"));
    // A name that already ends in an underscore is no keyword and stays, so lambda and lambda_
    // both end up as lambda_.
    QCOMPARE(pythonName("lambda_"), QString("lambda_"));
    QCOMPARE(pythonName("x1"), QString("x1"));
    // statements keep the name as written
    QCOMPARE(symPyOf("@solve {lambda}"), QString("@solve{ lambda }"));
}

void TestFormulaEmitters::namesAsWritten_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a renamed keyword") << "lambda + lambda" << "2*lambda_" << "2*lambda";
    QTest::newRow("two keywords, in a message too")
        << "lambda*yield" << "lambda_*yield_; name 'yield_' is not defined" << "lambda*yield; name 'yield' is not defined";
    QTest::newRow("longer names stay") << "lambda + lambda_x" << "lambda_ + lambda_x + xlambda_ + lambda__"
                                       << "lambda + lambda_x + xlambda_ + lambda__";
    QTest::newRow("a name of the formula's own stays") << "lambda_ + 1" << "2*lambda_ + 1" << "2*lambda_ + 1";
    QTest::newRow("both spellings are one Python name: it stays") << "lambda + lambda_" << "2*lambda_"
                                                                  << "2*lambda_";
    QTest::newRow("a keyword the formula does not use") << "x + 1" << "lambda_ + x" << "lambda_ + x";
    QTest::newRow("a name in a statement") << "@solve {lambda}" << "lambda_ == 2" << "lambda == 2";
}

void TestFormulaEmitters::namesAsWritten()
{
    QFETCH(QString, formula);
    QFETCH(QString, printed);
    QFETCH(QString, shown);
    Tree root(language()->parseTree(formula));
    QVERIFY(root);
    // The full qualification is needed because inside this class the bare name means the test
    // slot, which hides the function under test.
    QCOMPARE(::com::vorlen::lang::parser::namesAsWritten(printed, {root.get()}), shown);
}

void TestFormulaEmitters::generatedExpressionsAreValidPython()
{
    // Random formulas, each emitted three ways; Python's own parser reads all in one run.
    FormulaMaker maker(28);
    QStringList texts, codes;
    for (int k = 0; k < 400; ++k) {
        const QString text = maker.formula();
        Tree root(language()->parseTree(text));
        QVERIFY2(root, qPrintable("the notation refuses " + text));
        texts << text;
        // Exactly three texts are added per formula, in this order; the division by 3 below relies
        // on it.
        codes << root->text() << root->toNumPy(false) << root->toNumPy(true);
    }
    QString program = "import ast\nfor __k, __c in enumerate([\n";
    for (const QString &c : codes)
        program += literal(c) + ",\n";
    // ast.parse only reads the code, so undefined names don't matter. Python prints the index of a
    // text with a syntax error; another exception ends the program and shows up in error.
    program += "]):\n    try:\n        ast.parse(__c)\n    except SyntaxError:\n        print(__k)\n";
    QString error;
    const QString out = runPython(program, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList bad;
    // An index leads back to its formula: 7 is formula 7 / 3 = 2, and the remainder 1 means its
    // NumPy text with the flag clear.
    for (const QString &k : out.split('\n', Qt::SkipEmptyParts))
        bad << texts.value(k.toInt() / 3) + "  =>  " + codes.value(k.toInt());
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
}

void TestFormulaEmitters::generatedProgramsGiveExpectedValues()
{
    // name, Python lines before (";" between), formula, "s" SymPy or "n" NumPy text, what print shows
    struct Case {
        // The name is also the key under which the result is found again, so it has to be unique
        // and free of colons. The expected text must fit on one line, because the output is split
        // at line breaks.
        const char *name, *before, *formula, *mode, *expected;
    };
    const QVector<Case> cases{
        {"definite integral", "x = Symbol('x')", "integrate(x**2, (x, 0, 1))", "s", "1/3"},
        {"indefinite integral", "x = Symbol('x')", "integrate(x**2, x)", "s", "x**3/3"},
        {"limit", "x = Symbol('x')", "limit(sin(x)/x, x, 0)", "s", "1"},
        {"one-sided limit", "x = Symbol('x')", "limit(1/x, x, 0, '-')", "s", "-oo"},
        {"sum", "k = Symbol('k'); n = Symbol('n')", "Sum(k, (k, 1, 10)).doit()", "s", "55"},
        {"product", "k = Symbol('k')", "Product(k, (k, 1, 5)).doit()", "s", "120"},
        {"determinant", "", "Matrix([[1, 2], [3, 4]]).det()", "s", "-2"},
        {"bracket determinant", "", "[1, 2; 3, 4].det()", "s", "-2"},
        {"derivative", "x = Symbol('x')", "diff(x**3, x, 2)", "s", "6*x"},
        {"mixed derivative", "x = Symbol('x'); y = Symbol('y')", "diff(x**2*y**3, x, 1, y, 2)", "s", "12*x*y"},
        {"simplification", "x = Symbol('x')", "simplify(sin(x)**2 + cos(x)**2)", "s", "1"},
        {"real part", "", "Re(3 + 4*I) + Im(3 + 4*i)", "s", "7"},
        {"imaginary unit", "", "i*j", "s", "-1"},
        {"matrix cell", "A = Matrix([[1, 2, 3], [4, 5, 6]])", "A[1, 2]", "s", "6"},
        {"inverse", "", "Matrix([[1, 2], [3, 4]]).inv()", "s", "Matrix([[-2, 1], [3/2, -1/2]])"},
        {"keyword name", "lambda_ = Symbol('lambda_')", "lambda + 1", "s", "lambda_ + 1"},
        {"gradient", "x = Symbol('x'); y = Symbol('y')", "gradient(x**2*y)", "s", "[2*x*y, x**2]"},
        {"change", "x = Symbol('x'); t = Symbol('t'); Delta = Function('Delta')", "Delta(x)/Delta(t)", "s",
         "Delta(x)/Delta(t)"},
        {"order", "x = Symbol('x')", "O(x**2) + x**3", "s", "O(x**2)"},
        {"numeric integral", "", "integrate(x**2, (x, 0, 1))", "n", "0.333333"},
        {"numeric double integral", "", "integrate(x*y, (x, 0, 1), (y, 0, 2))", "n", "1.0"},
        {"numeric dependent bounds", "", "Integral(1, (x, 0, y), (y, 0, 1))", "n", "0.5"},
        {"numeric logarithms", "x = 8.0", "log(x, 2) + log(100, 10) + ln(E)", "n", "6.0"},
        {"numeric determinant", "", "Matrix([[1, 2], [3, 4]]).det()", "n", "-2.0"},
        {"numeric inverse", "", "Matrix([[1, 2], [3, 4]]).inv()", "n", "[[-2.0, 1.0], [1.5, -0.5]]"},
        {"numeric infinity", "", "-oo", "n", "-inf"},
        {"numeric euler", "", "Re(E**(i*pi))", "n", "-1.0"},
        {"numeric imaginary part", "", "Im(3 + 4*j)", "n", "4.0"},
        {"numeric matrix cell", "A = np.array([[1, 2, 3], [4, 5, 6]])", "A[1, 2]", "n", "6"},
        {"numeric trigonometry", "x = 0.5", "cot(x)*tan(x) + acot(1)*4/pi + asin(1)*2/pi", "n", "3.0"},
        {"numeric root", "x = 27.0", "pow(x, 1/(3)) + sqrt(16)", "n", "7.0"},
        {"numeric norm", "v = np.array([3.0, 4.0])", "(v).norm()", "n", "5.0"},
        {"numeric transpose", "", "Matrix([[1, 2], [3, 4]]).T", "n", "[[1.0, 3.0], [2.0, 4.0]]"},
    };
    QString program = imports;
    // Floats are rounded to six places so that the last digits of a computation don't decide: 1/3
    // prints as 0.333333. Arrays become plain lists, and NumPy floats inside lists become Python
    // floats, so that the text doesn't depend on how NumPy writes its own types.
    program += "def __show(v):\n"
               "    if isinstance(v, np.ndarray):\n"
               "        return str(np.round(v.astype(float), 6).tolist())\n"
               "    if isinstance(v, (float, np.floating)):\n"
               "        return str(round(float(v), 6))\n"
               "    if isinstance(v, (list, tuple)):\n"
               "        return str([float(e) if isinstance(e, (float, np.floating)) else e for e in v])\n"
               "    return str(v)\n\n";
    for (const Case &c : cases) {
        const QString code = QString(c.mode) == "s" ? symPyOf(c.formula) : language()->numPyText(c.formula, false);
        QVERIFY2(!code.isEmpty() && code != "(does not parse)", c.formula);
        // Each case has its own try, so a failing one prints its exception as its value and the
        // others still run. They share one set of global variables, though, so a case has to set
        // the names it relies on in its own lines.
        program += "try:\n";
        for (const QString &line : QString(c.before).split("; ", Qt::SkipEmptyParts))
            program += "    " + line + "\n";
        program += "    print(" + literal(c.name) + " + ':' + __show(" + code + "))\n";
        program += "except Exception as __e:\n    print(" + literal(c.name) + " + ':error ' + repr(__e))\n";
    }
    // A solve and an nsolve block as the solve operations write them.
    const QString left = symPyOf("x**2 - 2*y"), right = symPyOf("0");
    Tree equation(language()->parseTree("x + y == 4"));
    QVERIFY(equation);
    OxSymPyNode *eq = equation->findAll([](OxSymPyNode *n) { return n->rule == "rEquation"; }).value(0);
    QVERIFY(eq);
    // The numeric cases have left x as the number 27.0, so it has to become a symbol again before
    // the equations are built.
    program += "x = Symbol('x')\ny = Symbol('y')\n";
    program += "__eq0 = " + left + " - " + right + "\n";
    // An equation enters as left minus right, which solve takes to be zero: x + y == 4 becomes x+y
    // - 4. With y = x**2/2 from the first equation this gives x**2 + 2*x - 8 = 0, so x is -4 or 2
    // and y is 8 or 2.
    program += "__eq1 = " + eq->child(0)->text() + " - " + eq->child(1)->text() + "\n";
    program += "__r = solve([ __eq0, __eq1 ], [ x, y ])\n";
    // Sorting makes the printed order independent of the order in which solve finds the solutions.
    program += "print('solve:' + str(sorted(__r)))\n";
    // Starting from (1, 1), the numeric solver has to reach the solution (2, 2) and not (-4, 8).
    // Its result is a column matrix, hence the two indices per value.
    program += "__r = nsolve([ __eq0, __eq1 ], [ x, y ], (1, 1))\n";
    program += "print('nsolve:' + str([round(float(__r[0, 0]), 6), round(float(__r[1, 0]), 6)]))\n";

    QString error;
    const QString out = runPython(program, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error + "\n" + program));
    QHash<QString, QString> printed;
    // Only the first colon separates name and value, so a value, such as the text of an exception,
    // may contain colons itself.
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
        printed.insert(line.section(':', 0, 0), line.section(':', 1));
    // A name missing from the output gives an empty string, which no case expects, so a case that
    // printed nothing fails as well.
    for (const Case &c : cases)
        QVERIFY2(printed.value(c.name) == c.expected,
                 qPrintable(QString(c.name) + ": " + printed.value(c.name) + " (wanted " + c.expected + ")"));
    QCOMPARE(printed.value("solve"), QString("[(-4, 8), (2, 2)]"));
    QCOMPARE(printed.value("nsolve"), QString("[2.0, 2.0]"));
}

QTEST_GUILESS_MAIN(TestFormulaEmitters)
#include "tst_formulaemitters.moc"
