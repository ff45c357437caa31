/*
 * Builds the path-data grammar and the OxSvgAction objects it yields. The action rule matches one
 * letter and the numbers after it, and its callback copies both into a new OxSvgAction placed in
 * the context's results. The start rule then hands these on as one list, which the inherited parse
 * returns and the caller frees.
 */
#include "lang/svg/oxsvgpathd.h"

#include "lang/parser/mynode.h"

namespace com { namespace vorlen { namespace lang { namespace parser { namespace svg {

OxSvgAction::OxSvgAction() : params(new QVector<double>) {}

OxSvgAction::~OxSvgAction() { delete params; }

double OxSvgAction::param(int index) { return index >= 0 && index < params->size() ? params->at(index) : 0.0; }

OxSvgPathD *OxSvgPathD::instance() { return languageInstance<OxSvgPathD>(); }

void OxSvgPathD::buildRules()
{
    // Comes first because svgNumberElement below takes digitClass from this object.
    buildSharedClasses();
    // parse starts from the first rule, so the start rule is defined ahead of rOxSvgAction, which
    // it refers to by name.
    defineRule(QStringLiteral("rOxSvgPathD"), RuleElementKind::TheSeq, RepeatMode::Once,
               new QVector<RuleElement *>{new TheSeq(RepeatMode::OneOrMore,
                                                     new QVector<RuleElement *>{ruleRef(QStringLiteral("rOxSvgAction"))})},
               [](CbContext *c, CombinedNode *) { return collectIntoList(c); });

    auto *letters = new QVector<RuleElement *>;
    // A letter missing here fails the whole text, while one that is listed but not drawn is merely
    // skipped by svgOutline.
    for (const char *letter : {"C", "c", "S", "s", "Q", "q", "T", "t", "A", "a", "M",
                               "m", "L", "l", "I", "i", "H", "h", "V", "v", "Z", "z"})
        letters->append(new Key(RepeatMode::Once, QString::fromLatin1(letter)));
    defineRule(QStringLiteral("rOxSvgAction"), RuleElementKind::TheSeq, RepeatMode::Once,
               new QVector<RuleElement *>{new TextOr(RepeatMode::Once, letters),
                                          new Text(RepeatMode::ZeroOrMore, svgNumberElement(this))},
               [](CbContext *c, CombinedNode *node) {
                   auto *action = new OxSvgAction;
                   // children: the letter, then the list of numbers (possibly empty)
                   if (auto *letter = node->children->value(0); letter && letter->kind == MyNodeKind::Symbol)
                       action->command = static_cast<SymbolNode *>(letter)->text;
                   // Null means no list of numbers: params stays empty and param then answers 0.
                   if (QVector<MyNode *> *numbers = nodeChildren(node->children->value(1))) {
                       for (MyNode *n : *numbers)
                           if (n->kind == MyNodeKind::Text)
                               action->params->append(static_cast<TextNode *>(n)->text.toDouble());
                   }
                   c->results->append(action);
                   return true;
               });
}

}}}}} // namespace com::vorlen::lang::parser::svg
