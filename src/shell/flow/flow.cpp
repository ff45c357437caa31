/*
 * Runs a tree of flow units and builds such trees. runFlow alternates two moves: enterUnit
 * descends until it meets a leaf or a unit with nothing to enter, and advanceFlow deactivates what
 * has finished and picks the unit to go on from. A listener point resumes a waiting flow by
 * handing advanceFlow's result back to runFlow, so the position between runs lives in the units'
 * active flags. The builders link units both into typed fields, which the descent reads, and into
 * the child list, which deactivation, detaching and deletion walk.
 */
#include "shell/flow/flow.h"

#include <memory>

namespace com { namespace vorlen { namespace utils {

// Activates the units it descends into, but not u itself. A loop or guard whose condition fails,
// an if-else whose chosen side is null and an empty sequence are themselves returned, and
// advanceFlow then treats them as finished.
GU *enterUnit(GU *u)
{
    for (;;) {
        u->runBody();
        // The body may have deleted the tree; the flag is still readable because runFlow holds a
        // DispatchScope.
        if (u->isDisposed())
            return u;
        GU *next = nullptr;
        switch (u->kind()) {
        case GuKind::Loop: {
            auto *loop = static_cast<WFRL *>(u);
            if (loop->condition())
                next = loop->bodyUnit;
            break;
        }
        case GuKind::Guard: {
            auto *guard = static_cast<GWFRL *>(u);
            if (guard->condition(guard))
                next = guard->child;
            break;
        }
        case GuKind::IfElse: {
            auto *ie = static_cast<IEB *>(u);
            next = ie->condition() ? ie->thenUnit : ie->elseUnit;
            break;
        }
        case GuKind::SideBySide: {
            auto *par = static_cast<PUB *>(u);
            // Only the first branch is entered here; runFlow starts a later one when the branch
            // before it reaches a wait.
            if (!par->branches.isEmpty())
                next = par->branches.first();
            break;
        }
        case GuKind::Sequence: {
            auto *seq = static_cast<AU *>(u);
            if (!seq->steps.isEmpty())
                next = seq->steps.first();
            break;
        }
        default:
            break;
        }
        // A condition may have fired events that tore the tree down.
        if (!next || u->isDisposed())
            return u;
        next->setActive(true);
        u = next;
    }
}

// Climbs from the finished unit until an ancestor has more to do. With steps A, B, C, finishing A
// returns B, newly active, while finishing C deactivates the sequence and climbs on. A
// side-by-side parent has no case of its own, so the first branch to finish deactivates the
// others, even those still waiting.
GU *advanceFlow(GU *u)
{
    u->setActiveAll(false);
    if (!u->parent()) {
        u->detachAll();
        return u;
    }
    GU *c = u;
    for (;;) {
        GU *p = c->parent();
        if (p->kind() == GuKind::Sequence) {
            const QVector<GU *> &steps = static_cast<AU *>(p)->steps;
            const int i = steps.indexOf(c);
            if (i < steps.size() - 1) {
                GU *next = steps.at(i + 1);
                next->setActive(true);
                return next;
            }
        }
        // The loop stays active and is returned itself, so that enterUnit tests its condition
        // again before another pass.
        if (p->kind() == GuKind::Loop)
            return p;
        p->setActiveAll(false);
        if (!p->parent()) {
            p->detachAll();
            return p;
        }
        c = p;
    }
}

void runFlow(GU *start)
{
    if (!start || start->isDisposed())
        return;
    DispatchScope scope;
    GU *current = start;
    for (;;) {
        GU *q = enterUnit(current);
        if (q->isDisposed())
            return;
        if (q->kind() == GuKind::Action) {
            q->execute();
            if (q->isDisposed())
                return;
        }
        // A wait holds up only its own branch. With branches X, Y, Z, a wait in X starts Y, one in
        // Y starts Z, and one in Z climbs on to look for an outer side-by-side unit. If X later
        // resumes and waits again, Y is already active and is not restarted.
        if (q->kind() == GuKind::Wait) {
            GU *c = q;
            GU *s = c->parent();
            GU *branch = nullptr;
            while (s) {
                if (s->kind() == GuKind::SideBySide) {
                    const QVector<GU *> &branches = static_cast<PUB *>(s)->branches;
                    const int i = branches.indexOf(c);
                    if (i >= 0 && i + 1 < branches.size() && !branches.at(i + 1)->isActive()) {
                        branch = branches.at(i + 1);
                        break;
                    }
                }
                // c trails s by one level, because branches lists direct children and not the wait
                // unit deeper down.
                c = s;
                s = c->parent();
            }
            if (!branch)
                break;
            branch->setActive(true);
            current = branch;
            continue;
        }
        current = advanceFlow(q);
    }
    if (start->isDisposed())
        return;
    // Finish check: an inactive root has run to its end.
    GU *root = start;
    while (root->parent())
        root = root->parent();
    // If the callback deletes this tree, the open scope keeps the root, and with it the function
    // being called, in memory until the call returns.
    if (!root->isActive() && root->onFinished())
        root->onFinished()();
}

void deleteFlow(GU *u)
{
    if (!u || u->isDisposed())
        return;
    // Children go first: outside a dispatch disposeUnit frees at once, so the list must be read
    // before its owner is gone.
    const QVector<GU *> copy = *u->children();
    for (GU *c : copy)
        deleteFlow(c);
    disposeUnit(u);
}

namespace {
// Copies the units out and frees the heap vector, so a list must not be used again after a builder
// took it. Null counts as empty.
QVector<GU *> take(QVector<GU *> *list)
{
    std::unique_ptr<QVector<GU *>> owned(list);
    return owned ? *owned : QVector<GU *>();
}
QVector<GU *> *heapList(std::initializer_list<GU *> list) { return new QVector<GU *>(list); }
} // namespace

WFRL *makeLoopSequence(QVector<GU *> *list)
{
    return makeLoop(makeSequence(list));
}

// This loop never finishes by itself, so its body must reach a wait; otherwise runFlow would keep
// going round.
WFRL *makeLoop(GU *unit)
{
    return makeWhile([] { return true; }, unit);
}

AU *makeSequence(QVector<GU *> *list)
{
    auto *seq = new AU;
    seq->setKind(GuKind::Sequence);
    for (GU *u : take(list)) {
        seq->steps.append(u);
        seq->addChild(u);
    }
    return seq;
}

EU *makeAction(std::function<void()> action)
{
    auto *eu = new EU;
    eu->setKind(GuKind::Action);
    eu->action = std::move(action);
    return eu;
}

GWFRL *makeGuard(std::function<bool(GU *)> condition, GU *unit)
{
    auto *g = new GWFRL;
    g->setKind(GuKind::Guard);
    g->condition = std::move(condition);
    g->child = unit;
    g->addChild(unit);
    return g;
}

IEB *makeIfElse(std::function<bool()> condition, GU *thenUnit, GU *elseUnit)
{
    auto *ie = new IEB;
    ie->setKind(GuKind::IfElse);
    ie->condition = std::move(condition);
    ie->thenUnit = thenUnit;
    ie->elseUnit = elseUnit;
    // Either side may be null, unlike the unit of a guard or loop, which addChild dereferences
    // unchecked.
    if (thenUnit)
        ie->addChild(thenUnit);
    if (elseUnit)
        ie->addChild(elseUnit);
    return ie;
}

PUB *makeParallel(QVector<GU *> *list)
{
    auto *par = new PUB;
    par->setKind(GuKind::SideBySide);
    par->branches = take(list);
    for (GU *u : par->branches)
        par->addChild(u);
    return par;
}

AU *makeSequenceOfOne(GU *unit)
{
    return makeSequence(new QVector<GU *>{unit});
}

PUB *makeParallelSequences(QVector<GU *> *list)
{
    // A second heap list is needed because makeParallel frees the one it receives, while take has
    // already freed the caller's.
    auto *seqs = new QVector<GU *>;
    for (GU *u : take(list))
        seqs->append(makeSequenceOfOne(u));
    return makeParallel(seqs);
}

WFRL *makeWhileSequence(std::function<bool()> condition, QVector<GU *> *list)
{
    return makeWhile(std::move(condition), makeSequence(list));
}

// The condition is tested before the first pass too, so the body may never run.
WFRL *makeWhile(std::function<bool()> condition, GU *unit)
{
    auto *loop = new WFRL;
    loop->setKind(GuKind::Loop);
    loop->condition = std::move(condition);
    loop->bodyUnit = unit;
    loop->addChild(unit);
    return loop;
}

WFRL *makeLoopSequence(std::initializer_list<GU *> list) { return makeLoopSequence(heapList(list)); }
AU *makeSequence(std::initializer_list<GU *> list) { return makeSequence(heapList(list)); }
PUB *makeParallel(std::initializer_list<GU *> list) { return makeParallel(heapList(list)); }
PUB *makeParallelSequences(std::initializer_list<GU *> list) { return makeParallelSequences(heapList(list)); }
WFRL *makeWhileSequence(std::function<bool()> condition, std::initializer_list<GU *> list)
{
    return makeWhileSequence(std::move(condition), heapList(list));
}

}}} // namespace com::vorlen::utils
