/*
 * Gives a real run its clock and its blocking sleep through one shared object.
 */
#include "backup/run_ticks.h"

#include <chrono>
#include <thread>

namespace {

class TSystemTicks final : public IRunTicks {
 public:
  std::uint32_t TickCount() override {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeps the low 32 bits, which start again at 0 after about 49.7 days.
    return static_cast<std::uint32_t>(ms.count());
  }
  void SleepMs(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

}  // namespace

IRunTicks& DefaultRunTicks() {
  static TSystemTicks ticks;
  return ticks;
}
