// The grammar-definition language: compiles a grammar written as text into a
// graph of rule elements and hands it to a drawing-script interpreter.
#pragma once

#include "lang/parser/baselang.h"

#include <QHash>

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

    // How deeply definitions may nest in one compile, counted across groups, assignments and
    // rules compiled where they are first referenced. A deeper grammar fails to compile
    // instead of exhausting the stack. One level costs up to 2 KiB of stack in a sanitizer
    // build, so a compile stays near 2 MiB; the parsers' stack budget holds here too.
    static constexpr int maxNesting = 1000;
    // True when the last compile was refused for nesting too deeply.
    bool nestingExceeded() const { return tooDeep_; }

private:
    void buildMetaGrammar();
    // Frees the rules of a compile that was refused, with everything they reach that the
    // built-in terminals do not share.
    void discardCompiled(const Compiled &compiled);

    // The first rule definition with that name in the parsed grammar, or null.
    MyNode *definitionOf(const QString &name);

    // Index of ruleDefinitions by name, built on first use after a parse.
    QHash<QString, MyNode *> definitionsByName_;
    int nesting_ = 0;
    bool tooDeep_ = false;
};

}}}} // namespace com::vorlen::lang::parser
