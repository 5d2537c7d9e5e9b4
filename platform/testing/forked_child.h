#pragma once
// A child process of the test that does one job (for example taking a
// lock), tells the parent whether it succeeded, and then waits until the test
// kills it with SIGKILL, so that nothing of it runs at its end: the way a crashed
// program leaves its resources.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

class TForkedChild final {
 public:
  explicit TForkedChild(const std::function<bool()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      const char answer = work() ? 'y' : 'n';
      (void)!::write(fds[1], &answer, 1);
      for (;;) pause();
    }
    ::close(fds[1]);
    char answer = 0;
    m_succeeded = m_pid > 0 && ::read(fds[0], &answer, 1) == 1 && answer == 'y';
    ::close(fds[0]);
  }
  ~TForkedChild() { kill(); }
  TForkedChild(const TForkedChild&) = delete;
  TForkedChild& operator=(const TForkedChild&) = delete;

  // The work returned true.
  bool succeeded() const { return m_succeeded; }
  // Ends the child with SIGKILL and reaps it.
  void kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  bool m_succeeded = false;
};
