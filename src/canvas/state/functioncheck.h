// The function guard and the interaction-mode arbiter. Mouse-driven canvas functions (moving,
// linking and annotating by dropping, the rubber band) begin with a press or the start of a drag
// and end with a drop; their drop handlers all hear the same window events and act only while a
// function is under way, which the in-function flag says. Beside it, numbered modes that canvas
// features switch on and off and that others consult, each optionally guarded by a condition. The
// canvas sets the modes of the element under the pointer (3 note, 4 shape, 5 link).
#pragma once

#include <QMap>
#include <QObject>
#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

class FunctionCheck : public QObject {
public:
    // Registers the conditions of modes 6, 8, 7 and 9, in that order.
    FunctionCheck();

    // Stores the condition of a mode, replacing an earlier one.
    virtual void registerCondition(int id, std::function<bool()> condition);

    // The in-function flag: a flag, not a counter, so one end undoes any number of begins.
    static void beginFunction();
    static void endFunction();
    static bool inFunction();

    // Stores the state of a mode. Switching it on answers the mode's condition (true without
    // one); switching it off answers false. The state stays stored whatever the answer.
    static bool setState(int id, bool on);
    // The stored state; false for a mode never set.
    static bool state(int id);

    QMap<int, bool> modeStates;
    QMap<int, std::function<bool()>> modeConditions;
    bool inFunctionFlag = false;
};

// Created at load.
FunctionCheck *functionCheck();

}}}}} // namespace com::vorlen::pinwell::ui::framework
