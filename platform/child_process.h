#pragma once
// The one place where Korvane starts other programs. A program is started from an
// argument vector without a shell (found on PATH when its name holds no "/"), so no
// argument can change the command.
//
// A captured child writes into a pipe that is read while the child runs, so a
// program that prints megabytes never blocks on a full pipe, and every byte it
// wrote is kept. The end of the child is watched through a process descriptor
// (pidfd), so waiting takes no polling.
//
// A TChildProcess belongs to one thread at a time. A child that still runs when its
// object is destroyed keeps running; it is reaped in the background, so that it
// never stays behind as a zombie.
#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>

#include "platform/file_descriptor.h"

// Where the child's standard output and standard error go.
enum class TChildOutput {
  kInherit,        // both are ours
  kCaptureStdout,  // standard output into the pipe, standard error discarded
  kCaptureBoth,    // both into the pipe, interleaved as written
};

struct TChildSpec {
  QByteArray program;      // a path, or a name looked up on PATH
  QList<QByteArray> args;  // argv[1..]; argv[0] is program
  QByteArray workDir;      // empty: our current folder
  TChildOutput output = TChildOutput::kCaptureBoth;
  bool nullInput = true;  // standard input from /dev/null; false: ours
};

// The spec of program (a path or a name on PATH) with the argument vector args, both
// as text (file names through the lossless codec of platform/file_name_codec.h).
TChildSpec ChildSpecOf(const QString& program, const QStringList& args, TChildOutput output);

// Which step of a start failed.
enum class TStartStep {
  kPipe,   // the output pipe could not be made
  kSpawn,  // the program could not be started (not found, not executable, ...)
};

class TChildProcess final {
 public:
  // Starts the program. On failure returns nullptr and sets step and error (an
  // errno value: ENOENT for a program that does not exist).
  static std::unique_ptr<TChildProcess> Start(const TChildSpec& spec, TStartStep& step, int& error);

  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Waits at most timeoutMs milliseconds (negative: until the end) for the child to
  // end, reading its output meanwhile. True once the child has ended; all it wrote
  // before its end is then in output().
  bool waitFor(int timeoutMs);
  bool hasEnded() const { return m_ended; }
  // The process descriptor, which becomes readable when the child ends, so that an
  // event loop can watch it; -1 where the kernel has none (then poll waitFor(0)).
  int endDescriptor() const { return m_pidFd.Get(); }

  // Valid once ended: whether the child called exit (false: a signal ended it), its
  // exit code, or the number of the signal that ended it.
  bool exitedNormally() const { return m_exitedNormally; }
  int exitCode() const { return m_exitCode; }
  int termSignal() const { return m_termSignal; }

  // What the child wrote so far (captured kinds only).
  const QByteArray& output() const { return m_output; }

  // Ends the child at once (SIGKILL) and reaps it. Nothing when it has ended.
  void kill();

 private:
  TChildProcess(pid_t pid, int pidFd, int outFd);
  // Reads what the pipe holds now without blocking; false once it is closed.
  bool drainPipe();
  bool reap(bool block);

  pid_t m_pid;
  TFileDescriptor m_pidFd;  // none when the kernel has no process descriptors
  TFileDescriptor m_outFd;  // none when nothing is captured or the pipe reached its end
  bool m_ended = false;
  bool m_exitedNormally = false;
  int m_exitCode = -1;
  int m_termSignal = 0;
  QByteArray m_output;
};

// What RunChildProcess gives back.
struct TChildResult {
  bool started = false;  // false when the program could not be started at all
  int exitCode = -1;     // the exit status; -1 when it did not exit normally
  QByteArray output;     // standard output and standard error, interleaved
};

// Starts program with args (argv[1..]), standard input from /dev/null and both
// outputs captured, waits for its end and returns its result. Blocks the calling
// thread; safe to call from any thread. Used for system helpers (mount.cifs, umount).
TChildResult RunChildProcess(const QByteArray& program, const QList<QByteArray>& args);
