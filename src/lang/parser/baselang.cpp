#include "lang/parser/baselang.h"

#include "lang/parser/myparser.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

void collectRuleGraph(RuleElement *start, QSet<RuleElement *> &out, const SharedRuleElements *stopAt)
{
    // Iterative: grammars can be deep and cyclic.
    QVector<RuleElement *> stack;
    QVector<RuleElement *> next;
    stack.append(start);
    while (!stack.isEmpty()) {
        RuleElement *e = stack.takeLast();
        if (!e || out.contains(e) || (stopAt && stopAt->contains(e)))
            continue;
        out.insert(e);
        ruleGraphSuccessors(e, next);
        stack += next;
    }
}

SharedRuleElements::SharedRuleElements(QVector<RuleElement *> roots)
    : roots_(std::move(roots))
{
    for (RuleElement *r : roots_)
        collectRuleGraph(r, elements_);
}

SharedRuleElements::~SharedRuleElements()
{
    qDeleteAll(elements_);
}

BaseLang::BaseLang()
    : beforeParse([](QString) {})
    , afterParse([](QString, ParseResult *) {})
{
}

BaseLang::~BaseLang()
{
    if (tree)
        deleteNode(tree);
    tree = nullptr;
    if (startRule) {
        if (sharedElements) {
            QSet<RuleElement *> own;
            collectRuleGraph(startRule, own, sharedElements.get());
            qDeleteAll(own);
        } else {
            deleteRuleGraph(startRule);
        }
    }
    startRule = nullptr;
}

void BaseLang::init() {}

QChar BaseLang::toChar(int code)
{
    return QChar(code);
}

void BaseLang::parse(QString name, QString text)
{
    if (tree) {
        deleteNode(tree);
        tree = nullptr;
    }
    beforeParse(name);

    CharSeq *seq = new CharSeq(text);
    ParseResult *result;
    if (startRule) {
        MyParser *parser = new MyParser();
        result = parser->parse(seq, 0, startRule);
        delete parser;
    } else {
        // A language without a grammar parses nothing.
        result = new ParseResult(false, 0, nullptr);
    }

    if (result->ok) {
        const QVector<Visitor> run = visitors;
        for (const Visitor &v : run)
            walk(name, result->node, v);
    }
    afterParse(name, result);

    tree = result->ok ? result->node : nullptr;
    if (!result->ok && result->node)
        deleteNode(result->node);
    delete result;
    delete seq;
}

void BaseLang::walk(QString name, MyNode *node, Visitor visitor)
{
    if (!node)
        return;
    visitor(name, node);
    QVector<MyNode *> children;
    if (node->kind == MyNodeKind::List)
        children = *static_cast<ListNode *>(node)->children;
    else if (node->kind == MyNodeKind::Combined)
        children = *static_cast<CombinedNode *>(node)->children;
    for (MyNode *c : children)
        walk(name, c, visitor);
}

void BaseLang::setSetting(QString key, QString value)
{
    settings.insert(key, value);
}

DynamicLang::DynamicLang() = default;

DynamicLang::~DynamicLang() = default;

void DynamicLang::loadProgram() {}

}}}} // namespace com::vorlen::lang::parser
