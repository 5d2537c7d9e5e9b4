#pragma once
// The editor's wait for a scan on a worker: the status window ("Scanning directories",
// or what else the worker does) names the folder the worker reads and offers Cancel, the editor
// window takes no input meanwhile, and the event loop runs, so that a slow or hung mount never
// blocks the window. A cancelled wait returns at once and leaves the worker to end on its own: the
// worker must own (or share) what it touches. UI thread only.
#include <QString>
#include <functional>
#include <memory>

#include "editor/worker_inbox.h"

class QEventLoop;
class QWidget;

class TScanWait final {
 public:
  // window: the editor window kept from input during the wait (may be nullptr); title:
  // what the status window says is done ("Scanning directories" when empty).
  explicit TScanWait(QWidget* window, const QString& title = {});
  // Drops what the worker posts from now on.
  ~TScanWait();
  TScanWait(const TScanWait&) = delete;
  TScanWait& operator=(const TScanWait&) = delete;

  // Where the worker posts its result: the calls run on the UI thread during Wait, and
  // never after the wait is gone.
  const TWorkerInboxPtr& Inbox() const { return m_inbox; }
  // Ends Wait with true; called by the result the worker posted.
  void Finish();
  // Shows the status window (status polled for its line) and runs the event loop until
  // Finish (true) or Cancel (false).
  bool Wait(const std::function<QString()>& status);

 private:
  QWidget* m_window;
  QString m_title;
  std::unique_ptr<QEventLoop> m_loop;
  TWorkerInboxPtr m_inbox;
  bool m_finished = false;
};
