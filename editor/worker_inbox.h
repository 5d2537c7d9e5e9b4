#pragma once
// Where a detached worker hands its result to the UI thread. The worker keeps the inbox
// alive through a shared pointer and posts a call; the call runs on the receiver's
// thread unless the receiver closed the inbox first (it is gone, or no longer waits),
// so that a worker stuck on a hung mount can be left behind safely. Any thread.
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

class TWorkerInbox final {
 public:
  explicit TWorkerInbox(QObject* receiver) : m_receiver(receiver) {}

  // Queues call to the receiver's thread; nothing when the inbox is closed.
  void Post(std::function<void()> call) {
    const std::lock_guard lock(m_mutex);
    if (m_receiver) QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection);
  }
  // No call is queued after this returns; calls queued before are dropped with the
  // receiver when it is deleted.
  void Close() {
    const std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
  }

 private:
  std::mutex m_mutex;
  QObject* m_receiver;
};

using TWorkerInboxPtr = std::shared_ptr<TWorkerInbox>;
