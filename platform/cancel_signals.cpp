#include "platform/cancel_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

std::atomic<bool>* g_flag = nullptr;
// The pipe whose read end turns readable at the first request.
int g_pipe[2] = {-1, -1};

void OnCancelSignal(int signo) {
  if (g_flag && !g_flag->exchange(true)) {
    const int saved = errno;
    if (g_pipe[1] >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], "x", 1);
    }
    errno = saved;
    return;
  }
  // Asked again: end as the default action of the signal does.
  ::signal(signo, SIG_DFL);
  ::raise(signo);
}

}  // namespace

void WatchCancelSignals(std::atomic<bool>& flag) {
  static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores into the flag");
  g_flag = &flag;
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnCancelSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signo, &action, nullptr);
}

int CancelSignalDescriptor() { return g_pipe[0]; }
