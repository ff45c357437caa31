/*
 * Turns a group-selection event into a larger selection in two passes, first collecting the groups
 * of the selected nodes and then selecting their members, closed by a single commit and repaint.
 */
#include "interaction/groupselect.h"

#include "shell/events/docevents.h"
#include "shell/events/interactionevents.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/selection.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;

SelectGroup *selectGroupModule = nullptr;

void selectGroupMembers(MainWindow *window)
{
    // Collected before anything is selected, so that the selecting in the second loop cannot
    // disturb this walk. A group with two selected members is listed twice; the second time,
    // members already selected are skipped.
    QVector<Group *> groups;
    for (GraphicElement *e : SingleDocUtil::currentDocument()->selectedRefList()->list()) {
        // The kind test must come before the cast, which holds only for a GeNode.
        if (!e || !isKindOf(e->typeCode(), TypeGeNode) || !static_cast<GeNode *>(e)->grouped())
            continue;
        if (Group *g = findGroupOf(e))
            groups.append(g);
    }
    bool changed = false;
    for (Group *g : groups) {
        for (GraphicElement *member : g->memberList()->list()) {
            if (!member || member->selected())
                continue;
            selectElement(member);
            changed = true;
        }
    }
    if (!changed)
        return;
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

void registerSelectGroup()
{
    registerModule<AppStart, SelectGroup>(selectGroupModule, [](SelectGroup *) -> GU * {
        return makeSequence({AppStart::create([] {}), makeWhile(always, OnSelectGroup::create(&selectGroupMembers))});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::basic
