#include "lang/parser/myparser.h"

#include "lang/parser/parsecommon.h"

#include <memory>

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace common;

namespace {

// Occurrences keep no position of their own, and a failure builds nothing.
const LoopStyle characterLoops{false, false};

MatchResult *matchOk(CharSeq *seq, int pos, int end) { return new MatchResult(true, pos, end, seq->textBetween(pos, end)); }

// The repeat loop of the character level. pass(p, end) tries one occurrence
// at p and sets end when it matches.
template <typename Pass>
MatchResult *matchRepeated(CharSeq *seq, int pos, int repeat, Pass pass)
{
    if (!validRepeat(repeat))
        return matchFail(pos);
    int cur = pos; // end of the last occurrence
    int count = 0;
    int next = pos;
    while (pass(cur, next)) {
        if (!repeats(repeat))
            return matchOk(seq, pos, next);
        ++count;
        const bool progressed = next > cur;
        cur = next;
        // an occurrence that consumes nothing would repeat forever
        if (!progressed)
            return matchOk(seq, pos, cur);
    }
    if (repeat == RepeatMode::ZeroOrMore || repeat == RepeatMode::Optional)
        return matchOk(seq, pos, cur);
    if (repeat == RepeatMode::OneOrMore && count > 0)
        return matchOk(seq, pos, cur);
    return matchFail(pos);
}

// One character at a time: Ch, Chl and Chr differ only in the test.
template <typename Accept>
MatchResult *matchSingle(CharSeq *seq, int pos, int repeat, Accept accept)
{
    const int len = seq->length();
    return matchRepeated(seq, pos, repeat, [&](int p, int &end) {
        if (p >= len || !accept(seq->charAt(p)))
            return false;
        end = p + 1;
        return true;
    });
}

// The character list of a Chl with its element, for the matcher above.
MatchResult *matchChlList(CharSeq *seq, int pos, Chl *e)
{
    const QVector<QChar> *chars = e->chars;
    return matchSingle(seq, pos, e->repeat, [chars](QChar c) { return chars && chars->contains(c); });
}

// One pass matches all the parts in turn.
MatchResult *matchChSeqList(CharSeq *seq, int pos, ChSeq *e)
{
    return matchRepeated(seq, pos, e->repeat, [&](int p, int &end) {
        int r = p;
        if (e->elements) {
            for (RuleElement *part : *e->elements) {
                std::unique_ptr<MatchResult> m(matchCharElement(seq, r, part));
                if (!m->ok)
                    return false;
                r = m->end;
            }
        }
        end = r;
        return true;
    });
}

// One pass matches the first alternative that matches.
MatchResult *matchChOrList(CharSeq *seq, int pos, ChOr *e)
{
    return matchRepeated(seq, pos, e->repeat, [&](int p, int &end) {
        if (e->alternatives) {
            for (RuleElement *alt : *e->alternatives) {
                std::unique_ptr<MatchResult> m(matchCharElement(seq, p, alt));
                if (m->ok) {
                    end = m->end;
                    return true;
                }
            }
        }
        return false;
    });
}

bool isBlank(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}

} // namespace

MatchResult *matchCharElement(CharSeq *seq, int pos, RuleElement *element)
{
    if (!element)
        return matchFail(pos);
    switch (element->kind) {
    case RuleElementKind::Ch: {
        const QChar ch = static_cast<Ch *>(element)->ch;
        return matchSingle(seq, pos, element->repeat, [ch](QChar c) { return c == ch; });
    }
    case RuleElementKind::Chl:
        return matchChlList(seq, pos, static_cast<Chl *>(element));
    case RuleElementKind::Chr: {
        auto *r = static_cast<Chr *>(element);
        return matchSingle(seq, pos, element->repeat, [r](QChar c) { return r->contains(c); });
    }
    case RuleElementKind::ChSeq:
        return matchChSeqList(seq, pos, static_cast<ChSeq *>(element));
    case RuleElementKind::ChOr:
        return matchChOrList(seq, pos, static_cast<ChOr *>(element));
    default:
        return matchFail(pos);
    }
}

int skipBlankText(CharSeq *seq, int pos, int end)
{
    if (pos >= end)
        return end;
    enum { Normal, LineComment, BlockComment } state = Normal;
    const int limit = qMin(end, seq->length());
    int opened = -1; // position of the "/" that opened a block comment
    int i = qMax(pos, 0);
    while (i < limit) {
        const QChar c = seq->charAt(i);
        switch (state) {
        case Normal:
            if (isBlank(c)) {
                ++i;
                continue;
            }
            if (c == QLatin1Char('/') && i + 1 < limit) {
                const QChar n = seq->charAt(i + 1);
                if (n == QLatin1Char('/')) {
                    state = LineComment;
                    i += 2;
                    continue;
                }
                if (n == QLatin1Char('*')) {
                    state = BlockComment;
                    opened = i;
                    i += 2;
                    continue;
                }
            }
            if (c == QLatin1Char('\\') && i + 1 < limit) {
                const QChar n = seq->charAt(i + 1);
                if (n == QLatin1Char('\n')) {
                    i += 2;
                    continue;
                }
                if (n == QLatin1Char('\r') && i + 2 < limit && seq->charAt(i + 2) == QLatin1Char('\n')) {
                    i += 3;
                    continue;
                }
            }
            return i;
        case LineComment:
            if (c == QLatin1Char('\n'))
                state = Normal;
            ++i;
            continue;
        case BlockComment:
            // "/*/" does not close: the closing "/" must lie past the opening pair
            if (c == QLatin1Char('/') && i > opened + 2 && seq->charAt(i - 1) == QLatin1Char('*'))
                state = Normal;
            ++i;
            continue;
        }
    }
    return end;
}

MyParser::MyParser() : ruleStack(new QVector<NamedRule *>), expected(new QVector<QStack<NamedRule *> *>) {}

MyParser::~MyParser()
{
    delete ruleStack;
    qDeleteAll(*expected);
    delete expected;
}

MatchResult *MyParser::matchChars(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharElement(seq, pos, element);
}

MatchResult *MyParser::matchChOr(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::ChOr);
}

MatchResult *MyParser::matchChSeq(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::ChSeq);
}

MatchResult *MyParser::matchChr(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::Chr);
}

MatchResult *MyParser::matchChl(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::Chl);
}

MatchResult *MyParser::matchCh(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::Ch);
}

NamedRule *MyParser::currentRule(RuleElement *element) { return ruleOfBody(ruleStack, element); }

int MyParser::currentRuleValue(RuleElement *element) { return nodeValue(currentRule(element), element); }

int MyParser::skipBlanks(CharSeq *seq, int pos, int end) { return skipBlankText(seq, pos, end); }

void MyParser::clearExpected()
{
    qDeleteAll(*expected);
    expected->clear();
}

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
    if (nesting_ == 0 && tooDeep_) {
        // nesting ran over the bound somewhere below: the text is refused whole
        deleteNode(node);
        return fail(pos);
    }
    if (node)
        node->element = element;
    return new ParseResult(true, run.end, node);
}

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
    if (!seq->startsWithAt(k->text, p))
        return fail(p);
    return leafMatched(this, newSymbolNode, k, k->text, p, p + k->text.length());
}

ParseResult *MyParser::parseTrackFurthest(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords)
{
    ParseResult *r = parseElement(seq, pos, element, keywords);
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
        ruleStack->append(rule);
        ParseResult *r = parseRepeat(seq, p, rule->body, keywords);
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
