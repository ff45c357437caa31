#include "shell/ui/offthread.h"

#include "shell/ui/helpers.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Long enough for the window to have shown what changed and to idle: while the pages go back,
// the window's own allocations wait.
constexpr int freedMemoryDelay = 1000;

struct OffThread {
    // one piece at a time: two hand-backs at once can meet the allocator still setting itself up
    // (a process whose allocations go elsewhere, as under a sanitizer, sets it up at the first)
    QMutex one;
    QMutex count;
    QWaitCondition allDone;
    int pending = 0;
};

OffThread &offThread()
{
    // never freed: a piece may still run while the program ends (the pool waits for it)
    static auto *state = new OffThread;
    return *state;
}

} // namespace

void runOffWindowThread(std::function<void()> work)
{
    OffThread &t = offThread();
    {
        QMutexLocker hold(&t.count);
        ++t.pending;
    }
    QThreadPool::globalInstance()->start([work = std::move(work)]() mutable {
        OffThread &t = offThread();
        {
            QMutexLocker hold(&t.one);
            work();
            // what it captured goes here too
            work = nullptr;
        }
        QMutexLocker hold(&t.count);
        if (--t.pending == 0)
            t.allDone.wakeAll();
    });
}

void waitForOffWindowThreadWork()
{
    OffThread &t = offThread();
    QMutexLocker hold(&t.count);
    while (t.pending > 0)
        t.allDone.wait(&t.count);
}

void giveFreedMemoryBack()
{
    postToMainWindow(
        [] {
#ifdef __GLIBC__
            runOffWindowThread([] { malloc_trim(0); });
#endif
        },
        freedMemoryDelay);
}
