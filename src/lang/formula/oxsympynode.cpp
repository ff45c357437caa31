/*
 * Holds the formula tree and its two ways of being read. Searches go through walk(), where a
 * visitor's true skips the children of a node but not its siblings; findAll(), contains(),
 * count(), containsInChain() and joinMapped() differ in what they gather and when they skip. Text
 * goes through mapNodeRecursively(), where an emitter decides which children to map. The functions
 * over node lists apply the same searches to one listed node after another.
 */
#include "lang/formula/oxsympynode.h"

#include "lang/formula/formulaemitters.h"

#include <utility>

namespace com { namespace vorlen { namespace lang { namespace parser {

OxSymPyNode::OxSymPyNode(QString rule) : rule(std::move(rule)) {}

OxSymPyNode::OxSymPyNode(QString rule, QString text) : rule(std::move(rule)), nodeText(std::move(text)) {}

OxSymPyNode::~OxSymPyNode()
{
    // Level by level, so that a deep tree cannot exhaust the stack.
    QVector<OxSymPyNode *> pending = std::move(children);
    children.clear();
    // The list grows while it is read, so it is indexed rather than iterated. A node's children
    // are moved to the list and cleared before the node is deleted, so its own destructor finds
    // nothing left to descend into.
    for (int i = 0; i < pending.size(); ++i) {
        OxSymPyNode *n = pending.at(i);
        if (!n)
            continue;
        pending += n->children;
        n->children.clear();
        delete n;
    }
}

// The index must lie in 0 to childCount() - 1; at() does not turn a wrong one into null.
OxSymPyNode *OxSymPyNode::child(int index) { return children.at(index); }

namespace {

// The member pointer chooses between rule and key, so both lookups share one loop. Matches keep
// the order of the children.
NodeList childrenWhere(const QVector<OxSymPyNode *> &children, QString OxSymPyNode::*field, const QString &value)
{
    NodeList out;
    for (OxSymPyNode *c : children)
        if (c->*field == value)
            out.append(c);
    return out;
}

} // namespace

NodeList OxSymPyNode::childrenByRule(const QString &rule) { return childrenWhere(children, &OxSymPyNode::rule, rule); }

NodeList OxSymPyNode::childrenByKey(const QString &key) { return childrenWhere(children, &OxSymPyNode::key, key); }

int OxSymPyNode::childCount() { return children.size(); }

OxSymPyNode *OxSymPyNode::addChild(QString key, OxSymPyNode *child)
{
    child->key = std::move(key);
    return addChild(child);
}

// The child must not be null or belong to another parent: it is not detached from an earlier one,
// and two owners would free it twice.
OxSymPyNode *OxSymPyNode::addChild(OxSymPyNode *child)
{
    children.append(child);
    child->parentNode = this;
    return this;
}

NodeList OxSymPyNode::findAll(NodePredicate predicate)
{
    NodeList found;
    walk([&](OxSymPyNode *n) {
        if (!predicate(n))
            return false;
        found.append(n);
        return true;
    });
    return found;
}

bool OxSymPyNode::contains(NodePredicate predicate)
{
    bool found = false;
    // A match does not end the walk, it just spares the subtree below it; the siblings are still
    // visited.
    walk([&](OxSymPyNode *n) {
        if (!predicate(n))
            return false;
        found = true;
        return true;
    });
    return found;
}

int OxSymPyNode::count(NodePredicate predicate)
{
    int n = 0;
    walk([&](OxSymPyNode *x) {
        if (predicate(x))
            ++n;
        return false;
    });
    return n;
}

// The predicate is tried before the children are counted, so a match on a branching node still
// counts. Without a match there, the chain ends at that node and the answer is false.
bool OxSymPyNode::containsInChain(NodePredicate predicate)
{
    bool found = false;
    walk([&](OxSymPyNode *n) {
        if (predicate(n)) {
            found = true;
            return true;
        }
        if (n->childCount() > 1) {
            found = false;
            return true;
        }
        return false;
    });
    return found;
}

QString OxSymPyNode::joinMapped(QString separator, NodePredicate predicate, NodeTextMapper mapper)
{
    QString out;
    walk([&](OxSymPyNode *n) {
        if (!predicate(n))
            return false;
        // The test is on the text so far, not on the number of matches: the texts "", "a", "", "b"
        // joined by "," give "a,,b".
        if (!out.isEmpty())
            out += separator;
        out += mapper(n);
        return true;
    });
    return out;
}

QString OxSymPyNode::joinText(QString separator, NodePredicate predicate)
{
    return joinMapped(std::move(separator), std::move(predicate), [](OxSymPyNode *n) { return n->text(); });
}

void OxSymPyNode::walk(NodeVisitor visitor)
{
    walkNodeTree(this, [visitor](OxSymPyNode *n, NodeWalkRecursion r) {
        if (visitor(n))
            return true;
        // The copy keeps the loop valid if a visitor changes the child list on the way, but a
        // visitor must not delete a sibling still to come. The visitor itself is copied for the
        // walk, so what it gathers has to be captured by reference.
        const QVector<OxSymPyNode *> snapshot = n->children;
        for (OxSymPyNode *c : snapshot)
            r(c);
        return false;
    });
}

QString OxSymPyNode::toNumPy(bool derivativeNames)
{
    return mapNodeRecursively(this, [derivativeNames](OxSymPyNode *n, NodeRecursion r) {
        return generateNumPyText(derivativeNames, n, r);
    });
}

QString OxSymPyNode::toNumPyPlain() { return toNumPy(false); }

QString OxSymPyNode::toSymPy(bool mapEach, NodePostMapper postMapper)
{
    return mapNodeRecursively(this, [mapEach, postMapper](OxSymPyNode *n, NodeRecursion r) {
        return generateSymPyText(mapEach, postMapper, n, r);
    });
}

QString OxSymPyNode::text()
{
    return toSymPy(false, [](OxSymPyNode *, QString t) { return t; }).trimmed();
}

QString mapNodeRecursively(OxSymPyNode *node, NodeMapper mapper)
{
    // The mapper is copied for every node, so state held by value inside it is not shared between
    // nodes; it has to be reached by reference.
    NodeRecursion r = [mapper](OxSymPyNode *c) { return mapNodeRecursively(c, mapper); };
    return mapper(node, r);
}

bool walkNodeTree(OxSymPyNode *node, NodeTreeFunction function)
{
    NodeWalkRecursion r = [function](OxSymPyNode *c) { return walkNodeTree(c, function); };
    return function(node, r);
}

// Duplicates are kept: when one listed node lies inside another, a match below both can appear
// twice.
NodeList findAllInNodes(NodeList nodes, NodePredicate predicate)
{
    NodeList out;
    for (OxSymPyNode *n : nodes)
        out += n->findAll(predicate);
    return out;
}

QString joinNodeTexts(NodeList nodes, QString separator, NodePredicate predicate)
{
    return joinMappedNodeTexts(std::move(nodes), separator, std::move(predicate),
                               [](OxSymPyNode *n) { return n->text(); });
}

QString joinMappedNodeTexts(NodeList nodes, QString separator, NodePredicate predicate, NodeTextMapper mapper)
{
    QStringList parts;
    for (OxSymPyNode *n : nodes) {
        const QString t = n->joinMapped(separator, predicate, mapper);
        // A listed node without any text is left out, so it adds no separator of its own.
        if (!t.isEmpty())
            parts.append(t);
    }
    return parts.join(separator);
}

bool anyNodeContains(NodeList nodes, NodePredicate predicate)
{
    for (OxSymPyNode *n : nodes)
        if (n->contains(predicate))
            return true;
    return false;
}

void walkNodes(NodeList nodes, NodeVisitor visitor)
{
    for (OxSymPyNode *n : nodes)
        n->walk(visitor);
}

}}}} // namespace com::vorlen::lang::parser
