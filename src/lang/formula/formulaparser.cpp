#include "lang/formula/formulaparser.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

MyNode *copyNode(MyNode *n)
{
    MyNode *c = nullptr;
    switch (n->kind) {
    case MyNodeKind::Symbol: {
        auto *s = static_cast<SymbolNode *>(n);
        c = newSymbolNode(n->rule, s->text, s->position);
        break;
    }
    case MyNodeKind::Text: {
        auto *t = static_cast<TextNode *>(n);
        c = newTextNode(n->rule, t->text, t->position);
        break;
    }
    case MyNodeKind::List:
        c = newListNode(n->rule);
        break;
    case MyNodeKind::Combined:
        c = newCombinedNode(n->rule);
        break;
    default:
        c = newNullNode(n->rule);
        break;
    }
    c->ruleName = n->ruleName;
    c->kind = n->kind;
    c->value = n->value;
    c->tag = n->tag;
    c->complete = n->complete;
    c->furthest = n->furthest;
    c->element = n->element;
    return c;
}

} // namespace

MyNode *copyParseTree(MyNode *node)
{
    if (!node)
        return nullptr;
    // Without recursion: a tree may be as deep as the parser's nesting bound.
    MyNode *root = copyNode(node);
    QVector<QPair<MyNode *, MyNode *>> todo{qMakePair(node, root)};
    while (!todo.isEmpty()) {
        const QPair<MyNode *, MyNode *> p = todo.takeLast();
        QVector<MyNode *> *from = nodeChildren(p.first);
        QVector<MyNode *> *to = nodeChildren(p.second);
        if (!from || !to)
            continue;
        for (MyNode *k : *from) {
            MyNode *c = k ? copyNode(k) : nullptr;
            to->append(c);
            if (c) {
                c->parent = p.second;
                todo.append(qMakePair(k, c));
            }
        }
    }
    return root;
}

namespace {

// A node of its own with the same children, which it holds as well: the top of a tree the
// memory hands out, for the caller to change (its element, its furthest position) while the
// subtrees below stay shared.
MyNode *sharingCopy(MyNode *node)
{
    if (!node)
        return nullptr;
    MyNode *top = copyNode(node);
    QVector<MyNode *> *from = nodeChildren(node);
    QVector<MyNode *> *to = nodeChildren(top);
    if (from && to) {
        *to = *from;
        for (MyNode *k : *to)
            if (k)
                ++k->holders;
    }
    return top;
}

// After the parse: the tree the caller gets owns each of its nodes alone, with its parents.
// A subtree still shared (met twice in the tree, as an empty match can be) is copied.
void ownWhole(MyNode *root)
{
    QVector<MyNode *> todo;
    if (root)
        todo.append(root);
    while (!todo.isEmpty()) {
        MyNode *n = todo.takeLast();
        QVector<MyNode *> *kids = nodeChildren(n);
        if (!kids)
            continue;
        for (MyNode *&k : *kids) {
            if (!k)
                continue;
            if (k->holders > 0) {
                --k->holders;
                k = copyParseTree(k);
            }
            k->parent = n;
            todo.append(k);
        }
    }
}

} // namespace

FormulaParser::~FormulaParser() { forget(); }

void FormulaParser::forget()
{
    for (const std::vector<Outcome> &outcomes : memo_)
        for (const Outcome &o : outcomes)
            deleteNode(o.node);
    memo_.clear();
}

ParseResult *FormulaParser::parse(CharSeq *seq, int pos, RuleElement *start, bool flag)
{
    forget();
    ParseResult *r = SeparateParser::parse(seq, pos, start, flag);
    forget();
    ownWhole(r->node);
    return r;
}

ParseResult *FormulaParser::parseElementAt(SeparateParserState *state, int i, RuleElement *element,
                                           QSet<QString> *keywords)
{
    auto *rule = element && element->kind == RuleElementKind::NamedRule ? element->asNamedRule()
                                                                        : nullptr;
    if (!rule || state->tooDeep || i < 0 || i >= state->tokens->size())
        return SeparateParser::parseElementAt(state, i, element, keywords);

    // An exclusion at an earlier token cannot touch a parse from this one.
    Exclusions exclusions;
    for (RuleExclude *x : *state->exclusions)
        if (x->index >= i)
            exclusions.append(qMakePair(x->rule, x->index));
    if (memo_.size() < size_t(state->tokens->size()))
        memo_.resize(size_t(state->tokens->size()));
    for (const Outcome &o : memo_[size_t(i)]) {
        if (o.rule == rule && o.exclusions == exclusions)
            return new ParseResult(o.ok, o.ok ? o.end : i, o.ok ? sharingCopy(o.node) : nullptr);
    }
    ParseResult *r = SeparateParser::parseElementAt(state, i, element, keywords);
    // Past the nesting bound the whole parse fails; nothing of it is worth keeping.
    if (state->tooDeep)
        return r;
    memo_[size_t(i)].push_back({rule, exclusions, r->ok, r->end, r->ok ? sharingCopy(r->node) : nullptr});
    return r;
}

}}}} // namespace com::vorlen::lang::parser
