/*
 * Matches a grammar element against characters and returns a ParseResult with success, end
 * position and tree node. parse and parseTracked enter parseRepeat, which applies the repeat mode
 * and calls parseTrackFurthest for an occurrence; parseElement then picks a matcher by kind, and
 * sequences, choices and named rules lead back into the same path. The object carries state
 * through that recursion, namely the open rules, the nesting depth and the furthest end, so it can
 * handle one parse at a time.
 */
#include "lang/parser/myparser.h"

#include "lang/parser/parsecommon.h"

#include <memory>

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace common;

namespace {

// Occurrences keep no position of their own, and a failure builds nothing.
const LoopStyle characterLoops{false, false};

} // namespace

MyParser::MyParser() : ruleStack(new QVector<NamedRule *>), expected(new QVector<QStack<NamedRule *> *>) {}

MyParser::~MyParser()
{
    delete ruleStack;
    qDeleteAll(*expected);
    delete expected;
}

NamedRule *MyParser::currentRule(RuleElement *element) { return ruleOfBody(ruleStack, element); }

int MyParser::currentRuleValue(RuleElement *element) { return nodeValue(currentRule(element), element); }

void MyParser::clearExpected()
{
    qDeleteAll(*expected);
    expected->clear();
}

// Copies ruleStack bottom first, so the innermost rule ends on top. A copy is needed because rules
// leave the live stack as they return.
void MyParser::saveExpected()
{
    auto *stack = new QStack<NamedRule *>;
    for (NamedRule *r : *ruleStack)
        stack->push(r);
    expected->append(stack);
}

ParseResult *MyParser::parseRepeat(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords)
{
    if (nesting_ == 0)
        tooDeep_ = false; // a new parse: also one that fails before any element
    const int len = seq->length();
    const int start = skipBlanks(seq, pos, len);
    if (start >= len || !element)
        return fail(start);
    if (!validRepeat(element->repeat))
        return fail(pos);
    const RepeatRun run = runRepeat(this, element, start, characterLoops,
                                    [&](RuleElement *e, int p) { return parseTrackFurthest(seq, p, e, keywords); });
    MyNode *node = run.node;
    // Absent still succeeds, with a null node marking the place in the tree; the last two outcomes
    // fail and free whatever the run had built.
    switch (run.outcome) {
    case RepeatRun::Matched:
        break;
    case RepeatRun::Absent:
        node = newNullNode(currentRule(element));
        break;
    case RepeatRun::Missing:
    case RepeatRun::Failed:
        deleteNode(run.node);
        return fail(pos);
    }
    // Elements below run with nesting_ above 0, so just the outermost call gets in here. An inner
    // repetition may have taken the deep failure for its ordinary end, so a match alone does not
    // prove a full parse.
    if (nesting_ == 0 && tooDeep_) {
        // nesting ran over the bound somewhere below: the text is refused whole
        deleteNode(node);
        return fail(pos);
    }
    if (node)
        node->element = element;
    return new ParseResult(true, run.end, node);
}

// Starts the furthest record afresh. tracking stays as set here, so a later parse call goes on
// with the same flag and record.
ParseResult *MyParser::parseTracked(CharSeq *seq, int pos, RuleElement *element, bool track)
{
    clearExpected();
    furthest = 0;
    tracking = track;
    QSet<QString> none;
    return parseRepeat(seq, pos, element, &none);
}

ParseResult *MyParser::parse(CharSeq *seq, int pos, RuleElement *element)
{
    QSet<QString> none;
    return parseRepeat(seq, pos, element, &none);
}

ParseResult *MyParser::matchSeq(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords)
{
    return parseSequence(this, static_cast<TheSeq *>(element), pos, characterLoops,
                         [&](RuleElement *e, int p) { return parseTrackFurthest(seq, p, e, keywords); });
}

ParseResult *MyParser::matchOr(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords)
{
    return parseChoice(this, static_cast<TextOr *>(element), pos, characterLoops,
                       [&](RuleElement *e, int p) { return parseTrackFurthest(seq, p, e, keywords); });
}

ParseResult *MyParser::matchText(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords)
{
    const int len = seq->length();
    const int p = skipBlanks(seq, pos, len);
    if (p >= len)
        return fail(p);
    auto *t = static_cast<Text *>(element);
    std::unique_ptr<MatchResult> m(matchChars(seq, p, t->element));
    // With if among the keywords, a match of exactly that text is refused, while a match of iffy
    // is accepted.
    if (!m->ok || (keywords && keywords->contains(m->text)))
        return fail(p);
    return leafMatched(this, newTextNode, t, m->text, p, m->end);
}

ParseResult *MyParser::matchKey(CharSeq *seq, int pos, RuleElement *element)
{
    const int len = seq->length();
    const int p = skipBlanks(seq, pos, len);
    if (p >= len)
        return fail(p);
    auto *k = static_cast<Key *>(element);
    // Compares the key's own characters and asks nothing of what follows: the key in also matches
    // the start of int and leaves the t.
    if (!seq->startsWithAt(k->text, p))
        return fail(p);
    return leafMatched(this, newSymbolNode, k, k->text, p, p + k->text.length());
}

ParseResult *MyParser::parseTrackFurthest(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords)
{
    ParseResult *r = parseElement(seq, pos, element, keywords);
    // Short of the input's end, only a strictly further match replaces the record: in 10
    // characters, ends at 4, 4 and 7 leave one saved stack, the one for 7. Matches that reach the
    // end add up instead, so two ending at 10 leave two stacks.
    if (tracking && r->ok) {
        const int e = r->end;
        const int len = seq->length();
        if (e < len) {
            if (e > furthest) {
                clearExpected();
                furthest = e;
                saveExpected();
            }
        } else if (e >= furthest) {
            if (e > furthest)
                clearExpected();
            furthest = e;
            saveExpected();
        }
    }
    return r;
}

ParseResult *MyParser::parseElement(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords)
{
    if (nesting_ == 0)
        tooDeep_ = false;
    // Once tooDeep_ is set each further element fails at once, so the recursion unwinds without
    // trying other branches.
    if (tooDeep_ || !element)
        return fail(pos);
    // too deep: give up on the whole parse, not just this branch
    const NestingLevel level(nesting_, tooDeep_);
    if (!level.entered())
        return fail(pos);

    const int len = seq->length();
    const int p = skipBlanks(seq, pos, len);
    if (p >= len)
        return fail(p);
    switch (element->kind) {
    case RuleElementKind::Key:
        return matchKey(seq, p, element);
    case RuleElementKind::Text:
        return matchText(seq, p, element, keywords);
    case RuleElementKind::TextOr:
        return matchOr(seq, p, element, keywords);
    case RuleElementKind::TheSeq:
        return matchSeq(seq, p, element, keywords);
    case RuleElementKind::NamedRule: {
        auto *rule = dynamic_cast<NamedRule *>(element);
        if (!rule || !rule->body)
            return fail(pos);
        // The rule is on the stack while its body is parsed, so currentRule and the saved stacks
        // can see it. Nothing may return between here and removeLast, or the stack would stay
        // unbalanced.
        ruleStack->append(rule);
        ParseResult *r = parseRepeat(seq, p, rule->body, keywords);
        // parseRepeat has stored the body as the node's element; this replaces it with the rule,
        // so it must come afterwards.
        if (r->ok && r->node)
            r->node->element = rule;
        ruleStack->removeLast();
        return r;
    }
    case RuleElementKind::NamedRuleRef: {
        // an unbound reference is a grammar fault: it matches nothing
        NamedRule *rule = static_cast<NamedRuleRef *>(element)->rule;
        if (!rule)
            return fail(pos);
        return parseTrackFurthest(seq, p, rule, keywords);
    }
    default:
        return fail(pos);
    }
}

}}}} // namespace com::vorlen::lang::parser
