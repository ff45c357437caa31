// The node tree of a parsed formula: built once by the rule actions, then
// searched, walked and turned into code text by the emitters. A node owns its
// children; node lists never own the nodes they name.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace doc {
class ShapeRef;
}}}} // namespace com::vorlen::pinwell::doc

namespace com { namespace vorlen { namespace lang { namespace parser {

class OxSymPyNode;

using NodeList = QVector<OxSymPyNode *>;
using NodePredicate = std::function<bool(OxSymPyNode *)>;
// Returns true to skip the children of the node it was given.
using NodeVisitor = std::function<bool(OxSymPyNode *)>;
using NodeTextMapper = std::function<QString(OxSymPyNode *)>;
// Gets a node and the text emitted for it; returns the text to use instead.
using NodePostMapper = std::function<QString(OxSymPyNode *, QString)>;
using NodeRecursion = std::function<QString(OxSymPyNode *)>;
using NodeMapper = std::function<QString(OxSymPyNode *, NodeRecursion)>;
using NodeWalkRecursion = std::function<bool(OxSymPyNode *)>;
using NodeTreeFunction = std::function<bool(OxSymPyNode *, NodeWalkRecursion)>;

class OxSymPyNode : public QObject {
public:
    explicit OxSymPyNode(QString rule);
    OxSymPyNode(QString rule, QString text);
    ~OxSymPyNode() override; // frees the whole subtree

    virtual OxSymPyNode *child(int index);
    virtual NodeList childrenByRule(const QString &rule);
    // "" selects the children added without a key.
    virtual NodeList childrenByKey(const QString &key);
    virtual int childCount();
    virtual OxSymPyNode *addChild(QString key, OxSymPyNode *child);
    virtual OxSymPyNode *addChild(OxSymPyNode *child);

    // Searches in pre-order over the subtree, this node included.
    virtual NodeList findAll(NodePredicate predicate); // topmost matches only
    virtual bool contains(NodePredicate predicate);
    virtual int count(NodePredicate predicate); // matches inside matches too
    // Follows the chain of only children down from this node.
    virtual bool containsInChain(NodePredicate predicate);
    virtual QString joinMapped(QString separator, NodePredicate predicate, NodeTextMapper mapper);
    virtual QString joinText(QString separator, NodePredicate predicate);
    virtual void walk(NodeVisitor visitor);

    virtual QString toNumPy(bool derivativeNames);
    virtual QString toNumPyPlain();
    virtual QString toSymPy(bool mapEach, NodePostMapper postMapper);
    // The trimmed SymPy text of the subtree.
    virtual QString text();

    pinwell::doc::ShapeRef *sourceElement = nullptr; // the shape reference parsed from; borrowed
    OxSymPyNode *parentNode = nullptr;
    QString rule;
    QString key;
    QString nodeText; // the matched text the action gave the node
    QVector<OxSymPyNode *> children;
};

// r(child) maps the child with the same mapper; the mapper decides which children it visits.
QString mapNodeRecursively(OxSymPyNode *node, NodeMapper mapper);
// r(child) walks the child with the same tree function.
bool walkNodeTree(OxSymPyNode *node, NodeTreeFunction function);

NodeList findAllInNodes(NodeList nodes, NodePredicate predicate);
QString joinNodeTexts(NodeList nodes, QString separator, NodePredicate predicate);
QString joinMappedNodeTexts(NodeList nodes, QString separator, NodePredicate predicate, NodeTextMapper mapper);
bool anyNodeContains(NodeList nodes, NodePredicate predicate);
void walkNodes(NodeList nodes, NodeVisitor visitor);

}}}} // namespace com::vorlen::lang::parser
