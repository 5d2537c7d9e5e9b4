#include "platform/thread_park.h"

#include <signal.h>
#include <unistd.h>

#include <mutex>

namespace {

// A real-time signal of its own, so that no other handler is disturbed.
int ParkSignal() { return SIGRTMIN + 7; }

void OnPark(int) {
  for (;;) ::pause();
}

}  // namespace

TThreadHandle CurrentThreadHandle() { return ::pthread_self(); }

void ParkThread(TThreadHandle thread) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = OnPark;
    sigfillset(&action.sa_mask);  // nothing else runs on a parked thread
    ::sigaction(ParkSignal(), &action, nullptr);
  });
  ::pthread_kill(thread, ParkSignal());
}
