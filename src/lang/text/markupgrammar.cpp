/*
 * Puts rule elements together from smaller ones: text builders wrap a sequence or choice of
 * characters in a Text, while the reference builders combine whole rules with braces through
 * TheSeq and TextOr. markupRepeatRef builds on markupBracedRef, and each call hands back the
 * outermost element it allocated.
 */
#include "lang/text/markupgrammar.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

namespace {

// The repeat applies to the pair as a whole: with Optional, the backslash and c are either both
// there or both absent.
RuleElement *backslashThen(int repeat, QChar c)
{
    return new ChSeq(repeat, markupList({new Ch(RepeatMode::Once, QLatin1Char('\\')), new Ch(RepeatMode::Once, c)}));
}

} // namespace

RuleElement *markupRunText(OxSharedClasses *language)
{
    auto *run = new ChSeq(
        RepeatMode::Once,
        markupList({backslashThen(RepeatMode::Optional, QLatin1Char('^')),
                    new ChOr(RepeatMode::OneOrMore, markupList({language->markupTextClass, language->textEscapeClass})),
                    backslashThen(RepeatMode::Optional, QLatin1Char('$'))}));
    return new Text(RepeatMode::Once, run);
}

RuleElement *markupIntegerText() { return new Text(RepeatMode::Once, new ChOr(RepeatMode::Once, integerElements())); }

RuleElement *markupTreeLevelText()
{
    // At least one star is required, so "\<*>" matches and "\<>" does not.
    auto *stars = new ChSeq(RepeatMode::Once,
                            markupList({new Ch(RepeatMode::Once, QLatin1Char('\\')), new Ch(RepeatMode::Once, QLatin1Char('<')),
                                        new Ch(RepeatMode::OneOrMore, QLatin1Char('*')),
                                        new Ch(RepeatMode::Once, QLatin1Char('>'))}));
    return new Text(RepeatMode::Once, stars);
}

RuleElement *markupQuotedChars(OxSharedClasses *language)
{
    // ZeroOrMore lets an empty name match as well.
    return new ChOr(RepeatMode::ZeroOrMore, markupList({language->stringCharClass, language->stringEscapeClass}));
}

RuleElement *markupBracedRef(OxBase *language, const QString &name)
{
    return new TheSeq(RepeatMode::Once, bracedElements(language->ruleRef(name)));
}

RuleElement *markupBracedOrPlain(RuleElement *element)
{
    // Both alternatives hold the same element object, whereas markupRepeatRef asks ruleRef
    // separately for each.
    return new TextOr(RepeatMode::Once, markupList({new TheSeq(RepeatMode::Once, bracedElements(element)), element}));
}

RuleElement *markupRepeatRef(OxBase *language, const QString &name)
{
    return new TextOr(RepeatMode::Once, markupList({markupBracedRef(language, name), language->ruleRef(name)}));
}

}}}} // namespace com::vorlen::lang::parser
