#include "platform/archive_store.h"

#include "platform/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <errno.h>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unordered_map>
#include <vector>

// One thread's open connection to one store, with its statements prepared once: a
// backup asks about every file, and parsing a statement anew each time would cost
// more than the lookup itself.
//
// A thread uses only its own connection, but Close() at the end of a run closes the
// connections of every thread (the copy workers' threads outlive runs, and an open
// connection keeps the -wal and -shm files): each use holds `use`, and a thread that
// finds its connection closed opens a new one.
struct TArchiveConnection {
  // What one open database holds. The statements end before the database, in the
  // reverse order of their declaration.
  struct TOpen {
    TOpen() = default;
    TOpen(const TOpen&) = delete;
    TOpen& operator=(const TOpen&) = delete;
    ~TOpen() {
      sqlite3_finalize(selectPair);
      sqlite3_finalize(selectRange);
      sqlite3_finalize(upsertMany);
    }
    // When the current wait for another process's lock began; declared first, so that
    // it outlasts the database that waits with it.
    std::chrono::steady_clock::time_point busySince;
    QSqlDatabase db;
    QSqlQuery select;
    QSqlQuery upsert;
    QSqlQuery remove;
    QSqlQuery removeRange;
    // The statements a run makes for every file or folder, on the connection's own
    // handle: the query layer's conversions of values and results would cost as much
    // as the lookup.
    sqlite3_stmt* selectPair = nullptr;
    sqlite3_stmt* selectRange = nullptr;
    sqlite3_stmt* upsertMany = nullptr;  // a restore's records, one per file
  };

  TArchiveConnection() = default;
  TArchiveConnection(const TArchiveConnection&) = delete;
  TArchiveConnection& operator=(const TArchiveConnection&) = delete;
  ~TArchiveConnection() { Release(); }

  // Ends the statements and closes the database; the caller holds `use` or is the
  // last owner. Works on the objects it holds and never looks the connection up by
  // name: at the end of a thread that lookup can no longer tell which thread is
  // calling, and Qt refuses it with a warning.
  void Release() {
    if (!open) return;
    open.reset();  // the last handle, before the name is removed
    QSqlDatabase::removeDatabase(name);
  }

  std::mutex use;
  QString name;
  std::unique_ptr<TOpen> open;  // guarded by use; empty once closed
};

namespace {

using TConnectionPtr = std::shared_ptr<TArchiveConnection>;

std::atomic<std::uint64_t> g_nextStoreId{1};
std::atomic<std::uint64_t> g_nextConnectionId{1};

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

bool Exec(QSqlDatabase& db, const char* sql) {
  QSqlQuery q(db);
  return q.exec(QString::fromLatin1(sql));
}

bool Prepare(QSqlQuery& q, const QSqlDatabase& db, const char* sql) {
  q = QSqlQuery(db);
  return q.prepare(QString::fromLatin1(sql));
}

sqlite3* RawHandle(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

bool PrepareRaw(const QSqlDatabase& db, const char* sql, sqlite3_stmt*& statement) {
  sqlite3* raw = RawHandle(db);
  return raw && sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr) == SQLITE_OK;
}

// The statements of a connection whose database is open.
bool PrepareAll(TArchiveConnection::TOpen& c) {
  return Prepare(c.select, c.db, "SELECT size, mtime FROM archive_cleared WHERE path = ?") &&
         // Two lookups of a key in one statement: an IN list would be put into a
         // temporary table first, which costs more than the lookups.
         PrepareRaw(c.db,
                    "SELECT path, size, mtime FROM archive_cleared WHERE path = ?"
                    " UNION ALL SELECT path, size, mtime FROM archive_cleared WHERE path = ?",
                    c.selectPair) &&
         PrepareRaw(c.db,
                    "SELECT path, size, mtime FROM archive_cleared WHERE path >= ? AND path < ?"
                    " ORDER BY path",
                    c.selectRange) &&
         Prepare(c.upsert, c.db,
                 "INSERT OR REPLACE INTO archive_cleared (path, size, mtime) VALUES (?, ?, ?)") &&
         PrepareRaw(c.db, "INSERT OR REPLACE INTO archive_cleared (path, size, mtime) VALUES (?, ?, ?)",
                    c.upsertMany) &&
         Prepare(c.remove, c.db, "DELETE FROM archive_cleared WHERE path = ?") &&
         Prepare(c.removeRange, c.db, "DELETE FROM archive_cleared WHERE path > ? AND path < ?");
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
bool SetLockWait(const QSqlDatabase& db, std::chrono::steady_clock::time_point& since) {
  sqlite3* raw = RawHandle(db);
  return raw && sqlite3_busy_handler(raw, WaitForLock, &since) == SQLITE_OK;
}

// Switches the connection to the write-ahead log. Connections that open a new store
// at once (runs side by side) each switch it, and one that reads while another switches
// would wait for the other's lock while the other waits for its own: SQLite answers that
// at once with "locked", without the lock wait. The switch is then tried again, the
// failed statement having let its lock go, for as long as the lock wait would wait.
bool SetWriteAheadLog(const QSqlDatabase& db, std::chrono::steady_clock::time_point& since) {
  for (int attempt = 0;; ++attempt) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) return true;
    const int code = q.lastError().nativeErrorCode().toInt() & 0xff;  // without the extension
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
    : m_file(databaseFile), m_id(g_nextStoreId++) {}

TArchiveStore::~TArchiveStore() {
  // Only this thread's connection ends here: other threads close theirs when they end
  // (Close() closes them at once), and at the program's end Qt's database registry
  // may be gone already.
  TakeRegistered(m_id);
  if (t_connectionsGone) return;
  t_connections.byStore.erase(m_id);
}

std::optional<TArchiveLease> TArchiveStore::Connection() const {
  if (t_connectionsGone) return std::nullopt;
  if (const auto found = t_connections.byStore.find(m_id); found != t_connections.byStore.end()) {
    TArchiveLease lease(found->second);
    if (lease->open) return lease;
  }

  QDir().mkpath(QFileInfo(m_file).absolutePath());
  auto c = std::make_shared<TArchiveConnection>();
  std::unique_lock lock(c->use);
  c->name = QStringLiteral("kv-archive-%1").arg(g_nextConnectionId++);
  c->open = std::make_unique<TArchiveConnection::TOpen>();
  QSqlDatabase& db = c->open->db;
  db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->name);
  db.setDatabaseName(m_file);
  const bool ok =
      db.open() && SetLockWait(db, c->open->busySince) &&
      SetWriteAheadLog(db, c->open->busySince) &&
      Exec(db, "PRAGMA synchronous=NORMAL") &&
      Exec(db,
           "CREATE TABLE IF NOT EXISTS archive_cleared ("
           " path BLOB PRIMARY KEY, size INTEGER NOT NULL, mtime INTEGER NOT NULL"
           ") WITHOUT ROWID") &&
      PrepareAll(*c->open);
  if (!ok) {
    qCWarning(lcPlatform) << "archive attribute store" << m_file
                          << "cannot be opened:" << db.lastError().text();
    c->Release();
    return std::nullopt;
  }
  lock.unlock();
  t_connections.byStore[m_id] = c;
  Register(m_id, c);
  return TArchiveLease(std::move(c));
}

bool TArchiveStore::IsSet(const QByteArray& path, std::int64_t size, std::int64_t mtimeNs) const {
  const auto c = Connection();
  if (!c) return true;
  QSqlQuery& q = (*c)->open->select;
  q.bindValue(0, path);
  bool set = true;
  if (q.exec() && q.next()) {
    const TRecord record{q.value(0).toLongLong(), q.value(1).toLongLong()};
    set = IsSet(&record, size, mtimeNs);
  }
  // Ends the read, so that the connection holds no snapshot between calls.
  q.finish();
  return set;
}

bool TArchiveStore::ReadFolder(const QByteArray& folder, QHash<QByteArray, TRecord>& records,
                               QSet<QByteArray>* subfolders) const {
  records.clear();
  if (subfolders) subfolders->clear();
  const auto c = Connection();
  if (!c) return false;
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
      const QByteArray name =
          QByteArray(static_cast<const char*>(sqlite3_column_blob(q, 0)), sqlite3_column_bytes(q, 0))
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
  const auto c = Connection();
  if (!c) return false;
  sqlite3_stmt* q = (*c)->open->selectPair;
  sqlite3_bind_blob(q, 1, first.constData(), int(first.size()), SQLITE_STATIC);
  sqlite3_bind_blob(q, 2, second.constData(), int(second.size()), SQLITE_STATIC);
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
  const auto c = Connection();
  if (!c) return EIO;
  QSqlQuery& q = (*c)->open->upsert;
  q.bindValue(0, path);
  q.bindValue(1, static_cast<qlonglong>(size));
  q.bindValue(2, static_cast<qlonglong>(mtimeNs));
  const bool ok = q.exec();
  q.finish();
  return ok ? 0 : EIO;
}

int TArchiveStore::ClearMany(const QList<TClearing>& files) {
  if (m_readOnly || files.isEmpty()) return 0;
  const auto c = Connection();
  if (!c) return EIO;
  QSqlDatabase& db = (*c)->open->db;
  sqlite3_stmt* q = (*c)->open->upsertMany;
  bool ok = db.transaction();
  for (const TClearing& file : files) {
    if (!ok) break;
    // The path as a blob, as the query layer binds a QByteArray.
    sqlite3_bind_blob(q, 1, file.path.constData(), int(file.path.size()), SQLITE_STATIC);
    sqlite3_bind_int64(q, 2, file.size);
    sqlite3_bind_int64(q, 3, file.mtimeNs);
    ok = sqlite3_step(q) == SQLITE_DONE;
    sqlite3_reset(q);
  }
  sqlite3_clear_bindings(q);
  if (ok && db.commit()) return 0;
  db.rollback();
  return EIO;
}

int TArchiveStore::Set(const QByteArray& path) {
  if (m_readOnly) return 0;
  const auto c = Connection();
  if (!c) return EIO;
  QSqlQuery& q = (*c)->open->remove;
  q.bindValue(0, path);
  const bool ok = q.exec();
  q.finish();
  return ok ? 0 : EIO;
}

int TArchiveStore::Forget(const QByteArray& folder, const QList<QByteArray>& files,
                          const QList<QByteArray>& subfolders) {
  if (m_readOnly || (files.isEmpty() && subfolders.isEmpty())) return 0;
  const auto c = Connection();
  if (!c) return EIO;
  const QByteArray prefix = FolderPrefix(folder);
  // One transaction for them all: each statement on its own would be one.
  bool ok = (*c)->open->db.transaction();
  for (const QByteArray& name : files) {
    QSqlQuery& q = (*c)->open->remove;
    q.bindValue(0, QByteArray(prefix + name));
    ok = ok && q.exec();
    q.finish();
  }
  for (const QByteArray& name : subfolders) {
    const QByteArray below = prefix + name + '/';
    QSqlQuery& q = (*c)->open->removeRange;
    q.bindValue(0, below);
    q.bindValue(1, PrefixEnd(below));
    ok = ok && q.exec();
    q.finish();
  }
  if (ok && (*c)->open->db.commit()) return 0;
  (*c)->open->db.rollback();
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
