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
#include <sqlite3.h>
#include <unordered_map>

// One thread's open connection to one store, with its statements prepared once: a
// backup asks about every file, and parsing a statement anew each time would cost
// more than the lookup itself.
struct TArchiveConnection {
  TArchiveConnection() = default;
  TArchiveConnection(const TArchiveConnection&) = delete;
  TArchiveConnection& operator=(const TArchiveConnection&) = delete;
  ~TArchiveConnection() { sqlite3_finalize(selectPair); }  // before the database closes

  QString name;
  QSqlDatabase db;  // declared before the statements, so that it outlives them
  QSqlQuery select;
  QSqlQuery selectFolder;
  QSqlQuery upsert;
  QSqlQuery remove;
  // The lookup a copy makes for every file, on the connection's own handle: the query
  // layer's conversions of values and results would cost as much as the lookup.
  sqlite3_stmt* selectPair = nullptr;
};

namespace {

std::atomic<std::uint64_t> g_nextStoreId{1};
std::atomic<std::uint64_t> g_nextConnectionId{1};

// Closes a connection on the thread that opened it. It works on the objects it holds
// and never looks the connection up by name: at the end of a thread that lookup can
// no longer tell which thread is calling, and Qt refuses it with a warning.
void Close(std::unique_ptr<TArchiveConnection> c) {
  const QString name = c->name;
  c.reset();  // the statements first, then the last handle, before the name is removed
  QSqlDatabase::removeDatabase(name);
}

// Set once this thread's connections are gone (at thread end, before a store that
// lives in static storage is destroyed); a plain flag stays readable after that.
thread_local bool t_connectionsGone = false;

// The connections this thread has opened, by store id. They are closed when the
// thread ends, since a connection may only be used by the thread that opened it.
struct TThreadConnections {
  std::unordered_map<std::uint64_t, std::unique_ptr<TArchiveConnection>> byStore;
  ~TThreadConnections() {
    for (auto& [id, c] : byStore) Close(std::move(c));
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

// Two lookups of a key in one statement: an IN list would be put into a temporary
// table first, which costs more than the lookups.
bool PreparePair(TArchiveConnection& c) {
  const QVariant handle = c.db.driver()->handle();
  if (qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
  sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
  return db &&
         sqlite3_prepare_v2(db,
                            "SELECT path, size, mtime FROM archive_cleared WHERE path = ?"
                            " UNION ALL SELECT path, size, mtime FROM archive_cleared WHERE path = ?",
                            -1, &c.selectPair, nullptr) == SQLITE_OK;
}

QMutex g_defaultMutex;
std::shared_ptr<TArchiveStore> g_default;

QString DefaultStoreFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Korvane6/ArchiveAttributes.db");
}

}  // namespace

TArchiveStore::TArchiveStore(const QString& databaseFile)
    : m_file(databaseFile), m_id(g_nextStoreId++) {}

TArchiveStore::~TArchiveStore() {
  if (t_connectionsGone) return;
  const auto found = t_connections.byStore.find(m_id);
  if (found == t_connections.byStore.end()) return;
  std::unique_ptr<TArchiveConnection> c = std::move(found->second);
  t_connections.byStore.erase(found);
  Close(std::move(c));
}

TArchiveConnection* TArchiveStore::Connection() const {
  if (t_connectionsGone) return nullptr;
  if (const auto found = t_connections.byStore.find(m_id); found != t_connections.byStore.end())
    return found->second.get();

  QDir().mkpath(QFileInfo(m_file).absolutePath());
  auto c = std::make_unique<TArchiveConnection>();
  c->name = QStringLiteral("kv-archive-%1").arg(g_nextConnectionId++);
  c->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c->name);
  c->db.setDatabaseName(m_file);
  c->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
  const bool ok =
      c->db.open() && Exec(c->db, "PRAGMA journal_mode=WAL") &&
      Exec(c->db, "PRAGMA synchronous=NORMAL") &&
      Exec(c->db,
           "CREATE TABLE IF NOT EXISTS archive_cleared ("
           " path BLOB PRIMARY KEY, size INTEGER NOT NULL, mtime INTEGER NOT NULL"
           ") WITHOUT ROWID") &&
      Prepare(c->select, c->db, "SELECT size, mtime FROM archive_cleared WHERE path = ?") &&
      // The keys between "folder/" and "folder0" ('0' follows '/') with no further '/'.
      Prepare(c->selectFolder, c->db,
              "SELECT path, size, mtime FROM archive_cleared WHERE path > ? AND path < ?"
              " AND instr(substr(path, ?), '/') = 0") &&
      PreparePair(*c) &&
      Prepare(c->upsert, c->db,
              "INSERT OR REPLACE INTO archive_cleared (path, size, mtime) VALUES (?, ?, ?)") &&
      Prepare(c->remove, c->db, "DELETE FROM archive_cleared WHERE path = ?");
  if (!ok) {
    qCWarning(lcPlatform) << "archive attribute store" << m_file
                          << "cannot be opened:" << c->db.lastError().text();
    Close(std::move(c));
    return nullptr;
  }
  TArchiveConnection* open = c.get();
  t_connections.byStore.emplace(m_id, std::move(c));
  return open;
}

bool TArchiveStore::IsSet(const QByteArray& path, std::int64_t size, std::int64_t mtimeNs) const {
  TArchiveConnection* c = Connection();
  if (!c) return true;
  QSqlQuery& q = c->select;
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

bool TArchiveStore::ReadFolder(const QByteArray& folder,
                               QHash<QByteArray, TRecord>& records) const {
  records.clear();
  TArchiveConnection* c = Connection();
  if (!c) return false;
  const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
  QSqlQuery& q = c->selectFolder;
  q.bindValue(0, prefix);
  q.bindValue(1, QByteArray(prefix.chopped(1) + '0'));
  q.bindValue(2, static_cast<qlonglong>(prefix.size() + 1));
  bool ok = q.exec();
  while (ok && q.next()) {
    records.insert(q.value(0).toByteArray().mid(prefix.size()),
                   TRecord{q.value(1).toLongLong(), q.value(2).toLongLong()});
  }
  ok = ok && q.lastError().type() == QSqlError::NoError;
  q.finish();
  return ok;
}

bool TArchiveStore::ReadPair(const QByteArray& first, const QByteArray& second,
                             std::optional<TRecord>& firstRecord,
                             std::optional<TRecord>& secondRecord) const {
  firstRecord.reset();
  secondRecord.reset();
  TArchiveConnection* c = Connection();
  if (!c) return false;
  sqlite3_stmt* q = c->selectPair;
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
  TArchiveConnection* c = Connection();
  if (!c) return EIO;
  QSqlQuery& q = c->upsert;
  q.bindValue(0, path);
  q.bindValue(1, static_cast<qlonglong>(size));
  q.bindValue(2, static_cast<qlonglong>(mtimeNs));
  const bool ok = q.exec();
  q.finish();
  return ok ? 0 : EIO;
}

int TArchiveStore::Set(const QByteArray& path) {
  TArchiveConnection* c = Connection();
  if (!c) return EIO;
  QSqlQuery& q = c->remove;
  q.bindValue(0, path);
  const bool ok = q.exec();
  q.finish();
  return ok ? 0 : EIO;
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
