// Moving the selected notes and shapes with the arrow keys: one document unit per press, ten with
// exactly Ctrl held. Each press that moves something is one undo step. Fixed placements move too;
// group members, what rests on magnetic shapes, annotations and containers are not carried along.
// Nothing moves while a note is edited in place: the arrow keys are then the editor's.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QKeyEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class KeyboardMove : public FeatureModule {};
extern KeyboardMove *keyboardMoveModule;

// Built at start; lives for the whole run.
void registerKeyboardMove();

void moveSelectionByKeys(MainWindow *window, QKeyEvent *event);

}}}}} // namespace com::vorlen::pinwell::ui::basic
