#include "canvas/state/functioncheck.h"

#include "shell/modules/singletons.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

namespace {
FunctionCheck *functionCheckSingleton = nullptr;
[[maybe_unused]] const bool functionCheckMade = loadTimeInstance(functionCheckSingleton) != nullptr;
} // namespace

FunctionCheck *functionCheck() { return loadTimeInstance(functionCheckSingleton); }

FunctionCheck::FunctionCheck()
{
    // The conditions read the states through state(), which reaches this very object: it is the
    // singleton by the time any of them is called.
    registerCondition(6, [] { return state(6) && !state(7) && !state(9); });
    registerCondition(8, [] { return state(8) && !state(7) && !state(9); });
    registerCondition(7, [] { return state(7); });
    registerCondition(9, [] { return state(9) && !state(3); });
}

void FunctionCheck::beginFunction() { functionCheck()->inFunctionFlag = true; }

void FunctionCheck::endFunction() { functionCheck()->inFunctionFlag = false; }

bool FunctionCheck::inFunction() { return functionCheck()->inFunctionFlag; }

void FunctionCheck::registerCondition(int id, std::function<bool()> condition)
{
    modeConditions.insert(id, std::move(condition));
}

bool FunctionCheck::setState(int id, bool on)
{
    FunctionCheck *check = functionCheck();
    check->modeStates.insert(id, on);
    if (!on)
        return false;
    const auto condition = check->modeConditions.constFind(id);
    if (condition == check->modeConditions.constEnd() || !*condition)
        return true;
    // a copy: the condition may register another one for its own mode
    const std::function<bool()> call = *condition;
    return call();
}

bool FunctionCheck::state(int id) { return functionCheck()->modeStates.value(id, false); }

}}}}} // namespace com::vorlen::pinwell::ui::framework
