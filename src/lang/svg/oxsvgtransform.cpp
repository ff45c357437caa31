/*
 * Builds the grammar for transform attributes and the objects it yields, passing them upwards
 * through the context's results. The action of rParam turns a number into an OxSvgParam, the
 * action of the call rule gathers these into an OxSvgCall, and the start rule packs the calls into
 * the list that parse returns. Ownership moves the same way, so freeing the list frees the calls
 * and, through them, their parameters.
 */
#include "lang/svg/oxsvgtransform.h"

#include "lang/parser/mynode.h"

namespace com { namespace vorlen { namespace lang { namespace parser { namespace svg {

OxSvgParam::OxSvgParam(double value) : value(value) {}

OxSvgCall::OxSvgCall() : params(new QList<OxSvgParam *>) {}

OxSvgCall::~OxSvgCall()
{
    qDeleteAll(*params);
    delete params;
}

OxSvgTransform *OxSvgTransform::instance() { return languageInstance<OxSvgTransform>(); }

// The texts differ only in the blank after the comma. The results are not compared with anything.
void OxSvgTransform::selfTest()
{
    deleteParseResult(instance()->parse(QStringLiteral("translate(0, 5818.5)")));
    deleteParseResult(instance()->parse(QStringLiteral("translate(0,5818.5)")));
}

void OxSvgTransform::buildRules()
{
    buildSharedClasses();
    // Defined first because parse starts from the first rule; the call rule it names follows
    // below.
    defineRule(QStringLiteral("rOxSvgTransform"), RuleElementKind::TheSeq, RepeatMode::Once,
               new QVector<RuleElement *>{new TheSeq(
                   RepeatMode::OneOrMore, new QVector<RuleElement *>{ruleRef(QStringLiteral("rOxSvgTransformCall"))})},
               [](CbContext *c, CombinedNode *) { return collectIntoList(c); });

    auto *names = new QVector<RuleElement *>{new Key(RepeatMode::Once, QStringLiteral("translate")),
                                             new Key(RepeatMode::Once, QStringLiteral("scale"))};
    // The comma is optional but a number must follow it: "translate(1 2)" fits, "translate(1,)"
    // does not.
    auto *moreParams = new TheSeq(RepeatMode::ZeroOrMore,
                                  new QVector<RuleElement *>{new Key(RepeatMode::Optional, QStringLiteral(",")),
                                                             ruleRef(QStringLiteral("rParam"))});
    defineRule(QStringLiteral("rOxSvgTransformCall"), RuleElementKind::TheSeq, RepeatMode::Once,
               new QVector<RuleElement *>{new TextOr(RepeatMode::Once, names),
                                          new Key(RepeatMode::Once, QStringLiteral("(")),
                                          ruleRef(QStringLiteral("rParam")), moreParams,
                                          new Key(RepeatMode::Once, QStringLiteral(")"))},
               [](CbContext *c, CombinedNode *node) {
                   auto *call = new OxSvgCall;
                   if (MyNode *name = node->children->value(0); name && name->kind == MyNodeKind::Symbol)
                       call->name = static_cast<SymbolNode *>(name)->text;
                   // The numbers come from the results of the rParam actions, not from this node's
                   // children, of which only the name is read.
                   c->collect();
                   for (void *r : *c->results)
                       call->params->append(static_cast<OxSvgParam *>(static_cast<QObject *>(r)));
                   c->clear(); // the parameters now belong to the call
                   c->results->append(call);
                   return true;
               });

    defineRule(QStringLiteral("rParam"), RuleElementKind::TheSeq, RepeatMode::Once,
               new QVector<RuleElement *>{new Text(RepeatMode::Once, svgNumberElement(this))},
               [](CbContext *c, CombinedNode *node) {
                   const MyNode *number = node->children->value(0);
                   c->collect();
                   // Drops anything collected so that the new parameter is the one result the
                   // enclosing call sees.
                   c->clear();
                   c->results->append(new OxSvgParam(number && number->kind == MyNodeKind::Text
                                                         ? static_cast<const TextNode *>(number)->text.toDouble()
                                                         : 0.0));
                   return true;
               });
}

}}}}} // namespace com::vorlen::lang::parser::svg
