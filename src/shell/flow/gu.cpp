#include "shell/flow/gu.h"

#include "shell/flow/flow.h"

namespace com { namespace vorlen { namespace utils {

qint64 activationCounter = 0;

namespace {
int dispatchDepth = 0;
// Units claimed while a dispatch runs, in the order they were claimed
// (children before parents, as deleteFlow hands them over).
QVector<GU *> &pendingDeletes()
{
    static QVector<GU *> list;
    return list;
}
} // namespace

GU::GU() = default;
GU::~GU() = default;

void GU::setKind(int kind) { kind_ = kind; }
void GU::setParent(GU *parent) { parent_ = parent; }
void GU::setContext(void *context) { context_ = context; }

void *GU::context() const
{
    const GU *u = this;
    while (u->parent_)
        u = u->parent_;
    return u->context_;
}

void GU::addChild(GU *child)
{
    children_.append(child);
    child->setParent(this);
}

void GU::removeChild(GU *child)
{
    const int i = children_.indexOf(child);
    if (i >= 0)
        children_.remove(i);
}

void GU::setActiveAll(bool flag)
{
    setActive(flag);
    for (GU *c : children_)
        c->setActiveAll(flag);
}

void GU::runBody()
{
    if (body_)
        body_(this);
}

GU *GU::setBody(std::function<void(GU *)> body)
{
    body_ = std::move(body);
    return this;
}

void GU::setActive(bool flag)
{
    active_ = flag;
    if (flag)
        stamp_ = activationCounter++;
}

QVector<GU *> *GU::children() { return &children_; }
void GU::execute() {}
void GU::detach() {}

void GU::detachAll()
{
    const QVector<GU *> copy = children_;
    for (GU *c : copy)
        c->detachAll();
    detach();
}

GU *GU::start()
{
    setActive(true);
    runFlow(this);
    return this;
}

// Every unit starts as an action; the builder or create operation that makes it
// gives it its kind.
WFRL::WFRL() = default;
GWFRL::GWFRL() = default;
IEB::IEB() = default;
PUB::PUB() = default;
EU::EU() = default;
AU::AU() = default;

void EU::execute() { action(); }

GuContext::GuContext() = default;

GuContext::~GuContext()
{
    const QVector<GU *> copy = units_;
    units_.clear();
    for (GU *u : copy) {
        u->detachAll();
        // The whole tree goes: the subclass has already dropped its points,
        // so no list can still reach the wait units below the owned roots.
        deleteFlow(u);
    }
}

void GuContext::addUnit(GU *unit) { units_.append(unit); }

void GuContext::runUnits()
{
    // One flow may end the job and delete the context with every owned tree;
    // the trees still ahead in the copy must stay readable until the loop ends.
    DispatchScope scope;
    const QVector<GU *> copy = units_;
    for (GU *u : copy)
        runFlow(u);
}

void disposeUnit(GU *unit)
{
    if (!unit || unit->disposed_)
        return;
    unit->disposed_ = true;
    if (dispatchDepth > 0)
        pendingDeletes().append(unit);
    else
        delete unit;
}

DispatchScope::DispatchScope() { ++dispatchDepth; }

DispatchScope::~DispatchScope()
{
    if (--dispatchDepth > 0)
        return;
    // Destructors run no flows, but guard against one that does: anything it
    // claims lands in the list again and is freed by this same loop.
    ++dispatchDepth;
    QVector<GU *> &list = pendingDeletes();
    for (int i = 0; i < list.size(); ++i)
        delete list[i];
    list.clear();
    --dispatchDepth;
}

int DispatchScope::depth() { return dispatchDepth; }

}}} // namespace com::vorlen::utils
