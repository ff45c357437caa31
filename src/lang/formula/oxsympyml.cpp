/*
 * Turns formula text into LaTeX, a node tree, NumPy text or a rewritten text. The functions that
 * take a whole formula go through parseResult(), which parses it, runs the rule actions and frees
 * the parse tree; they then read the one OxSymPyText it returns and let a unique_ptr free it. The
 * constructor has to swap the parser before init() runs, because init() reorders that parser's
 * token elements. identifierToLatex() stands apart: it needs no parse and is itself called by a
 * rule action.
 */
#include "lang/formula/oxsympyml.h"

#include "lang/formula/formulaemitters.h"
#include "lang/formula/formulaparser.h"
#include "lang/formula/greeknames.h"

#include <memory>
#include <utility>

namespace com { namespace vorlen { namespace lang { namespace parser {

OxSymPyText::OxSymPyText(OxSymPyNode *node) : node(node) {}

OxSymPyText::~OxSymPyText() { delete node; }

void OxSymPyText::setNode(OxSymPyNode *node) { this->node = node; }

// Ownership passes to the caller: the field is cleared so that the destructor does not free the
// node as well. A second call returns null.
OxSymPyNode *OxSymPyText::takeNode()
{
    OxSymPyNode *n = node;
    node = nullptr;
    return n;
}

OxSymPyML::OxSymPyML()
{
    delete parser;
    parser = new FormulaParser;
}

OxSymPyML *OxSymPyML::instance() { return svg::languageInstance<OxSymPyML>(); }

void OxSymPyML::init()
{
    OxSeparateBase::init();
    // A decimal number is one token even where its integer part would read as
    // the keyword "1" or "10" or as a natural number: it is tried first.
    for (NamedRule *r : *rules) {
        if (r->name != "rDecimals")
            continue;
        auto *body = static_cast<TheSeq *>(r->body);
        // removeOne() compares pointers, so the token list has to hold the very element object of
        // the rule's body. The cast fits because buildRules() defines rDecimals as a sequence with
        // that one element.
        RuleElement *decimal = body->elements->first();
        if (parser->tokenElements->removeOne(decimal))
            parser->tokenElements->prepend(decimal);
    }
}

QString OxSymPyML::identifierToLatex(QString identifier)
{
    // A leading Greek name stands for its letter and the rest of the first word
    // is its subscript; later parts after "_" are subscripts, except that,
    // before any subscript, accents and derivative marks apply to all so far.
    static const QStringList lower = lowerGreekNames();
    static const QStringList upper = upperGreekNames();
    // Writes the LaTeX prefix of the Greek name the word begins with; returns its length, or 0.
    auto greek = [&](const QString &word, QString &out) {
        int n = 0;
        for (const QString &name : lower)
            if (word.startsWith(name)) {
                out += QLatin1Char('\\');
                n = name.size();
                break;
            }
        for (const QString &name : upper)
            if (word.startsWith(name)) {
                out += QStringLiteral("\\var");
                n = name.size();
                break;
            }
        return n;
    };
    static const QStringList accents{"dot", "ddot", "hat", "tilde", "bar", "vec"};
    static const QStringList primes{"{1}", "{2}", "{3}"};

    const QStringList parts = identifier.split(QLatin1Char('_'));
    QString out, close;
    bool open = false;
    const QString &first = parts.first();
    // For alpha1, n is 5 and out becomes \alpha_{1 with its brace still open. For x there is no
    // Greek hit, so n is raised to 1 and the letter is the whole word. An empty identifier ends as
    // {}.
    const int n = qMax(greek(first, out), 1);
    if (n >= first.size()) {
        out += first;
    } else {
        out += first.left(n) + "_{" + first.mid(n);
        close = "}";
        open = true;
    }
    for (int i = 1; i < parts.size(); ++i) {
        QString w = parts.at(i);
        if (!open && accents.contains(w)) {
            out = "\\" + w + "{" + out + "}";
        } else if (!open && w.startsWith("diff")) {
            // u_diff2 recurses on 2, which comes back as {2}; that is index 1 of primes, so order
            // is 2 and two prime marks follow. u_diff4 gives {4}, which is not listed, and is
            // written ^{({4})}.
            const QString d = identifierToLatex(w.mid(4));
            const int order = primes.indexOf(d) + 1;
            out += order > 0 ? QString(order, QLatin1Char('\'')) : "^{(" + d + ")}";
        } else {
            // each Greek name or else single character of the part, followed by a blank
            QString sub;
            while (!w.isEmpty()) {
                const int m = qMax(greek(w, sub), 1);
                // The blank ends a LaTeX command, which would otherwise run into the next letter:
                // x_betan gives {x_{\beta n }}.
                sub += w.left(m) + " ";
                w.remove(0, m);
            }
            if (open) {
                // A later part goes inside the subscript that is already open, behind a visible
                // underscore, so x_1_2 gives {x_{1 \_{2 }}}.
                out += "\\_{" + sub + "}";
            } else {
                out += "_{" + sub;
                close = "}";
                open = true;
            }
        }
    }
    return "{" + out + close + "}";
}

OxSymPyText *OxSymPyML::parseResult(const QString &text, bool *parsed)
{
    if (parsed)
        *parsed = false;
    if (rules->isEmpty())
        return nullptr;
    // Blanks and comments before the first token are skipped like those between tokens.
    CharSeq whole(text);
    const int start = parser->skipBlanks(&whole, 0, whole.length());
    CharSeq seq(start > 0 ? text.mid(start) : text);
    std::unique_ptr<ParseResult> r(parser->parse(&seq, 0, rules->first(), true));
    OxSymPyText *result = nullptr;
    if (r->ok && r->node) {
        if (parsed)
            *parsed = true;
        result = static_cast<OxSymPyText *>(runActions(r->node));
    }
    // The actions read the parse tree, so it is freed after them. From here on the sourceNode of
    // the returned result must not be followed.
    deleteNode(r->node);
    return result;
}

bool OxSymPyML::isValid(QString text)
{
    std::unique_ptr<OxSymPyText> r(parseResult(text));
    return r != nullptr;
}

bool OxSymPyML::matchesNode(OxSymPyNode *node, QString text)
{
    std::unique_ptr<OxSymPyText> r(parseResult(text));
    return node && r && r->node && node->text() == r->node->text();
}

QString OxSymPyML::latexText(QString text)
{
    std::unique_ptr<OxSymPyText> r(parseResult(text));
    return r ? r->latex : QString();
}

OxSymPyNode *OxSymPyML::parseTree(QString text)
{
    std::unique_ptr<OxSymPyText> r(parseResult(text));
    // Taking the node out first keeps the tree alive when the unique_ptr frees the text around it.
    return r ? r->takeNode() : nullptr;
}

QString OxSymPyML::numPyText(QString text, bool derivativeNames)
{
    std::unique_ptr<OxSymPyText> r(parseResult(text));
    return r && r->node ? r->node->toNumPy(derivativeNames) : QString();
}

QString OxSymPyML::transform(QString text, std::function<QString(QString)> fn)
{
    bool parsed = false;
    std::unique_ptr<OxSymPyText> r(parseResult(text, &parsed));
    if (!parsed)
        return QStringLiteral("语法错误");
    if (!r || !r->node)
        return QString();
    return mapNodeRecursively(r->node, statementMapper(std::move(fn)));
}

NodeMapper statementMapper(std::function<QString(QString)> fn)
{
    // Dispatches on the node's rule, not its key, since a statement carries the key rStmt whatever
    // it is. With an fn that returns X for everything, "a == b, c; d" becomes "X ==
    // X,X;\r\nX;\r\n". Directives such as @compute have no case here and reach fn too.
    return [fn](OxSymPyNode *n, NodeRecursion r) -> QString {
        const QString &rule = n->rule;
        if (rule == "rOxSymPy")
            return n->childCount() > 0 ? r(n->child(0)) : QString();
        if (rule == "rLines") {
            QString out;
            for (OxSymPyNode *c : n->children)
                out += r(c) + ";\r\n";
            return out;
        }
        if (rule == "rLine") {
            QStringList parts;
            for (OxSymPyNode *c : n->children)
                parts << r(c);
            return parts.join(",");
        }
        if (rule == "rGroup")
            return "{\r\n" + r(n->child(0)) + "\r\n}";
        if (rule == "rEquation") {
            // The left side is mapped in a statement of its own because C++ does not fix the order
            // in which the operands of + are evaluated, and fn may depend on being called from
            // left to right.
            const QString left = r(n->child(0));
            return left + " == " + r(n->child(1));
        }
        if (rule == "rInequation") {
            const QString left = r(n->child(0));
            return left + relationOperator(n->child(1)->nodeText) + r(n->child(2));
        }
        return fn(n->text());
    };
}

}}}} // namespace com::vorlen::lang::parser
