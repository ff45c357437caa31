// Character-level matching and the skipping of blanks and comments, shared by both parsers.
#include "lang/parser/charmatcher.h"

#include "lang/parser/parsecommon.h"

#include <memory>

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace common;

namespace {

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


// Character-level matching of element when it is of the given kind only.
MatchResult *matchCharKind(CharSeq *seq, int pos, RuleElement *element, int kind)
{
    return element && element->kind == kind ? matchCharElement(seq, pos, element) : matchFail(pos);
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

MatchResult *CharMatcher::matchChars(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharElement(seq, pos, element);
}

MatchResult *CharMatcher::matchChOr(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::ChOr);
}

MatchResult *CharMatcher::matchChSeq(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::ChSeq);
}

MatchResult *CharMatcher::matchChr(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::Chr);
}

MatchResult *CharMatcher::matchChl(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::Chl);
}

MatchResult *CharMatcher::matchCh(CharSeq *seq, int pos, RuleElement *element)
{
    return matchCharKind(seq, pos, element, RuleElementKind::Ch);
}

int CharMatcher::skipBlanks(CharSeq *seq, int pos, int end) { return skipBlankText(seq, pos, end); }

}}}} // namespace com::vorlen::lang::parser
