#include "canvas/geometry/selection.h"

#include <QHash>

#include <algorithm>
#include <vector>

#include "canvas/geometry/numeric.h"
#include "docmodel/config/configutil.h"
#include "docmodel/diagram/singledocutil.h"

namespace com { namespace vorlen { namespace utils {

using namespace ::com::vorlen::pinwell::doc;
using ::com::vorlen::pinwell::config::ConfigUtil;

namespace {

// A set of pointers in one block: the selection of a large document would otherwise leave a
// small freed node beside every element it records, places where later allocations land and
// hold the pages of the document once it is gone.
class PointerSet {
public:
    explicit PointerSet(int count)
    {
        size_t capacity = 16;
        while (capacity < 2 * size_t(std::max(count, 0)))
            capacity <<= 1;
        m_slots.assign(capacity, nullptr);
        m_mask = capacity - 1;
    }
    // False when it was held already.
    bool insert(const void *p)
    {
        size_t i = size_t((quintptr(p) >> 4) * quintptr(0x9E3779B97F4A7C15ull)) & m_mask;
        while (m_slots[i]) {
            if (m_slots[i] == p)
                return false;
            i = (i + 1) & m_mask;
        }
        m_slots[i] = p;
        return true;
    }

private:
    std::vector<const void *> m_slots;
    size_t m_mask = 0;
};

SingleDoc *document() { return SingleDocUtil::currentDocument(); }

bool isNode(SingleDocDocumentElement *e) { return isKindOf(e->typeCode(), TypeGeNode); }


// Where the walk goes from e, in the order it visits them.
QVector<GraphicElement *> linkedFrom(GraphicElement *e)
{
    QVector<GraphicElement *> next;
    switch (e->typeCode()) {
    case TypeNoteRef:
    case TypeShapeRef: {
        auto *node = static_cast<GeNode *>(e);
        for (LinkRef *l : node->inGeList()->list())
            next.append(l);
        for (LinkRef *l : node->outGeList()->list())
            next.append(l);
        // An annotating shape is reached from its link, but does not lead back to it.
        if (e->typeCode() == TypeNoteRef)
            next.append(node->linkToAnnotation());
        break;
    }
    case TypeLinkRef: {
        auto *link = static_cast<LinkRef *>(e);
        next.append(link->fromNoteRef());
        next.append(link->toNoteRef());
        for (Annotation *a : link->annotationList()->list())
            next.append(a ? a->annotationNoteRef() : nullptr);
        break;
    }
    default:
        break;
    }
    return next;
}

} // namespace

bool unselectableBackground(const GraphicElement *e)
{
    return e && isKindOf(e->typeCode(), TypeShapeRef) && static_cast<const ShapeRef *>(e)->asBackground()
           && !ConfigUtil::currentConfig()->props()->selectBackgroundGe();
}

void selectElement(GraphicElement *e)
{
    if (!e || unselectableBackground(e))
        return;
    document()->modifyAppendToSelectedRefList(e);
    e->modifySelected(true);
}

void deselectElement(GraphicElement *e)
{
    if (!e)
        return;
    document()->modifyRemoveFromSelectedRefList(e);
    e->modifySelected(false);
}

void deselectAll()
{
    SingleDoc *doc = document();
    auto *list = doc->selectedRefList();
    // read in place: a copy of a paint order of tens of thousands after each undo was a large
    // allocation of its own, and nothing here changes the order
    const auto *order = doc->zOrderRefList();
    if (list->isPersistent()) {
        for (int i = 0; i < order->count(); ++i)
            deselectElement(order->at(i)->geRef());
        return;
    }
    // deselectElement on each: every entry takes the first place its element holds in the list
    // out of it, all in one pass instead of a search and a shift of the list for each entry. The
    // list is not saved: its recorded removal is the plain one. The tables are of the list's
    // size, not the document's: after an undo the list is mostly empty.
    if (!list->items->isEmpty()) {
        QHash<const NewDeOwner *, int> listed;
        for (const NewDeOwner *item : qAsConst(*list->items))
            ++listed[item];
        QHash<const NewDeOwner *, int> leaving;
        for (int i = 0; i < order->count(); ++i) {
            GraphicElement *e = order->at(i)->geRef();
            auto it = e ? listed.find(e) : listed.end();
            if (it != listed.end() && it.value() > 0) {
                --it.value();
                ++leaving[e];
            }
        }
        QList<NewDeOwner *> kept;
        kept.reserve(list->count());
        for (NewDeOwner *item : *list->items) {
            auto it = leaving.find(item);
            if (it != leaving.end() && it.value() > 0) {
                --it.value();
                item->removeReferrer(list);
            } else {
                kept.append(item);
            }
        }
        *list->items = kept;
    }
    for (int i = 0; i < order->count(); ++i) {
        if (GraphicElement *e = order->at(i)->geRef())
            e->modifySelected(false);
    }
}

void selectAll()
{
    SingleDoc *doc = document();
    auto *list = doc->selectedRefList();
    if (list->isPersistent()) {
        for (ZOrderRef *z : doc->zOrderRefList()->list())
            selectElement(z->geRef());
        return;
    }
    // selectElement on each, with a set of what the list holds in place of a walk of the list for
    // every element (a hundred million steps at ten thousand notes). The list is not saved: its
    // recorded append is the plain one.
    const QVector<ZOrderRef *> entries = doc->zOrderRefList()->list();
    PointerSet listed(list->items->size() + entries.size());
    for (const NewDeOwner *e : *list->items)
        listed.insert(e);
    for (ZOrderRef *z : entries) {
        GraphicElement *e = z->geRef();
        if (!e || unselectableBackground(e))
            continue;
        if (listed.insert(e))
            list->append(e);
        e->modifySelected(true);
    }
}

void selectLinked()
{
    VisitedElements visited;
    for (GraphicElement *e : document()->selectedRefList()->list()) {
        if (isNode(e))
            selectLinkedFrom(&visited, e);
    }
}

void selectLinkedFrom(VisitedElements *visited, GraphicElement *start)
{
    VisitedElements own;
    if (!visited)
        visited = &own;
    // Depth first without recursion: a long chain of linked notes must not exhaust the stack.
    // The elements still to visit wait in reverse, so that they are taken in list order.
    QVector<GraphicElement *> pending{start};
    while (!pending.isEmpty()) {
        GraphicElement *e = pending.takeLast();
        if (!e || visited->contains(e))
            continue;
        visited->insert(e);
        selectElement(e);
        const QVector<GraphicElement *> next = linkedFrom(e);
        for (auto it = next.crbegin(); it != next.crend(); ++it)
            pending.append(*it);
    }
}

void selectLinkedDirectional()
{
    VisitedElements visited;
    const QVector<GraphicElement *> selection = document()->selectedRefList()->list();
    for (GraphicElement *e : selection) {
        if (e->typeCode() == TypeLinkRef)
            visited.insert(e);
    }
    for (GraphicElement *e : selection) {
        if (isNode(e))
            selectLinkedFrom(&visited, e);
    }
}

bool isSelected(GraphicElement *e) { return e && e->selected(); }

bool isGrouped(GeNode *node) { return node && node->grouped(); }

bool isConnectionPoint(SingleDocDocumentElement *e)
{
    return e && e->typeCode() == TypeNoteRef && static_cast<NoteRef *>(e)->connector();
}

Group *findGroupOf(GraphicElement *e)
{
    if (!e)
        return nullptr;
    for (Group *g : document()->groupList()->list()) {
        if (g->memberList()->contains(e))
            return g;
    }
    return nullptr;
}

void addGroupMember(Group *group, GeNode *node)
{
    if (!group || !node)
        return;
    group->modifyAppendToMemberList(node);
    node->modifyGrouped(true);
}

void ungroupMember(Group *group, GeNode *node)
{
    if (!group || !node)
        return;
    group->modifyRemoveFromMemberList(node);
    node->modifyGrouped(false);
}

bool groupHasSelectedMember(Group *group)
{
    if (!group)
        return false;
    const QVector<GraphicElement *> members = group->memberList()->list();
    return std::any_of(members.cbegin(), members.cend(), [](GraphicElement *m) { return m && m->selected(); });
}

namespace {

// While a band is held: what it selected, which the picture does not mark.
struct BandMarks {
    bool holding = false;
    QSet<const GraphicElement *> unmarked;
};

BandMarks &bandMarks()
{
    static BandMarks marks;
    return marks;
}

} // namespace

bool selectionMarked(const GraphicElement *e)
{
    const BandMarks &band = bandMarks();
    return e && e->selected() && !(band.holding && band.unmarked.contains(e));
}

bool groupHasMarkedMember(Group *group)
{
    if (!group)
        return false;
    const QVector<GraphicElement *> members = group->memberList()->list();
    return std::any_of(members.cbegin(), members.cend(), [](GraphicElement *m) { return selectionMarked(m); });
}

void holdSelectionMarks()
{
    BandMarks &band = bandMarks();
    band.holding = true;
    band.unmarked.clear();
}

void releaseSelectionMarks()
{
    BandMarks &band = bandMarks();
    band.holding = false;
    band.unmarked.clear();
}

void selectedByBand(const QVector<GraphicElement *> &selected)
{
    BandMarks &band = bandMarks();
    if (!band.holding)
        return;
    for (const GraphicElement *e : selected)
        band.unmarked.insert(e);
}

QVector<GraphicElement *> deselectedByBand(const QVector<GraphicElement *> &deselected)
{
    BandMarks &band = bandMarks();
    if (!band.holding)
        return deselected;
    QVector<GraphicElement *> marked;
    for (GraphicElement *e : deselected) {
        if (!band.unmarked.remove(e))
            marked << e;
    }
    return marked;
}

QVector<GraphicElement *> groupMatesOf(const QVector<GraphicElement *> &elements)
{
    QVector<GraphicElement *> mates;
    if (elements.isEmpty())
        return mates;
    const QSet<const GraphicElement *> given(elements.cbegin(), elements.cend());
    QSet<const GraphicElement *> taken;
    for (const Group *group : document()->groupList()->list()) {
        const QVector<GraphicElement *> members = group ? group->memberList()->list() : QVector<GraphicElement *>();
        if (std::none_of(members.cbegin(), members.cend(), [&given](GraphicElement *m) { return given.contains(m); }))
            continue;
        for (GraphicElement *m : members) {
            if (m && !taken.contains(m)) {
                taken.insert(m);
                mates << m;
            }
        }
    }
    return mates;
}

int zOrderIndexOf(GraphicElement *e)
{
    if (!e)
        return -1;
    const auto *list = document()->zOrderRefList();
    for (int i = 0; i < list->count(); ++i) {
        if (list->at(i)->geRef() == e)
            return i;
    }
    return -1;
}

ZOrderRef *findZOrderRef(GraphicElement *e)
{
    const int i = zOrderIndexOf(e);
    return i < 0 ? nullptr : document()->zOrderRefList()->at(i);
}

int firstZOrderIndexIn(const QVector<GraphicElement *> &elements)
{
    const QSet<GraphicElement *> wanted(elements.cbegin(), elements.cend());
    const auto *list = document()->zOrderRefList();
    for (int i = 0; i < list->count(); ++i) {
        if (wanted.contains(list->at(i)->geRef()))
            return i;
    }
    return list->count() - 1;
}

bool belongsToDocument(const SingleDocDocumentElement *e)
{
    // the context only compares the address
    return e && SingleDocUtil::instance()->context->contains(const_cast<SingleDocDocumentElement *>(e));
}

PdeNode *elementOfRef(GeNode *ref)
{
    if (!ref)
        return nullptr;
    if (ref->typeCode() == TypeNoteRef)
        return static_cast<NoteRef *>(ref)->note();
    if (ref->typeCode() == TypeShapeRef)
        return static_cast<ShapeRef *>(ref)->shape();
    return nullptr;
}

NoteRef *noteOfContainer(const Container *container)
{
    if (!container)
        return nullptr;
    // an item of an owner list is held by the list, which its note holds
    ::com::vorlen::doc::NewDocumentElement *holder = container->owner();
    if (holder && ::com::vorlen::doc::isContainerKind(holder->kind()))
        holder = holder->owner();
    return dynamic_cast<NoteRef *>(holder);
}

ElementExtent placedExtent(bool selectedOnly)
{
    ElementExtent extent;
    bool first = true;
    const auto take = [&](GeNode *node) {
        const Rect *b = node ? node->bound() : nullptr;
        if (!b)
            return;
        const qint64 right = qint64(b->left) + b->width;
        const qint64 bottom = qint64(b->top) + b->height;
        if (first) {
            extent = {b->left, b->top, right, bottom};
            first = false;
            return;
        }
        extent.left = std::min<qint64>(extent.left, b->left);
        extent.top = std::min<qint64>(extent.top, b->top);
        extent.right = std::max(extent.right, right);
        extent.bottom = std::max(extent.bottom, bottom);
    };
    for (ZOrderRef *z : document()->zOrderRefList()->list()) {
        GraphicElement *e = z->geRef();
        if (!e || (selectedOnly && !e->selected()))
            continue;
        if (isNode(e)) {
            take(static_cast<GeNode *>(e));
        } else if (e->typeCode() == TypeLinkRef) {
            take(static_cast<LinkRef *>(e)->fromNoteRef());
            take(static_cast<LinkRef *>(e)->toNoteRef());
        }
    }
    return extent;
}

int documentLeft() { return clampToInt(placedExtent(false).left); }
int documentTop() { return clampToInt(placedExtent(false).top); }
int documentRight() { return clampToInt(placedExtent(false).right); }
int documentBottom() { return clampToInt(placedExtent(false).bottom); }
int selectionLeft() { return clampToInt(placedExtent(true).left); }
int selectionTop() { return clampToInt(placedExtent(true).top); }
int selectionRight() { return clampToInt(placedExtent(true).right); }
int selectionBottom() { return clampToInt(placedExtent(true).bottom); }

}}} // namespace com::vorlen::utils
