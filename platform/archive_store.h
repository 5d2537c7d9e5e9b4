#pragma once
// The archive attribute of files. Linux has no such bit, and full, differential and
// incremental backups depend on it, so it is kept in a per-user SQLite database: for
// each file, keyed on the bytes of its canonical absolute path, the size and the
// modification time (nanoseconds since 1970) at which the attribute was last cleared.
// The attribute is set when the file has no record or its size or modification time
// differ; clearing writes the record, setting deletes it.
//
// The store holds records only where they still tell something: the run that meets a
// folder removes the records of files that are gone from it (Forget, ForgetTree), and
// copies at a backup's destination get none (their archive bit reads as set).
//
// A store whose database does not exist holds no records: reads and the removal of
// records answer so without creating it, so that runs that never clear an attribute
// (updates, mirrors) neither make a database nor pay for opening one.
//
// Several processes may use the same database at once (write-ahead log, waits of up
// to 30 s for a lock). Every thread gets its own connection, opened on first use with
// its statements prepared, and closed when the thread ends, when the store is
// destroyed on that thread, or by Close() at the end of a run; a closed connection is
// opened anew on the thread's next use.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

struct TArchiveConnection;
class TArchiveLease;

class TArchiveStore final {
 public:
  // A store in databaseFile; the file and its folder are created when the first
  // record is written.
  explicit TArchiveStore(const QString& databaseFile);
  ~TArchiveStore();
  TArchiveStore(const TArchiveStore&) = delete;
  TArchiveStore& operator=(const TArchiveStore&) = delete;

  const QString& DatabaseFileForTests() const { return m_file; }

  // True when the attribute of the file is set. A store that cannot be read counts
  // every file as changed, so that nothing is left out of a backup.
  bool IsSet(const QByteArray& path, std::int64_t size, std::int64_t mtimeNs) const;
  // What the store holds for one file: its size and time when the attribute was cleared.
  struct TRecord {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
  };
  // The records of the files directly in folder (a canonical path), by name, read in
  // one go: a listing asks once instead of once for each file. With subfolders, also
  // the names of the subfolders that hold records below them. False when the store
  // cannot be read.
  bool ReadFolder(const QByteArray& folder, QHash<QByteArray, TRecord>& records,
                  QSet<QByteArray>* subfolders = nullptr) const;
  // The records of two files (a copy's source and its destination) read in one query:
  // each optional is empty when its file has none. False when the store cannot be read.
  bool ReadPair(const QByteArray& first, const QByteArray& second,
                std::optional<TRecord>& firstRecord, std::optional<TRecord>& secondRecord) const;
  // IsSet for a file whose record (nullptr: none) was read with ReadFolder or ReadPair.
  static bool IsSet(const TRecord* record, std::int64_t size, std::int64_t mtimeNs);
  // Clears the attribute. Returns 0, or EIO when the store cannot be written.
  int Clear(const QByteArray& path, std::int64_t size, std::int64_t mtimeNs);
  // Sets the attribute. Returns 0, or EIO when the store cannot be written.
  int Set(const QByteArray& path);
  // One file whose attribute ClearMany clears.
  struct TClearing {
    QByteArray path;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
  };
  // Clear for each of files, in one transaction: the files a restore writes into a
  // folder cost one write of the database instead of one each. Returns 0, or EIO when
  // the store cannot be written (then none of the records is written).
  int ClearMany(const QList<TClearing>& files);
  // Removes, in one transaction, the records of the files named in files directly in
  // folder (a canonical path) and every record below the subfolders named in
  // subfolders: what a listing found gone. Returns 0, or EIO when the store cannot be
  // written (nothing is removed then).
  int Forget(const QByteArray& folder, const QList<QByteArray>& files,
             const QList<QByteArray>& subfolders);
  // Removes every record below folder (a canonical path other than "/"), a folder
  // found gone. Returns 0, EINVAL for "/" or a path without a folder, or EIO.
  int ForgetTree(const QByteArray& folder);
  // A store that keeps its records as they are: Clear, Set, Forget and ForgetTree
  // then succeed without writing, for a run that only shows what it would do. Any
  // thread; it holds for every user of this store until switched off.
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool ReadOnly() const { return m_readOnly; }
  // The end of a run: moves the write-ahead log into the database and closes the
  // connections of every thread, so that no -wal or -shm file stays. A use under way
  // on another thread is waited for; each thread opens a new connection on its next
  // use. Any thread.
  void Close();

 private:
  // This thread's open connection, held until the lease ends, or none when the store
  // cannot be opened. Without create, a database that does not exist is not made:
  // then there is none and absent is true.
  std::optional<TArchiveLease> Connection(bool create, bool& absent) const;

  QString m_file;
  QByteArray m_fileBytes;  // m_file as the database layer names it
  std::uint64_t m_id;
  std::atomic<bool> m_readOnly = false;
};

// The store the file layer uses. By default "ArchiveAttributes.db" in the settings
// folder under $XDG_CONFIG_HOME ("Korvane6"); the settings-folder set-up moves it with
// SetArchiveStoreFile. Both calls are thread-safe; a caller keeps the store it got
// alive for as long as it uses it.
std::shared_ptr<TArchiveStore> ArchiveStore();
void SetArchiveStoreFile(const QString& databaseFile);
