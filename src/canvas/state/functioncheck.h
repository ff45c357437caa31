// The interaction-mode arbiter: numbered modes that canvas features switch on and off and that
// others consult, each optionally guarded by a condition. The canvas sets the modes of the
// element under the pointer (3 note, 4 shape, 5 link); the selection and moving features own
// the rest of it.
#pragma once

#include <QMap>
#include <QObject>
#include <functional>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace framework {

class FunctionCheck : public QObject {
public:
    // Stores the condition of a mode, replacing an earlier one.
    virtual void registerCondition(int id, std::function<bool()> condition);

    // Stores the state of a mode. Switching it on answers the mode's condition (true without
    // one); switching it off answers false. The state stays stored whatever the answer.
    static bool setState(int id, bool on);
    // The stored state; false for a mode never set.
    static bool state(int id);

    QMap<int, bool> modeStates;
    QMap<int, std::function<bool()>> modeConditions;
};

// Created at load.
FunctionCheck *functionCheck();

}}}}} // namespace com::vorlen::pinwell::ui::framework
