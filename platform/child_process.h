#pragma once
// Runs a helper program to its end and collects what it printed. The program is
// started from an argument vector without a shell (found on PATH when it holds no
// "/"), so no argument can change the command. Used for system helpers such as
// mount.cifs and umount.
#include <QByteArray>
#include <QList>

struct TChildResult {
  bool started = false;  // false when the program could not be started at all
  int exitCode = -1;     // the exit status; -1 when it did not exit normally
  QByteArray output;     // standard output and standard error, interleaved
};

// Starts program with args (argv[1..]), waits for it and returns its result.
// Blocks the calling thread; safe to call from any thread.
TChildResult RunChildProcess(const QByteArray& program, const QList<QByteArray>& args);
