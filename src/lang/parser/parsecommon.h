// What the character parser and the token parser share: their results, the
// repeat modes, the rule-stack lookup, the nesting bound and the element loops
// (repeat, ordered choice, sequence) over either kind of input position. Only
// the two parsers, their character matcher and the grammar compiler (for the
// nesting bound) include this; the names live in their own namespace so that
// they do not meet the local helpers of other files.
#pragma once

#include "lang/parser/mynode.h"
#include "lang/parser/myparser.h"
#include "lang/parser/ruleelement.h"
#include "lang/parser/stackuse.h"

#include <QString>
#include <QVector>
#include <memory>

namespace com { namespace vorlen { namespace lang { namespace parser { namespace common {

// A failed parse at pos; the token parser hands back what it had built.
inline ParseResult *fail(int pos, MyNode *carried = nullptr) { return new ParseResult(false, pos, carried); }

inline MatchResult *matchFail(int pos) { return new MatchResult(false, pos, pos, QString()); }

inline bool validRepeat(int repeat) { return repeat >= RepeatMode::ZeroOrMore && repeat <= RepeatMode::Optional; }

inline bool repeats(int repeat) { return repeat == RepeatMode::ZeroOrMore || repeat == RepeatMode::OneOrMore; }

// The innermost rule, when element is its body: the rule a node for element belongs to.
inline NamedRule *ruleOfBody(const QVector<NamedRule *> *ruleStack, RuleElement *element)
{
    if (ruleStack->isEmpty())
        return nullptr;
    NamedRule *top = ruleStack->last();
    return top && top->body == element ? top : nullptr;
}

// The value a node for element carries: its rule's, when it is a rule body.
inline int nodeValue(NamedRule *rule, RuleElement *element) { return rule ? rule->value : element->value; }

// A matched leaf for element: a node made by make (newSymbolNode or
// newTextNode) with its rule and value; the parse goes on at end.
template <typename Rules, typename Node>
ParseResult *leafMatched(Rules *rules, Node *(*make)(NamedRule *, QString, int), RuleElement *element,
                         const QString &text, int position, int end)
{
    Node *node = make(rules->currentRule(element), text, position);
    node->value = rules->currentRuleValue(element);
    node->element = element;
    return new ParseResult(true, end, node);
}

// One level of element nesting, held while the level is parsed. At the bound
// the level is not entered and the whole parse is marked too deep, so that
// the alternatives above do not retry the same depth again and again.
// The stack in use below the outermost level is bounded too: the count alone assumes the
// frame sizes of the builds that are tested (a parse at the count's bound takes about 1.6 MiB
// optimised and 5.2 MiB with the sanitizers), which an unoptimised build of another compiler
// exceeds. Within an 8 MiB stack the rest stays for the frames above the parse.
constexpr quintptr nestingStackBudget = 6 * 1024 * 1024;
// The frame of the outermost level entered on this thread, from which the stack is measured;
// 0 while no level is entered.
inline thread_local quintptr nestingBase = 0;

class NestingLevel {
public:
    NestingLevel(int &depth, bool &tooDeep, int bound = MyParser::maxNesting) : depth_(depth)
    {
        const quintptr here = PW_STACK_FRAME();
        if (!nestingBase) {
            nestingBase = here;
            ownsBase_ = true;
        }
        entered_ = depth < bound && stackUsed(nestingBase, here) <= nestingStackBudget;
        if (entered_)
            ++depth_;
        else
            tooDeep = true;
    }
    ~NestingLevel()
    {
        if (entered_)
            --depth_;
        if (ownsBase_)
            nestingBase = 0;
    }
    NestingLevel(const NestingLevel &) = delete;
    NestingLevel &operator=(const NestingLevel &) = delete;

    bool entered() const { return entered_; }

private:
    int &depth_;
    bool entered_ = false;
    bool ownsBase_ = false;
};

// Where the two parsers' element loops differ.
struct LoopStyle {
    bool markFurthest; // each listed occurrence records the position after it
    bool keepPartial;  // a failure hands back the partial node it built
};

// How one element fared when run per its repeat mode.
struct RepeatRun {
    enum Outcome {
        Matched, // node: the occurrence, or the list of them (zero-or-more may leave it empty)
        Absent,  // optional and not there; no node
        Missing, // one-or-more and not there; node: the empty list, for the caller to keep or free
        Failed,  // once and not there; no node
    };
    Outcome outcome;
    int end; // after the last occurrence; the start when there is none
    MyNode *node;
};

// The element loops below take rules, which supplies currentRule and
// currentRuleValue for the nodes they make, and parseAt(e, p), which parses
// one occurrence of e at p.

// Runs element from pos per its repeat mode, which must be valid: greedy, it
// never gives back, and it stops at an occurrence that consumes nothing, which
// would repeat forever.
template <typename Rules, typename ParseAt>
RepeatRun runRepeat(Rules *rules, RuleElement *element, int pos, LoopStyle style, ParseAt parseAt)
{
    const int repeat = element->repeat;
    ListNode *list = nullptr;
    if (repeats(repeat)) {
        list = newListNode(rules->currentRule(element));
        list->value = rules->currentRuleValue(element);
    }
    int p = pos;
    int count = 0;
    for (;;) {
        std::unique_ptr<ParseResult> r(parseAt(element, p));
        if (r->ok) {
            const bool progressed = r->end > p;
            p = r->end;
            if (!list)
                return {RepeatRun::Matched, p, r->node};
            if (style.markFurthest && r->node)
                r->node->furthest = p;
            list->addChild(r->node);
            ++count;
            if (progressed)
                continue;
            return {RepeatRun::Matched, p, list};
        }
        deleteNode(r->node);
        switch (repeat) {
        case RepeatMode::ZeroOrMore:
            return {RepeatRun::Matched, p, list};
        case RepeatMode::OneOrMore:
            return {count > 0 ? RepeatRun::Matched : RepeatRun::Missing, p, list};
        case RepeatMode::Optional:
            return {RepeatRun::Absent, p, nullptr};
        default:
            return {RepeatRun::Failed, p, nullptr};
        }
    }
}

// Ordered choice: the first alternative that is there wins; an absent
// optional one gives a null node. With keepPartial a failure hands back the
// first empty list of a one-or-more alternative.
template <typename Rules, typename ParseAt>
ParseResult *parseChoice(Rules *rules, TextOr *choice, int pos, LoopStyle style, ParseAt parseAt)
{
    const QVector<RuleElement *> alternatives = choice->alternatives ? *choice->alternatives : QVector<RuleElement *>();
    MyNode *failure = nullptr;
    for (RuleElement *alt : alternatives) {
        if (!alt || !validRepeat(alt->repeat)) {
            deleteNode(failure);
            return fail(pos);
        }
        const RepeatRun run = runRepeat(rules, alt, pos, style, parseAt);
        if (run.outcome == RepeatRun::Missing) {
            if (style.keepPartial && !failure)
                failure = run.node;
            else
                deleteNode(run.node);
            continue;
        }
        if (run.outcome == RepeatRun::Failed)
            continue;
        deleteNode(failure);
        MyNode *node = run.outcome == RepeatRun::Absent ? newNullNode(rules->currentRule(alt)) : run.node;
        if (node)
            node->element = choice;
        return new ParseResult(true, run.end, node);
    }
    return fail(pos, failure);
}

// Adds the node of one part to a sequence; null nodes leave no trace there.
inline void addPart(CombinedNode *sequence, MyNode *part)
{
    if (!part)
        return;
    if (part->kind == MyNodeKind::Null)
        deleteNode(part);
    else
        sequence->addChild(part);
}

// Sequence: every part in turn, each per its repeat mode. With keepPartial a
// failure hands back the sequence built so far.
template <typename Rules, typename ParseAt>
ParseResult *parseSequence(Rules *rules, TheSeq *sequence, int pos, LoopStyle style, ParseAt parseAt)
{
    CombinedNode *n = newCombinedNode(rules->currentRule(sequence));
    n->value = rules->currentRuleValue(sequence);
    int q = pos;
    const QVector<RuleElement *> parts = sequence->elements ? *sequence->elements : QVector<RuleElement *>();
    for (RuleElement *part : parts) {
        if (!part || !validRepeat(part->repeat)) {
            deleteNode(n);
            return fail(pos);
        }
        const RepeatRun run = runRepeat(rules, part, q, style, parseAt);
        if (run.outcome == RepeatRun::Missing || run.outcome == RepeatRun::Failed) {
            if (!style.keepPartial) {
                deleteNode(run.node);
                deleteNode(n);
                return fail(pos);
            }
            n->addChild(run.node);
            return fail(q, n);
        }
        q = run.end;
        addPart(n, run.node);
    }
    n->element = sequence;
    return new ParseResult(true, q, n);
}

}}}}} // namespace com::vorlen::lang::parser::common
