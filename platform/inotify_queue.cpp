/*
 * Couples an inotify instance with an eventfd so that a single poll covers folder changes and a
 * request to stop. After adding watches, a caller loops over Wait and, on kEvents, calls Read to
 * turn queued records into TInotifyEvent values. Nothing here reads the eventfd back, so once
 * Abort has run the signal stays set.
 */
#include "platform/inotify_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace {
// Room for many events at once; one event with the longest name takes
// sizeof(inotify_event) + NAME_MAX + 1 bytes.
constexpr size_t kReadBuffer = 64 * 1024;
}  // namespace

TInotifyQueue::TInotifyQueue()
    : m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      m_abort(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (!m_inotify || !m_abort) m_openError = errno;
}

int TInotifyQueue::AddWatch(const QByteArray& path, std::uint32_t mask, int& error) {
  const int wd =
      inotify_add_watch(m_inotify.Get(), path.constData(), mask | IN_ONLYDIR | IN_DONT_FOLLOW);
  error = wd < 0 ? errno : 0;
  return wd;
}

void TInotifyQueue::RemoveWatch(int wd) { inotify_rm_watch(m_inotify.Get(), wd); }

TInotifyWait TInotifyQueue::Wait(int timeoutMs, int& error) {
  pollfd fds[2] = {{m_inotify.Get(), POLLIN, 0}, {m_abort.Get(), POLLIN, 0}};
  while (true) {
    const int n = poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return TInotifyWait::kFailed;
    }
    // Tested before n, so an abort wins over events that arrived in the same poll.
    if (fds[1].revents) return TInotifyWait::kAborted;
    return n == 0 ? TInotifyWait::kTimedOut : TInotifyWait::kEvents;
  }
}

bool TInotifyQueue::Read(QList<TInotifyEvent>& events, int& error) {
  alignas(inotify_event) char buffer[kReadBuffer];
  const ssize_t got = read(m_inotify.Get(), buffer, sizeof buffer);
  if (got < 0) {
    // An empty queue or an interrupting signal adds no events and counts as success.
    if (errno == EAGAIN || errno == EINTR) return true;
    error = errno;
    return false;
  }
  for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
    const auto* raw = reinterpret_cast<const inotify_event*>(buffer + at);
    TInotifyEvent event;
    event.wd = raw->wd;
    event.mask = raw->mask;
    event.cookie = raw->cookie;
    if (raw->len > 0) event.name = QByteArray(raw->name);  // padded with NULs
    events.append(event);
    // len covers the name with its padding: a 16-byte header with len 32 moves at on by 48.
    at += ssize_t(sizeof(inotify_event) + raw->len);
  }
  return true;
}

void TInotifyQueue::Abort() {
  // An eventfd takes an eight-byte integer and adds it to its counter.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(m_abort.Get(), &one, sizeof one);
}
