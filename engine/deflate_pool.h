#pragma once
// The threads that deflate side by side: blocks of one large file (engine/
// block_deflate.h) and the next entries of a zip archive (engine/zip_write.h). One pool
// serves the whole program; its threads are made on first use and last as long as the
// program, so that a run of many entries does not pay for a thread per entry.
//
// How many jobs run at once is the deflate thread count: by default the number of
// cores the program may run on, at most 8; a program sets it from its settings, and to 1 for a run
// at low speed. With one thread nothing is handed to the pool: the callers then do the work on
// their own thread, in the same pieces, so that what they write does not depend on the
// count.
#include <functional>

// The count in force; at least 1. Any thread.
int DeflateThreads();
// Sets the count; 0 or less gives the default. Jobs already running finish. Any thread.
void SetDeflateThreads(int count);
// The default: the number of cores the program may run on, at most 8.
int DefaultDeflateThreads();

// Runs job on a pool thread as soon as fewer than DeflateThreads() jobs run. The job
// must not throw; it reports its result through what it captured. Any thread.
void RunOnDeflatePool(std::function<void()> job);
