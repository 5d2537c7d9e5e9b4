#include "platform/cancel_signals.h"

#include <signal.h>

namespace {

std::atomic<bool>* g_flag = nullptr;

void OnCancelSignal(int signo) {
  if (g_flag && !g_flag->exchange(true)) return;
  // Asked again: end as the default action of the signal does.
  ::signal(signo, SIG_DFL);
  ::raise(signo);
}

}  // namespace

void WatchCancelSignals(std::atomic<bool>& flag) {
  static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores into the flag");
  g_flag = &flag;
  struct sigaction action {};
  action.sa_handler = OnCancelSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signo, &action, nullptr);
}
