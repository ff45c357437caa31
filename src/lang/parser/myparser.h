// The character-level parser: ordered-choice recursive descent straight over
// the characters, greedy repetition that never gives back, no memoisation.
// Blanks and comments are skipped before every element above character level.
#pragma once

#include "lang/parser/charmatcher.h"
#include "lang/parser/mynode.h"
#include "lang/parser/ruleelement.h"

#include <QObject>
#include <QSet>
#include <QStack>
#include <QString>
#include <QVector>

namespace com { namespace vorlen { namespace lang { namespace parser {

class MyParser : public CharMatcher {
public:
    MyParser();
    ~MyParser() override;

    virtual NamedRule *currentRule(RuleElement *element);
    virtual int currentRuleValue(RuleElement *element);
    virtual void clearExpected();
    virtual void saveExpected();
    virtual ParseResult *parseRepeat(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords);
    virtual ParseResult *parseTracked(CharSeq *seq, int pos, RuleElement *element, bool track);
    virtual ParseResult *parse(CharSeq *seq, int pos, RuleElement *element);
    virtual ParseResult *matchSeq(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords);
    virtual ParseResult *matchOr(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords);
    virtual ParseResult *matchText(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords);
    virtual ParseResult *matchKey(CharSeq *seq, int pos, RuleElement *element);
    virtual ParseResult *parseTrackFurthest(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords);
    virtual ParseResult *parseElement(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords);

    QVector<NamedRule *> *ruleStack;
    QVector<QStack<NamedRule *> *> *expected;
    bool tracking = false;
    int furthest = 0;

    // How deeply elements may nest in one parse (rule, reference, choice and
    // sequence levels together). Deeper input (thousands of nested brackets,
    // runaway left recursion) fails the whole parse instead of exhausting the
    // stack. One level costs about 0.4 KiB of stack optimised and 1.3 KiB in a
    // sanitizer build; a build with larger frames meets the stack budget of
    // the nesting guard first.
    static const int maxNesting = 4000;
    // True when the last parse was refused for nesting too deeply.
    bool nestingExceeded() const { return tooDeep_; }

private:
    int nesting_ = 0;
    bool tooDeep_ = false;
};

}}}} // namespace com::vorlen::lang::parser
