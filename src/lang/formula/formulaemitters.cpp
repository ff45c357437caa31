/*
 * Turns one node of a formula tree into Python text, for SymPy or for NumPy and SciPy, by finding
 * a function, a "row", under the node's rule name. A row picks its children by key or by position,
 * gets their text from the recursion it is handed and sets fixed text around them. A NumPy lookup
 * that finds no row falls back to the SymPy row but keeps the caller's recursion, so the children
 * still come out in the caller's dialect. Both tables are built on first use, and rows keep no
 * state between nodes. Identifiers that are Python keywords are renamed on the way out;
 * namesAsWritten undoes that in text Python printed.
 */
#include "lang/formula/formulaemitters.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

using Row = std::function<QString(OxSymPyNode *, const NodeRecursion &)>;

// Joins the nodes' stored text without asking the recursion, so nothing is renamed or post-mapped:
// a variable "lambda" stays "lambda" here. A composite node, whose own text is empty, adds nothing
// but its separator.
QString textsOf(const NodeList &nodes, const QString &separator = QString())
{
    QString out;
    for (int i = 0; i < nodes.size(); ++i) {
        if (i > 0)
            out += separator;
        out += nodes.at(i)->nodeText;
    }
    return out;
}

// Asks the recursion once for each node, in list order, and joins the results. Use this one rather
// than textsOf wherever the text must be valid Python, since renaming and constants are handled in
// the rows the recursion reaches.
QString mappedJoin(const NodeList &nodes, const NodeRecursion &r, const QString &separator = QString())
{
    QString out;
    for (int i = 0; i < nodes.size(); ++i) {
        if (i > 0)
            out += separator;
        out += r(nodes.at(i));
    }
    return out;
}

// A leaf's own text, a subtree's emitted text: the text field of a composite
// node is empty, so the statement rows would drop expressions such as the
// bounds of "@linspace" or the equations of "@init".
QString piece(OxSymPyNode *node, const NodeRecursion &r)
{
    // The leaf branch bypasses r, so a leaf identifier keeps the formula's spelling where r would
    // give its Python name. That suits the "@" statements, which are written in the notation.
    return node->children.isEmpty() ? node->nodeText : r(node);
}

// mappedJoin with piece in place of r: leaves give their stored text, subtrees their emitted text.
// An empty list gives "", so an optional part can be passed without a test.
QString piecesOf(const NodeList &nodes, const NodeRecursion &r, const QString &separator = QString())
{
    QString out;
    for (int i = 0; i < nodes.size(); ++i) {
        if (i > 0)
            out += separator;
        out += piece(nodes.at(i), r);
    }
    return out;
}

// The child at a position the grammar guarantees; "" if a hand-made tree lacks it.
QString mappedAt(OxSymPyNode *node, int index, const NodeRecursion &r)
{
    // value() gives a null pointer for an index outside the list, where at() would assert, so rows
    // may ask for optional positions freely.
    OxSymPyNode *c = node->children.value(index);
    return c ? r(c) : QString();
}

// Several rExpr children would run together here, with no separator between them. Rows whose
// expressions form a list, such as calls and arrays, join them with ", " themselves.
QString expr(OxSymPyNode *n, const NodeRecursion &r) { return mappedJoin(n->childrenByKey("rExpr"), r); }

// name + "(" + the expression + close.
Row call(const QString &name, const QString &close = ")")
{
    // The name passed in must already end in its opening parenthesis, as "sqrt(" does. The close
    // may carry more than a parenthesis: "log(" with ", 10)" turns x into "log(x, 10)".
    return [name, close](OxSymPyNode *n, const NodeRecursion &r) { return name + expr(n, r) + close; };
}

// name + "(" + the expression, then before + child + after for each child of the key, then ")":
// roots and logarithms with their optional exponents and bases.
Row callWithEach(const QString &name, const char *key, const QString &before, const QString &after = QString())
{
    // The lambda copies the key as a bare pointer and outlives this call inside a static table, so
    // the key has to be a string literal. Traced for rRootOf with x and exponent 3: "pow(x" + ",
    // 1/(" + "3" + ")" + ")" gives "pow(x, 1/(3))". With no child of the key only the expression
    // and the final ")" are written, as in "log(x)".
    return [=](OxSymPyNode *n, const NodeRecursion &r) {
        QString out = name + expr(n, r);
        for (OxSymPyNode *c : n->childrenByKey(key))
            out += before + r(c) + after;
        return out + ")";
    };
}

// Picks the bracket for an interval end: the text "open" gives the open form, any other text the
// closed one. No child of the key gives "", so an end without a type gets no bracket.
QString brackets(OxSymPyNode *n, const char *key, const char *open, const char *closed)
{
    QString out;
    for (OxSymPyNode *c : n->childrenByKey(key))
        out += c->nodeText == "open" ? open : closed;
    return out;
}

// "{", then the children one per line with "," after all but the last, then "}".
QString block(const QString &head, const NodeList &items, const NodeRecursion &r)
{
    // Two items a and b give "{", "a,", "b" and "}" on four lines; an empty list gives just the
    // two braces on separate lines.
    QString out = head + "{";
    for (int i = 0; i < items.size(); ++i)
        out += (i > 0 ? ",\r\n" : "\r\n") + piece(items.at(i), r);
    return out + "\r\n}";
}

// The number of variables of an integral (triples after the operator and the
// integrand) or of a derivative (pairs after the expression and the mark).
int integralVariables(OxSymPyNode *n) { return qMax(0, (n->childCount() - 2) / 3); }
// Four children make one variable and six make two. Integer division drops an incomplete last
// pair, and qMax keeps a node with fewer than two children from giving a negative count.
int derivativeVariables(OxSymPyNode *n) { return qMax(0, (n->childCount() - 2) / 2); }

// Read in both directions, by relationOperator and relationWord, so each word and each operator
// may stand here only once. Equality is absent because the rEquation row writes "==" itself.
const QVector<QPair<QString, QString>> &relations()
{
    static const QVector<QPair<QString, QString>> pairs{
        {"ne", "!="}, {"lt", "<"}, {"le", "<="}, {"gt", ">"}, {"ge", ">="}};
    return pairs;
}

// gradient has no SymPy name of its own: the derivatives by every free symbol of its argument.
QString freeSymbolsOf(const QString &u) { return "sorted(sympify(" + u + ").free_symbols, key=str)"; }

// The name is compared by its stored text but written through r, so an ordinary function gets the
// same renaming as a variable. Arguments are joined with ", ", and a call without any gives "f()".
QString funcCall(OxSymPyNode *n, const NodeRecursion &r)
{
    const NodeList names = n->childrenByKey("rVariant");
    const QString name = names.isEmpty() ? QString() : names.first()->nodeText;
    // "Delta" is a change (the catalogue's "变化量"), a function SymPy does not define: it stays
    // a call, like any other user function.
    if (name == "gradient") {
        // Mapped once and written twice. For x*y the result is "derive_by_array(x*y,
        // sorted(sympify(x*y).free_symbols, key=str))"; the sorting matters because free_symbols
        // is a set, which has no fixed order, and the components must come out in the same order
        // each time.
        const QString u = mappedAt(n, 1, r);
        return "derive_by_array(" + u + ", " + freeSymbolsOf(u) + ")";
    }
    return mappedJoin(names, r) + "(" + mappedJoin(n->childrenByKey("rExpr"), r, ", ") + ")";
}

QString data(OxSymPyNode *n, const NodeRecursion &r)
{
    const NodeList cols = n->childrenByKey("rCol");
    const NodeList maxRows = n->childrenByKey("rMaxRow");
    const NodeList maxCols = n->childrenByKey("rMaxCol");
    QString out = "@data (" + textsOf(cols);
    // The limits are written only if a row limit exists. Without a column limit the row limit
    // serves for both: a limit of 10 alone gives ": 10, 10".
    if (!maxRows.isEmpty())
        out += ": " + maxRows.first()->nodeText + ", " + maxCols.value(0, maxRows.first())->nodeText;
    out += "){";
    // No count, or 0, puts every entry on a line of its own.
    const qint64 columns = cols.isEmpty() ? 1 : qMax<qint64>(1, cols.last()->nodeText.toLongLong());
    const NodeList entries = n->childrenByKey("rExpr");
    // A new line starts at each multiple of the column count. With 3 columns and 7 entries that is
    // before entries 0, 3 and 6; the others follow after a space. The count is at least 1 here, so
    // the remainder is never taken by zero, and text that is no number counts as 1.
    for (int j = 0; j < entries.size(); ++j)
        out += (j % columns == 0 ? "\r\n" : " ") + piece(entries.at(j), r);
    return out + "\r\n}";
}

// Signs and values come from two separate lists and are paired by position: the sign at i goes
// before the value at i. Values beyond the last sign are written without one.
QString solveInit(OxSymPyNode *n, const NodeRecursion &r)
{
    const NodeList signs = n->childrenByKey("rSign");
    const NodeList values = n->childrenByKey("rValue");
    QString out;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += " ";
        out += (i < signs.size() ? signs.at(i)->nodeText : QString()) + r(values.at(i));
    }
    return out + "\r\n}";
}

// Child 0 holds the name of the function to call, and from child 2 on each variable takes three
// places: variable, lower bound, upper bound. The children "integrate", f, x, 0, 1 give
// "integrate(f, (x, 0, 1))"; three more children add a second tuple.
QString integral(OxSymPyNode *n, const NodeRecursion &r)
{
    QString out = (n->childCount() > 0 ? n->child(0)->nodeText : QString()) + "(" + expr(n, r);
    for (int k = 0; k < integralVariables(n); ++k) {
        // The upper bound is asked for before the lower one, and the variable last. The written
        // order differs, so the texts are kept in locals; a post-mapper with effects of its own
        // would notice a change in this order.
        const QString to = mappedAt(n, 4 + 3 * k, r);
        const QString from = mappedAt(n, 3 + 3 * k, r);
        out += ", (" + mappedAt(n, 2 + 3 * k, r) + ", " + from + ", " + to + ")";
    }
    return out + ")";
}

// From child 2 on, variables and orders alternate. With an empty mark, f by x twice and by y once
// gives "diff(f, x, 2, y, 1)". If there are several marks the last one counts, and its text goes
// before every order.
QString derivative(OxSymPyNode *n, const NodeRecursion &r)
{
    const NodeList marks = n->childrenByKey("rPatial");
    const QString mark = marks.isEmpty() ? QString() : marks.last()->nodeText;
    QString out = "diff(" + expr(n, r);
    for (int k = 0; k < derivativeVariables(n); ++k) {
        const QString order = mappedAt(n, 3 + 2 * k, r);
        out += ", " + mappedAt(n, 2 + 2 * k, r) + ", " + mark + order;
    }
    return out + ")";
}

// Builds the arguments in the order SymPy's limit takes them: expression, variable, target,
// direction. An approach from the right to 0 gives "limit(f, x, 0, '+')".
QString limit(OxSymPyNode *n, const NodeRecursion &r)
{
    QString out = "limit(" + expr(n, r);
    for (OxSymPyNode *v : n->childrenByKey("rVariant"))
        out += ", " + r(v);
    for (OxSymPyNode *t : n->childrenByKey("rTo"))
        out += ", " + r(t);
    // The side is a string argument in Python, hence the quotes. An empty side is left out,
    // because '' is no direction SymPy accepts; its own default then applies.
    for (OxSymPyNode *s : n->childrenByKey("rSide"))
        if (!s->nodeText.isEmpty())
            out += ", '" + s->nodeText + "'";
    return out + ")";
}

// Sum and Product: the term, then the index with its bounds; the bounds are asked for last first.
Row bigOperator(const QString &name)
{
    return [name](OxSymPyNode *n, const NodeRecursion &r) {
        // Children are the term, the index, the lower and the upper bound. The term k**2 with k
        // from 1 to n gives "Sum(k**2, (k, 1, n)).doit()"; without doit() SymPy would keep the sum
        // unevaluated.
        const QString term = mappedAt(n, 0, r);
        const QString to = mappedAt(n, 3, r);
        const QString from = mappedAt(n, 2, r);
        return name + "(" + term + ", (" + mappedAt(n, 1, r) + ", " + from + ", " + to + ")).doit()";
    };
}

// For statements that are a bare word: the node's children are ignored and the recursion is not
// run.
Row literal(const QString &text)
{
    return [text](OxSymPyNode *, const NodeRecursion &) { return text; };
}

// Names are taken as stored and not through r, so a statement lists them as the formula spells
// them: "@solve{ x lambda }", not "lambda_".
Row variableList(const QString &head, const QString &separator, const QString &tail)
{
    return [head, separator, tail](OxSymPyNode *n, const NodeRecursion &) {
        return head + textsOf(n->childrenByKey("rVariant"), separator) + tail;
    };
}

// An entry that is itself an array comes back from r already in brackets, so nesting needs no code
// of its own: "[[1, 2], [3, 4]]" is the form that both Matrix(...) and np.array(...) take.
Row list()
{
    return [](OxSymPyNode *n, const NodeRecursion &r) { return "[" + mappedJoin(n->childrenByKey("rExpr"), r, ", ") + "]"; };
}

// A constant missing from the map is written as it stands, so a table lists only the spellings it
// changes. The SymPy row leaves "pi" alone; the NumPy row turns it into "np.pi".
Row constants(const QHash<QString, QString> &names)
{
    return [names](OxSymPyNode *n, const NodeRecursion &) {
        QString out;
        for (OxSymPyNode *c : n->childrenByKey("rConst"))
            out += names.value(c->nodeText, c->nodeText);
        return out;
    };
}

// Keyed by the exact rule name. A new grammar rule needs an entry here, or its node and everything
// below it vanish from the output without an error.
const QHash<QString, Row> &symPyRows()
{
    static const QHash<QString, Row> rows{
        // statements, written in the notation
        {"rLines", [](OxSymPyNode *n, const NodeRecursion &r) { return mappedJoin(n->children, r, ";\r\n"); }},
        {"rLine", [](OxSymPyNode *n, const NodeRecursion &r) { return mappedJoin(n->children, r, ","); }},
        {"rLinspace",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             return "@linspace " + brackets(n, "rFromType", "(", "[") + piecesOf(n->childrenByKey("rFrom"), r) + ", " +
                    piecesOf(n->childrenByKey("rCount"), r) + ", " + piecesOf(n->childrenByKey("rTo"), r) + ", " +
                    brackets(n, "rToType", ")", "]");
         }},
        {"rSymbol",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             // The interval and the dimensions are independent, optional additions to the name. A
             // symbol with both comes out like "A in [0, 1) 2 X 3"; the presence of rFromType
             // alone decides whether the interval is written.
             QString out = textsOf(n->childrenByKey("rVariant"));
             if (!n->childrenByKey("rFromType").isEmpty())
                 out += " in " + brackets(n, "rFromType", "(", "[") + piecesOf(n->childrenByKey("rFrom"), r) + ", " +
                        piecesOf(n->childrenByKey("rTo"), r) + brackets(n, "rToType", ")", "]");
             if (!n->childrenByKey("rRow").isEmpty())
                 out += " " + piecesOf(n->childrenByKey("rRow"), r) + " X " + piecesOf(n->childrenByKey("rCol"), r);
             return out;
         }},
        {"rSymbols",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             return block(textsOf(n->childrenByKey("rType")), n->childrenByKey("rSymbol"), r);
         }},
        {"rInitial",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             // Every equation ends in ";" here, the last one too, unlike in block(), which puts
             // its separator only between items.
             QString out = "@init {\r\n";
             for (OxSymPyNode *e : n->childrenByKey("rEquation"))
                 out += piece(e, r) + ";\r\n";
             return out + "}";
         }},
        {"rShape",
         [](OxSymPyNode *n, const NodeRecursion &) {
             QString out = textsOf(n->childrenByKey("rType")) + ":";
             for (OxSymPyNode *v : n->childrenByKey("rVariant"))
                 out += " " + v->nodeText;
             return out;
         }},
        {"rToShape",
         [](OxSymPyNode *n, const NodeRecursion &r) { return block("@to-shape ", n->childrenByKey("rShape"), r); }},
        {"rToFile", literal("@to-file ")},
        {"rFromFile", literal("@from-file ")},
        {"rDataFile", [](OxSymPyNode *n, const NodeRecursion &) { return "@file " + n->nodeText; }},
        {"rData", data},
        {"rOutput", variableList("@output {", QString(), "}")},
        {"rInput", variableList("@input {", QString(), "}")},
        {"rSolve", variableList("@solve{ ", " ", " }")},
        {"rNumSolve",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             return "@nsolve{ " + textsOf(n->childrenByKey("rVariant"), " ") + " } [\r\n" +
                    mappedJoin(n->childrenByKey("rSolveInit"), r, ",\r\n") + "\r\n]";
         }},
        {"rSolveInit", solveInit},
        {"rReplace",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             QString out = "@replace {\r\n";
             for (OxSymPyNode *p : n->childrenByKey("rReplacePair"))
                 out += r(p) + ";\r\n";
             return out + "}";
         }},
        {"rReplacePair",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             const QString to = mappedAt(n, 1, r);
             return mappedAt(n, 0, r) + " : " + to;
         }},
        {"rCompute", literal("@compute")},
        {"rModel", literal("@model")},
        {"rToLatex", literal("@to-latex")},
        // expressions
        {"rMatrixCell",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             // A[i, j] indexes a SymPy matrix and a NumPy array alike.
             return mappedJoin(n->childrenByKey("rVariant"), r) + "[" + piecesOf(n->childrenByKey("rRow"), r) + ", " +
                    piecesOf(n->childrenByKey("rCol"), r) + "]";
         }},
        {"rGroup",
         [](OxSymPyNode *n, const NodeRecursion &r) { return QString("{\r\n") + mappedAt(n, 0, r) + "\r\n}"; }},
        {"rEquation",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             const QString right = mappedAt(n, 1, r); // the right side is asked for first
             return mappedAt(n, 0, r) + " == " + right;
         }},
        {"rInequation",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             // Child 1 holds the relation as a word, so x, "le" and 1 give "x<=1". A word that
             // relations() does not list adds nothing between the two sides.
             const QString right = mappedAt(n, 2, r);
             const QString op = n->childCount() > 1 ? relationOperator(n->child(1)->nodeText) : QString();
             return mappedAt(n, 0, r) + op + right;
         }},
        {"rExpr",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             // The terms are the children without a key: the first one, then the following parts,
             // which bring their own operators. Sign "-" with children x and "+y" gives "-x+y". A
             // child under any other key would not be written.
             return textsOf(n->childrenByKey("rSign")) + mappedJoin(n->childrenByKey(""), r);
         }},
        {"rExprRight",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             // The operator comes first and the operand's own sign second, so adding a negative
             // term gives "+-y", which Python reads as adding the negated y.
             return textsOf(n->childrenByKey("rOp")) + textsOf(n->childrenByKey("rSign")) +
                    mappedJoin(n->childrenByKey("rMulti"), r);
         }},
        {"rMulti",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             // Operators and operands are fetched as two lists and paired by position, up to the
             // end of the shorter one. First a, then "*" with b and "/" with c, gives "a*b/c".
             QString out = mappedJoin(n->childrenByKey("rFirst"), r);
             const NodeList ops = n->childrenByKey("rOp");
             const NodeList operands = n->childrenByKey("rRightFirstExpr");
             for (int i = 0; i < ops.size() && i < operands.size(); ++i)
                 out += ops.at(i)->nodeText + r(operands.at(i));
             return out;
         }},
        {"rRightFirstExpr",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             // An exponent is a nested node of the same rule and brings its own sign, as in
             // "x**-2". A tower comes out as "x**y**z", which Python groups from the right just as
             // the nesting does. A sign on the base stays outside the power: "-x**2" is the
             // negated square.
             QString out = textsOf(n->childrenByKey("rSign")) + mappedJoin(n->childrenByKey("rSingleExpr"), r);
             for (OxSymPyNode *e : n->childrenByKey("rRightFirstExpr"))
                 out += "**" + r(e);
             return out;
         }},
        {"rInInt",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             // The variables follow as plain arguments without bounds, as in "integrate(f, x)",
             // which SymPy takes as an indefinite integral.
             QString out = "integrate(" + expr(n, r);
             for (OxSymPyNode *v : n->childrenByKey("rVariant"))
                 out += ", " + r(v);
             return out + ")";
         }},
        {"rInt", integral},
        {"rDerivative", derivative},
        {"rRootOf", callWithEach("pow(", "rExponent", ", 1/(", ")")},
        {"rRootOf2", call("sqrt(")},
        {"rLn", call("ln(")},
        {"rLg", call("log(", ", 10)")},
        {"rLog", callWithEach("log(", "rBase", ", ")},
        {"rExp", call("exp(")},
        {"rSin", call("sin(")},
        {"rCos", call("cos(")},
        {"rTan", call("tan(")},
        {"rCot", call("cot(")},
        {"rArcsin", call("asin(")},
        {"rArccos", call("acos(")},
        {"rArctan", call("atan(")},
        {"rArccot", call("acot(")},
        {"rO",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             return textsOf(n->childrenByKey("rOp")) + "(" + expr(n, r) + ")";
         }},
        {"rLim", limit},
        {"rAbs", call("abs(")},
        {"rNorm", call("(", ").norm()")},
        {"rRe", call("re(")},
        {"rIm", call("im(")},
        {"rParenthesesUnit", call("(")},
        {"rRealDimDet",
         [](OxSymPyNode *n, const NodeRecursion &r) { return "Matrix(" + mappedAt(n, 0, r) + ").det()"; }},
        {"rRealDimMatrix", [](OxSymPyNode *n, const NodeRecursion &r) { return "Matrix(" + mappedAt(n, 0, r) + ")"; }},
        {"rArrayT", list()},
        {"rArray", list()},
        {"rArrayOfArray", list()},
        {"rMatArray", list()},
        {"rMatArrayOfArray", list()},
        {"rTranspose",
         [](OxSymPyNode *n, const NodeRecursion &r) { return mappedJoin(n->childrenByKey("rMaybeMatrix"), r) + ".T"; }},
        {"rInv",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             return mappedJoin(n->childrenByKey("rMaybeMatrix"), r) + ".inv()";
         }},
        // SymPy's imaginary unit is I; i and j are its other spellings in the notation.
        {"rConst", constants({{"i", "I"}, {"j", "I"}})},
        {"rVariant", [](OxSymPyNode *n, const NodeRecursion &) { return pythonName(n->nodeText); }},
        {"rFuncCall", funcCall},
        {"rSum", bigOperator("Sum")},
        {"rProduct", bigOperator("Product")},
        {"rNatural", [](OxSymPyNode *n, const NodeRecursion &) { return n->nodeText; }},
        {"rDecimals", [](OxSymPyNode *n, const NodeRecursion &) { return textsOf(n->childrenByKey("rValue")); }},
    };
    return rows;
}

// One piece of a "__d_" name: ASCII letters and digits as they are, every other character,
// "_" included, as "_" + its code in hexadecimal + "_". Within a piece "_" is then always
// followed by a hex digit, while the separators between pieces begin with "__", so two
// different derivatives never share a name (x_2a_3 and x*3 differ).
QString namePiece(const QString &text)
{
    // "x+1" becomes "x_2b_1", and an underscore becomes "_5f_". The test for codes below 128 is
    // needed because isLetterOrNumber also accepts letters outside ASCII. The code is taken per
    // UTF-16 unit, so a character beyond the basic plane gives two groups.
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            out += c;
        else
            out += "_" + QString::number(c.unicode(), 16) + "_";
    }
    return out;
}

// The "__d_" name of a derivative, the variable of a differential-equation
// system: a Python name whatever the expression (x**2 too).
QString derivativeName(OxSymPyNode *n, const NodeRecursion &r)
{
    // The derivative of y by x of order 1 gives "__d_y__d_x__1"; each further variable adds
    // another "__d_" group. The same derivative must give the same name wherever it occurs in the
    // system, so the name is built from the mapped texts alone.
    QString name = "__d_" + namePiece(expr(n, r));
    for (int k = 0; k < derivativeVariables(n); ++k) {
        const QString order = mappedAt(n, 3 + 2 * k, r);
        name += "__d_" + namePiece(mappedAt(n, 2 + 2 * k, r)) + "__" + namePiece(order);
    }
    return name;
}

// The integrand's lambda lists the variables in tree order, and nquad matches its ranges to them
// one by one. For x from 0 to y and y from 0 to 1 the text is "scipy.integrate.nquad(lambda x, y:
// f, [lambda y: [0, y], lambda : [0, 1]])[0]". The final [0] takes the value, as nquad returns it
// together with an error estimate.
QString nquad(OxSymPyNode *n, const NodeRecursion &r)
{
    const int count = integralVariables(n);
    QStringList variables;
    for (int k = 0; k < count; ++k)
        variables << mappedAt(n, 2 + 3 * k, r);
    QString out = "scipy.integrate.nquad(lambda " + variables.join(", ") + ": " + expr(n, r) + ", [";
    for (int k = 0; k < count; ++k) {
        // the bounds of a variable may depend on the variables integrated after it
        QStringList later;
        // nquad calls the range function of variable k with the values of the variables after it,
        // so the lambda must name exactly those, in the same order. The last variable has none and
        // gets an empty parameter list.
        for (int m = k + 1; m < count; ++m)
            later << mappedAt(n, 2 + 3 * m, r);
        const QString to = mappedAt(n, 4 + 3 * k, r);
        const QString from = mappedAt(n, 3 + 3 * k, r);
        out += (k > 0 ? ", lambda " : "lambda ") + later.join(", ") + ": [" + from + ", " + to + "]";
    }
    return out + "])[0]";
}

using NumRow = std::function<QString(bool, OxSymPyNode *, const NodeRecursion &)>;

// Adapts a row that does not depend on the derivative flag. Only rows that start a NumPy pass of
// their own, such as rReplace, need to see it.
NumRow plain(const Row &row)
{
    return [row](bool, OxSymPyNode *n, const NodeRecursion &r) { return row(n, r); };
}

// The close can finish an outer expression as well: rLg gives "np.log(x)/np.log(10)", and rArccot
// needs two parentheses for "np.arctan(1/(x))".
NumRow numCall(const QString &name, const QString &close = ")") { return plain(call(name, close)); }

// Where the NumPy text differs from the SymPy text.
const QHash<QString, NumRow> &numPyRows()
{
    // A row here wins over the SymPy row of the same rule, so an entry is needed only where the
    // SymPy text would not do for arrays and numbers.
    static const QHash<QString, NumRow> rows{
        {"rInt", plain(nquad)},
        {"rRootOf", plain(callWithEach("np.power(", "rExponent", ", 1/(", ")"))},
        {"rRootOf2", numCall("np.sqrt(")},
        {"rLn", numCall("np.log(")},
        {"rLg", numCall("np.log(", ")/np.log(10)")},
        {"rLog", plain(callWithEach("np.log(", "rBase", ")/np.log("))},
        {"rExp", numCall("np.exp(")},
        {"rSin", numCall("np.sin(")},
        {"rCos", numCall("np.cos(")},
        {"rTan", numCall("np.tan(")},
        {"rCot", numCall("1/np.tan(")},
        {"rArcsin", numCall("np.arcsin(")},
        {"rArccos", numCall("np.arccos(")},
        {"rArctan", numCall("np.arctan(")},
        {"rArccot", numCall("np.arctan(1/(", "))")},
        {"rNorm", numCall("np.linalg.norm(")},
        {"rRe", numCall("np.real(")},
        {"rIm", numCall("np.imag(")},
        {"rRealDimDet",
         [](bool, OxSymPyNode *n, const NodeRecursion &r) { return "np.linalg.det(" + mappedAt(n, 0, r) + ")"; }},
        {"rRealDimMatrix",
         [](bool, OxSymPyNode *n, const NodeRecursion &r) { return "np.array(" + mappedAt(n, 0, r) + ")"; }},
        // A NumPy array has no inv method.
        {"rInv",
         [](bool, OxSymPyNode *n, const NodeRecursion &r) {
             return "np.linalg.inv(" + mappedJoin(n->childrenByKey("rMaybeMatrix"), r) + ")";
         }},
        // NumPy has pi, e and inf; the imaginary unit is Python's 1j.
        {"rConst",
         plain(constants({{"pi", "np.pi"}, {"oo", "np.inf"}, {"E", "np.e"}, {"I", "1j"}, {"i", "1j"}, {"j", "1j"}}))},
        {"rReplace",
         [](bool flag, OxSymPyNode *n, const NodeRecursion &) {
             // Each pair goes through its own toNumPy call instead of r, and the flag must be
             // handed on: otherwise a derivative inside a replacement would lose its "__d_" name.
             QString out = "@replace {\r\n";
             for (OxSymPyNode *p : n->childrenByKey("rReplacePair"))
                 out += p->toNumPy(flag) + ";\r\n";
             return out + "\r\n}";
         }},
        {"rReplacePair",
         [](bool flag, OxSymPyNode *n, const NodeRecursion &) {
             // Either side may be absent from a hand-made tree; the null tests then leave that
             // side empty and keep the " : ".
             OxSymPyNode *from = n->children.value(0);
             OxSymPyNode *to = n->children.value(1);
             return (from ? from->toNumPy(flag) : QString()) + " : " + (to ? to->toNumPy(flag) : QString());
         }},
    };
    return rows;
}

} // namespace

QString relationOperator(const QString &word)
{
    for (const auto &p : relations())
        if (p.first == word)
            return p.second;
    return QString();
}

QString relationWord(const QString &op)
{
    for (const auto &p : relations())
        if (p.second == op)
            return p.first;
    return QString();
}

QString pythonName(const QString &identifier)
{
    // The match is exact and respects case: "True" becomes "True_", while "true" stays. Words such
    // as "match", which Python reserves only in certain places, are valid names and need no entry.
    static const QSet<QString> keywords{"False", "None",   "True",     "and",    "as",     "assert", "async",
                                        "await", "break",  "class",    "continue", "def",  "del",    "elif",
                                        "else",  "except", "finally",  "for",    "from",   "global", "if",
                                        "import", "in",    "is",       "lambda", "nonlocal", "not",  "or",
                                        "pass",  "raise",  "return",   "try",    "while",  "with",   "yield"};
    return keywords.contains(identifier) ? identifier + "_" : identifier;
}

QString namesAsWritten(const QString &pythonText, const NodeList &roots)
{
    QSet<QString> written;
    walkNodes(roots, [&written](OxSymPyNode *n) {
        // A name counts whether the node has the rule or only the key. Composite nodes can add an
        // empty text, which has no effect since pythonName returns it unchanged.
        if (n->rule == QLatin1String("rVariant") || n->key == QLatin1String("rVariant"))
            written.insert(n->nodeText);
        return false;
    });
    QHash<QString, QString> back;
    for (const QString &name : written) {
        // Keeps only names that were really renamed and whose new name no formula uses. With
        // "lambda" and "x" written, the map is "lambda_" to "lambda"; with "lambda" and "lambda_"
        // both written it stays empty.
        const QString python = pythonName(name);
        if (python != name && !written.contains(python))
            back.insert(python, name);
    }
    if (back.isEmpty())
        return pythonText;
    // Whole identifiers only: "lambda_x" and "xlambda_" are other names.
    static const QRegularExpression identifier(QStringLiteral("\\w+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    int done = 0;
    // Each match is a full run of word characters, so a lookup never hits part of a longer name.
    // The Unicode option makes Greek and other letters count as word characters too.
    for (auto it = identifier.globalMatch(pythonText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto name = back.constFind(m.captured());
        if (name == back.constEnd())
            continue;
        // Copies everything since the last replacement, including identifiers that were passed
        // over. In "x + lambda_*2" the match starts at 4: "x + " and "lambda" are added, done
        // becomes 11, and the tail "*2" follows after the loop.
        out += pythonText.midRef(done, m.capturedStart() - done);
        out += *name;
        done = m.capturedEnd();
    }
    out += pythonText.midRef(done);
    return out;
}

QString generateSymPyText(bool mapEach, const NodePostMapper &postMapper, OxSymPyNode *node,
                          const NodeRecursion &recurse)
{
    // The root only passes on its first child's text. It returns before the post-mapper, which has
    // already seen that child through the recursion.
    if (node->rule == "rOxSymPy")
        return node->childCount() > 0 ? recurse(node->child(0)) : QString();
    // Both calls return the same static table, so the iterator may be compared with its end. A
    // rule without a row still reaches the post-mapper, with an empty text.
    const auto row = symPyRows().constFind(node->rule);
    const QString t = row == symPyRows().constEnd() ? QString() : (*row)(node, recurse);
    return mapEach ? postMapper(node, t) : t;
}

QString generateNumPyText(bool derivativeNames, OxSymPyNode *node, const NodeRecursion &recurse)
{
    if (node->rule == "rOxSymPy")
        return node->childCount() > 0 ? recurse(node->child(0)) : QString();
    // This test must come before the table lookup: rDerivative has no NumPy row, so without the
    // flag it falls through to SymPy's "diff(...)".
    if (derivativeNames && node->rule == "rDerivative")
        return derivativeName(node, recurse);
    const auto own = numPyRows().constFind(node->rule);
    if (own != numPyRows().constEnd())
        return (*own)(derivativeNames, node, recurse);
    // The empty mapper is never called because mapEach is false. The recursion passed on is still
    // the NumPy one, so a sum of sines takes its "+" from the SymPy rows and "np.sin(" from the
    // table above.
    return generateSymPyText(false, NodePostMapper(), node, recurse);
}

}}}} // namespace com::vorlen::lang::parser
