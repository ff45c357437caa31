// Parse-tree nodes, the factories the parsers create them through, and the
// tree queries the languages use. A tree is freed with deleteNode on its root.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>

namespace com { namespace vorlen { namespace lang { namespace parser {

class RuleElement;
class NamedRule;

// Base of the per-node layout records. Layout code owns them; a node only
// points at one and never creates or deletes it.
class MyNodeTag : public QObject {
};

struct MyNodeKind {
    enum : int {
        Symbol = 1,
        Null = 2,
        Text = 3,
        List = 4,
        Combined = 5,
    };
};

// A plain object, not a QObject: a parse makes and frees thousands of nodes, and none needs
// signals, properties or an object tree.
class MyNode {
public:
    MyNode() = default;
    virtual ~MyNode()
    {
        if (ownsTag)
            delete tag;
    }
    MyNode(const MyNode &) = delete;
    MyNode &operator=(const MyNode &) = delete;

    NamedRule *rule = nullptr;
    QString ruleName;
    int kind = MyNodeKind::Null;
    int value = 2;
    MyNode *parent = nullptr;
    MyNodeTag *tag = nullptr;
    bool ownsTag = false; // the node frees its tag with itself (a layout record)
    bool complete = true;
    int furthest = 0;
    RuleElement *element = nullptr;
    // How many parents besides the first hold the node: a parser that shares a subtree among
    // several trees counts them, and deleteNode frees it only when the last lets go.
    int holders = 0;

protected:
    explicit MyNode(NamedRule *rule, int kind);
};

class SymbolNode : public MyNode {
public:
    SymbolNode(NamedRule *rule, QString text, int position);
    QString text;
    int position;
};

class NullNode : public MyNode {
public:
    explicit NullNode(NamedRule *rule);
};

class TextNode : public MyNode {
public:
    TextNode(NamedRule *rule, QString text, int position);
    QString text;
    int position;
};

class ListNode : public MyNode {
public:
    explicit ListNode(NamedRule *rule);
    ~ListNode() override; // frees the list object only; deleteNode frees the children

    virtual void addChild(MyNode *child);
    virtual MyNode *child(int index); // null outside the list
    virtual int count();

    QVector<MyNode *> *children;
};

class CombinedNode : public MyNode {
public:
    explicit CombinedNode(NamedRule *rule);
    ~CombinedNode() override;

    virtual void addChild(MyNode *child);
    // The nearest descendants of the named rule; the caller deletes the list.
    virtual QVector<MyNode *> *findByRule(QString name);
    virtual void collectByRule(QString startRule, MyNode *node, QString wanted, QVector<MyNode *> *out);

    QVector<MyNode *> *children;
};

CombinedNode *newCombinedNode(NamedRule *rule);
ListNode *newListNode(NamedRule *rule);
NullNode *newNullNode(NamedRule *rule);
SymbolNode *newSymbolNode(NamedRule *rule, QString text, int position);
TextNode *newTextNode(NamedRule *rule, QString text, int position);

// Frees a node and its whole subtree, children first in list order; a tag goes with its node
// only when the node owns it (ownsTag). A shared node (holders above 0) is only let go of once, and its subtree stays.
void deleteNode(MyNode *node);

// The children of a list or combined node, or null for the leaf kinds.
QVector<MyNode *> *nodeChildren(MyNode *node);

MyNode *ancestorChildOf(MyNode *ancestor, MyNode *node);
MyNode *commonListAncestor(MyNode *a, MyNode *b);
// Reports the first and last source position (inclusive) covered by a subtree; -1 when none.
void nodeSourceRange(MyNode *node, std::function<void(int, int)> done);
// The texts of the keys of a grammar; the caller deletes the set.
QSet<QString> *collectKeywords(RuleElement *start);

// Calls visitor(node, cont) once; cont(m) walks m with the same visitor. The
// visitor alone decides which children are walked.
void walkParseTree(MyNode *node, std::function<void(MyNode *, std::function<void(MyNode *)>)> visitor);

}}}} // namespace com::vorlen::lang::parser
