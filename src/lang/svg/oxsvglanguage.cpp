/*
 * Turns a whole attribute text into a list of result objects and supplies the number element that
 * both SVG grammars build on. parse runs the first rule of the grammar over the text, checks that
 * nothing but blanks is left, and lets the rule actions build the objects. collectIntoList, the
 * action of the start rule, packs those objects into the list that parse returns. A language
 * without rules yields an empty list.
 */
#include "lang/svg/oxsvglanguage.h"

#include "lang/parser/mynode.h"
#include "lang/parser/myparser.h"

#include <memory>

namespace com { namespace vorlen { namespace lang { namespace parser { namespace svg {

namespace {

RuleElement *digits(OxSharedClasses *language)
{
    return new ChSeq(RepeatMode::OneOrMore, new QVector<RuleElement *>{language->digitClass});
}

} // namespace

RuleElement *svgNumberElement(OxSharedClasses *language)
{
    auto *withFraction = new ChSeq(RepeatMode::Once, new QVector<RuleElement *>{
                                                         digits(language), new Ch(RepeatMode::Once, QLatin1Char('.')),
                                                         digits(language)});
    auto *bareFraction = new ChSeq(RepeatMode::Once, new QVector<RuleElement *>{
                                                         new Ch(RepeatMode::Once, QLatin1Char('.')), digits(language)});
    // "5818.5" fits the first form, ".5" the second and "12" the third; "12." leaves its point
    // unread.
    auto *magnitude =
        new ChOr(RepeatMode::Once, new QVector<RuleElement *>{withFraction, bareFraction, digits(language)});
    return new ChSeq(RepeatMode::Once,
                     new QVector<RuleElement *>{new ChOr(RepeatMode::Optional, signChars()), magnitude});
}

void deleteParseResult(QList<QObject *> *result)
{
    if (!result)
        return;
    qDeleteAll(*result);
    delete result;
}

OxSvgLanguage::~OxSvgLanguage() { delete keywords_; }

QList<QObject *> *OxSvgLanguage::parse(QString text)
{
    if (rules->isEmpty())
        return new QList<QObject *>;
    if (!keywords_)
        keywords_ = collectKeywords(rules->first());
    CharSeq seq(std::move(text));
    std::unique_ptr<ParseResult> r(parser->parseRepeat(&seq, 0, rules->first(), keywords_));
    QList<QObject *> *list = nullptr;
    // The action result is cast to a list without a check, so the start rule must end in
    // collectIntoList. A text that fails to match runs no actions, so no objects exist that would
    // need freeing.
    if (r->ok && parser->skipBlanks(&seq, r->end, seq.length()) == seq.length())
        list = static_cast<QList<QObject *> *>(runActions(r->node));
    deleteNode(r->node);
    return list ? list : new QList<QObject *>;
}

bool OxSvgLanguage::collectIntoList(CbContext *context)
{
    context->collect();
    auto *list = new QList<QObject *>;
    for (void *r : *context->results)
        list->append(static_cast<QObject *>(r));
    context->clear(); // the objects now belong to the list
    // The start rule acts last and leaves this as the root's only result, so the
    // walk never frees it as one of the language's QObject results.
    context->results->append(list);
    return true;
}

}}}}} // namespace com::vorlen::lang::parser::svg
