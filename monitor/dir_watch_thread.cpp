/*
 * Watches a folder, and its subfolders if asked, through inotify and passes changes to the sink as
 * numbered actions with paths relative to the root. The constructor sets up the watches and then
 * starts the thread, which from then on is the one that uses the path map and the pending move. It
 * waits, reads a batch of events and handles them in order until it is aborted, an error occurs or
 * the root is gone. inotify watches single folders, so the map from watch descriptor to relative
 * path must follow each folder that is made, renamed or moved away.
 */
#include "monitor/dir_watch_thread.h"

#include <sys/inotify.h>

#include <QList>

#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "monitor/watch_types.h"
#include "platform/dir_reader.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

// How long the first half of a move waits for its second half before it counts as
// a move out of the tree. The kernel queues both halves together, so this is only
// reached when the second one never comes.
constexpr int kMoveWaitMs = 20;

QString Join(const QString& folder, const QString& name) {
  return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

bool IsBelow(const QString& path, const QString& folder) {
  // The slash keeps "docs2" from counting as below "docs".
  return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

TDirWatchThread::TDirWatchThread(const QString& directory, std::uint32_t filter, bool subTree,
                                 TDirWatchSink sink)
    : m_directory(directory),
      m_filter(filter),
      m_mask(FilterToInotifyMask(filter)),
      m_subTree(subTree),
      m_sink(std::move(sink)) {
  int error = m_queue.OpenError();
  if (error == 0) m_rootWd = AddWatch(QString(), error);
  if (m_rootWd < 0)
    throw EDirectoryWatchError(
        SafeFormat(Tr("Error trying to create file handle for \"%s\". Error code: %d"), directory,
                   WinErrorFromErrno(error, TErrnoSite::kFolder)));
  // Done before the thread starts, so the map needs no lock. What is already there is not
  // reported.
  if (m_subTree) WatchTree(QString(), false);
  m_thread = std::thread([this] { Execute(); });
}

TDirWatchThread::~TDirWatchThread() {
  // The flag is set before the wait is broken, so the woken thread finds it; it also ends a long
  // tree walk. The join must come before the members are destroyed.
  m_aborted = true;
  m_queue.Abort();
  m_thread.join();
}

int TDirWatchThread::AddWatch(const QString& rel, int& error) {
  const QString path = rel.isEmpty() ? m_directory : m_directory + QLatin1Char('/') + rel;
  const int wd = m_queue.AddWatch(EncodeFileName(path), m_mask, error);
  // inotify returns the old descriptor for a folder already watched, so walking the tree again
  // just stores its path anew.
  if (wd >= 0) m_paths.insert(wd, rel);
  return wd;
}

void TDirWatchThread::WatchTree(const QString& rel, bool report) {
  QList<QString> folders{rel};
  while (!folders.isEmpty() && !m_aborted) {
    const QString folder = folders.takeLast();
    int error = 0;
    // The watch is set before the folder is read: an entry made in between then shows up in the
    // listing or as an event, possibly in both. The empty path is the root, which the constructor
    // has already watched.
    if (!folder.isEmpty() && AddWatch(folder, error) < 0) continue;  // gone again, or not a folder
    TDirReader reader;
    if (reader.Open(folder.isEmpty() ? m_directory : m_directory + QLatin1Char('/') + folder,
                    false) != 0)
      continue;
    TDirEntry entry;
    while (reader.Next(entry)) {
      bool isDir = entry.type == DT_DIR;
      // Some file systems don't give the type in the listing, so it has to be asked for.
      if (entry.type == DT_UNKNOWN) {
        struct statx st {};
        isDir = reader.Stat(entry.rawName, st) == 0 && S_ISDIR(st.stx_mode);
      }
      const QString name = Join(folder, entry.name);
      if (report) Report(1, name, isDir);
      if (isDir) folders.append(name);
    }
  }
}

void TDirWatchThread::Execute() {
  while (true) {
    int error = 0;
    // Waits without limit unless half a move is pending; then a timeout settles it as a move out
    // of the tree.
    const TInotifyWait wait = m_queue.Wait(m_move.pending ? kMoveWaitMs : -1, error);
    if (wait == TInotifyWait::kAborted || m_aborted) return;
    if (wait == TInotifyWait::kFailed) {
      PostError(WinErrorFromErrno(error));
      return;
    }
    if (wait == TInotifyWait::kTimedOut) {
      FlushPendingMove();
      continue;
    }
    if (m_sink.beforeRead) m_sink.beforeRead();
    // The hook may have taken a while, and the destructor may have run meanwhile.
    if (m_aborted) return;
    QList<TInotifyEvent> events;
    if (!m_queue.Read(events, error)) {
      PostError(WinErrorFromErrno(error));
      return;
    }
    for (const TInotifyEvent& event : events)
      if (!Handle(event)) return;
  }
}

bool TDirWatchThread::Handle(const TInotifyEvent& event) {
  if (event.mask & IN_Q_OVERFLOW) {
    // The second half of the move may be among the lost events, so it is not waited for. The sink
    // gets an error, and watching goes on.
    FlushPendingMove();
    PostError(kErrorNotifyEnumDir);
    // Folders made while changes were lost have no watches yet.
    if (m_subTree) WatchTree(QString(), false);
    return true;
  }
  const auto at = m_paths.constFind(event.wd);
  // Events queued before a watch was dropped can still arrive; their folder no longer has a name
  // here.
  if (at == m_paths.constEnd()) return true;
  // Tested before the general IN_IGNORED case, which would merely forget the root and leave the
  // thread waiting for nothing.
  if (event.wd == m_rootWd && (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
    FlushPendingMove();
    PostError(kErrorPathNotFound);
    return false;
  }
  if (event.mask & IN_IGNORED) {
    // The kernel has already removed this watch, for instance because the folder was deleted, so
    // only the map entry is left to drop.
    m_paths.remove(event.wd);
    return true;
  }
  if (event.name.isEmpty()) return true;  // the folder itself; its parent reports it
  HandleNamed(event, Join(at.value(), DecodeFileName(event.name)));
  return true;
}

void TDirWatchThread::HandleNamed(const TInotifyEvent& event, const QString& name) {
  const bool isDir = event.mask & IN_ISDIR;
  // The kernel gives both halves of one rename the same cookie.
  const bool secondHalf =
      (event.mask & IN_MOVED_TO) && m_move.pending && m_move.cookie == event.cookie;
  // An unrelated event settles the open move first, so reports keep the order of the changes.
  if (m_move.pending && !secondHalf) FlushPendingMove();
  if (event.mask & IN_CREATE) {
    Added(name, isDir);
  } else if (event.mask & IN_MOVED_FROM) {
    m_move = {true, event.cookie, name, isDir};
  } else if (event.mask & IN_MOVED_TO) {
    if (secondHalf)
      Renamed(name, isDir);
    else
      Added(name, isDir);
  } else if (event.mask & IN_DELETE) {
    Report(2, name, isDir);
  } else if (((event.mask & IN_MODIFY) && (m_filter & (kNotifySize | kNotifyLastWrite))) ||
             ((event.mask & IN_CLOSE_WRITE) && (m_filter & kNotifyLastWrite)) ||
             ((event.mask & IN_ATTRIB) && (m_filter & (kNotifyAttributes | kNotifySecurity))) ||
             ((event.mask & IN_ACCESS) && (m_filter & kNotifyLastAccess))) {
    // Called directly, since Report would test the name filters, which have no say in changes of
    // content or attributes.
    if (m_sink.notify) m_sink.notify(3, name);
  }
}

void TDirWatchThread::Added(const QString& name, bool isDir) {
  Report(1, name, isDir);
  // Entries made before the new folder had its watch raised no event. After "mkdir -p a/b" the
  // event for a may be the only one, and this walk finds and reports b.
  if (isDir && m_subTree) WatchTree(name, true);
}

void TDirWatchThread::Renamed(const QString& newName, bool isDir) {
  // The old name is copied before the pending move is cleared. It is then cut from the stored
  // paths: with "a" renamed to "x", "a/b/c" keeps "/b/c" and becomes "x/b/c".
  const QString oldName = m_move.name;
  m_move = {};
  Report(4, oldName, isDir);
  Report(5, newName, isDir);
  if (!isDir) return;
  // The watches below the folder stay; their names move with it.
  for (auto it = m_paths.begin(); it != m_paths.end(); ++it)
    if (IsBelow(it.value(), oldName)) it.value() = newName + it.value().mid(oldName.size());
}

// A first half without its partner left the tree, which the sink sees as a deletion.
void TDirWatchThread::FlushPendingMove() {
  if (!m_move.pending) return;
  const TPendingMove move = m_move;
  m_move = {};
  Report(2, move.name, move.isDir);
  // A watch follows the folder itself, so it would go on reporting changes from the new place
  // under the old name.
  if (move.isDir) DropWatchesBelow(move.name);
}

void TDirWatchThread::DropWatchesBelow(const QString& rel) {
  for (auto it = m_paths.begin(); it != m_paths.end();) {
    if (IsBelow(it.value(), rel)) {
      m_queue.RemoveWatch(it.key());
      // erase returns the next entry, so only the other branch steps forward.
      it = m_paths.erase(it);
    } else {
      ++it;
    }
  }
}

void TDirWatchThread::Report(std::uint32_t action, const QString& name, bool isDir) {
  // Folders and files have separate name filters; one change passes only the filter of its own
  // kind.
  if ((m_filter & (isDir ? kNotifyDirName : kNotifyFileName)) && m_sink.notify)
    m_sink.notify(action, name);
}

void TDirWatchThread::PostError(std::uint32_t code) {
  if (m_sink.error) m_sink.error(code, SystemErrorText(code));
}
