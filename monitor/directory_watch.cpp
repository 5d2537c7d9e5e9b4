/*
 * Runs one folder watch on top of a worker thread. Start builds the worker with a sink whose calls
 * arrive on that thread and are posted to the thread of this object, where they become OnNotify
 * and OnError. A generation number ties each posted call to the worker it came from, so those of a
 * worker already stopped are dropped. The setters store a value and go through Restart, since a
 * worker's settings are fixed when it is made.
 */
#include "monitor/directory_watch.h"

#include "foundation/translate.h"

TDirectoryWatch::TDirectoryWatch(int id, QObject* parent)
    : QObject(parent),
      m_id(id),
      m_watchOptions({TWatchOption::woFileName, TWatchOption::woDirName, TWatchOption::woAttributes,
                      TWatchOption::woSize, TWatchOption::woLastWrite, TWatchOption::woLastAccess,
                      TWatchOption::woCreation, TWatchOption::woSecurity}),
      m_watchActions({TWatchAction::waAdded, TWatchAction::waRemoved, TWatchAction::waModified,
                      TWatchAction::waRenamedOld, TWatchAction::waRenamedNew}) {}

// The worker is joined while the object it posts to is still whole. Calls still queued are
// discarded by Qt along with their receiver.
TDirectoryWatch::~TDirectoryWatch() { m_thread.reset(); }

void TDirectoryWatch::Start() {
  if (m_directory.isEmpty()) throw EDirectoryWatchError(Tr("Please specify a directory to watch"));
  if (m_thread) return;
  // The sink carries this number by value, so the worker never reads m_generation, which belongs
  // to the owner's thread.
  const quint64 generation = ++m_generation;
  TDirWatchSink sink;
  sink.notify = [this, generation](std::uint32_t action, const QString& name) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, action, name] {
          if (generation == m_generation) DoNotify(action, name);
        },
        Qt::QueuedConnection);
  };
  sink.error = [this, generation](std::uint32_t code, const QString& text) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, code, text] {
          if (generation == m_generation) Q_EMIT OnError(this, int(code), text);
        },
        Qt::QueuedConnection);
  };
  sink.beforeRead = m_readHook;
  // If the constructor throws, m_thread stays null and the watch counts as stopped.
  m_thread = std::make_unique<TDirWatchThread>(m_directory, OptionsToFilter(m_watchOptions),
                                               m_watchSubTree, std::move(sink));
  Q_EMIT OnChange(this);
}

void TDirectoryWatch::Stop() {
  if (!m_thread) return;
  m_thread.reset();
  // Raised after the join: the old worker can post nothing more, and whatever it left in the event
  // queue now carries an outdated number.
  ++m_generation;
  Q_EMIT OnChange(this);
}

// When Start throws here, the exception leaves through the setter: the new value is stored and the
// watch is stopped.
void TDirectoryWatch::Restart() {
  if (Running()) {
    Stop();
    Start();
  }
  Q_EMIT OnChange(this);
}

void TDirectoryWatch::SetDirectory(const QString& directory) {
  if (directory == m_directory) return;
  m_directory = directory;
  Restart();
}

void TDirectoryWatch::SetWatchSubTree(bool watchSubTree) {
  if (watchSubTree == m_watchSubTree) return;
  m_watchSubTree = watchSubTree;
  Restart();
}

void TDirectoryWatch::SetWatchOptions(TWatchOptions options) {
  if (options == m_watchOptions) return;
  m_watchOptions = options;
  Restart();
}

void TDirectoryWatch::SetWatchActions(TWatchActions actions) {
  if (actions == m_watchActions) return;
  m_watchActions = actions;
  Restart();
}

void TDirectoryWatch::DoNotify(std::uint32_t actionCode, const QString& fileName) {
  // The codes count from 1 and the enumeration from 0, so code 4 becomes 3, waRenamedOld. For code
  // 0 the subtraction wraps, but the range check comes before the value is used.
  const auto action = static_cast<TWatchAction>(actionCode - 1);
  if (actionCode >= 1 && actionCode <= 5 && m_watchActions.contains(action))
    Q_EMIT OnNotify(this, m_id, action, fileName);
}
