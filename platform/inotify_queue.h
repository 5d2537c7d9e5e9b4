#pragma once
// The kernel's change notification for folders: one inotify instance and, beside it,
// an abort signal (an eventfd) that a waiting thread watches together with it, so
// that another thread can end the wait at once.
//
// One thread waits and reads; Abort may be called from any thread. Copying is not
// allowed.
#include <QByteArray>
#include <QList>
#include <cstdint>

#include "platform/file_descriptor.h"

struct TInotifyEvent {
  int wd = -1;             // the watch, -1 for an overflow of the queue
  std::uint32_t mask = 0;  // IN_* bits
  std::uint32_t cookie = 0;
  QByteArray name;  // the entry's name in the watched folder, empty for the folder itself
};

enum class TInotifyWait { kEvents, kAborted, kTimedOut, kFailed };

class TInotifyQueue final {
 public:
  // Opens the instance and the abort signal; OpenError() is the errno value of a
  // failure, 0 on success.
  TInotifyQueue();
  TInotifyQueue(const TInotifyQueue&) = delete;
  TInotifyQueue& operator=(const TInotifyQueue&) = delete;

  int OpenError() const { return m_openError; }

  // Watches the folder path (never through a link) for the IN_* bits of mask. The
  // watch's descriptor, or -1 with error set to the errno value. A folder already
  // watched keeps its descriptor and gets the new mask.
  int AddWatch(const QByteArray& path, std::uint32_t mask, int& error);
  void RemoveWatch(int wd);

  // Waits until events are queued, the abort signal is given, or timeoutMs passed
  // (negative: no limit). kFailed sets error to the errno value.
  TInotifyWait Wait(int timeoutMs, int& error);
  // Appends the events queued now without waiting. False with error set when the
  // read failed.
  bool Read(QList<TInotifyEvent>& events, int& error);

  // Gives the abort signal: a Wait now or later returns kAborted. Any thread.
  void Abort();

 private:
  TFileDescriptor m_inotify;
  TFileDescriptor m_abort;
  int m_openError = 0;
};
