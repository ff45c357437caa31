#include "shell/ui/offthread.h"

#include "shell/ui/helpers.h"

#include <QCoreApplication>
#include <QList>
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

struct Piece {
    quint64 number;
    std::function<void()> work;
};

struct OffThread {
    QMutex lock;
    QWaitCondition allDone;
    // waiting for their delay, in the order handed over
    QList<Piece> waiting;
    // due, in the order they fell due; one runner takes them one at a time
    QList<std::function<void()>> due;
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
    if (t.running || t.due.isEmpty())
        return;
    t.running = true;
    QThreadPool::globalInstance()->start([] {
        OffThread &t = offThread();
        QMutexLocker hold(&t.lock);
        while (!t.due.isEmpty()) {
            std::function<void()> work = t.due.takeFirst();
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
    while (!t.waiting.isEmpty() && (number == 0 || t.waiting.first().number <= number))
        t.due.append(std::move(t.waiting.takeFirst().work));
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
        t.waiting.append({number, std::move(work)});
    }
    // the pieces before it fall due with it, so that the order holds
    postToMainWindow([number] { fallDue(number); }, delay);
}

void waitForOffWindowThreadWork()
{
    fallDue(0);
    OffThread &t = offThread();
    QMutexLocker hold(&t.lock);
    while (t.running || !t.due.isEmpty() || !t.waiting.isEmpty())
        t.allDone.wait(&t.lock);
}

void giveFreedMemoryBack()
{
#ifdef __GLIBC__
    runOffWindowThread([] { malloc_trim(0); }, freedMemoryDelay);
#endif
}
