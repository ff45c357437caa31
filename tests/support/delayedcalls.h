// Delayed calls on a clock of the test's own: each call is due at a time of that clock, and
// moving the clock runs the calls that fall due on the way, in time order, each followed by the
// events it posted.
#pragma once

#include <QCoreApplication>
#include <QPair>
#include <QVector>
#include <algorithm>
#include <functional>

struct DelayedCalls {
    qint64 now;
    QVector<QPair<qint64, std::function<void()>>> pending;

    explicit DelayedCalls(qint64 start) : now(start) {}

    // Runs after every call that advance runs (for example, waits for work a call left to
    // another thread).
    std::function<void()> afterEach;

    void post(std::function<void()> f, int delay) { pending.append({now + delay, std::move(f)}); }

    // Runs the earliest call alone (the clock moves to it), without afterEach.
    bool runNext()
    {
        auto due = std::min_element(pending.begin(), pending.end(),
                                    [](const auto &a, const auto &b) { return a.first < b.first; });
        if (due == pending.end())
            return false;
        now = std::max(now, due->first);
        std::function<void()> f = due->second;
        pending.erase(due);
        f();
        return true;
    }

    void advance(qint64 ms)
    {
        const qint64 end = now + ms;
        for (;;) {
            auto due = std::min_element(pending.begin(), pending.end(),
                                        [](const auto &a, const auto &b) { return a.first < b.first; });
            if (due == pending.end() || due->first > end)
                break;
            now = due->first;
            std::function<void()> f = due->second;
            pending.erase(due);
            f();
            if (afterEach)
                afterEach();
            QCoreApplication::sendPostedEvents();
        }
        now = end;
    }
};
