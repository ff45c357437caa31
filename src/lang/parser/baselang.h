// Base of the languages whose grammar is assembled at run time (the grammar
// definition language and the drawing-script interpreter).
#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

namespace com { namespace vorlen { namespace lang { namespace parser {

class RuleElement;
class MyNode;
class ParseResult;

// Grammar elements that several run-time languages share (the built-in
// terminals of one grammar compiler and every graph compiled by it). Each
// language holding a grammar that reaches them keeps this alive; the last one
// deletes them.
class SharedRuleElements {
public:
    explicit SharedRuleElements(QVector<RuleElement *> roots);
    ~SharedRuleElements();
    SharedRuleElements(const SharedRuleElements &) = delete;
    SharedRuleElements &operator=(const SharedRuleElements &) = delete;

    bool contains(RuleElement *e) const { return elements_.contains(e); }

private:
    QVector<RuleElement *> roots_;
    QSet<RuleElement *> elements_; // everything reachable from roots_
};

class BaseLang : public QObject {
public:
    using Visitor = std::function<void(QString, MyNode *)>;

    BaseLang();
    ~BaseLang() override;

    virtual void init();
    virtual QChar toChar(int code);
    virtual void parse(QString name, QString text);
    virtual void walk(QString name, MyNode *node, Visitor visitor);
    virtual void setSetting(QString key, QString value);

    RuleElement *startRule = nullptr;
    MyNode *tree = nullptr;
    std::function<void(QString)> beforeParse;
    std::function<void(QString, ParseResult *)> afterParse;
    QVector<Visitor> visitors;
    QMap<QString, QString> settings;

    // Elements reachable from startRule that this language does not own.
    std::shared_ptr<SharedRuleElements> sharedElements;
};

class DynamicLang : public BaseLang {
public:
    DynamicLang();
    ~DynamicLang() override;

    virtual void loadProgram();

    // Named node lists filled by the subclass; they point into `tree` and are
    // valid until the next parse. The subclass owns the lists.
    QMap<QString, QVector<MyNode *> *> collections;
};

// Every element reachable from start, each once, also through cycles.
void collectRuleGraph(RuleElement *start, QSet<RuleElement *> &out, const SharedRuleElements *stopAt = nullptr);

}}}} // namespace com::vorlen::lang::parser
