#include "platform/archive_store.h"

#include <errno.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/platform_logging.h"

// One thread's open connection to one store, with its statements prepared once: a
// backup asks about every file, and parsing a statement anew each time would cost
// more than the lookup itself. The database is used through SQLite's own interface:
// a run that only reads a few records would otherwise spend more on loading and
// setting up a database layer than on its lookups.
//
// A thread uses only its own connection, but Close() at the end of a run closes the
// connections of every thread (the copy workers' threads outlive runs, and an open
// connection keeps the -wal and -shm files): each use holds `use`, and a thread that
// finds its connection closed opens a new one.
struct TArchiveConnection {
  // What one open database holds. The statements end before the database.
  struct TOpen {
    TOpen() = default;
    TOpen(const TOpen&) = delete;
    TOpen& operator=(const TOpen&) = delete;
    ~TOpen() {
      for (sqlite3_stmt* q : {select, selectPair, selectRange, upsert, remove, removeRange})
        sqlite3_finalize(q);
      sqlite3_close_v2(db);
    }
    // When the current wait for another process's lock began; the database waits
    // with it.
    std::chrono::steady_clock::time_point busySince;
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* selectPair = nullptr;
    sqlite3_stmt* selectRange = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeRange = nullptr;
  };

  TArchiveConnection() = default;
  TArchiveConnection(const TArchiveConnection&) = delete;
  TArchiveConnection& operator=(const TArchiveConnection&) = delete;
  ~TArchiveConnection() { Release(); }

  // Ends the statements and closes the database; the caller holds `use` or is the
  // last owner.
  void Release() { open.reset(); }

  std::mutex use;
  std::unique_ptr<TOpen> open;  // guarded by use; empty once closed
};

namespace {

using TConnectionPtr = std::shared_ptr<TArchiveConnection>;

std::atomic<std::uint64_t> g_nextStoreId{1};

// Every open connection of every thread, by store id, so that Close() reaches them.
std::mutex g_openMutex;
std::unordered_map<std::uint64_t, std::vector<std::weak_ptr<TArchiveConnection>>> g_open;

void Register(std::uint64_t store, const TConnectionPtr& c) {
  std::lock_guard lock(g_openMutex);
  auto& list = g_open[store];
  std::erase_if(list, [](const std::weak_ptr<TArchiveConnection>& w) { return w.expired(); });
  list.push_back(c);
}

std::vector<TConnectionPtr> TakeRegistered(std::uint64_t store) {
  std::vector<TConnectionPtr> result;
  std::lock_guard lock(g_openMutex);
  const auto found = g_open.find(store);
  if (found == g_open.end()) return result;
  for (const auto& w : found->second)
    if (TConnectionPtr c = w.lock()) result.push_back(std::move(c));
  g_open.erase(found);
  return result;
}

void Release(const TConnectionPtr& c) {
  std::lock_guard lock(c->use);
  c->Release();
}

// Set once this thread's connections are gone (at thread end, before a store that
// lives in static storage is destroyed); a plain flag stays readable after that.
thread_local bool t_connectionsGone = false;

// The connections this thread has opened, by store id. They are closed when the
// thread ends, since a connection is only used by the thread that opened it.
struct TThreadConnections {
  std::unordered_map<std::uint64_t, TConnectionPtr> byStore;
  ~TThreadConnections() {
    for (auto& [id, c] : byStore) Release(c);
    byStore.clear();
    t_connectionsGone = true;
  }
};

thread_local TThreadConnections t_connections;

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Prepare(sqlite3* db, const char* sql, sqlite3_stmt*& statement) {
  return sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
}

// The statements of a connection whose database is open.
bool PrepareAll(TArchiveConnection::TOpen& c) {
  return Prepare(c.db, "SELECT size, mtime FROM archive_cleared WHERE path = ?", c.select) &&
         // Two lookups of a key in one statement: an IN list would be put into a
         // temporary table first, which costs more than the lookups.
         Prepare(c.db,
                 "SELECT path, size, mtime FROM archive_cleared WHERE path = ?"
                 " UNION ALL SELECT path, size, mtime FROM archive_cleared WHERE path = ?",
                 c.selectPair) &&
         Prepare(c.db,
                 "SELECT path, size, mtime FROM archive_cleared WHERE path >= ? AND path < ?"
                 " ORDER BY path",
                 c.selectRange) &&
         Prepare(c.db,
                 "INSERT OR REPLACE INTO archive_cleared (path, size, mtime) VALUES (?, ?, ?)",
                 c.upsert) &&
         Prepare(c.db, "DELETE FROM archive_cleared WHERE path = ?", c.remove) &&
         Prepare(c.db, "DELETE FROM archive_cleared WHERE path > ? AND path < ?", c.removeRange);
}

// Keys are stored as blobs (the bytes of the path), never as text: the two sort and
// compare differently. The bytes must outlive the statement's step.
void BindKey(sqlite3_stmt* q, int index, const QByteArray& key) {
  sqlite3_bind_blob(q, index, key.constData(), int(key.size()), SQLITE_STATIC);
}

// Runs a statement that returns no rows and makes it ready for its next use.
bool StepDone(sqlite3_stmt* q) {
  const bool done = sqlite3_step(q) == SQLITE_DONE;
  sqlite3_reset(q);
  sqlite3_clear_bindings(q);
  return done;
}

// How long a connection waits in all for another process's lock before it gives up.
constexpr std::chrono::milliseconds kBusyTimeout{30000};

// Waits for a lock held by another process (several korvane runs side by side write
// the one store). A writer holds the lock for one short transaction, some tens of
// microseconds, so the waits start that short and double up to 2 ms; SQLite's own
// waits start at 1 ms and grow to 100 ms, which left runs side by side mostly asleep.
int WaitForLock(void* start, int attempt) {
  auto& since = *static_cast<std::chrono::steady_clock::time_point*>(start);
  const auto now = std::chrono::steady_clock::now();
  if (attempt == 0) since = now;
  if (now - since >= kBusyTimeout) return 0;  // give up: SQLITE_BUSY
  const int micros = 50 << std::min(attempt, 5);
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
  return 1;
}

// Lock waits on this connection go through WaitForLock.
bool SetLockWait(sqlite3* db, std::chrono::steady_clock::time_point& since) {
  return sqlite3_busy_handler(db, WaitForLock, &since) == SQLITE_OK;
}

// Switches the connection to the write-ahead log. Connections that open a new store
// at once (runs side by side) each switch it, and one that reads while another switches
// would wait for the other's lock while the other waits for its own: SQLite answers that
// at once with "locked", without the lock wait. The switch is then tried again, the
// failed statement having let its lock go, for as long as the lock wait would wait.
bool SetWriteAheadLog(sqlite3* db, std::chrono::steady_clock::time_point& since) {
  for (int attempt = 0;; ++attempt) {
    if (Exec(db, "PRAGMA journal_mode=WAL")) return true;
    const int code = sqlite3_errcode(db) & 0xff;  // without the extension
    if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || WaitForLock(&since, attempt) == 0)
      return false;
  }
}

// The keys below a folder lie between "folder/" and "folder0" ('0' follows '/').
QByteArray FolderPrefix(const QByteArray& folder) {
  return folder.endsWith('/') ? folder : folder + '/';
}
QByteArray PrefixEnd(const QByteArray& prefix) { return prefix.chopped(1) + '0'; }

QMutex g_defaultMutex;
std::shared_ptr<TArchiveStore> g_default;

QString DefaultStoreFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Korvane6/ArchiveAttributes.db");
}

}  // namespace

// This thread's open connection to a store, held for one use.
class TArchiveLease {
 public:
  explicit TArchiveLease(TConnectionPtr c) : m_c(std::move(c)), m_lock(m_c->use) {}
  TArchiveConnection* operator->() const { return m_c.get(); }
  TArchiveConnection& operator*() const { return *m_c; }

 private:
  TConnectionPtr m_c;
  std::unique_lock<std::mutex> m_lock;
};

TArchiveStore::TArchiveStore(const QString& databaseFile)
    : m_file(databaseFile), m_fileBytes(databaseFile.toUtf8()), m_id(g_nextStoreId++) {}

TArchiveStore::~TArchiveStore() {
  // Only this thread's connection ends here: other threads close theirs when they end
  // (Close() closes them at once), and one of them may be using its own right now.
  TakeRegistered(m_id);
  if (t_connectionsGone) return;
  t_connections.byStore.erase(m_id);
}

std::optional<TArchiveLease> TArchiveStore::Connection(bool create, bool& absent) const {
  absent = false;
  if (t_connectionsGone) return std::nullopt;
  if (const auto found = t_connections.byStore.find(m_id); found != t_connections.byStore.end()) {
    TArchiveLease lease(found->second);
    if (lease->open) return lease;
  }
  // Only a missing file or folder counts: a path that cannot hold a database (below a
  // file) is an unusable store.
  if (!create && ::access(m_fileBytes.constData(), F_OK) != 0 && errno == ENOENT) {
    absent = true;
    return std::nullopt;
  }

  QDir().mkpath(QFileInfo(m_file).absolutePath());
  auto c = std::make_shared<TArchiveConnection>();
  std::unique_lock lock(c->use);
  c->open = std::make_unique<TArchiveConnection::TOpen>();
  sqlite3*& db = c->open->db;
  // The connection is used by one thread at a time (under `use`), so SQLite's own
  // locking of it is not needed.
  constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const bool ok = sqlite3_open_v2(m_fileBytes.constData(), &db, kOpenFlags, nullptr) == SQLITE_OK &&
                  SetLockWait(db, c->open->busySince) && SetWriteAheadLog(db, c->open->busySince) &&
                  Exec(db, "PRAGMA synchronous=NORMAL") &&
                  Exec(db,
                       "CREATE TABLE IF NOT EXISTS archive_cleared ("
                       " path BLOB PRIMARY KEY, size INTEGER NOT NULL, mtime INTEGER NOT NULL"
                       ") WITHOUT ROWID") &&
                  PrepareAll(*c->open);
  if (!ok) {
    qCWarning(lcPlatform) << "archive attribute store" << m_file
                          << "cannot be opened:" << (db ? sqlite3_errmsg(db) : "out of memory");
    c->Release();
    return std::nullopt;
  }
  lock.unlock();
  t_connections.byStore[m_id] = c;
  Register(m_id, c);
  return TArchiveLease(std::move(c));
}

bool TArchiveStore::IsSet(const QByteArray& path, std::int64_t size, std::int64_t mtimeNs) const {
  bool absent = false;
  const auto c = Connection(false, absent);
  if (!c) return true;
  sqlite3_stmt* q = (*c)->open->select;
  BindKey(q, 1, path);
  bool set = true;
  if (sqlite3_step(q) == SQLITE_ROW) {
    const TRecord record{sqlite3_column_int64(q, 0), sqlite3_column_int64(q, 1)};
    set = IsSet(&record, size, mtimeNs);
  }
  // Ends the read, so that the connection holds no snapshot between calls.
  sqlite3_reset(q);
  sqlite3_clear_bindings(q);
  return set;
}

bool TArchiveStore::ReadFolder(const QByteArray& folder, QHash<QByteArray, TRecord>& records,
                               QSet<QByteArray>* subfolders) const {
  records.clear();
  if (subfolders) subfolders->clear();
  bool absent = false;
  const auto c = Connection(false, absent);
  if (!c) return absent;
  const QByteArray prefix = FolderPrefix(folder);
  const QByteArray end = PrefixEnd(prefix);
  sqlite3_stmt* q = (*c)->open->selectRange;
  // The records in key order: the folder's own files are read one after the other, and
  // the records below each subfolder are skipped over by a new search past them, so
  // that a folder high in a tree does not read the whole tree.
  QByteArray from = prefix;
  int rc = SQLITE_DONE;
  for (bool more = true; more;) {
    more = false;
    sqlite3_bind_blob(q, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(q, 2, end.constData(), int(end.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
      const QByteArray name = QByteArray(static_cast<const char*>(sqlite3_column_blob(q, 0)),
                                         sqlite3_column_bytes(q, 0))
                                  .mid(prefix.size());
      const qsizetype slash = name.indexOf('/');
      if (slash < 0) {
        records.insert(name, TRecord{sqlite3_column_int64(q, 1), sqlite3_column_int64(q, 2)});
        continue;
      }
      if (subfolders) subfolders->insert(name.left(slash));
      from = prefix + name.left(slash) + '0';  // past every key below that subfolder
      more = true;
      break;
    }
    // Ends the read, so that the connection holds no snapshot between calls.
    sqlite3_reset(q);
  }
  sqlite3_clear_bindings(q);
  return rc == SQLITE_DONE;
}

bool TArchiveStore::ReadPair(const QByteArray& first, const QByteArray& second,
                             std::optional<TRecord>& firstRecord,
                             std::optional<TRecord>& secondRecord) const {
  firstRecord.reset();
  secondRecord.reset();
  bool absent = false;
  const auto c = Connection(false, absent);
  if (!c) return absent;
  sqlite3_stmt* q = (*c)->open->selectPair;
  BindKey(q, 1, first);
  BindKey(q, 2, second);
  int rc;
  while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
    const QByteArray path(static_cast<const char*>(sqlite3_column_blob(q, 0)),
                          sqlite3_column_bytes(q, 0));
    const TRecord record{sqlite3_column_int64(q, 1), sqlite3_column_int64(q, 2)};
    if (path == first) firstRecord = record;
    if (path == second) secondRecord = record;
  }
  // Ends the read, so that the connection holds no snapshot between calls.
  sqlite3_reset(q);
  sqlite3_clear_bindings(q);
  return rc == SQLITE_DONE;
}

bool TArchiveStore::IsSet(const TRecord* record, std::int64_t size, std::int64_t mtimeNs) {
  return !record || record->size != size || record->mtimeNs != mtimeNs;
}

int TArchiveStore::Clear(const QByteArray& path, std::int64_t size, std::int64_t mtimeNs) {
  if (m_readOnly) return 0;
  bool absent = false;
  const auto c = Connection(true, absent);
  if (!c) return EIO;
  sqlite3_stmt* q = (*c)->open->upsert;
  BindKey(q, 1, path);
  sqlite3_bind_int64(q, 2, size);
  sqlite3_bind_int64(q, 3, mtimeNs);
  return StepDone(q) ? 0 : EIO;
}

int TArchiveStore::ClearMany(const QList<TClearing>& files) {
  if (m_readOnly || files.isEmpty()) return 0;
  bool absent = false;
  const auto c = Connection(true, absent);
  if (!c) return EIO;
  sqlite3* db = (*c)->open->db;
  sqlite3_stmt* q = (*c)->open->upsert;
  bool ok = Exec(db, "BEGIN");
  for (const TClearing& file : files) {
    if (!ok) break;
    BindKey(q, 1, file.path);
    sqlite3_bind_int64(q, 2, file.size);
    sqlite3_bind_int64(q, 3, file.mtimeNs);
    ok = StepDone(q);
  }
  if (ok && Exec(db, "COMMIT")) return 0;
  Exec(db, "ROLLBACK");
  return EIO;
}

int TArchiveStore::Set(const QByteArray& path) {
  if (m_readOnly) return 0;
  // Without a database there is no record to remove.
  bool absent = false;
  const auto c = Connection(false, absent);
  if (!c) return absent ? 0 : EIO;
  sqlite3_stmt* q = (*c)->open->remove;
  BindKey(q, 1, path);
  return StepDone(q) ? 0 : EIO;
}

int TArchiveStore::Forget(const QByteArray& folder, const QList<QByteArray>& files,
                          const QList<QByteArray>& subfolders) {
  if (m_readOnly || (files.isEmpty() && subfolders.isEmpty())) return 0;
  // Without a database there is no record to remove.
  bool absent = false;
  const auto c = Connection(false, absent);
  if (!c) return absent ? 0 : EIO;
  const QByteArray prefix = FolderPrefix(folder);
  sqlite3* db = (*c)->open->db;
  // One transaction for them all: each statement on its own would be one.
  bool ok = Exec(db, "BEGIN");
  for (qsizetype i = 0; ok && i < files.size(); ++i) {
    const QByteArray key = prefix + files[i];
    sqlite3_stmt* q = (*c)->open->remove;
    BindKey(q, 1, key);
    ok = StepDone(q);
  }
  for (qsizetype i = 0; ok && i < subfolders.size(); ++i) {
    const QByteArray below = prefix + subfolders[i] + '/';
    const QByteArray end = PrefixEnd(below);
    sqlite3_stmt* q = (*c)->open->removeRange;
    BindKey(q, 1, below);
    BindKey(q, 2, end);
    ok = StepDone(q);
  }
  if (ok && Exec(db, "COMMIT")) return 0;
  Exec(db, "ROLLBACK");
  return EIO;
}

int TArchiveStore::ForgetTree(const QByteArray& folder) {
  const qsizetype slash = folder.lastIndexOf('/', folder.size() - 2);
  if (slash < 0) return EINVAL;
  QByteArray name = folder.mid(slash + 1);
  if (name.endsWith('/')) name.chop(1);
  if (name.isEmpty()) return EINVAL;  // the root: every record would go
  // Looked for first: a write, even of nothing, takes the database's write lock.
  QHash<QByteArray, TRecord> records;
  QSet<QByteArray> subfolders;
  const QByteArray parent = folder.left(slash + 1);
  if (!ReadFolder(parent + name, records, &subfolders)) return EIO;
  if (records.isEmpty() && subfolders.isEmpty()) return 0;
  return Forget(parent, {}, {name});
}

void TArchiveStore::Close() {
  const std::vector<TConnectionPtr> open = TakeRegistered(m_id);
  bool checkpointed = false;
  for (const TConnectionPtr& c : open) {
    std::lock_guard lock(c->use);
    // What the log holds goes into the database first, so that the last close finds
    // nothing left to move and removes the log; a connection of another process may
    // keep it open, which does no harm.
    if (c->open && !checkpointed)
      checkpointed = Exec(c->open->db, "PRAGMA wal_checkpoint(TRUNCATE)");
  }
  for (const TConnectionPtr& c : open) Release(c);
}

std::shared_ptr<TArchiveStore> ArchiveStore() {
  QMutexLocker lock(&g_defaultMutex);
  if (!g_default) g_default = std::make_shared<TArchiveStore>(DefaultStoreFile());
  return g_default;
}

void SetArchiveStoreFile(const QString& databaseFile) {
  auto store = std::make_shared<TArchiveStore>(databaseFile);
  QMutexLocker lock(&g_defaultMutex);
  g_default = std::move(store);
}
