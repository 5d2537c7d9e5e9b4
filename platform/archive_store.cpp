#include "platform/archive_store.h"

#include "platform/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <errno.h>

namespace {

std::atomic<std::uint64_t> g_nextStoreId{1};
std::atomic<std::uint64_t> g_nextConnectionId{1};

// Set once this thread's connections are gone (at thread end, before a store that
// lives in static storage is destroyed); a plain flag stays readable after that.
thread_local bool t_connectionsGone = false;

// The connections this thread has opened, by store id. They are closed when the
// thread ends, since a connection may only be used by the thread that opened it.
struct TThreadConnections {
  QHash<std::uint64_t, QString> names;
  ~TThreadConnections() {
    for (const QString& name : std::as_const(names)) Drop(name);
    t_connectionsGone = true;
  }
  static void Drop(const QString& name) {
    {
      QSqlDatabase db = QSqlDatabase::database(name, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
};

thread_local TThreadConnections t_connections;

bool Exec(QSqlDatabase& db, const char* sql) {
  QSqlQuery q(db);
  return q.exec(QString::fromLatin1(sql));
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
  const QString name = t_connections.names.take(m_id);
  if (!name.isEmpty()) TThreadConnections::Drop(name);
}

QString TArchiveStore::Connection() const {
  if (t_connectionsGone) return QString();
  const auto found = t_connections.names.constFind(m_id);
  if (found != t_connections.names.constEnd()) return *found;

  QDir().mkpath(QFileInfo(m_file).absolutePath());
  const QString name = QStringLiteral("kv-archive-%1").arg(g_nextConnectionId++);
  bool ok;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(m_file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    ok = db.open() && Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=NORMAL") &&
         Exec(db,
              "CREATE TABLE IF NOT EXISTS archive_cleared ("
              " path BLOB PRIMARY KEY, size INTEGER NOT NULL, mtime INTEGER NOT NULL"
              ") WITHOUT ROWID");
  }
  if (!ok) {
    qCWarning(lcPlatform) << "archive attribute store" << m_file << "cannot be opened:"
                          << QSqlDatabase::database(name, false).lastError().text();
    TThreadConnections::Drop(name);
    return QString();
  }
  t_connections.names.insert(m_id, name);
  return name;
}

bool TArchiveStore::IsSet(const QByteArray& path, std::int64_t size, std::int64_t mtimeNs) const {
  const QString name = Connection();
  if (name.isEmpty()) return true;
  QSqlQuery q(QSqlDatabase::database(name, false));
  q.prepare(QStringLiteral("SELECT size, mtime FROM archive_cleared WHERE path = ?"));
  q.addBindValue(path);
  if (!q.exec() || !q.next()) return true;
  return q.value(0).toLongLong() != size || q.value(1).toLongLong() != mtimeNs;
}

int TArchiveStore::Clear(const QByteArray& path, std::int64_t size, std::int64_t mtimeNs) {
  const QString name = Connection();
  if (name.isEmpty()) return EIO;
  QSqlQuery q(QSqlDatabase::database(name, false));
  q.prepare(QStringLiteral("INSERT OR REPLACE INTO archive_cleared (path, size, mtime) VALUES (?, ?, ?)"));
  q.addBindValue(path);
  q.addBindValue(static_cast<qlonglong>(size));
  q.addBindValue(static_cast<qlonglong>(mtimeNs));
  return q.exec() ? 0 : EIO;
}

int TArchiveStore::Set(const QByteArray& path) {
  const QString name = Connection();
  if (name.isEmpty()) return EIO;
  QSqlQuery q(QSqlDatabase::database(name, false));
  q.prepare(QStringLiteral("DELETE FROM archive_cleared WHERE path = ?"));
  q.addBindValue(path);
  return q.exec() ? 0 : EIO;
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
