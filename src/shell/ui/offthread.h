// Work that the window's thread hands to a thread of its own: freeing what a replaced document
// left behind, and giving freed memory back to the system.
#pragma once

#include <functional>

// Runs `work` on a thread of the application's pool, `delay` milliseconds later (once the window
// has done what it was doing: the freeing thread and the window's share the allocator, and each
// waits while the other holds it), one piece at a time, in the order handed over. What it touches
// must be reachable from nowhere else. Without an application it runs at once, here.
void runOffWindowThread(std::function<void()> work, int delay = 0);
// Empties `held` here and frees what it held on that thread, `delay` milliseconds later: a cache
// of tens of thousands of entries that a replaced document leaves goes as the document does.
template <class T>
void freeOffWindowThread(T &held, int delay = 0)
{
    T gone;
    gone.swap(held);
    runOffWindowThread([gone = std::move(gone)]() mutable { gone = T(); }, delay);
}
// Starts every piece still waiting for its delay and waits until all have run (tests,
// benchmarks).
void waitForOffWindowThreadWork();
// The allocator keeps what the process freed; a moment later, once the window idles, its free
// pages go back to the system, off the window's thread (each page range is a call into the
// system: for a large document hundreds of milliseconds).
void giveFreedMemoryBack();
