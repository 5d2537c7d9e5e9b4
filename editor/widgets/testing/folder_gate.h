#pragma once
// A folder that answers only while the test keeps it open, as a mount that hangs: a
// fake reader calls Pass, which waits until Set(true). Any thread. Test helper.
#include <condition_variable>
#include <mutex>

struct TFolderGate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int answered = 0;

  void Pass() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return open; });
    ++answered;
  }
  void Set(bool opened) {
    {
      const std::lock_guard lock(mutex);
      open = opened;
    }
    changed.notify_all();
  }
  int Answered() {
    const std::lock_guard lock(mutex);
    return answered;
  }
};
