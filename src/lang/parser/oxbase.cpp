/*
 * Turns rule definitions into a bound grammar and later runs the rules' actions over a parse tree.
 * init must come first: it has buildRules define the rules and then ties references to them by
 * name. runActions walks the tree children first and keeps the results of actions in a parallel
 * tree of CbContext objects, whose lists are merged at the end to give one answer. The two
 * language bases share the helpers here and differ in parser, exclusions and keyword index. Rules,
 * shared character classes and dropped elements can point into one another, so they are freed
 * together.
 */
#include "lang/parser/oxbase.h"

#include <utility>

namespace com { namespace vorlen { namespace lang { namespace parser {

OxBaseCbObj::OxBaseCbObj(RuleAction action) : action(std::move(action)) {}

// Borrows node and deleter: the deleter has to outlive the context, and visitNodeWith hands the
// same one to the contexts below.
CbContext::CbContext(MyNode *node, const ResultDeleter *deleter)
    : results(new QVector<void *>), children(new QVector<CbContext *>), node(node), deleter(deleter)
{
}

// Frees the child contexts and the list but not the results in it; clearResults has to run before
// when nobody else owns them.
CbContext::~CbContext()
{
    delete results;
    qDeleteAll(*children);
    delete children;
}

CbContext *CbContext::child(int index)
{
    return index >= 0 && index < children->size() ? children->at(index) : nullptr;
}

int CbContext::childCount() { return children->size(); }

void CbContext::deleteResult(void *result)
{
    if (!result)
        return;
    // Without a deleter the result is destroyed as a QObject, so it must have been stored from a
    // QObject pointer. Results of other types need a deleter.
    if (deleter && *deleter)
        (*deleter)(result);
    else
        delete static_cast<QObject *>(result);
}

void CbContext::clearResults()
{
    const QVector<void *> owned = *results;
    results->clear();
    for (void *r : owned)
        deleteResult(r);
    for (CbContext *c : *children)
        c->clearResults();
}

// Fits only contexts whose results, here and below, are vectors of QString: the cast is unchecked
// and the deleter is not consulted.
void CbContext::freeResultLists()
{
    const QVector<void *> owned = *results;
    results->clear();
    for (void *r : owned)
        delete static_cast<QVector<QString> *>(r);
    for (CbContext *c : *children)
        c->freeResultLists();
}

// Merges bottom up, own results first and then those of each child in order: own a, with children
// giving b and then c, d, becomes a, b, c, d. The child contexts are gone afterwards, so child
// returns null from then on.
void CbContext::collect()
{
    for (CbContext *c : *children) {
        c->collect();
        *results += *c->results;
        c->results->clear();
    }
    deleteChildren();
}

void CbContext::deleteChildren()
{
    const QVector<CbContext *> owned = *children;
    children->clear();
    qDeleteAll(owned);
}

// Drops the results without freeing them, unlike clearResults, so somebody else must own them
// already.
void CbContext::clear()
{
    deleteChildren();
    results->clear();
}

void OxSharedClasses::buildSharedClasses()
{
    // letterClass doubles as the mark that the classes exist, so a second call keeps the pointers
    // that rules may already hold.
    if (letterClass)
        return; // built already
    letterClass = new ChOr(RepeatMode::Once, letterRanges());
    markupTextClass = new ChOr(RepeatMode::Once, markupTextCharRanges());
    stringCharClass = new ChOr(RepeatMode::Once, stringCharRanges());
    digitClass = new Chr(RepeatMode::Once, QLatin1Char('0'), QLatin1Char('9'));
    punctuationClass = new Chl(RepeatMode::Once, punctuationChars());
    textEscapeClass = new ChSeq(RepeatMode::Once, textEscapeElements());
    stringEscapeClass = new ChSeq(RepeatMode::Once, stringEscapeElements());
    // last: its tail uses letterClass
    commandEscapeClass = new ChSeq(RepeatMode::Once, commandEscapeElements(this));
}

QVector<RuleElement *> OxSharedClasses::sharedClassList() const
{
    // freeGrammar takes these as roots, so that a class no rule uses is freed too; a new shared
    // class belongs in this list.
    return {letterClass,      markupTextClass,   stringCharClass,   digitClass,
            punctuationClass, textEscapeClass,   stringEscapeClass, commandEscapeClass};
}

namespace {

// Elements that no rule keeps (those of a definition that defines nothing, and
// all but the first of a Text rule's) go to dropped, to be freed with the grammar.
NamedRule *defineRuleIn(QVector<NamedRule *> *rules, QVector<RuleElement *> *dropped, QString name, int type,
                        int repeat, QVector<RuleElement *> *elements, RuleAction action)
{
    RuleElement *body = nullptr;
    switch (type) {
    case RuleElementKind::Text:
        body = new Text(repeat, elements && !elements->isEmpty() ? elements->first() : nullptr);
        if (elements && elements->size() > 1)
            *dropped += elements->mid(1);
        delete elements; // a Text keeps its element, not the list
        break;
    case RuleElementKind::TextOr:
        body = new TextOr(repeat, elements ? elements : new QVector<RuleElement *>);
        break;
    case RuleElementKind::TheSeq:
        body = new TheSeq(repeat, elements ? elements : new QVector<RuleElement *>);
        break;
    default:
        if (elements)
            *dropped += *elements;
        delete elements;
        return nullptr;
    }
    auto *rule = new NamedRule(std::move(name), 2, body);
    rule->action = new OxBaseCbObj(std::move(action));
    rules->append(rule);
    return rule;
}

void bindRef(QVector<NamedRule *> *rules, NamedRuleRef *ref)
{
    // The first rule of that name wins when there are several. With no match the reference stays
    // as it was, and MyParser fails on one that has no rule.
    for (NamedRule *r : *rules) {
        if (r->name == ref->name) {
            ref->rule = r;
            return;
        }
    }
}

// Binds the reference element, or hands the elements below it to resolve; the
// token languages' references also hand on their exclusions.
void resolveRefsIn(QVector<NamedRule *> *rules, RuleElement *element, bool withExclusions,
                   const std::function<void(RuleElement *)> &resolve)
{
    if (!element)
        return;
    QVector<RuleElement *> next;
    grammarSuccessors(element, next, withExclusions);
    if (element->kind == RuleElementKind::NamedRuleRef) {
        // the reference is bound, not followed: its rule is resolved as a rule of its own
        bindRef(rules, static_cast<NamedRuleRef *>(element));
        // Relies on grammarSuccessors putting a reference's rule first, with any exclusions after
        // it. Dropping it also keeps the recursion from circling through rules that refer to
        // themselves.
        next.removeFirst();
    }
    for (RuleElement *e : next)
        resolve(e);
}

void *runActionsWith(MyNode *root, const ResultDeleter *deleter,
                     const std::function<bool(CbContext *, MyNode *)> &visit)
{
    auto *top = new CbContext(root, deleter);
    const bool ok = visit(top, root);
    // Runs even after a failed visit, so that results already made are gathered and freed below.
    // On success the first one passes to the caller: of a, b and c, a is returned and the other
    // two are freed.
    top->collect();
    void *answer = nullptr;
    if (ok && !top->results->isEmpty())
        answer = top->results->takeFirst();
    // the results nobody takes are freed here
    top->clearResults();
    delete top;
    return answer;
}

bool visitNodeWith(CbContext *parent, MyNode *node, const std::function<bool(CbContext *, MyNode *)> &visit)
{
    auto *ctx = new CbContext(node, parent->deleter);
    // Attached before the visit, so the top context still reaches and frees it after a failure. A
    // null node gets a context too, which keeps child indexes in step with the tree.
    parent->children->append(ctx);
    if (!node)
        return true;
    QVector<MyNode *> *kids = nodeChildren(node);
    if (!kids)
        return true;
    // Loops over a copy, so an action that changes the child list does not disturb the loop. A
    // false from below ends the whole walk.
    for (MyNode *c : QVector<MyNode *>(*kids)) {
        if (!visit(ctx, c))
            return false;
    }
    // Comes after the children, so the action can read their results through the child contexts.
    // Other kinds of node run no action and merely hold the contexts below them.
    if (node->kind == MyNodeKind::Combined && node->rule && node->rule->action && node->rule->action->action) {
        if (!node->rule->action->action(ctx, static_cast<CombinedNode *>(node)))
            return false;
    }
    return true;
}

void freeGrammar(QVector<NamedRule *> *rules, const OxSharedClasses *classes, const QVector<RuleElement *> &dropped)
{
    // The roots go in one call because their graphs can share elements, letterClass for one;
    // separate calls could meet elements already freed.
    QVector<RuleElement *> roots;
    for (NamedRule *r : *rules)
        roots.append(r);
    roots += classes->sharedClassList();
    roots += dropped;
    deleteRuleGraphs(roots);
}

} // namespace

OxBase::OxBase() : parser(new MyParser), rules(new QVector<NamedRule *>) {}

OxBase::~OxBase()
{
    // Has to come before the deletes below, because it still reads the rules list.
    freeGrammar(rules, this, droppedElements);
    delete rules;
    delete parser;
}

// Binding waits until the rules exist, so a rule may refer to one defined later. Called from this
// base's constructor, it would reach the empty buildRules below and define nothing.
void OxBase::init()
{
    buildRules();
    resolveAllRefs();
}

NamedRule *OxBase::defineRule(QString name, int type, int repeat, QVector<RuleElement *> *elements,
                              RuleAction action)
{
    return defineRuleIn(rules, &droppedElements, std::move(name), type, repeat, elements, std::move(action));
}

NamedRuleRef *OxBase::ruleRef(QString name) { return new NamedRuleRef(std::move(name)); }

void OxBase::resolveRefs(RuleElement *element)
{
    resolveRefsIn(rules, element, false, [this](RuleElement *e) { resolveRefs(e); });
}

void OxBase::resolveAllRefs()
{
    for (NamedRule *r : QVector<NamedRule *>(*rules))
        resolveRefs(r);
}

// The caller owns the returned result. Null comes back when the walk fails or no action leaves a
// result, as with a null root.
void *OxBase::runActions(MyNode *root)
{
    return runActionsWith(root, &resultDeleter, [this](CbContext *c, MyNode *n) { return visitNode(c, n); });
}

bool OxBase::visitNode(CbContext *parent, MyNode *node)
{
    return visitNodeWith(parent, node, [this](CbContext *c, MyNode *n) { return visitNode(c, n); });
}

void OxBase::buildRules() {}

OxSeparateBase::OxSeparateBase() : parser(new SeparateParser), rules(new QVector<NamedRule *>) {}

OxSeparateBase::~OxSeparateBase()
{
    freeGrammar(rules, this, droppedElements);
    delete rules;
    delete parser;
}

void OxSeparateBase::init()
{
    buildRules();
    resolveAllRefs();
    // The keyword index starts from the first rule defined, so the order of definitions in
    // buildRules matters. Binding comes before it, so that references can lead on to their rules.
    if (!rules->isEmpty())
        parser->indexKeywords(rules->first());
}

NamedRule *OxSeparateBase::defineRule(QString name, int type, int repeat, QVector<RuleElement *> *elements,
                                      RuleAction action)
{
    return defineRuleIn(rules, &droppedElements, std::move(name), type, repeat, elements, std::move(action));
}

NamedRuleRef *OxSeparateBase::ruleRefExcept(QString name, QVector<RuleElement *> *excluded)
{
    return new NamedRuleRef(std::move(name), excluded);
}

NamedRuleRef *OxSeparateBase::ruleRef(QString name) { return new NamedRuleRef(std::move(name)); }

void OxSeparateBase::resolveRefs(RuleElement *element)
{
    // The exclusions are included because they may hold references of their own that need binding.
    resolveRefsIn(rules, element, true, [this](RuleElement *e) { resolveRefs(e); });
}

void OxSeparateBase::resolveAllRefs()
{
    for (NamedRule *r : QVector<NamedRule *>(*rules))
        resolveRefs(r);
}

void *OxSeparateBase::runActions(MyNode *root)
{
    return runActionsWith(root, &resultDeleter, [this](CbContext *c, MyNode *n) { return visitNode(c, n); });
}

bool OxSeparateBase::visitNode(CbContext *parent, MyNode *node)
{
    return visitNodeWith(parent, node, [this](CbContext *c, MyNode *n) { return visitNode(c, n); });
}

void OxSeparateBase::buildRules() {}

// Builders.

QVector<RuleElement *> *letterRanges()
{
    return new QVector<RuleElement *>{new Chr(RepeatMode::Once, QLatin1Char('a'), QLatin1Char('z')),
                                      new Chr(RepeatMode::Once, QLatin1Char('A'), QLatin1Char('Z'))};
}

QVector<RuleElement *> *markupTextCharRanges()
{
    // The gaps between the ranges leave out the backslash, 0x5C, and the braces, 0x7B and 0x7D, so
    // these cannot pass as plain text. Below 0x20 just tab, carriage return and line feed are let
    // in.
    return new QVector<RuleElement *>{
        new Ch(RepeatMode::Once, QChar(0x09)),          new Ch(RepeatMode::Once, QChar(0x0D)),
        new Ch(RepeatMode::Once, QChar(0x0A)),          new Chr(RepeatMode::Once, QChar(0x20), QChar(0x5B)),
        new Chr(RepeatMode::Once, QChar(0x5D), QChar(0x7A)), new Chr(RepeatMode::Once, QChar(0x7C), QChar(0x7C)),
        new Chr(RepeatMode::Once, QChar(0x7E), QChar(0xFFFF))};
}

QVector<RuleElement *> *stringCharRanges()
{
    // Leaves out the quote, 0x22, and the backslash, 0x5C, which stringEscapeElements covers
    // instead. Nothing below 0x20 is included, so a raw tab or line break is no string character.
    return new QVector<RuleElement *>{new Chr(RepeatMode::Once, QChar(0x20), QChar(0x21)),
                                      new Chr(RepeatMode::Once, QChar(0x23), QChar(0x5B)),
                                      new Chr(RepeatMode::Once, QChar(0x5D), QChar(0xFFFF))};
}

QVector<QChar> *punctuationChars()
{
    return new QVector<QChar>{QChar(0x2E), QChar(0x2B), QChar(0x2D), QChar(0x3D), QChar(0x5B),
                              QChar(0x5D), QChar(0x21), QChar(0x27), QChar(0x40), QChar(0x3C),
                              QChar(0x3E), QChar(0x2C), QChar(0x7E), QChar(0x60), QChar(0x7C)};
}

QVector<QChar> *braceBarChars() { return new QVector<QChar>{QChar(0x7B), QChar(0x7D), QChar(0x7C)}; }

QVector<RuleElement *> *textEscapeCharElements()
{
    return new QVector<RuleElement *>{new Ch(RepeatMode::Once, QLatin1Char('\\')),
                                      new Ch(RepeatMode::Once, QLatin1Char('{')),
                                      new Ch(RepeatMode::Once, QLatin1Char('}'))};
}

QVector<RuleElement *> *textEscapeElements()
{
    return new QVector<RuleElement *>{new Ch(RepeatMode::Once, QLatin1Char('\\')),
                                      new ChOr(RepeatMode::Once, textEscapeCharElements())};
}

QVector<RuleElement *> *stringEscapeCharElements()
{
    return new QVector<RuleElement *>{new Ch(RepeatMode::Once, QLatin1Char('\\')),
                                      new Ch(RepeatMode::Once, QLatin1Char('"'))};
}

QVector<RuleElement *> *stringEscapeElements()
{
    return new QVector<RuleElement *>{new Ch(RepeatMode::Once, QLatin1Char('\\')),
                                      new ChOr(RepeatMode::Once, stringEscapeCharElements())};
}

QVector<RuleElement *> *commandEscapeTailElements(OxSharedClasses *language)
{
    // One brace or bar, or else a run of letters: after the backslash, { is taken alone while
    // alpha is taken to its last letter. letterClass is read at once, so it must be built before
    // this call.
    return new QVector<RuleElement *>{
        new Chl(RepeatMode::Once, braceBarChars()),
        new ChSeq(RepeatMode::ZeroOrMore, new QVector<RuleElement *>{language->letterClass})};
}

QVector<RuleElement *> *commandEscapeElements(OxSharedClasses *language)
{
    return new QVector<RuleElement *>{new Ch(RepeatMode::Once, QLatin1Char('\\')),
                                      new ChOr(RepeatMode::Once, commandEscapeTailElements(language))};
}

QVector<RuleElement *> *nonZeroIntegerElements()
{
    return new QVector<RuleElement *>{new Chr(RepeatMode::Once, QLatin1Char('1'), QLatin1Char('9')),
                                      new Chr(RepeatMode::ZeroOrMore, QLatin1Char('0'), QLatin1Char('9'))};
}

QVector<RuleElement *> *integerElements()
{
    // Taken as alternatives, these admit 0 alone or a number without leading zeros: 40 matches
    // whole, but in 07 just the 0 does.
    return new QVector<RuleElement *>{new Ch(RepeatMode::Once, QLatin1Char('0')),
                                      new ChSeq(RepeatMode::Once, nonZeroIntegerElements())};
}

QVector<RuleElement *> *signChars()
{
    return new QVector<RuleElement *>{new Ch(RepeatMode::Once, QLatin1Char('+')),
                                      new Ch(RepeatMode::Once, QLatin1Char('-'))};
}

QVector<RuleElement *> *bracedElements(RuleElement *element)
{
    // The braces are Key elements, not Ch, so MyParser skips blanks before each of them.
    return new QVector<RuleElement *>{new Key(RepeatMode::Once, QStringLiteral("{")), element,
                                      new Key(RepeatMode::Once, QStringLiteral("}"))};
}

QVector<RuleElement *> *quotedStringElements(OxSharedClasses *language)
{
    // stringCharClass excludes the quote, so the repeated middle stops at the closing one: in
    // "a\"b" it takes a, the escaped quote and b. Both classes must be built before this call, as
    // their pointers are read here.
    return new QVector<RuleElement *>{
        new Ch(RepeatMode::Once, QLatin1Char('"')),
        new ChOr(RepeatMode::ZeroOrMore,
                 new QVector<RuleElement *>{language->stringCharClass, language->stringEscapeClass}),
        new Ch(RepeatMode::Once, QLatin1Char('"'))};
}

}}}} // namespace com::vorlen::lang::parser
