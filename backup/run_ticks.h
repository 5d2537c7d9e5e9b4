#pragma once
// The millisecond tick count and the short blocking sleeps that a run's supervision
// of its workers measures and throttles with: the transfer-rate limit sleeps in 1 ms
// steps until enough ticks have passed. Tests replace it with a clock they advance.
// UI thread only.
#include <cstdint>

class IRunTicks {
 public:
  virtual ~IRunTicks() = default;
  // Milliseconds of a monotonic clock, as a 32-bit count that wraps.
  virtual std::uint32_t TickCount() = 0;
  // Blocks the calling thread.
  virtual void SleepMs(int milliseconds) = 0;
};

// The monotonic clock of the system.
IRunTicks& DefaultRunTicks();
