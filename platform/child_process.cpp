/*
 * Spawns programs and follows them to their end. Start builds the pipe, the file actions and the
 * argument vector, then hands the child's id, process descriptor and read end to a TChildProcess.
 * From there waitFor alternates between poll, drainPipe and reap until waitpid reports the end.
 * The outcome is recorded in reap alone, and m_ended keeps later calls away from an id that the
 * kernel may have given to another process.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"

extern char** environ;

namespace {

// Without a process descriptor the end of a child is noticed by asking this often.
constexpr int kReapIntervalMs = 20;

// Holds the spawn attributes and file actions for one start and frees them.
class TSpawnSetup final {
 public:
  TSpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The child starts with no blocked signals and every signal at its default
    // action, whatever this process (or one of its threads) has changed.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    // The mask and the default set take effect only with these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  // A copy would destroy the same attributes and actions twice.
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

}  // namespace

TChildProcess::TChildProcess(pid_t pid, int pidFd, int outFd)
    : m_pid(pid), m_pidFd(pidFd), m_outFd(outFd) {}

std::unique_ptr<TChildProcess> TChildProcess::Start(const TChildSpec& spec, TStartStep& step,
                                                    int& error) {
  int pipeFds[2] = {-1, -1};
  const bool capture = spec.output != TChildOutput::kInherit;
  // Close-on-exec keeps both ends out of children that other threads start meanwhile; a stray copy
  // of the write end would hold back the end of the output. The dup2 below gives this child copies
  // without the flag.
  if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
    step = TStartStep::kPipe;
    error = errno;
    return nullptr;
  }
  TFileDescriptor readEnd(pipeFds[0]);
  TFileDescriptor writeEnd(pipeFds[1]);

  TSpawnSetup setup;
  if (spec.nullInput)
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDOUT_FILENO);
    if (spec.output == TChildOutput::kCaptureBoth)
      posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDERR_FILENO);
    else
      posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Carried out in the child before it executes the program, so this process stays in its folder
  // and a relative program path with a slash is resolved from workDir.
  if (!spec.workDir.isEmpty())
    posix_spawn_file_actions_addchdir_np(&setup.actions, spec.workDir.constData());

  // Owns the strings that argv points into, so it must outlive the spawn call. Program "sh" with
  // args "-c", "pwd" gives argv "sh", "-c", "pwd", nullptr.
  std::vector<QByteArray> storage;
  storage.reserve(spec.args.size() + 1);
  storage.push_back(spec.program);
  for (const QByteArray& a : spec.args) storage.push_back(a);
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (QByteArray& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so rc is used and not errno.
  const int rc = spec.program.isEmpty()
                     ? ENOENT
                     : ::posix_spawnp(&pid, spec.program.constData(), &setup.actions, &setup.attr,
                                      argv.data(), environ);
  writeEnd.Close();  // the child holds its own copy: the end of its output shows
  if (rc != 0) {
    step = TStartStep::kSpawn;
    error = rc;
    return nullptr;
  }
  // Only the read end becomes non-blocking, which drainPipe needs to stop at an empty pipe. The
  // child's writes still block normally.
  if (readEnd) ::fcntl(readEnd.Get(), F_SETFL, ::fcntl(readEnd.Get(), F_GETFL) | O_NONBLOCK);
  // The child has not been reaped yet, so pid cannot mean another process. A failure gives -1, and
  // waitFor then falls back to asking at intervals.
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return std::unique_ptr<TChildProcess>(new TChildProcess(pid, pidFd, readEnd.Release()));
}

TChildProcess::~TChildProcess() {
  m_outFd.Close();
  m_pidFd.Close();
  if (!m_ended) {
    // Waiting here could block for as long as the child runs. The thread takes the id by value
    // because the object is gone by then.
    std::thread([pid = m_pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
}

bool TChildProcess::drainPipe() {
  if (!m_outFd.Valid()) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(m_outFd.Get(), buffer, sizeof buffer);
    if (n > 0) {
      m_output.append(buffer, n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return true;
    } else {
      m_outFd.Close();  // end of the pipe, or a read error that will not pass
      return false;
    }
  }
}

bool TChildProcess::reap(bool block) {
  if (m_ended) return true;
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
  } while (rc < 0 && errno == EINTR);
  if (rc == 0) return false;
  // Set also when waitpid fails, for instance because the child was already reaped elsewhere.
  // Otherwise waitFor(-1) would never return; the exit code then stays -1.
  m_ended = true;
  if (rc == m_pid && WIFEXITED(status)) {
    m_exitedNormally = true;
    m_exitCode = WEXITSTATUS(status);
  } else if (rc == m_pid && WIFSIGNALED(status)) {
    m_termSignal = WTERMSIG(status);
  }
  // Whatever the child wrote before its end is in the pipe now. A program it started
  // may hold the pipe open further; that one is not waited for.
  drainPipe();
  m_pidFd.Close();
  return true;
}

bool TChildProcess::waitFor(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (reap(false)) return true;
    int waitMs = -1;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // A remainder below one millisecond is cut to 0, so the loop spins briefly and does not
      // overrun the deadline.
      waitMs = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    // With 170 ms left and no process descriptor, poll waits 20 ms and the child is asked again.
    if (!m_pidFd.Valid() && (waitMs < 0 || waitMs > kReapIntervalMs)) waitMs = kReapIntervalMs;

    pollfd fds[2];
    nfds_t count = 0;
    if (m_pidFd.Valid()) fds[count++] = {m_pidFd.Get(), POLLIN, 0};
    if (m_outFd.Valid()) fds[count++] = {m_outFd.Get(), POLLIN, 0};
    // With neither descriptor in the list this is a plain sleep of waitMs.
    const int rc = ::poll(fds, count, waitMs);
    // A failing poll returns at once; the pause keeps the loop from using a whole processor.
    if (rc < 0 && errno != EINTR)
      std::this_thread::sleep_for(std::chrono::milliseconds(kReapIntervalMs));
    // At the end of the pipe this closes m_outFd and so takes it out of the next poll, which would
    // otherwise return immediately each time.
    if (m_outFd.Valid()) drainPipe();
    if (reap(false)) return true;
    if (timeoutMs >= 0 && Clock::now() >= deadline) return false;
  }
}

void TChildProcess::kill() {
  if (m_ended) return;
  ::kill(m_pid, SIGKILL);  // not yet reaped, so the id is still this child's
  // Blocking is fine because SIGKILL cannot be caught or ignored. This also collects the last
  // output.
  reap(true);
}

TChildResult RunChildProcess(const QByteArray& program, const QList<QByteArray>& args) {
  TChildResult result;
  TStartStep step;
  int error = 0;
  const std::unique_ptr<TChildProcess> child =
      TChildProcess::Start({program, args, {}, TChildOutput::kCaptureBoth, true}, step, error);
  if (!child) return result;
  result.started = true;
  child->waitFor(-1);
  // A child ended by a signal leaves started true and exitCode -1.
  if (child->exitedNormally()) result.exitCode = child->exitCode();
  result.output = child->output();
  return result;
}

TChildSpec ChildSpecOf(const QString& program, const QStringList& args, TChildOutput output) {
  TChildSpec spec;
  spec.program = EncodeFileName(program);
  for (const QString& arg : args) spec.args.append(EncodeFileName(arg));
  spec.output = output;
  return spec;
}
