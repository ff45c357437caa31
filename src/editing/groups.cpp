/*
 * Applies the group commands to the current selection and draws the dotted frame. Each command
 * works on a snapshot of the selection, changes membership through addGroupMember and
 * ungroupMember, and commits once after its loop, only if something changed. Group membership is
 * looked up with findGroupOf when it is needed and not stored here. The register functions tie
 * each handler to its event once AppStart has come.
 */
#include "editing/groups.h"

#include "shell/events/docevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/drawevents.h"
#include "shell/ui/mainwindow.h"
#include "canvas/geometry/numeric.h"
#include "canvas/geometry/selection.h"
#include "docmodel/diagram/singledocutil.h"

#include <QPainter>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace crud {

using namespace ::com::vorlen::pinwell::doc;
using namespace ::com::vorlen::utils;
using ::com::vorlen::pinwell::ui::basic::OnAfterDrawOneNote;
using ::com::vorlen::pinwell::ui::basic::OnAfterDrawOneShape;

NewGroup *newGroupModule = nullptr;
RemoveGroup *removeGroupModule = nullptr;
DetachFromGroup *detachFromGroupModule = nullptr;
AttachToGroup *attachToGroupModule = nullptr;
DrawGroupBox *drawGroupBoxModule = nullptr;

namespace {

// A snapshot of the selection, in selection order.
QVector<GraphicElement *> selection() { return SingleDocUtil::currentDocument()->selectedRefList()->list(); }

// Guards each static_cast to GeNode in the commands below; null and elements of other kinds, such
// as links, answer false.
bool isPlacement(const GraphicElement *e) { return e && isKindOf(e->typeCode(), TypeGeNode); }

// Runs after a command's whole loop, so that all its modifications fall into one undo step;
// calling it inside a loop would split them.
void commitAndRepaint(MainWindow *window)
{
    SingleDocUtil::instance()->commit();
    updateCanvas(window);
}

// M is the module type kept in `slot`, E the event that `handler` answers. The handler is captured
// by value because the builder lambdas may outlive this call.
template <class M, class E>
void registerResident(M *&slot, void (*handler)(MainWindow *))
{
    registerModule<AppStart, M>(slot, [handler](M *) -> GU * {
        return makeSequence({AppStart::create([] {}), makeWhile(always, E::create(handler))});
    });
}

} // namespace

void createGroup(MainWindow *window)
{
    const QVector<GraphicElement *> selected = selection();
    if (selected.size() < 2)
        return;
    // One grouped element refuses the whole command, before anything is modified. With A and B
    // free and C in a group, no group is made, so C cannot end up in two.
    for (GraphicElement *e : selected) {
        if (findGroupOf(e))
            return;
    }
    // The corner comes from the first placement in selection order that has a bound, not from the
    // top left of them all: placements at (300, 200) and then (100, 50) give a group at (300,
    // 200).
    GeNode *corner = nullptr;
    for (GraphicElement *e : selected) {
        if (isPlacement(e) && static_cast<GeNode *>(e)->bound()) {
            corner = static_cast<GeNode *>(e);
            break;
        }
    }
    if (!corner) {
        updateCanvas(window);
        return;
    }
    Group *group = SingleDocUtil::instance()->createGroup();
    group->modifyGX(corner->bound()->left);
    group->modifyGY(corner->bound()->top);
    // Placements without a bound join too; the bound mattered only for the corner.
    for (GraphicElement *e : selected) {
        if (isPlacement(e))
            addGroupMember(group, static_cast<GeNode *>(e));
    }
    commitAndRepaint(window);
}

void removeGroup(MainWindow *window)
{
    bool removed = false;
    // The group is looked up anew on each turn, since an earlier selected member may already have
    // had it dissolved.
    for (GraphicElement *e : selection()) {
        Group *group = findGroupOf(e);
        if (!group)
            continue;
        // A copy of the list, because ungroupMember changes the membership while the loop runs.
        const QVector<GraphicElement *> members = group->memberList()->list();
        for (GraphicElement *m : members) {
            if (isPlacement(m))
                ungroupMember(group, static_cast<GeNode *>(m));
        }
        // The group goes last: ungroupMember still needs it for each member.
        group->modifyRemoveOnce();
        removed = true;
    }
    if (removed)
        commitAndRepaint(window);
}

void detachFromGroup(MainWindow *window)
{
    bool detached = false;
    for (GraphicElement *e : selection()) {
        if (!isPlacement(e))
            continue;
        if (Group *group = findGroupOf(e)) {
            ungroupMember(group, static_cast<GeNode *>(e));
            detached = true;
        }
    }
    if (detached)
        commitAndRepaint(window);
}

void attachToGroup(MainWindow *window)
{
    const QVector<GraphicElement *> selected = selection();
    Group *target = nullptr;
    // The target is settled before anything is added, since free placements may stand ahead of the
    // grouped one. For A free, B in group G and C free, the target is G, and both A and C join it.
    for (GraphicElement *e : selected) {
        if ((target = findGroupOf(e)))
            break;
    }
    if (!target)
        return;
    bool added = false;
    for (GraphicElement *e : selected) {
        // A placement that already belongs to a group, be it the target or another, stays where it
        // is.
        if (isPlacement(e) && !findGroupOf(e)) {
            addGroupMember(target, static_cast<GeNode *>(e));
            added = true;
        }
    }
    if (added)
        commitAndRepaint(window);
}

void paintGroupBox(MainWindow *, QPainter *painter, GeNode *placement)
{
    if (!painter || !placement || !placement->grouped() || !placement->bound())
        return;
    // a placement may say it is grouped while no group holds it (a pasted one): no frame
    if (!groupHasMarkedMember(findGroupOf(placement)))
        return;
    const QColor *colour = SingleDocUtil::currentDocument()->props()->borderColor();
    const Rect *b = placement->bound();
    painter->save();
    painter->setPen(QPen(colour ? *colour : QColor(), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    // The frame lies one unit inside the bound: left 10 and width 100 give x 11 and width 98, so
    // its right edge is at 109 rather than 110. The sums are made in 64 bits and clamped
    // afterwards, so coordinates near the int limits do not overflow.
    painter->drawRect(clampToInt(qint64(b->left) + 1), clampToInt(qint64(b->top) + 1), clampToInt(qint64(b->width) - 2),
                      clampToInt(qint64(b->height) - 2));
    painter->restore();
}

void registerNewGroup() { registerResident<NewGroup, OnNewGroup>(newGroupModule, &createGroup); }
void registerRemoveGroup() { registerResident<RemoveGroup, OnRemoveGroup>(removeGroupModule, &removeGroup); }
void registerDetachFromGroup()
{
    registerResident<DetachFromGroup, OnDetachFromGroup>(detachFromGroupModule, &detachFromGroup);
}
void registerAttachToGroup() { registerResident<AttachToGroup, OnAttachToGroup>(attachToGroupModule, &attachToGroup); }

void registerDrawGroupBox()
{
    registerModule<AppStart, DrawGroupBox>(drawGroupBoxModule, [](DrawGroupBox *) -> GU * {
        // Notes and shapes have separate paint hooks, served side by side; the lambdas only pass
        // NoteRef and ShapeRef on as the common GeNode.
        return makeSequence(
            {AppStart::create([] {}),
             makeParallelSequences({makeWhile(always, OnAfterDrawOneNote::create([](MainWindow *w, QPainter *p, NoteRef *n) {
                                        paintGroupBox(w, p, n);
                                    })),
                                    makeWhile(always, OnAfterDrawOneShape::create([](MainWindow *w, QPainter *p, ShapeRef *s) {
                                        paintGroupBox(w, p, s);
                                    }))})});
    });
}

}}}}} // namespace com::vorlen::pinwell::ui::crud
