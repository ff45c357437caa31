// The token parser: cuts the input into tokens with the grammar's keys and
// texts (first match wins, keys before texts, with a word-boundary rule), then
// parses the token list with the same element kinds as the character parser.
// Rule references may exclude rules from starting at their first token.
#pragma once

#include "lang/parser/charmatcher.h"
#include "lang/parser/mynode.h"
#include "lang/parser/ruleelement.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>

namespace com { namespace vorlen { namespace lang { namespace parser {

// One token.
class Word : public QObject {
public:
    Word(RuleElement *element, int start, int end, int next, QString text);
    ~Word() override;

    QVector<int> *indexes; // the token-element numbers this token stands for
    int start;
    int end;
    int next;
    QString text;
};

// The state of one parse.
class SeparateParserState : public QObject {
public:
    SeparateParserState();
    ~SeparateParserState() override;

    virtual NamedRule *currentRule(RuleElement *e);
    virtual int currentRuleValue(RuleElement *e);
    virtual bool isExcluded(NamedRule *rule, int index);

    QVector<NamedRule *> *ruleStack;
    QVector<RuleExclude *> *exclusions;
    QVector<Word *> *tokens;

    // nesting bound of the parse (see MyParser::maxNesting)
    int nesting = 0;
    bool tooDeep = false;
};

class SeparateParser : public CharMatcher {
public:
    SeparateParser();
    ~SeparateParser() override;

    virtual void indexKeywords(RuleElement *start);
    virtual void tokenize(SeparateParserState *state, CharSeq *seq, int pos, RuleElement *start,
                          QSet<QString> *keywords);
    virtual MatchResult *matchToken(SeparateParserState *state, CharSeq *seq, int pos, RuleElement *element,
                                    QSet<QString> *keywords);
    virtual ParseResult *parseAll(CharSeq *seq, int pos, RuleElement *start, QSet<QString> *keywords);
    virtual ParseResult *parse(CharSeq *seq, int pos, RuleElement *start, bool flag);
    virtual ParseResult *parseRepeat(SeparateParserState *state, int i, RuleElement *element,
                                     QSet<QString> *keywords);
    virtual ParseResult *parseElementAt(SeparateParserState *state, int i, RuleElement *element,
                                        QSet<QString> *keywords);
    virtual ParseResult *matchTokenElement(SeparateParserState *state, int i, RuleElement *element,
                                           QSet<QString> *keywords);
    virtual MatchResult *matchKey(CharSeq *seq, int pos, RuleElement *element);
    virtual MatchResult *matchText(CharSeq *seq, int pos, RuleElement *element, QSet<QString> *keywords);
    virtual ParseResult *matchOr(SeparateParserState *state, int i, RuleElement *element, QSet<QString> *keywords);
    virtual ParseResult *matchSeq(SeparateParserState *state, int i, RuleElement *element, QSet<QString> *keywords);

    QVector<RuleElement *> *tokenElements;
};

// Calls visitor(e, cont) once; cont(x) walks x with the same visitor.
void walkRuleElements(RuleElement *e, std::function<void(RuleElement *, std::function<void(RuleElement *)>)> visitor);

}}}} // namespace com::vorlen::lang::parser
