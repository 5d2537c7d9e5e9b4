#pragma once
// How many idle threads the worker pool (worker_thread.cpp) wakes for its queued jobs.
// A job that may take long wants a thread of its own, so that it never waits behind
// another that hangs. Short jobs are taken in batches: one thread per kShortBatch of
// them, and the threads running short jobs already take the queued ones next. While
// jobs are still being handed over, only whole batches count; an owner about to wait
// (partBatch) has one begun as well.
#include <cstddef>

inline constexpr std::size_t kShortBatch = 8;

constexpr std::size_t WakeUpsWanted(std::size_t queued, std::size_t shortQueued,
                                    std::size_t shortRunning, bool partBatch) {
  const std::size_t batches = (shortQueued + (partBatch ? kShortBatch - 1 : 0)) / kShortBatch;
  return queued - shortQueued + (batches > shortRunning ? batches - shortRunning : 0);
}
