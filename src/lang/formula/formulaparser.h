// The token parser of the formula notation, with the outcome of every rule at
// every token remembered for the length of one parse. The notation's ordered
// choices try the same rule at the same token again and again (a bracketed
// operand is read by the norm, the transpose, the inverse and the plain
// bracket in turn), which without it costs four times more per bracket level.
// A remembered tree is handed out again as a node of its own over the same,
// shared subtrees (MyNode::holders), so that a hit costs the same whatever the
// subtree's size; the tree a parse returns shares nothing.
#pragma once

#include "lang/parser/separateparser.h"

#include <QPair>
#include <QVector>

#include <vector>

namespace com { namespace vorlen { namespace lang { namespace parser {

class FormulaParser : public SeparateParser {
public:
    ~FormulaParser() override;

    ParseResult *parse(CharSeq *seq, int pos, RuleElement *start, bool flag) override;
    ParseResult *parseElementAt(SeparateParserState *state, int i, RuleElement *element,
                                QSet<QString> *keywords) override;

private:
    using Exclusions = QVector<QPair<NamedRule *, int>>;
    struct Outcome {
        NamedRule *rule;
        Exclusions exclusions; // those in force from the token on
        bool ok;
        int end;
        MyNode *node; // the memory's own top over the shared subtrees
    };
    void forget();

    // The outcomes by token: a few dozen rules are tried at a token, and one short list per
    // token costs far fewer allocations than a hash entry per rule and token.
    std::vector<std::vector<Outcome>> memo_;
};

// A copy of a parse tree with every field of every node.
MyNode *copyParseTree(MyNode *node);

}}}} // namespace com::vorlen::lang::parser
