/*
 * Holds the tree that a parse builds: leaves carry text and a position, while list and combined
 * nodes carry a vector of children that link back to their parent. Adding a child passes its
 * furthest position and incompleteness up the parent chain. The queries go down through
 * nodeChildren or up through parent, and collectKeywords walks the grammar instead of a tree. A
 * child vector belongs to its node but the children in it do not, so a subtree has to go through
 * deleteNode, not a plain delete.
 */
#include "lang/parser/mynode.h"

#include "lang/parser/ruleelement.h"

#include <utility>
#include <vector>

namespace com { namespace vorlen { namespace lang { namespace parser {

MyNode::MyNode(NamedRule *rule, int kind) : kind(kind)
{
    // With a null rule the name stays empty, and collectByRule looks straight through such a
    // nameless node.
    if (rule) {
        this->rule = rule;
        ruleName = rule->name;
    }
}

SymbolNode::SymbolNode(NamedRule *rule, QString text, int position)
    : MyNode(rule, MyNodeKind::Symbol), text(std::move(text)), position(position)
{
}

NullNode::NullNode(NamedRule *rule) : MyNode(rule, MyNodeKind::Null) {}

TextNode::TextNode(NamedRule *rule, QString text, int position)
    : MyNode(rule, MyNodeKind::Text), text(std::move(text)), position(position)
{
}

namespace {

// Appends and propagates the child's furthest position and incompleteness to the root.
void appendChild(MyNode *self, QVector<MyNode *> *children, MyNode *child)
{
    if (!child)
        return;
    children->append(child);
    child->parent = self;
    const int f = child->furthest;
    const bool incomplete = !child->complete;
    // Starts at self and climbs to the root, since self may already hang in a larger tree.
    // furthest only grows here and complete only turns false: a child with furthest 9 lifts
    // ancestors at 4 and 7 to 9 but leaves one at 12 alone.
    for (MyNode *r = self; r; r = r->parent) {
        if (r->furthest < f)
            r->furthest = f;
        if (incomplete)
            r->complete = false;
    }
}

} // namespace

ListNode::ListNode(NamedRule *rule) : MyNode(rule, MyNodeKind::List), children(new QVector<MyNode *>) {}

ListNode::~ListNode() { delete children; }

void ListNode::addChild(MyNode *child) { appendChild(this, children, child); }

MyNode *ListNode::child(int index)
{
    return index >= 0 && index < children->size() ? children->at(index) : nullptr;
}

int ListNode::count() { return children->size(); }

CombinedNode::CombinedNode(NamedRule *rule)
    : MyNode(rule, MyNodeKind::Combined), children(new QVector<MyNode *>)
{
}

CombinedNode::~CombinedNode() { delete children; }

void CombinedNode::addChild(MyNode *child) { appendChild(this, children, child); }

QVector<MyNode *> *CombinedNode::findByRule(QString name)
{
    auto *out = new QVector<MyNode *>;
    collectByRule(ruleName, this, name, out);
    return out;
}

// Looks through nameless nodes and nested nodes of the start rule; a node of another rule is
// either a hit or closes its branch. The hit is tested first, so asking for the start rule's own
// name returns the nearest nested nodes of that name.
void CombinedNode::collectByRule(QString startRule, MyNode *node, QString wanted, QVector<MyNode *> *out)
{
    if (!node)
        return;
    if (node != this && !node->ruleName.isEmpty()) {
        if (node->ruleName == wanted) {
            out->append(node);
            return;
        }
        if (node->ruleName != startRule)
            return;
    }
    if (QVector<MyNode *> *kids = nodeChildren(node)) {
        for (MyNode *c : *kids)
            collectByRule(startRule, c, wanted, out);
    }
}

CombinedNode *newCombinedNode(NamedRule *rule) { return new CombinedNode(rule); }
ListNode *newListNode(NamedRule *rule) { return new ListNode(rule); }
NullNode *newNullNode(NamedRule *rule) { return new NullNode(rule); }
SymbolNode *newSymbolNode(NamedRule *rule, QString text, int position)
{
    return new SymbolNode(rule, std::move(text), position);
}
TextNode *newTextNode(NamedRule *rule, QString text, int position)
{
    return new TextNode(rule, std::move(text), position);
}

QVector<MyNode *> *nodeChildren(MyNode *node)
{
    if (!node)
        return nullptr;
    if (node->kind == MyNodeKind::List)
        if (auto *l = dynamic_cast<ListNode *>(node))
            return l->children;
    if (node->kind == MyNodeKind::Combined)
        if (auto *c = dynamic_cast<CombinedNode *>(node))
            return c->children;
    return nullptr;
}

void deleteNode(MyNode *node)
{
    // Iterative, so that a deep tree cannot exhaust the stack.
    struct Frame {
        MyNode *node;
        int index;
    };
    if (!node)
        return;
    // holders leaves out the first parent, so at 2 the first two calls only count down and the
    // third one frees.
    if (node->holders > 0) {
        --node->holders;
        return;
    }
    // most nodes a parse lets go of are leaves or failed attempts without children
    QVector<MyNode *> *rootKids = nodeChildren(node);
    if (!rootKids || rootKids->isEmpty()) {
        delete node;
        return;
    }
    std::vector<Frame> stack;
    stack.reserve(16);
    stack.push_back({node, 0});
    while (!stack.empty()) {
        Frame &top = stack.back();
        QVector<MyNode *> *kids = nodeChildren(top.node);
        if (kids && top.index < kids->size()) {
            // index moves on before the push below, because push_back may move the frames and
            // leave top dangling. When this frame is on top again, its next child is due.
            MyNode *c = kids->at(top.index++);
            if (c && c->holders > 0)
                --c->holders;
            else if (c)
                stack.push_back({c, 0});
            continue;
        }
        MyNode *done = top.node;
        stack.pop_back();
        delete done;
    }
}

// Climbs from node to the child of ancestor on that path, which may be node itself. Gives null
// when ancestor is not above node, and also when the two are the same.
MyNode *ancestorChildOf(MyNode *ancestor, MyNode *node)
{
    if (!ancestor)
        return nullptr;
    for (MyNode *n = node; n; n = n->parent) {
        if (n->parent == ancestor)
            return n;
    }
    return nullptr;
}

// Gathers what lies above b, then climbs from a until it meets that set. The climb starts at a
// itself, so a can be the answer when it encloses b. The lowest meeting point decides: if it is
// not a list the result is null, even when a list lies higher up.
MyNode *commonListAncestor(MyNode *a, MyNode *b)
{
    if (!a || !b)
        return nullptr;
    QSet<MyNode *> aboveB;
    for (MyNode *n = b->parent; n; n = n->parent)
        aboveB.insert(n);
    for (MyNode *n = a; n; n = n->parent) {
        if (aboveB.contains(n))
            return n->kind == MyNodeKind::List ? n : nullptr;
    }
    return nullptr;
}

namespace {

bool leafRange(MyNode *n, int *position, int *length)
{
    if (n->kind == MyNodeKind::Symbol) {
        if (auto *s = dynamic_cast<SymbolNode *>(n)) {
            *position = s->position;
            *length = s->text.length();
            return true;
        }
    } else if (n->kind == MyNodeKind::Text) {
        if (auto *t = dynamic_cast<TextNode *>(n)) {
            *position = t->position;
            *length = t->text.length();
            return true;
        }
    }
    return false;
}

} // namespace

void nodeSourceRange(MyNode *node, std::function<void(int, int)> done)
{
    int first = -1;
    int last = -1;
    if (node) {
        // Follows the first child at each level until a leaf gives its position, so the walk is a
        // single path down, not a visit to the whole subtree.
        walkParseTree(node, [&first](MyNode *n, std::function<void(MyNode *)> cont) {
            if (first >= 0 || !n)
                return;
            int position = 0;
            int length = 0;
            if (leafRange(n, &position, &length)) {
                first = position;
            } else if (QVector<MyNode *> *kids = nodeChildren(n)) {
                if (!kids->isEmpty())
                    cont(kids->first());
            }
        });
        walkParseTree(node, [&last](MyNode *n, std::function<void(MyNode *)> cont) {
            if (last >= 0 || !n)
                return;
            int position = 0;
            int length = 0;
            if (leafRange(n, &position, &length)) {
                // The end is inclusive: a leaf at position 10 with 3 characters ends at 12.
                last = position + length - 1;
            } else if (QVector<MyNode *> *kids = nodeChildren(n)) {
                if (!kids->isEmpty())
                    cont(kids->last());
            }
        });
    }
    if (done)
        done(first, last);
}

QSet<QString> *collectKeywords(RuleElement *start)
{
    // One visited set: the same keyword set as walking every path, without
    // walking shared sub-grammars again for each path that reaches them.
    auto *keys = new QSet<QString>;
    QSet<RuleElement *> seen;
    QVector<RuleElement *> todo;
    if (start)
        todo.append(start);
    while (!todo.isEmpty()) {
        RuleElement *e = todo.takeLast();
        // A grammar may lead back to itself; skipping elements already seen is what ends the loop.
        if (!e || seen.contains(e))
            continue;
        seen.insert(e);
        if (e->kind == RuleElementKind::Key)
            keys->insert(static_cast<Key *>(e)->text);
        QVector<RuleElement *> next;
        grammarSuccessors(e, next, false);
        for (int i = next.size() - 1; i >= 0; --i)
            todo.append(next.at(i));
    }
    return keys;
}

void walkParseTree(MyNode *node, std::function<void(MyNode *, std::function<void(MyNode *)>)> visitor)
{
    if (!visitor)
        return;
    // The continuation holds its own copy of the visitor, so each level can hand it on. The
    // recursion goes as deep as the visitor lets it.
    visitor(node, [visitor](MyNode *m) { walkParseTree(m, visitor); });
}

}}}} // namespace com::vorlen::lang::parser
