// Flow units: the nodes of the trees in which feature modules write their
// behaviour as waits and actions instead of blocking code.
#pragma once

#include <QObject>
#include <QVector>
#include <functional>

namespace com { namespace vorlen { namespace utils {

// Next stamp to hand out; only GU::setActive moves it, and only forwards.
extern qint64 activationCounter;

// Unit kinds; the flow engine switches on them.
struct GuKind {
    enum : int {
        Loop = 1,
        Guard = 2,
        IfElse = 4,
        SideBySide = 6,
        Action = 7,
        Wait = 10,
        Sequence = 11,
    };
};

class GU : public QObject {
public:
    GU();
    ~GU() override;

    virtual void setKind(int kind);
    // Plain reads: every dispatch of a hook walks from its waiting unit up to the root.
    int kind() const { return kind_; }
    virtual void setParent(GU *parent);
    GU *parent() const { return parent_; }
    virtual void setContext(void *context);
    virtual void *context() const;
    virtual void addChild(GU *child);
    virtual void removeChild(GU *child);
    virtual void setActiveAll(bool flag);
    bool isActive() const { return active_; }
    virtual void runBody();
    virtual GU *setBody(std::function<void(GU *)> body);
    virtual void setActive(bool flag);
    virtual QVector<GU *> *children();
    virtual void execute();
    virtual void detach();
    virtual void detachAll();
    virtual GU *start();

    qint64 stamp() const { return stamp_; }
    void setOnFinished(std::function<void()> f) { onFinished_ = std::move(f); }
    const std::function<void()> &onFinished() const { return onFinished_; }

    // True once deleteFlow has claimed the unit while a dispatch was running;
    // the memory stays valid until the outermost dispatch returns.
    bool isDisposed() const { return disposed_; }
    // Whether a firing whose snapshot is `snapshot` calls this unit.
    bool hears(qint64 snapshot) const { return !disposed_ && active_ && stamp_ <= snapshot; }

private:
    friend void disposeUnit(GU *);
    int kind_ = GuKind::Action;
    qint64 stamp_ = 0;
    void *context_ = nullptr;
    GU *parent_ = nullptr;
    std::function<void()> onFinished_;
    std::function<void(GU *)> body_;
    bool active_ = false;
    bool disposed_ = false;
    QVector<GU *> children_;
};

// Loop (GuKind::Loop): enters its body again each time it finishes while the condition holds.
class WFRL : public GU {
public:
    WFRL();
    std::function<bool()> condition;
    GU *bodyUnit = nullptr;
};

// Guard (GuKind::Guard): enters its child once when the condition, given the guard, holds.
class GWFRL : public GU {
public:
    GWFRL();
    std::function<bool(GU *)> condition;
    GU *child = nullptr;
};

// If-else (GuKind::IfElse).
class IEB : public GU {
public:
    IEB();
    std::function<bool()> condition;
    GU *thenUnit = nullptr;
    GU *elseUnit = nullptr;
};

// Side by side (GuKind::SideBySide): branches started one after another that end together.
class PUB : public GU {
public:
    PUB();
    QVector<GU *> branches;
};

// Action (GuKind::Action).
class EU : public GU {
public:
    EU();
    void execute() override;
    std::function<void()> action;
};

// Sequence (GuKind::Sequence).
class AU : public GU {
public:
    AU();
    QVector<GU *> steps;
};

// Wait unit of a listener point (GuKind::Wait); the signature is the handler's.
template <typename Sig>
class WaitUnit : public GU {
public:
    WaitUnit() = default;
    std::function<Sig> handler;
};

using GUP0 = WaitUnit<void()>;
template <typename A, typename B> using GUP2 = WaitUnit<void(A, B)>;
template <typename A, typename B, typename C, typename D> using GUP4 = WaitUnit<void(A, B, C, D)>;
// The function units take the running result last and return the new one.
template <typename A, typename R> using GUF1 = WaitUnit<R(A)>;
template <typename A, typename B, typename C, typename R> using GUF3 = WaitUnit<R(A, B, C)>;
template <typename A, typename B, typename C, typename D, typename E, typename R>
using GUF5 = WaitUnit<R(A, B, C, D, E)>;

// Owner of root units (typically guards waiting on listener points) for one job.
class GuContext : public QObject {
public:
    GuContext();
    ~GuContext() override;
    virtual void addUnit(GU *unit);
    virtual void runUnits();
    const QVector<GU *> &units() const { return units_; }

private:
    QVector<GU *> units_;
};

// Deletes one unit, or postpones it to the end of the outermost dispatch.
void disposeUnit(GU *unit);

// Marks a running dispatch (runFlow, an event or listener-point firing).
// Units disposed while any scope is open are freed when the last one closes,
// so an outer walk never touches freed memory: it sees isDisposed() instead.
class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope &) = delete;
    DispatchScope &operator=(const DispatchScope &) = delete;
    static int depth();
};

}}} // namespace com::vorlen::utils
