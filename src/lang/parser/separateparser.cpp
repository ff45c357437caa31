/*
 * Turns text into a parse tree in two passes, first cutting it into words and then matching
 * grammar elements against the word list. indexKeywords must run first: it numbers the grammar's
 * keys and texts, and those numbers are the only link between a word and the elements it can
 * satisfy. parseAll then fills a fresh state through tokenize and descends from parseRepeat
 * through parseElementAt and matchTokenElement, which calls itself again for rules, references,
 * choices and sequences. Positions are character offsets while tokenizing and word indexes while
 * parsing. The rule stack, exclusions and nesting count in the state are shared by the whole
 * descent, so each step must undo what it pushed.
 */
#include "lang/parser/separateparser.h"

#include "lang/parser/myparser.h"
#include "lang/parser/parsecommon.h"

#include <memory>
#include <utility>

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace common;

namespace {

// Listed occurrences record the token index after them, and a failure hands
// back what it built, for the partial trees of incomplete input.
const LoopStyle tokenLoops{true, true};

// Only ASCII letters and digits count. An underscore or accented letter does not, so the key "in"
// may end before the underscore in "in_x".
bool isWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// A token may not end between two letters or digits, unless the input ends there.
bool boundaryAllows(CharSeq *seq, int start, int end)
{
    // For "in" on "int", end is 2 and both 'n' and 't' are word characters, so the match is
    // refused; on "in(" it is allowed. Only the end of a token is checked, not its start.
    if (end <= start || end >= seq->length())
        return true;
    return !(isWordChar(seq->charAt(end - 1)) && isWordChar(seq->charAt(end)));
}

} // namespace

// A null element leaves indexes empty, so no key or text can accept the word; tokenize uses this
// for input it could not cut.
Word::Word(RuleElement *element, int start, int end, int next, QString text)
    : indexes(new QVector<int>), start(start), end(end), next(next), text(std::move(text))
{
    if (element)
        indexes->append(element->keywordIndex);
}

Word::~Word() { delete indexes; }

SeparateParserState::SeparateParserState()
    : ruleStack(new QVector<NamedRule *>), exclusions(new QVector<RuleExclude *>), tokens(new QVector<Word *>)
{
}

SeparateParserState::~SeparateParserState()
{
    // Only the list goes: the rules on it belong to the grammar. Exclusions and words were created
    // for this parse and are freed with it.
    delete ruleStack;
    qDeleteAll(*exclusions);
    delete exclusions;
    qDeleteAll(*tokens);
    delete tokens;
}

NamedRule *SeparateParserState::currentRule(RuleElement *e) { return ruleOfBody(ruleStack, e); }

int SeparateParserState::currentRuleValue(RuleElement *e) { return nodeValue(currentRule(e), e); }

// The index must match exactly, so a rule barred at word 3 may still start at word 4 inside the
// same reference.
bool SeparateParserState::isExcluded(NamedRule *rule, int index)
{
    for (RuleExclude *x : *exclusions) {
        if (x->rule == rule && x->index == index)
            return true;
    }
    return false;
}

// The visitor decides where to go by calling the continuation, and nothing here stops a cycle, so
// a visitor over a recursive grammar must remember what it has seen.
void walkRuleElements(RuleElement *e, std::function<void(RuleElement *, std::function<void(RuleElement *)>)> visitor)
{
    if (!visitor)
        return;
    visitor(e, [visitor](RuleElement *x) { walkRuleElements(x, visitor); });
}

SeparateParser::SeparateParser() : tokenElements(new QVector<RuleElement *>) {}

SeparateParser::~SeparateParser() { delete tokenElements; }

// Numbers are written into the grammar elements themselves and equal their positions in
// tokenElements. Indexing the same elements from another parser overwrites them, so a grammar must
// be indexed again before this parser uses it.
void SeparateParser::indexKeywords(RuleElement *start)
{
    tokenElements->clear();
    // Both walks enter lists, rule bodies and bound references with their
    // exclusions, but never a Text's character element.
    auto walk = [start](std::function<void(RuleElement *)> onToken) {
        // Each walk needs its own set, or the second would find everything already visited. The
        // set is also what ends the walk on recursive rules.
        QSet<RuleElement *> visited;
        walkRuleElements(start, [&visited, &onToken](RuleElement *e, std::function<void(RuleElement *)> cont) {
            if (!e || visited.contains(e))
                return;
            visited.insert(e);
            if (e->kind == RuleElementKind::Key || e->kind == RuleElementKind::Text)
                onToken(e);
            QVector<RuleElement *> next;
            grammarSuccessors(e, next, true);
            for (RuleElement *x : next)
                cont(x);
        });
    };
    walk([this](RuleElement *e) {
        if (e->kind != RuleElementKind::Key)
            return;
        auto *k = static_cast<Key *>(e);
        k->keywordIndex = tokenElements->size();
        // Keys with equal text share the first one's number and are listed once, so a word cut by
        // one satisfies them all: "if", "(", "if" get 0, 1, 0.
        for (RuleElement *t : *tokenElements) {
            if (t->kind == RuleElementKind::Key && static_cast<Key *>(t)->text == k->text) {
                k->keywordIndex = t->keywordIndex;
                return;
            }
        }
        tokenElements->append(k);
    });
    // Texts come second so that tokenize tries them after every key. With two distinct keys
    // numbered 0 and 1, the first text gets 2; texts are never merged, each has its own number.
    walk([this](RuleElement *e) {
        if (e->kind != RuleElementKind::Text)
            return;
        e->keywordIndex = tokenElements->size();
        tokenElements->append(e);
    });
}

void SeparateParser::tokenize(SeparateParserState *state, CharSeq *seq, int pos, RuleElement *start,
                              QSet<QString> *keywords)
{
    const int len = seq->length();
    int p = qMax(pos, 0);
    while (p < len) {
        bool matched = false;
        const QChar first = seq->charAt(p);
        // The first match wins, not the longest: if "<" is listed before "<=", the input "<=" is
        // cut after "<", since the boundary rule concerns only letters and digits.
        for (RuleElement *element : *tokenElements) {
            // most keys do not start here: passed without making a result for each
            if (element && element->kind == RuleElementKind::Key) {
                const QString &key = static_cast<Key *>(element)->text;
                // A cheap test of the first character comes before the full comparison; the empty
                // check keeps at(0) valid.
                if ((!key.isEmpty() && key.at(0) != first) || !seq->startsWithAt(key, p))
                    continue;
            }
            std::unique_ptr<MatchResult> m(matchToken(state, seq, p, element, keywords));
            // an empty token would never move on
            if (!m->ok || m->end <= p)
                continue;
            const int next = skipBlanks(seq, m->end, len);
            auto *w = new Word(element, m->start, m->end, next, m->text);
            state->tokens->append(w);
            // For a shared key "if" and a text that accepts letters, the word carries both
            // numbers, so the parser may take it as either. A text still refuses it when "if" is
            // in keywords.
            if (element->kind == RuleElementKind::Key && static_cast<Key *>(element)->shared == 1) {
                // the token also stands for every other token element that matches its whole text
                CharSeq own(m->text);
                for (RuleElement *other : *tokenElements) {
                    if (other == element || w->indexes->contains(other->keywordIndex))
                        continue;
                    std::unique_ptr<MatchResult> o(matchToken(state, &own, 0, other, keywords));
                    // A partial match does not count: for the word "<=", the key "<" ends at 1
                    // while the length is 2.
                    if (o->ok && o->end == own.length())
                        w->indexes->append(other->keywordIndex);
                }
            }
            p = next;
            matched = true;
            break;
        }
        if (!matched)
            break;
    }
    // The uncut rest becomes one word that matches nothing. It keeps the word count above what the
    // parse can reach, so parseAll cannot report success on input that was only partly cut.
    if (p < len)
        state->tokens->append(new Word(nullptr, p, len, len, seq->textBetween(p, len)));
}

MatchResult *SeparateParser::matchToken(SeparateParserState *state, CharSeq *seq, int pos, RuleElement *element,
                                        QSet<QString> *keywords)
{
    if (!element)
        return matchFail(pos);
    if (element->kind == RuleElementKind::Key)
        return matchKey(seq, pos, element);
    return matchText(seq, pos, element, keywords);
}

ParseResult *SeparateParser::parseAll(CharSeq *seq, int pos, RuleElement *start, QSet<QString> *keywords)
{
    std::unique_ptr<SeparateParserState> state(new SeparateParserState);
    tokenize(state.get(), seq, pos, start, keywords);
    ParseResult *r = parseRepeat(state.get(), pos, start, keywords);
    // Success needs every word consumed. The nesting flag is tested separately because a branch
    // refused for depth could otherwise pass as an absent optional element. Only ok is changed, so
    // the caller still gets the node and end of an incomplete parse.
    r->ok = r->ok && r->end == state->tokens->size() && !state->tooDeep;
    return r;
}

ParseResult *SeparateParser::parse(CharSeq *seq, int pos, RuleElement *start, bool flag)
{
    // With no reserved words, texts may match any spelling, including that of a key.
    QSet<QString> none;
    return parseAll(seq, pos, start, &none);
}

ParseResult *SeparateParser::parseRepeat(SeparateParserState *state, int i, RuleElement *element,
                                         QSet<QString> *keywords)
{
    const int n = state->tokens->size();
    // With no words left this fails even when the element is optional, so empty input never
    // parses.
    if (i >= n || i < 0 || !element)
        return fail(i);
    if (!validRepeat(element->repeat))
        return fail(i);
    const RepeatRun run = runRepeat(state, element, i, tokenLoops,
                                    [&](RuleElement *e, int j) { return parseElementAt(state, j, e, keywords); });
    switch (run.outcome) {
    case RepeatRun::Matched:
        return new ParseResult(true, run.end, run.node);
    case RepeatRun::Absent:
        return new ParseResult(true, run.end, newNullNode(state->currentRule(element)));
    case RepeatRun::Missing:
        // Too few occurrences still hand back the partial node, whereas the Failed outcome below
        // returns none.
        return fail(i, run.node);
    case RepeatRun::Failed:
        break;
    }
    return fail(i);
}

// Tries a single occurrence and does not read the element's repeat. Exclusions are tested here,
// before the rule is entered, so every path to a rule has to come through this method.
ParseResult *SeparateParser::parseElementAt(SeparateParserState *state, int i, RuleElement *element,
                                            QSet<QString> *keywords)
{
    if (!element || i < 0 || i >= state->tokens->size())
        return fail(i);
    if (element->kind == RuleElementKind::NamedRule) {
        // a bare element shares the rule's kind number
        auto *rule = element->asNamedRule();
        if (rule && state->isExcluded(rule, i))
            return fail(i);
    }
    return matchTokenElement(state, i, element, keywords);
}

ParseResult *SeparateParser::matchTokenElement(SeparateParserState *state, int i, RuleElement *element,
                                               QSet<QString> *keywords)
{
    if (state->tooDeep || !element || i < 0 || i >= state->tokens->size())
        return fail(i);
    // Each element entered counts as a level, so a reference to a rule whose body is a key takes
    // three: the reference, the rule and the key. Once tooDeep is set, every later attempt fails
    // at the check above and the parse unwinds quickly.
    const NestingLevel level(state->nesting, state->tooDeep);
    if (!level.entered())
        return fail(i);

    Word *w = state->tokens->at(i);
    switch (element->kind) {
    case RuleElementKind::Key:
    case RuleElementKind::Text:
        // The text is not compared again; the numbers stored by tokenize decide. A match consumes
        // one word, hence i + 1, while the leaf receives the character offset w->start.
        if (!w->indexes->contains(element->keywordIndex))
            return fail(i);
        if (element->kind == RuleElementKind::Key)
            return leafMatched(state, newSymbolNode, element, w->text, w->start, i + 1);
        return leafMatched(state, newTextNode, element, w->text, w->start, i + 1);
    case RuleElementKind::TextOr:
        return matchOr(state, i, element, keywords);
    case RuleElementKind::TheSeq:
        return matchSeq(state, i, element, keywords);
    case RuleElementKind::NamedRule: {
        auto *rule = element->asNamedRule();
        if (!rule || !rule->body)
            return fail(i);
        // The rule must be on the stack while its body is parsed, as currentRule looks it up
        // there, and it must come off on failure too.
        state->ruleStack->append(rule);
        ParseResult *r = parseElementAt(state, i, rule->body, keywords);
        // The body's node is relabelled with the rule, so the tree shows the rule and not the
        // element that forms its body. This applies to partial nodes as well.
        if (r->node)
            r->node->element = rule;
        state->ruleStack->removeLast();
        return r;
    }
    case RuleElementKind::NamedRuleRef: {
        auto *ref = static_cast<NamedRuleRef *>(element);
        // an unbound reference is a grammar fault: it matches nothing
        if (!ref->rule)
            return fail(i);
        int pushed = 0;
        if (ref->excluded) {
            for (RuleElement *x : *ref->excluded) {
                if (x && x->kind == RuleElementKind::NamedRuleRef && static_cast<NamedRuleRef *>(x)->rule) {
                    // Pushed before the target is parsed so that they hold for the target and
                    // everything below it that starts at word i.
                    state->exclusions->append(new RuleExclude(static_cast<NamedRuleRef *>(x)->rule, i));
                    ++pushed;
                }
            }
        }
        ParseResult *r = parseElementAt(state, i, ref->rule, keywords);
        // Nested references have already removed their own entries, so the last pushed ones are
        // exactly those added here.
        for (; pushed > 0; --pushed)
            delete state->exclusions->takeLast();
        return r;
    }
    default:
        return fail(i);
    }
}

MatchResult *SeparateParser::matchKey(CharSeq *seq, int pos, RuleElement *element)
{
    auto *k = static_cast<Key *>(element);
    const int end = pos + k->text.length();
    if (!seq->startsWithAt(k->text, pos) || !boundaryAllows(seq, pos, end))
        return matchFail(pos);
    return new MatchResult(true, pos, end, k->text);
}

MatchResult *SeparateParser::matchText(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords)
{
    if (!element || element->kind != RuleElementKind::Text)
        return matchFail(pos);
    // One attempt is made: if the run is a reserved word or stops inside a word, no shorter match
    // is tried.
    std::unique_ptr<MatchResult> m(matchChars(seq, pos, static_cast<Text *>(element)->element));
    if (!m->ok || (keywords && keywords->contains(m->text)) || !boundaryAllows(seq, pos, m->end))
        return matchFail(pos);
    return new MatchResult(true, pos, m->end, m->text);
}

ParseResult *SeparateParser::matchOr(SeparateParserState *state, int i, RuleElement *element, QSet<QString> *keywords)
{
    return parseChoice(state, static_cast<TextOr *>(element), i, tokenLoops,
                       [&](RuleElement *e, int j) { return parseElementAt(state, j, e, keywords); });
}

ParseResult *SeparateParser::matchSeq(SeparateParserState *state, int i, RuleElement *element, QSet<QString> *keywords)
{
    return parseSequence(state, static_cast<TheSeq *>(element), i, tokenLoops,
                         [&](RuleElement *e, int j) { return parseElementAt(state, j, e, keywords); });
}

}}}} // namespace com::vorlen::lang::parser
