// Bases of the languages declared in code: a language builds its grammar once
// with defineRule, attaches an action to every rule, and turns a parse tree
// into a result object by running the actions bottom-up (runActions).
#pragma once

#include "lang/parser/mynode.h"
#include "lang/parser/myparser.h"
#include "lang/parser/ruleelement.h"
#include "lang/parser/separateparser.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

namespace com { namespace vorlen { namespace lang { namespace parser {

class CbContext;

using RuleAction = std::function<bool(CbContext *, CombinedNode *)>;
// Frees one untyped result object of a language's actions.
using ResultDeleter = std::function<void(void *)>;

// One rule's action; owned by its NamedRule.
class OxBaseCbObj : public QObject {
public:
    explicit OxBaseCbObj(RuleAction action);
    RuleAction action;
};

// The context of one parse-tree node during the action walk.
class CbContext : public QObject {
public:
    explicit CbContext(MyNode *node, const ResultDeleter *deleter = nullptr);
    ~CbContext() override; // frees the lists and child contexts, never a result object

    virtual CbContext *child(int index);
    virtual int childCount();
    virtual void clearResults();
    virtual void freeResultLists();
    virtual void collect();
    virtual void deleteChildren();
    virtual void clear();

    // Deletes one result object with the language's deleter (as a QObject
    // when the language set none).
    void deleteResult(void *result);

    QVector<void *> *results;
    QVector<CbContext *> *children;
    MyNode *node;
    const ResultDeleter *deleter; // the language's; shared by the whole walk
};

// The eight shared character classes every language holds, built in this
// order by buildSharedClasses (the first step of a language's buildRules).
class OxSharedClasses {
public:
    virtual ~OxSharedClasses() = default;
    void buildSharedClasses();
    // The classes as roots, for freeing the grammar.
    QVector<RuleElement *> sharedClassList() const;

    RuleElement *letterClass = nullptr;
    RuleElement *markupTextClass = nullptr;
    RuleElement *stringCharClass = nullptr;
    RuleElement *digitClass = nullptr;
    RuleElement *punctuationClass = nullptr;
    RuleElement *textEscapeClass = nullptr;
    RuleElement *stringEscapeClass = nullptr;
    RuleElement *commandEscapeClass = nullptr;
};

// Base of the languages parsed character by character. The grammar lives as
// long as the language: the destructor frees every element reachable from
// the rules and the shared classes (each once), so a language must not free
// those elements itself.
class OxBase : public QObject, public OxSharedClasses {
public:
    OxBase();
    ~OxBase() override;

    virtual void init();
    virtual NamedRule *defineRule(QString name, int type, int repeat, QVector<RuleElement *> *elements,
                                  RuleAction action);
    virtual NamedRuleRef *ruleRef(QString name);
    virtual void resolveRefs(RuleElement *element);
    virtual void resolveAllRefs();
    virtual void *runActions(MyNode *root);
    virtual bool visitNode(CbContext *parent, MyNode *node);
    virtual void buildRules();

    MyParser *parser;
    QVector<NamedRule *> *rules;
    // Elements handed to defineRule that no rule kept; freed with the grammar.
    QVector<RuleElement *> droppedElements;
    // How the results of the actions are freed when nobody takes them; the
    // default deletes them as QObjects. A language whose actions push other
    // types sets its own.
    ResultDeleter resultDeleter;
};

// Base of the languages parsed with the token parser; frees its grammar as OxBase does.
class OxSeparateBase : public QObject, public OxSharedClasses {
public:
    OxSeparateBase();
    ~OxSeparateBase() override;

    virtual void init();
    virtual NamedRule *defineRule(QString name, int type, int repeat, QVector<RuleElement *> *elements,
                                  RuleAction action);
    virtual NamedRuleRef *ruleRefExcept(QString name, QVector<RuleElement *> *excluded);
    virtual NamedRuleRef *ruleRef(QString name);
    virtual void resolveRefs(RuleElement *element);
    virtual void resolveAllRefs();
    virtual void *runActions(MyNode *root);
    virtual bool visitNode(CbContext *parent, MyNode *node);
    virtual void buildRules();

    SeparateParser *parser;
    QVector<NamedRule *> *rules;
    QVector<RuleElement *> droppedElements; // as in OxBase
    ResultDeleter resultDeleter;
};

// Element-list builders. Each returns a new list of new elements, except the
// elements taken from the argument, which are shared.
QVector<RuleElement *> *letterRanges();
QVector<RuleElement *> *markupTextCharRanges();
QVector<RuleElement *> *stringCharRanges();
QVector<QChar> *punctuationChars();
QVector<QChar> *braceBarChars();
QVector<RuleElement *> *textEscapeCharElements();
QVector<RuleElement *> *textEscapeElements();
QVector<RuleElement *> *stringEscapeCharElements();
QVector<RuleElement *> *stringEscapeElements();
QVector<RuleElement *> *commandEscapeTailElements(OxSharedClasses *language);
QVector<RuleElement *> *commandEscapeElements(OxSharedClasses *language);
QVector<RuleElement *> *nonZeroIntegerElements();
QVector<RuleElement *> *integerElements();
QVector<RuleElement *> *signChars();
QVector<RuleElement *> *bracedElements(RuleElement *element);
QVector<RuleElement *> *quotedStringElements(OxSharedClasses *language);

}}}} // namespace com::vorlen::lang::parser
