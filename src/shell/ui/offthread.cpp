#include "shell/ui/offthread.h"

#include "shell/ui/helpers.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <deque>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Long enough for the window to have shown what changed and to idle: while the pages go back,
// the window's own allocations wait.
constexpr int freedMemoryDelay = 1000;

struct Piece {
    quint64 number;
    std::function<void()> work;
};

struct OffThread {
    QMutex lock;
    QWaitCondition allDone;
    // Waiting for their delay, in the order handed over. Queues that move their pieces: a
    // QList copies what it appends, and a copy of a piece copies what it captured (the ids of a
    // replaced document, megabytes made and freed again on the window's thread).
    std::deque<Piece> waiting;
    // due, in the order they fell due; one runner takes them one at a time
    std::deque<std::function<void()>> due;
    bool running = false;
    quint64 handedOver = 0;
};

OffThread &offThread()
{
    // never freed: a piece may still run while the program ends (the pool waits for it), and
    // what still waits stays reachable
    static auto *state = new OffThread;
    return *state;
}

// Takes the due pieces one after another until none is left; called with the lock held.
void startRunner(OffThread &t)
{
    if (t.running || t.due.empty())
        return;
    t.running = true;
    QThreadPool::globalInstance()->start([] {
        OffThread &t = offThread();
        QMutexLocker hold(&t.lock);
        while (!t.due.empty()) {
            std::function<void()> work = std::move(t.due.front());
            t.due.pop_front();
            hold.unlock();
            work();
            // what it captured goes here too
            work = nullptr;
            hold.relock();
        }
        t.running = false;
        t.allDone.wakeAll();
    });
}

// Makes the waiting pieces up to `number` due (all of them for 0).
void fallDue(quint64 number)
{
    OffThread &t = offThread();
    QMutexLocker hold(&t.lock);
    while (!t.waiting.empty() && (number == 0 || t.waiting.front().number <= number)) {
        t.due.push_back(std::move(t.waiting.front().work));
        t.waiting.pop_front();
    }
    startRunner(t);
}

} // namespace

void runOffWindowThread(std::function<void()> work, int delay)
{
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    OffThread &t = offThread();
    quint64 number = 0;
    {
        QMutexLocker hold(&t.lock);
        number = ++t.handedOver;
        t.waiting.push_back({number, std::move(work)});
    }
    // the pieces before it fall due with it, so that the order holds
    postToMainWindow([number] { fallDue(number); }, delay);
}

void waitForOffWindowThreadWork()
{
    fallDue(0);
    OffThread &t = offThread();
    QMutexLocker hold(&t.lock);
    while (t.running || !t.due.empty() || !t.waiting.empty())
        t.allDone.wait(&t.lock);
}

void giveFreedMemoryBack()
{
#ifdef __GLIBC__
    runOffWindowThread([] { malloc_trim(0); }, freedMemoryDelay);
#endif
}
