// Parsing typical formula texts: the formula notation's parser against the
// plain token parser over the same grammar and token order, on the same texts.
#include "lang/formula/oxsympyml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <memory>

using namespace com::vorlen::lang::parser;

namespace {

// Gives 300 texts: the 30 base formulas in the same order ten times over, so each formula comes
// round again only after the 29 others.
QStringList typicalFormulas()
{
    const QStringList base{
        "x",
        "2*x + 1",
        "a*x**2 + b*x + c == 0",
        "sin(x)**2 + cos(x)**2 == 1",
        "y == exp(-t/tau)*cos(omega*t)",
        "diff(y, t, 2) + 2*zeta*omega*diff(y, t, 1) + omega**2*y == 0",
        "integrate(x**2, (x, 0, 1))",
        "integrate(f(x), x)",
        "limit(sin(x)/x, x, 0)",
        "Sum(1/k**2, (k, 1, oo)).doit()",
        "Matrix([[1, 2], [3, 4]]).det()",
        "[1, 2; 3, 4].T",
        "A[1, 2] + B[2, 1]",
        "sqrt(x**2 + y**2) < r",
        "log(x, 10) + ln(x) + log(x, 2)",
        "(a+b)*(c-d)/(e+f)",
        "-x**2 + 3*x - 0.5",
        "@var{a in [0, 1], M 3*3, k}",
        "@solve{x y}",
        "@nsolve{x y}[1 0.01, -2 0.01]",
        "@linspace [0, 100, 6.28]",
        "@data(3) {1 2 3 4 5 6}",
        "{ x == 1; y == 2 }",
        "x == 1; y < 2, z",
        "@to-shape{line: x y, points: t}",
        "f(x, y) == x*y - pow(x, 1/(3))",
        "atan(y/x) + acos(z/r)",
        "abs(x - 1) <= 0.001",
        "@replace{a : b; c : d}",
        "((x + 1)*(x - 1))**2 >= 0",
    };
    QStringList all;
    for (int i = 0; i < 10; ++i)
        all += base;
    return all;
}

// Returns the nanoseconds for one pass over the whole list, not per text. The count of accepted
// texts starts again at zero on each call, so a variable reused for a second pass ends at 300 at
// most, not 600.
qint64 timeParses(const QStringList &texts, const std::function<bool(const QString &)> &parse, int *accepted)
{
    QElapsedTimer t;
    t.start();
    *accepted = 0;
    for (const QString &s : texts)
        *accepted += parse(s) ? 1 : 0;
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OxSymPyML *language = OxSymPyML::instance();
    const QStringList texts = typicalFormulas();

    // The same grammar and token order, without the formula parser's memory.
    SeparateParser plain;
    *plain.tokenElements = *language->parser->tokenElements;
    // The node is released through deleteNode, apart from the ParseResult that the unique_ptr
    // deletes on return; ok can therefore still be read afterwards. The release falls inside the
    // timed pass.
    auto plainParse = [&](const QString &s) {
        CharSeq seq(s);
        std::unique_ptr<ParseResult> r(plain.parse(&seq, 0, language->rules->first(), true));
        deleteNode(r->node);
        return r->ok;
    };
    // Start position, first rule and clean-up match plainParse, so the two passes differ in the
    // parser object alone. This one is the language's own, used by the warm-up as well.
    auto formulaParse = [&](const QString &s) {
        CharSeq seq(s);
        std::unique_ptr<ParseResult> r(language->parser->parse(&seq, 0, language->rules->first(), true));
        deleteNode(r->node);
        return r->ok;
    };

    int plainAccepted = 0, formulaAccepted = 0, treeAccepted = 0;
    timeParses(texts, formulaParse, &formulaAccepted); // warm-up
    const qint64 plainNs = timeParses(texts, plainParse, &plainAccepted);
    const qint64 formulaNs = timeParses(texts, formulaParse, &formulaAccepted);
    // Acceptance here means a non-null root. The tree is deleted before the lambda returns, so its
    // destruction counts towards treeNs.
    const qint64 treeNs = timeParses(texts, [&](const QString &s) {
        std::unique_ptr<OxSymPyNode> root(language->parseTree(s));
        return root != nullptr;
    }, &treeAccepted);

    QTextStream out(stdout);
    out << texts.size() << " typical formulas\n";
    // Totals for all texts: 45000000 ns prints as 45 ms, which is 0.15 ms a formula.
    out << "plain token parser:       " << plainNs / 1000000.0 << " ms (" << plainAccepted << " accepted)\n";
    out << "formula parser:           " << formulaNs / 1000000.0 << " ms (" << formulaAccepted << " accepted)\n";
    out << "parse, actions and tree:  " << treeNs / 1000000.0 << " ms (" << treeAccepted << " accepted)\n";
    // The casts keep the fraction: 30 ms against 20 ms gives 1.5, where integer division would
    // give 1.
    out << "formula / plain parser:   " << double(formulaNs) / double(plainNs) << "\n";
    out << "goal: parse, actions and tree well under 1000 ms in total\n";
    // The last lines are for scripts, as in the other benchmarks; a parser that refused a formula
    // measured something else.
    const bool allAccepted = plainAccepted == texts.size() && formulaAccepted == texts.size() && treeAccepted == texts.size();
    // A single refusal in any of the three passes, say 299 of 300, ends the run with exit code 1.
    // The counts printed above still tell which parser refused.
    if (!allAccepted) {
        out << "error: not every formula was accepted; no ratios\n";
        return 1;
    }
    // Both ratios divide by the same plain pass, so a change to plainParse shifts the two
    // together.
    out << "ratio formula_vs_plain_parser " << double(formulaNs) / double(plainNs) << "\n";
    out << "ratio tree_vs_plain_parser " << double(treeNs) / double(plainNs) << "\n";
    return 0;
}
