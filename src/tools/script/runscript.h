// Runs the first selected note as a script and, when the run gives a result text, places a new
// note holding it just below the script note and starts editing it. Built at start, it waits for
// the run-script action for the whole run.
#pragma once

#include "shell/modules/featuremodule.h"

#include <QString>
#include <functional>

class MainWindow;

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace run { namespace script {

class RunScript : public FeatureModule {};
extern RunScript *runScriptModule;

void registerRunScript();

// The handler of the run-script action.
void runSelectedScript(MainWindow *window);

// What runs a note's text; evaluateScript unless a test puts another in (an empty function
// restores it).
using ScriptRunner = std::function<QString(const QString &)>;
void setScriptRunner(ScriptRunner runner);

}}}}}} // namespace com::vorlen::pinwell::ui::run::script
