#pragma once
// The worker of a folder watch: a thread that waits on the kernel's change
// notification for a folder and, with the subtree, for every folder below it (one
// watch per folder), and hands each change on as an action code (1 added,
// 2 removed, 3 modified, 4 renamed: old name, 5 renamed: new name) and a name
// relative to the folder, with "/" between its parts.
//
// A folder made or moved into the tree gets its watches and is read, so that what
// was made in it before its watch existed is reported too. The two halves of a
// rename pair up by the kernel's cookie; a move out of the tree is a removal, a
// move into it an addition. When the kernel's queue overflows, error 1022 is
// reported once for the changes lost, nothing is guessed, and the watches are
// brought up to the tree as it is then.
//
// The sink's calls come from the worker thread. The object is made and destroyed
// by its owner's thread; destroying it ends the worker at once and waits for it.
#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/inotify_queue.h"

class EDirectoryWatchError final : public std::runtime_error {
 public:
  explicit EDirectoryWatchError(const QString& message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& Message() const { return m_message; }

 private:
  QString m_message;
};

struct TDirWatchSink {
  std::function<void(std::uint32_t action, const QString& name)> notify;
  // code: a Windows error code (platform/win_error.h) and its text.
  std::function<void(std::uint32_t code, const QString& text)> error;
  // Called by the worker before each read of the queue; tests hold it there.
  std::function<void()> beforeRead;
};

class TDirWatchThread final {
 public:
  // Watches directory (and with subTree its folders) for the notification flags of
  // filter and starts the worker. Throws EDirectoryWatchError "Error trying to create
  // file handle for "%s". Error code: %d" when the folder cannot be watched.
  TDirWatchThread(const QString& directory, std::uint32_t filter, bool subTree, TDirWatchSink sink);
  ~TDirWatchThread();
  TDirWatchThread(const TDirWatchThread&) = delete;
  TDirWatchThread& operator=(const TDirWatchThread&) = delete;

 private:
  struct TPendingMove {
    bool pending = false;
    std::uint32_t cookie = 0;
    QString name;
    bool isDir = false;
  };

  void Execute();
  // Handles one event; false when the worker is to end.
  bool Handle(const TInotifyEvent& event);
  void HandleNamed(const TInotifyEvent& event, const QString& name);
  // Adds watches for the folder rel and the folders below it; with report, every
  // entry found is reported as added.
  void WatchTree(const QString& rel, bool report);
  int AddWatch(const QString& rel, int& error);
  void Added(const QString& name, bool isDir);
  void Renamed(const QString& newName, bool isDir);
  // A move whose other half did not come: the entry left the tree.
  void FlushPendingMove();
  void DropWatchesBelow(const QString& rel);
  void Report(std::uint32_t action, const QString& name, bool isDir);
  void PostError(std::uint32_t code);

  QString m_directory;
  std::uint32_t m_filter;
  std::uint32_t m_mask;
  bool m_subTree;
  TDirWatchSink m_sink;
  TInotifyQueue m_queue;
  QHash<int, QString> m_paths;  // watch descriptor -> folder relative to m_directory
  int m_rootWd = -1;
  TPendingMove m_move;
  std::atomic<bool> m_aborted{false};
  std::thread m_thread;
};
