// OxTextML's query over formula-unit trees.
#include "lang/text/oxtextml.h"

#include "lang/units/maximautil.h"
#include "shell/flow/flow.h"

#include <memory>

namespace com { namespace vorlen { namespace lang { namespace parser {

using com::vorlen::pinwell::ui::formula::math::MathUnit;
using com::vorlen::pinwell::ui::formula::math::MaximaUtil;
using com::vorlen::pinwell::ui::formula::math::MaximaWalkContext;
using namespace com::vorlen::utils;

MathUnit *OxTextML::mathWalk(MathUnit *tree)
{
    bool found = false;
    MathUnit *result = nullptr;
    // After the guarded unit has heard its one firing the flow rests on a unit that nothing
    // fires. A guard at the root would be entered again as soon as its condition turned false,
    // without end.
    utils::GLP1<MathUnit *> resting;
    // The context owns the flow; the converter is ours to free as well.
    std::unique_ptr<MaximaWalkContext> context(new MaximaWalkContext);
    GU *wait = context->enter->create([&found, &result](GU *, MathUnit *unit) {
        if (unit->kind() == 12) {
            found = true;
            result = unit;
        }
    });
    context->addUnit(makeSequence({makeGuard([&found](GU *) { return !found; }, wait),
                                   resting.create([](GU *, MathUnit *) {})}));
    context->runUnits();
    std::unique_ptr<MaximaUtil> converter(MaximaUtil::create());
    converter->walk(context.get(), tree);
    return result;
}

}}}} // namespace com::vorlen::lang::parser
