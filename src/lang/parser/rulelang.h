// The grammar-definition language: compiles a grammar written as text into a
// graph of rule elements and hands it to a drawing-script interpreter.
#pragma once

#include "lang/parser/baselang.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

class FuncLang;
class NamedRule;
class Text;
class ChSeq;
class TheSeq;
class TextOr;

class RuleLang : public BaseLang {
public:
    using Compiled = QMap<QString, NamedRule *>;

    RuleLang();
    ~RuleLang() override;

    void init() override; // builds the grammar notation

    virtual FuncLang *createFuncLang(QString grammarText);
    virtual NamedRule *compileGrammar(QString grammarText);
    virtual NamedRule *compileRule(MyNode *node, Compiled &compiled);
    virtual TextOr *compileOr(MyNode *node, Compiled &compiled);
    virtual TheSeq *compileDefinitions(MyNode *node, Compiled &compiled);
    virtual TheSeq *compileDefinition(MyNode *node, Compiled &compiled);
    virtual TheSeq *compileGroup(MyNode *node, Compiled &compiled);
    virtual NamedRule *compileAssignment(MyNode *node, Compiled &compiled);

    NamedRule *nullRule = nullptr;
    Text *idTerminal = nullptr;
    NamedRule *intRule = nullptr;
    NamedRule *floatRule = nullptr;
    NamedRule *boolRule = nullptr;
    NamedRule *charRule = nullptr;
    Text *opidTerminal = nullptr;
    ChSeq *charLiteral = nullptr;
    ChSeq *charRange = nullptr;
    NamedRule *stringRule = nullptr;
    TheSeq *terminalGroup = nullptr;
    QMap<QString, RuleElement *> builtins;
    QVector<MyNode *> ruleDefinitions;

private:
    void buildMetaGrammar();
};

}}}} // namespace com::vorlen::lang::parser
