// What the two SVG attribute languages (path data and transforms) share: the
// number they read and the whole-text parse that yields a list of result objects.
#pragma once

#include "lang/parser/oxbase.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace com { namespace vorlen { namespace lang { namespace parser { namespace svg {

// A number as the SVG attributes here write it: an optional sign, then digits
// with a fraction, a bare fraction or bare digits. No exponent, no trailing point.
RuleElement *svgNumberElement(OxSharedClasses *language);

// Frees a parse result: every object in the list, then the list.
void deleteParseResult(QList<QObject *> *result);

// The process-wide instance of a language, built on first use and never freed.
// No table of shared objects exists yet to keep it in, so each language keeps its own.
template <typename Language> Language *languageInstance()
{
    static Language *language = nullptr;
    if (!language) {
        language = new Language;
        language->init();
    }
    return language;
}

class OxSvgLanguage : public OxBase {
public:
    ~OxSvgLanguage() override;

    // The result objects of the whole text, in source order; never null, and
    // empty unless the whole text (up to trailing blanks) matches. The caller
    // owns the list and its objects.
    virtual QList<QObject *> *parse(QString text);

protected:
    // The action of a start rule: hands the results of its children on as one list.
    static bool collectIntoList(CbContext *context);

private:
    QSet<QString> *keywords_ = nullptr; // of the start rule, gathered on the first parse
};

}}}}} // namespace com::vorlen::lang::parser::svg
