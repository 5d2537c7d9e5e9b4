#pragma once
// Stopping a thread for good where it stands. A worker thread that was given up while
// it hung in a system call must not run on once the program has begun to free its
// objects: it is parked instead. A signal handler that never returns takes over the
// thread as soon as it leaves the kernel (at once for a wait that a signal ends), so
// none of the thread's own code runs again; the thread ends with the process.
//
// Park only a thread that holds no lock others will need: one that waits or hangs in
// a system call.
#include <pthread.h>

using TThreadHandle = pthread_t;

TThreadHandle CurrentThreadHandle();
// Any thread, the calling one included (which then never returns).
void ParkThread(TThreadHandle thread);
