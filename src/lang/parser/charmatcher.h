// What both parsers offer at character level: matching of the character elements (Ch, Chl,
// Chr, ChSeq, ChOr) straight over the input, and the blanks and comments skipped between the
// elements above them.
#pragma once

#include "lang/parser/ruleelement.h"

#include <QObject>

namespace com { namespace vorlen { namespace lang { namespace parser {

class CharMatcher : public QObject {
public:
    // Any character element; the others match only an element of their own kind.
    virtual MatchResult *matchChars(CharSeq *seq, int pos, RuleElement *element);
    virtual MatchResult *matchChOr(CharSeq *seq, int pos, RuleElement *element);
    virtual MatchResult *matchChSeq(CharSeq *seq, int pos, RuleElement *element);
    virtual MatchResult *matchChr(CharSeq *seq, int pos, RuleElement *element);
    virtual MatchResult *matchChl(CharSeq *seq, int pos, RuleElement *element);
    virtual MatchResult *matchCh(CharSeq *seq, int pos, RuleElement *element);
    virtual int skipBlanks(CharSeq *seq, int pos, int end);
};

// Blanks, comments and line continuations from pos; the position after them (end at most).
int skipBlankText(CharSeq *seq, int pos, int end);
// Character-level matching of any character element; fills start with pos.
MatchResult *matchCharElement(CharSeq *seq, int pos, RuleElement *element);

}}}} // namespace com::vorlen::lang::parser
