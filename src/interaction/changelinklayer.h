// The layer chooser key: Alt+X builds the relation-layer chooser ("连线类别选择") again from the
// document, shows it at its place and gives it the focus, also while a note is edited in place;
// Escape closes it unless a note is being edited.
#pragma once

#include "shell/modules/featuremodule.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QKeyEvent;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class ChangeLinkLayer : public FeatureModule {};
extern ChangeLinkLayer *changeLinkLayerModule;

// Built by the first key press in the window, which it handles; lives for the rest of the run.
void registerChangeLinkLayer();

void toggleLayerWindow(MainWindow *window, QKeyEvent *event);

}}}}} // namespace com::vorlen::pinwell::ui::basic
