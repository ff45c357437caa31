// Grammar pieces that both markup grammars share: the markup language itself (OxTextML) and the
// editor's tolerant grammar of half-typed source (OxTextWord). Each call builds new elements; the
// shared character classes of the language are used, not copied.
#pragma once

#include "lang/parser/oxbase.h"

#include <QString>
#include <initializer_list>

namespace com { namespace vorlen { namespace lang { namespace parser {

inline Key *markupKey(const char *text) { return new Key(RepeatMode::Once, QString::fromUtf8(text)); }

inline QVector<RuleElement *> *markupList(std::initializer_list<RuleElement *> elements)
{
    return new QVector<RuleElement *>(elements);
}

// A text run: an optional "\^", one or more text characters or escapes, an optional "\$".
RuleElement *markupRunText(OxSharedClasses *language);
// An unsigned number without a leading zero.
RuleElement *markupIntegerText();
// A tree-level mark: a backslash, "<", one or more stars, ">".
RuleElement *markupTreeLevelText();
// The characters between the quotes of a name: anything but the quote and the backslash, and
// the two escapes.
RuleElement *markupQuotedChars(OxSharedClasses *language);

// The rule in braces.
RuleElement *markupBracedRef(OxBase *language, const QString &name);
// A choice of an element in braces and the bare element.
RuleElement *markupBracedOrPlain(RuleElement *element);
// The same for a rule.
RuleElement *markupRepeatRef(OxBase *language, const QString &name);

}}}} // namespace com::vorlen::lang::parser
