#include "lang/formula/formulaemitters.h"

#include <QHash>

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

using Row = std::function<QString(OxSymPyNode *, const NodeRecursion &)>;

QString textsOf(const NodeList &nodes)
{
    QString out;
    for (OxSymPyNode *n : nodes)
        out += n->nodeText;
    return out;
}

QString mappedJoin(const NodeList &nodes, const NodeRecursion &r, const QString &separator)
{
    QString out;
    for (int i = 0; i < nodes.size(); ++i) {
        if (i > 0)
            out += separator;
        out += r(nodes.at(i));
    }
    return out;
}

const QVector<QPair<QString, QString>> &relations()
{
    static const QVector<QPair<QString, QString>> pairs{
        {"ne", "!="}, {"lt", "<"}, {"le", "<="}, {"gt", ">"}, {"ge", ">="}};
    return pairs;
}

// The rows of the statement structure and of the expression core. The rows of
// the directives and of the function, calculus and matrix rules come with the
// full emitters.
const QHash<QString, Row> &symPyRows()
{
    static const QHash<QString, Row> rows{
        {"rLines", [](OxSymPyNode *n, const NodeRecursion &r) { return mappedJoin(n->children, r, ";\r\n"); }},
        {"rLine", [](OxSymPyNode *n, const NodeRecursion &r) { return mappedJoin(n->children, r, ","); }},
        {"rGroup",
         [](OxSymPyNode *n, const NodeRecursion &r) { return QString("{\r\n") + r(n->child(0)) + "\r\n}"; }},
        {"rEquation",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             const QString right = r(n->child(1)); // the right side is asked for first
             return r(n->child(0)) + " == " + right;
         }},
        {"rInequation",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             const QString right = r(n->child(2));
             return r(n->child(0)) + relationOperator(n->child(1)->nodeText) + right;
         }},
        {"rExpr",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             return textsOf(n->childrenByKey("rSign")) + mappedJoin(n->childrenByKey(""), r, QString());
         }},
        {"rExprRight",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             return textsOf(n->childrenByKey("rOp")) + textsOf(n->childrenByKey("rSign")) +
                    mappedJoin(n->childrenByKey("rMulti"), r, QString());
         }},
        {"rMulti",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             QString out = mappedJoin(n->childrenByKey("rFirst"), r, QString());
             const NodeList ops = n->childrenByKey("rOp");
             const NodeList operands = n->childrenByKey("rRightFirstExpr");
             for (int i = 0; i < ops.size() && i < operands.size(); ++i)
                 out += ops.at(i)->nodeText + r(operands.at(i));
             return out;
         }},
        {"rRightFirstExpr",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             QString out = textsOf(n->childrenByKey("rSign")) + mappedJoin(n->childrenByKey("rSingleExpr"), r, QString());
             for (OxSymPyNode *e : n->childrenByKey("rRightFirstExpr"))
                 out += "**" + r(e);
             return out;
         }},
        {"rParenthesesUnit",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             return "(" + mappedJoin(n->childrenByKey("rExpr"), r, QString()) + ")";
         }},
        {"rConst", [](OxSymPyNode *n, const NodeRecursion &) { return textsOf(n->childrenByKey("rConst")); }},
        {"rVariant", [](OxSymPyNode *n, const NodeRecursion &) { return n->nodeText; }},
        {"rNatural", [](OxSymPyNode *n, const NodeRecursion &) { return n->nodeText; }},
        {"rDecimals", [](OxSymPyNode *n, const NodeRecursion &) { return textsOf(n->childrenByKey("rValue")); }},
        {"rFuncCall",
         [](OxSymPyNode *n, const NodeRecursion &r) {
             return mappedJoin(n->childrenByKey("rVariant"), r, QString()) + "(" +
                    mappedJoin(n->childrenByKey("rExpr"), r, ", ") + ")";
         }},
    };
    return rows;
}

// Where the NumPy text differs from the SymPy text.
const QHash<QString, Row> &numPyRows()
{
    static const QHash<QString, Row> rows{
        {"rConst",
         [](OxSymPyNode *n, const NodeRecursion &) {
             QString out;
             for (OxSymPyNode *c : n->childrenByKey("rConst"))
                 out += "np." + c->nodeText;
             return out;
         }},
    };
    return rows;
}

QString rowText(const QHash<QString, Row> &rows, OxSymPyNode *node, const NodeRecursion &recurse)
{
    const auto row = rows.constFind(node->rule);
    return row == rows.constEnd() ? QString() : (*row)(node, recurse);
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

QString generateSymPyText(bool mapEach, const NodePostMapper &postMapper, OxSymPyNode *node,
                          const NodeRecursion &recurse)
{
    if (node->rule == "rOxSymPy")
        return node->childCount() > 0 ? recurse(node->child(0)) : QString();
    const QString t = rowText(symPyRows(), node, recurse);
    return mapEach ? postMapper(node, t) : t;
}

QString generateNumPyText(bool derivativeNames, OxSymPyNode *node, const NodeRecursion &recurse)
{
    if (node->rule == "rOxSymPy")
        return node->childCount() > 0 ? recurse(node->child(0)) : QString();
    if (numPyRows().contains(node->rule))
        return rowText(numPyRows(), node, recurse);
    return rowText(symPyRows(), node, recurse);
}

}}}} // namespace com::vorlen::lang::parser
