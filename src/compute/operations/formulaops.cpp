// solve, nsolve and replace: the selected formulas become one SymPy script (solve, nsolve) or one
// run per expression (replace), and what Python printed is shown in the output window. Nothing
// is written into the document.
#include "compute/operations/configcompute.h"

#include "compute/editors/sympyeditor.h"
#include "compute/python/pythonliteral.h"
#include "lang/formula/formulaemitters.h"
#include "windows/output/logwindow.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace formula {

using ::com::vorlen::lang::parser::NodeList;
using ::com::vorlen::lang::parser::namesAsWritten;
using ::com::vorlen::lang::parser::pythonName;

namespace {

const QString indent4 = QStringLiteral("    ");
const QString indent8 = QStringLiteral("        ");

void appendOnce(QStringList *list, const QString &text)
{
    if (!list->contains(text))
        list->append(text);
}

// What solve and nsolve gather from the roots. Names are the formula's own spelling; the
// script binds each to a Python variable of pythonName's spelling holding a symbol of the
// formula's name, so that a keyword such as lambda is a valid variable and still reads "lambda"
// in everything SymPy prints.
struct SolveParts {
    QStringList symbols;
    QStringList unknowns;
    QStringList startPoints;
    QStringList equationLines;
    QStringList equationNames;
};

SolveParts solveParts(const FormulaNodes &roots, const QString &statementRule)
{
    SolveParts parts;
    ::com::vorlen::lang::parser::walkNodes(roots, [&](FormulaNode *n) {
        if (n->rule == QLatin1String("rVariant")) {
            appendOnce(&parts.symbols, n->nodeText);
            return true;
        }
        if (n->rule == statementRule) {
            n->walk([&](FormulaNode *m) {
                if (m->rule == QLatin1String("rVariant")) {
                    appendOnce(&parts.unknowns, m->nodeText);
                    return true;
                }
                if (m->rule == QLatin1String("rSolveInit")) {
                    // One value per unknown, each with the sign written before it.
                    const NodeList signs = m->childrenByKey(QStringLiteral("rSign"));
                    const NodeList values = m->childrenByKey(QStringLiteral("rValue"));
                    QStringList point;
                    for (int i = 0; i < values.size(); ++i)
                        point << (i < signs.size() ? signs.at(i)->nodeText : QString()) + values.at(i)->text();
                    parts.startPoints << point.join(QStringLiteral(", "));
                }
                return false;
            });
        }
        return false;
    });
    ::com::vorlen::lang::parser::walkNodes(roots, [&](FormulaNode *n) {
        if (n->rule != QLatin1String("rEquation"))
            return false;
        const QString name = QStringLiteral("__eq") + QString::number(parts.equationNames.size());
        // Each side in brackets: x == a + b is x - (a + b), not x - a + b.
        const QString left = n->childCount() > 0 ? n->child(0)->text() : QString();
        const QString right = n->childCount() > 1 ? n->child(1)->text() : QString();
        parts.equationLines << name + " = (" + left + ") - (" + right + ")";
        parts.equationNames << name;
        return true;
    });
    return parts;
}

QStringList pythonNames(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << pythonName(n);
    return out;
}

// The common beginning: imports, one symbol per name, one difference per equation.
QStringList solveHead(const SolveParts &parts)
{
    QStringList lines{QStringLiteral("import sys"), QStringLiteral("from sympy import *"), QString()};
    for (const QString &name : parts.symbols)
        lines << pythonName(name) + " = Symbol(" + pythonStringLiteral(name) + ")";
    lines << parts.equationLines;
    return lines;
}

// The text a result line starts with: the unknown's name and " == ", as a Python literal.
QString label(const QString &unknown) { return pythonStringLiteral(unknown + QStringLiteral(" == ")); }

QString listOf(const QStringList &items) { return "[ " + items.join(QStringLiteral(", ")) + " ]"; }

// What Python printed for code of the roots: shown with the roots' names as written, returned
// with the names the code uses.
QString runAndShow(const QString &script, const FormulaNodes &roots)
{
    const QString output = SympyEditor::runPython(script);
    LogWindow::showLog(namesAsWritten(output, roots));
    return output;
}

} // namespace

QString scriptText(const QStringList &lines)
{
    QString out;
    for (const QString &line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

QString solveScript(const FormulaNodes &roots)
{
    const SolveParts parts = solveParts(roots, QStringLiteral("rSolve"));
    const QStringList unknowns = pythonNames(parts.unknowns);
    QStringList lines = solveHead(parts);
    lines << "__r = solve(" + listOf(parts.equationNames) + ", " + listOf(unknowns) + ")"
          << QStringLiteral("__txt = ''") << QStringLiteral("if isinstance(__r, list):")
          << indent4 + "for __index, __rr in enumerate(__r):" << indent8 + "__txt += '{\\r\\n'";
    for (int k = 0; k < unknowns.size(); ++k)
        lines << indent8 + "__txt += " + label(parts.unknowns.at(k)) + " + str(__r[__index][" + QString::number(k) +
                     "]) + ';\\r\\n'";
    lines << indent8 + "__txt += '};\\r\\n'" << QStringLiteral("else:") << indent4 + "__txt += '{\\r\\n'";
    for (int k = 0; k < unknowns.size(); ++k)
        lines << indent4 + "__txt += " + label(parts.unknowns.at(k)) + " + str(__r[" + unknowns.at(k) + "]) + ';\\r\\n'";
    lines << indent4 + "__txt += '};\\r\\n'" << QStringLiteral("print(__txt)");
    return scriptText(lines);
}

QString nsolveScript(const FormulaNodes &roots)
{
    const SolveParts parts = solveParts(roots, QStringLiteral("rNumSolve"));
    const QStringList unknowns = pythonNames(parts.unknowns);
    QStringList lines = solveHead(parts);
    lines << QStringLiteral("__txt = ''");
    for (const QString &point : parts.startPoints) {
        lines << QStringLiteral("__txt += '{\\r\\n'") << QStringLiteral("try:")
              << indent4 + "__r = nsolve(" + listOf(parts.equationNames) + ", " + listOf(unknowns) + ", (" + point + "))";
        for (int k = 0; k < unknowns.size(); ++k)
            lines << indent4 + "__txt += " + label(parts.unknowns.at(k)) + " + str(__r[" + QString::number(k) +
                         ", 0]) + ';\\r\\n'";
        lines << QStringLiteral("except:") << indent4 + QStringLiteral("__txt += '出错\\r\\n'")
              << QStringLiteral("__txt += '};\\r\\n'");
    }
    lines << QStringLiteral("print(__txt)");
    return scriptText(lines);
}

QMap<QString, QString> replacePairs(const FormulaNodes &roots)
{
    QMap<QString, QString> pairs;
    ::com::vorlen::lang::parser::walkNodes(roots, [&pairs](FormulaNode *n) {
        if (n->rule != QLatin1String("rReplacePair"))
            return false;
        if (n->childCount() > 1)
            pairs.insert(n->child(0)->text(), n->child(1)->text());
        return true;
    });
    return pairs;
}

QString replaceScript(const QString &expression, const QMap<QString, QString> &pairs)
{
    // Texts reach parse_expr as data: a quote in an expression (a one-sided limit's '+') must
    // not end the literal.
    QStringList substitutions;
    for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it)
        substitutions << "[parse_expr(" + pythonStringLiteral(it.key()) + "), parse_expr(" +
                             pythonStringLiteral(it.value()) + ")]";
    const QString parsed = "parse_expr(" + pythonStringLiteral(expression) + ")";
    return scriptText({QStringLiteral("import sys"), QStringLiteral("from sympy import *"), QString(),
                       QStringLiteral("__txt = ''"), QStringLiteral("try:"),
                       indent4 + "__txt = " + parsed + ".subs([" + substitutions.join(QStringLiteral(", ")) + "])",
                       QStringLiteral("except:"), indent4 + "__txt = " + parsed, QStringLiteral("print(__txt)")});
}

void ConfigCompute::solve()
{
    const FormulaNodes roots = parseSelection();
    runAndShow(solveScript(roots), roots);
    clearParsedFormulas();
}

void ConfigCompute::nsolve()
{
    const FormulaNodes roots = parseSelection();
    runAndShow(nsolveScript(roots), roots);
    clearParsedFormulas();
}

QString ConfigCompute::runReplace(const QString &expression, const QMap<QString, QString> &pairs,
                                  const FormulaNodes &roots)
{
    return runAndShow(replaceScript(expression, pairs), roots).trimmed();
}

void ConfigCompute::replace()
{
    const FormulaNodes roots = parseSelection();
    const QMap<QString, QString> pairs = replacePairs(roots);
    // Statements keep their own text; every expression is substituted, inner ones first.
    static const QStringList statements{
        QStringLiteral("rReplace"), QStringLiteral("rSolve"),  QStringLiteral("rCompute"),  QStringLiteral("rModel"),
        QStringLiteral("rInitial"), QStringLiteral("rToLatex"), QStringLiteral("rInput"),   QStringLiteral("rOutput"),
        QStringLiteral("rLinspace"), QStringLiteral("rData"),   QStringLiteral("rFromFile"), QStringLiteral("rToFile"),
        QStringLiteral("rToShape"), QStringLiteral("rSymbols")};
    const auto postMapper = [&pairs, &roots](FormulaNode *n, QString emitted) {
        if (statements.contains(n->rule))
            return n->text();
        // An outer expression runs with its inner one's result: the names stay the code's.
        if (n->rule == QLatin1String("rExpr"))
            return runReplace(emitted, pairs, roots);
        return emitted;
    };
    const QString result = ::com::vorlen::lang::parser::joinMappedNodeTexts(
        roots, QStringLiteral("\r\n"), [](FormulaNode *) { return true; },
        [&postMapper](FormulaNode *root) { return root->toSymPy(true, postMapper); });
    LogWindow::showLog(namesAsWritten(result, roots));
    clearParsedFormulas();
}

}}}}} // namespace com::vorlen::pinwell::ui::formula
