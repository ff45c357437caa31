// Work that the window's thread hands to a thread of its own: freeing what a replaced document
// left behind, and giving freed memory back to the system.
#pragma once

#include <functional>

// Runs `work` on a thread of the application's pool, one piece of such work at a time. What it
// touches must be reachable from nowhere else.
void runOffWindowThread(std::function<void()> work);
// Waits until every piece handed over so far has run (tests, benchmarks).
void waitForOffWindowThreadWork();
// The allocator keeps what the process freed; a moment later, once the window idles, its free
// pages go back to the system, off the window's thread (each page range is a call into the
// system: for a large document hundreds of milliseconds).
void giveFreedMemoryBack();
