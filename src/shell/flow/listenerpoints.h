// Listener points: small per-job lists of wait units, fired by the code that
// owns them (text layout, parse-tree walks). Points whose names start with G
// hand the unit itself to its handler first; the F points fold a result.
#pragma once

#include "shell/flow/flow.h"
#include "shell/flow/gu.h"

#include <QObject>
#include <QVector>
#include <functional>

namespace com { namespace vorlen { namespace utils {

namespace detail {

// A new inactive wait unit with the handler, appended to a point's list.
template <typename Unit, typename Handler>
Unit *appendWaitUnit(QVector<Unit *> &list, Handler handler)
{
    auto *u = new Unit;
    u->setKind(GuKind::Wait);
    u->handler = std::move(handler);
    list.append(u);
    return u;
}

// Procedure point; WithUnit makes the G form.
template <bool WithUnit, typename... Args>
class ProcPoint : public QObject {
public:
    using Unit = std::conditional_t<WithUnit, WaitUnit<void(GU *, Args...)>, WaitUnit<void(Args...)>>;
    using UnitHandler = decltype(Unit::handler);

    ~ProcPoint() override = default; // the units belong to their flow

    virtual void fire(Args... args)
    {
        DispatchScope scope;
        const qint64 snapshot = activationCounter;
        const QVector<Unit *> us = units_;
        for (Unit *u : us) {
            if (!u->hears(snapshot))
                continue;
            if constexpr (WithUnit)
                u->handler(u, args...);
            else
                u->handler(args...);
            if (u->isDisposed())
                continue;
            runFlow(advanceFlow(u));
        }
    }

    virtual Unit *create(UnitHandler handler)
    {
        return appendWaitUnit(units_, std::move(handler));
    }

    const QVector<Unit *> &units() const { return units_; }

private:
    QVector<Unit *> units_;
};

// Function point: each unit gets the running result last and returns the next.
template <bool WithUnit, typename R, typename... Args>
class FuncPoint : public QObject {
public:
    using Unit = std::conditional_t<WithUnit, WaitUnit<R(GU *, Args..., R)>, WaitUnit<R(Args..., R)>>;
    using UnitHandler = decltype(Unit::handler);

    explicit FuncPoint(R defaultResult) : defaultResult_(defaultResult) {}
    ~FuncPoint() override = default;

    virtual R fire(Args... args) { return fireWith(args..., std::function<void(R)>()); }

    virtual R fireWith(Args... args, std::function<void(R)> onResult)
    {
        DispatchScope scope;
        R result = defaultResult_;
        const std::function<bool(R)> stop = stopWhen_;
        const qint64 snapshot = activationCounter;
        const QVector<Unit *> us = units_;
        for (Unit *u : us) {
            if (!u->hears(snapshot))
                continue;
            if constexpr (WithUnit)
                result = u->handler(u, args..., result);
            else
                result = u->handler(args..., result);
            if (onResult)
                onResult(result);
            if (!u->isDisposed())
                runFlow(advanceFlow(u));
            if (stop && stop(result))
                break;
        }
        return result;
    }

    virtual Unit *create(UnitHandler handler)
    {
        return appendWaitUnit(units_, std::move(handler));
    }

    void setStopWhen(std::function<bool(R)> stop) { stopWhen_ = std::move(stop); }
    R defaultResult() const { return defaultResult_; }
    const QVector<Unit *> &units() const { return units_; }

private:
    QVector<Unit *> units_;
    std::function<bool(R)> stopWhen_;
    R defaultResult_;
};

} // namespace detail

class LP0 : public detail::ProcPoint<false> {};
template <typename A, typename B> class LP2 : public detail::ProcPoint<false, A, B> {};
template <typename A> class GLP1 : public detail::ProcPoint<true, A> {};
template <typename A, typename B, typename C> class GLP3 : public detail::ProcPoint<true, A, B, C> {};

template <typename R> class LF0 : public detail::FuncPoint<false, R> {
public:
    explicit LF0(R defaultResult = R()) : detail::FuncPoint<false, R>(defaultResult) {}
};
template <typename A, typename B, typename R> class LF2 : public detail::FuncPoint<false, R, A, B> {
public:
    explicit LF2(R defaultResult = R()) : detail::FuncPoint<false, R, A, B>(defaultResult) {}
};
// The walk point starts from 1, the walk result that lets a walk go on.
template <typename A, typename B, typename C, typename R> class GLF3 : public detail::FuncPoint<true, R, A, B, C> {
public:
    explicit GLF3(R defaultResult = static_cast<R>(1)) : detail::FuncPoint<true, R, A, B, C>(defaultResult) {}
};

}}} // namespace com::vorlen::utils
