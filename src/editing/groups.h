// Groups of note and shape placements that are selected and dragged together: making one of the
// selection ("创建组合"), dissolving the selection's groups ("解除x组合"), taking the selected
// placements out of theirs ("分离<-组合"), adding the selected ungrouped placements to the group
// of a selected member ("加入->组合"), and the dotted frame on every member of a group while any
// member is selected. Each command that changes something is one undo step.
#pragma once

#include "shell/modules/featuremodule.h"
#include "docmodel/diagram/diagram.h"

class MainWindow;
QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

class NewGroup : public FeatureModule {};
class RemoveGroup : public FeatureModule {};
class DetachFromGroup : public FeatureModule {};
class AttachToGroup : public FeatureModule {};
class DrawGroupBox : public FeatureModule {};
extern NewGroup *newGroupModule;
extern RemoveGroup *removeGroupModule;
extern DetachFromGroup *detachFromGroupModule;
extern AttachToGroup *attachToGroupModule;
extern DrawGroupBox *drawGroupBoxModule;

// Each is built at start and lives for the whole run.
void registerNewGroup();
void registerRemoveGroup();
void registerDetachFromGroup();
void registerAttachToGroup();
void registerDrawGroupBox();

// Two or more selected and none of them in a group: a group of the selected placements (links
// stay out), at the first one's corner. A selection without placements only repaints.
void createGroup(MainWindow *window);
// Every group with a selected member goes; its members stay where they are, ungrouped.
void removeGroup(MainWindow *window);
// The selected placements leave their groups; a group left with one member or none stays.
void detachFromGroup(MainWindow *window);
// The selected placements of no group join the group of the first selected member of one.
void attachToGroup(MainWindow *window);
// On the document painter's hooks, in document coordinates.
void paintGroupBox(MainWindow *window, QPainter *painter, doc::GeNode *placement);

}}}}} // namespace com::vorlen::pinwell::ui::crud
