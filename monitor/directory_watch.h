#pragma once
// A watch of one folder: reports the changes below it as they happen. The work is
// done by a worker thread (monitor/dir_watch_thread.h); its notifications and errors
// reach the thread that owns the watch as queued signals, so every handler runs
// there. Owner's thread only.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "monitor/dir_watch_thread.h"
#include "monitor/watch_types.h"

class TDirectoryWatch final : public QObject {
  Q_OBJECT

 public:
  // A stopped watch with every option and action, the subtree, and the identifier id
  // that its notifications carry.
  explicit TDirectoryWatch(int id, QObject* parent = nullptr);
  // Stops the watch.
  ~TDirectoryWatch() override;

  // Starts watching Directory. A running watch stays as it is. Throws
  // EDirectoryWatchError "Please specify a directory to watch" for an empty Directory,
  // or the worker's error when the folder cannot be watched; the watch then stays
  // stopped.
  void Start();
  // Ends the worker at once and waits for it; nothing when stopped. Notifications not
  // yet delivered are dropped.
  void Stop();
  // True from Start to Stop, also after the worker ended by itself after an error.
  bool Running() const { return m_thread != nullptr; }

  // Each setter does nothing for an unchanged value; else it stores the value,
  // restarts a running watch and emits OnChange. A folder is compared by its exact
  // name: names that differ only in case are different folders here.
  void SetDirectory(const QString& directory);
  void SetWatchSubTree(bool watchSubTree);
  void SetWatchOptions(TWatchOptions options);
  void SetWatchActions(TWatchActions actions);

  // Tests: called by the worker before each read of the kernel's queue.
  void SetReadHookForTests(std::function<void()> hook) { m_readHook = std::move(hook); }

 Q_SIGNALS:
  // One change of an action in WatchActions: fileName relative to Directory.
  void OnNotify(TDirectoryWatch* sender, int chgNotId, TWatchAction action,
                const QString& fileName);
  // An error of the worker (error 1022: changes were lost).
  void OnError(TDirectoryWatch* sender, int errorCode, const QString& errorMessage);
  // The watch started, stopped or changed a setting.
  void OnChange(TDirectoryWatch* sender);

 private:
  void DoNotify(std::uint32_t actionCode, const QString& fileName);
  void Restart();

  int m_id;
  QString m_directory;
  bool m_watchSubTree = true;
  TWatchOptions m_watchOptions;
  TWatchActions m_watchActions;
  std::function<void()> m_readHook;
  // Notifications of an earlier worker that arrive after Stop are dropped.
  quint64 m_generation = 0;
  std::unique_ptr<TDirWatchThread> m_thread;
};
