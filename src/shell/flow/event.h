// The hook bus: one event class per hook, each with permanent handlers and
// subscription units. Declare a hook with PW_EVENT, PW_EVENT_NO_ADD,
// PW_SUBSCRIBE_ONLY_EVENT or PW_FIRE_ONLY_EVENT.
#pragma once

#include "shell/flow/flow.h"
#include "shell/flow/gu.h"

#include <QVector>
#include <algorithm>
#include <functional>

namespace com { namespace vorlen { namespace utils {

// Base of every event class E (CRTP): E's objects are its subscription units.
template <typename E, typename... Args>
class Event : public GU {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    ~Event() override { unregister(); }

    // A new inactive, parentless unit appended to E's subscription list.
    static E *create(Handler handler)
    {
        E *unit = new E;
        unit->setKind(GuKind::Wait);
        unit->handler = std::move(handler);
        units().append(unit);
        return unit;
    }

    // Adds a permanent handler; there is no way to remove one.
    static void add(Handler handler) { handlers().append(std::move(handler)); }

    void unregister()
    {
        // Compared as addresses: the destructor calls this after E's part is gone.
        const void *self = this;
        QVector<E *> &list = units();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [self](E *u) { return static_cast<const void *>(u) == self; }),
                   list.end());
    }
    void detach() override { unregister(); }

    // Permanent handlers first, then the snapshot of the activation counter,
    // then every active unit stamped no later than it, all over copies.
    static void fire(Args... args)
    {
        DispatchScope scope;
        const QVector<Handler> hs = handlers();
        for (const Handler &h : hs) {
            Handler call = h;
            call(args...);
        }
        const qint64 snapshot = activationCounter;
        const QVector<E *> us = units();
        for (E *u : us) {
            // A unit torn down by an earlier handler of this firing is skipped.
            if (!u->hears(snapshot))
                continue;
            u->handler(args...);
            if (u->isDisposed())
                continue;
            runFlow(advanceFlow(u));
        }
    }

    static QVector<E *> &units()
    {
        static QVector<E *> list;
        return list;
    }
    static QVector<Handler> &handlers()
    {
        static QVector<Handler> list;
        return list;
    }

    Handler handler;
};

// A hook without class: it can be fired, but nothing can subscribe to it.
template <typename Tag, typename... Args>
struct FireOnlyEvent {
    using Handler = std::function<void(Args...)>;
    static void fire(Args... args)
    {
        const QVector<Handler> hs = handlers();
        for (const Handler &h : hs)
            h(args...);
    }
    static QVector<Handler> &handlers()
    {
        static QVector<Handler> list;
        return list;
    }
};

}}} // namespace com::vorlen::utils

// One declaration per hook: PW_EVENT(OnMainWinPaint, MainWindow *, QPaintEvent *)
// A hook that feature modules start on: create, add, unregister and fire.
#define PW_EVENT(Name, ...) \
    class Name : public ::com::vorlen::utils::Event<Name, ##__VA_ARGS__> {}

// A hook that only flows wait on: create, unregister and fire, but no add, so
// no registration can attach a permanent handler to it.
#define PW_EVENT_NO_ADD(Name, ...)                                          \
    class Name : public ::com::vorlen::utils::Event<Name, ##__VA_ARGS__> { \
    public:                                                                 \
        static void add(Handler) = delete;                                  \
    }

// A hook that flows wait on but that has no firer at all: create and
// unregister only. Its dispatch stays reachable as Name::Event::fire for
// tests of the waiting side.
#define PW_SUBSCRIBE_ONLY_EVENT(Name, ...)                                  \
    class Name : public ::com::vorlen::utils::Event<Name, ##__VA_ARGS__> { \
    public:                                                                 \
        static void add(Handler) = delete;                                  \
        template <typename... A> static void fire(A &&...) = delete;        \
    }

// A fire-only hook: Name::fire exists, nothing can subscribe.
#define PW_FIRE_ONLY_EVENT(Name, ...)                                  \
    struct Name : ::com::vorlen::utils::FireOnlyEvent<Name, ##__VA_ARGS__> { \
        Name() = delete;                                               \
    }
