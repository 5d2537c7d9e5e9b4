#pragma once
// The pools of threads that the process keeps for one kind of job each (folder
// listings, removals, the release of replaced copies). Each is made on first use and
// never destroyed, so that no job outlives its pool at exit; idle threads stay a
// while, so that a run of many folders starts no thread for each.
#include <QThreadPool>

// A new pool of at most count threads, for a function-local static that keeps it.
inline QThreadPool* NewKeptThreads(int count) {
  auto* threads = new QThreadPool;
  threads->setMaxThreadCount(count);
  return threads;
}
