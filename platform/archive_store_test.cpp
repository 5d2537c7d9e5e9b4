#include "platform/archive_store.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Runs Debian's Python on a script with the database file as its argument.
QString Python(const QString& script, const QString& db) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, db});
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList g_messages;

void Collect(QtMsgType, const QMessageLogContext&, const QString& message) {
  g_messages.append(message);
}

}  // namespace

TEST(ArchiveStore, ClearedUntilSizeOrTimeChangeAndSetAgainByDeletion) {
  TScratchDir tmp;
  const QString db = tmp.path() + "/sub/store.db";
  TArchiveStore a(db), b(db);  // two connections to one database
  const QByteArray file = "/data/caf\xe9.txt";

  EXPECT_TRUE(a.IsSet(file, 10, 1000));
  ASSERT_EQ(a.Clear(file, 10, 1000), 0);
  EXPECT_FALSE(b.IsSet(file, 10, 1000));
  EXPECT_TRUE(b.IsSet(file, 11, 1000));                     // size changed
  EXPECT_TRUE(b.IsSet(file, 10, 1001));                     // modification time changed
  EXPECT_TRUE(b.IsSet("/data/caf\xc3\xa9.txt", 10, 1000));  // other bytes, other file

  ASSERT_EQ(b.Set(file), 0);
  EXPECT_TRUE(a.IsSet(file, 10, 1000));
  EXPECT_EQ(b.Set(file), 0);  // setting a set attribute is no error

  // Another thread has its own connection and sees the same records.
  ASSERT_EQ(a.Clear(file, 5, 7), 0);
  bool seenCleared = false;
  std::thread([&] { seenCleared = !TArchiveStore(db).IsSet(file, 5, 7); }).join();
  EXPECT_TRUE(seenCleared);
}

TEST(ArchiveStore, AFolderReadsTheRecordsOfItsOwnFilesOnly) {
  TScratchDir tmp;
  TArchiveStore store(tmp.path() + "/store.db");
  for (const QByteArray& key :
       {QByteArray("/d/a"), QByteArray("/d/caf\xe9"), QByteArray("/d/sub/deep"),
        QByteArray("/d2/other"), QByteArray("/d-x/other"), QByteArray("/top")})
    ASSERT_EQ(store.Clear(key, 3, 4), 0);

  QHash<QByteArray, TArchiveStore::TRecord> records;
  ASSERT_TRUE(store.ReadFolder("/d", records));
  EXPECT_EQ(records.keys().size(), 2);
  ASSERT_TRUE(records.contains("a"));
  ASSERT_TRUE(records.contains("caf\xe9"));
  EXPECT_EQ(records["a"].size, 3);
  EXPECT_EQ(records["a"].mtimeNs, 4);
  // A record read in one go decides as the single lookup does.
  EXPECT_EQ(TArchiveStore::IsSet(&records["a"], 3, 4), store.IsSet("/d/a", 3, 4));
  EXPECT_EQ(TArchiveStore::IsSet(&records["a"], 3, 5), store.IsSet("/d/a", 3, 5));
  EXPECT_TRUE(TArchiveStore::IsSet(nullptr, 3, 4));

  ASSERT_TRUE(store.ReadFolder("/", records));
  EXPECT_EQ(records.keys(), QList<QByteArray>{"top"});
  ASSERT_TRUE(store.ReadFolder("/none", records));
  EXPECT_TRUE(records.isEmpty());

  TArchiveStore unusable(QStringLiteral("/proc/version/x.db"));
  EXPECT_FALSE(unusable.ReadFolder("/d", records));
}

TEST(ArchiveStore, SharedWithAnotherProcessUnderThePathBytes) {
  TScratchDir tmp;
  const QString db = tmp.path() + "/store.db";
  TArchiveStore store(db);
  ASSERT_EQ(store.Clear("/x/caf\xe9", 3, 123456789012345678), 0);

  EXPECT_EQ(
      Python(QStringLiteral(
                 "import sqlite3,sys\n"
                 "c=sqlite3.connect(sys.argv[1])\n"
                 "print(c.execute('select hex(path),size,mtime from archive_cleared').fetchall())\n"
                 "c.execute('insert into archive_cleared values (?,?,?)', (b'/y/\\xff', 4, 9))\n"
                 "c.commit()\n"),
             db),
      QStringLiteral("[('2F782F636166E9', 3, 123456789012345678)]"));
  EXPECT_FALSE(store.IsSet("/y/\xff", 4, 9));
}

// Writers side by side (each thread has a connection of its own, as each korvane run
// has) wait for each other's locks: no write is refused and none is lost.
TEST(ArchiveStore, WritersSideBySideWaitForEachOther) {
  TScratchDir tmp;
  const QString db = tmp.path() + "/store.db";
  constexpr int kWriters = 6, kFiles = 300;
  std::vector<int> failures(kWriters, 0);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      TArchiveStore store(db);
      for (int i = 0; i < kFiles; ++i)
        if (store.Clear("/w" + QByteArray::number(w) + "/f" + QByteArray::number(i), i, w) != 0)
          ++failures[size_t(w)];
    });
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
  TArchiveStore store(db);
  for (int w = 0; w < kWriters; ++w) {
    QHash<QByteArray, TArchiveStore::TRecord> records;
    ASSERT_TRUE(store.ReadFolder("/w" + QByteArray::number(w), records));
    EXPECT_EQ(records.size(), kFiles);
  }
}

TEST(ArchiveStore, ThreadsCloseTheirConnectionsQuietlyWhenTheyEnd) {
  TScratchDir tmp;
  const QString db = tmp.path() + "/store.db";
  TArchiveStore store(db);
  g_messages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(Collect);
  // Both kinds of thread: one of Qt's and one it only adopts. Each asks twice, so that
  // the second call runs on the statements kept from the first.
  std::unique_ptr<QThread> qtThread(QThread::create([&] {
    store.Clear("/q", 1, 2);
    store.Clear("/q", 1, 3);
  }));
  qtThread->start();
  qtThread->wait();
  std::thread([&] {
    store.Clear("/s", 1, 2);
    store.Clear("/s", 4, 5);
  }).join();
  qInstallMessageHandler(previous);
  EXPECT_EQ(g_messages, QStringList());

  EXPECT_FALSE(store.IsSet("/q", 1, 3));
  EXPECT_FALSE(store.IsSet("/s", 4, 5));
  EXPECT_TRUE(store.IsSet("/s", 1, 2));
}

TEST(ArchiveStore, AnUnusableStoreCountsEveryFileAsChanged) {
  TArchiveStore store(QStringLiteral("/proc/version/x.db"));  // below a file: never opens
  EXPECT_TRUE(store.IsSet("/a", 1, 1));
  EXPECT_EQ(store.Clear("/a", 1, 1), EIO);
  EXPECT_EQ(store.Set("/a"), EIO);
  QHash<QByteArray, TArchiveStore::TRecord> records;
  EXPECT_FALSE(store.ReadFolder("/", records));
}

// Reads and removals find no records in a store that does not exist and leave it
// so; the first record written makes it.
TEST(ArchiveStore, AStoreThatDoesNotExistIsMadeByItsFirstRecordOnly) {
  TScratchDir tmp;
  const QString db = tmp.path() + "/sub/store.db";
  TArchiveStore store(db);
  QHash<QByteArray, TArchiveStore::TRecord> records{{"old", {}}};
  QSet<QByteArray> subfolders{"old"};
  std::optional<TArchiveStore::TRecord> first{TArchiveStore::TRecord{}}, second;
  EXPECT_TRUE(store.IsSet("/d/a", 1, 1));
  EXPECT_TRUE(store.ReadFolder("/d", records, &subfolders));
  EXPECT_TRUE(records.isEmpty());
  EXPECT_TRUE(subfolders.isEmpty());
  EXPECT_TRUE(store.ReadPair("/d/a", "/e/a", first, second));
  EXPECT_FALSE(first);
  EXPECT_EQ(store.Set("/d/a"), 0);
  EXPECT_EQ(store.Forget("/d", {"a"}, {"s"}), 0);
  EXPECT_EQ(store.ForgetTree("/d"), 0);
  store.Close();
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/sub"));

  ASSERT_EQ(store.Clear("/d/a", 1, 1), 0);
  EXPECT_TRUE(QFileInfo::exists(db));
  EXPECT_FALSE(store.IsSet("/d/a", 1, 1));
}

TEST(ArchiveStore, TheDefaultStoreFollowsTheSettingsFolder) {
  TScratchDir tmp;
  const auto before = ArchiveStore();
  EXPECT_TRUE(before->DatabaseFileForTests().endsWith("/Korvane6/ArchiveAttributes.db"));
  SetArchiveStoreFile(tmp.path() + "/a.db");
  EXPECT_EQ(ArchiveStore()->DatabaseFileForTests(), tmp.path() + "/a.db");
  SetArchiveStoreFile(before->DatabaseFileForTests());
}

// Close at the end of a run reaches the connection of a thread that lives on (as the
// copy workers' threads do), leaves no -wal or -shm file, and each thread opens a new
// connection on its next use.
TEST(ArchiveStore, CloseEndsTheConnectionsOfEveryThreadAndLeavesNoLog) {
  TScratchDir tmp;
  const QString db = tmp.path() + "/store.db";
  TArchiveStore store(db);
  std::mutex m;
  std::condition_variable cv;
  int step = 0;
  bool workerSees = false;
  std::thread worker([&] {
    store.Clear("/w", 1, 2);
    std::unique_lock lock(m);
    step = 1;
    cv.notify_all();
    cv.wait(lock, [&] { return step == 2; });
    workerSees = !store.IsSet("/m", 3, 4);  // after Close: a connection of its own again
    step = 3;
    cv.notify_all();
    cv.wait(lock, [&] { return step == 4; });
  });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return step == 1; });
  }
  ASSERT_EQ(store.Clear("/m", 3, 4), 0);
  EXPECT_TRUE(QFileInfo::exists(db + "-wal"));
  store.Close();
  EXPECT_FALSE(QFileInfo::exists(db + "-wal"));
  EXPECT_FALSE(QFileInfo::exists(db + "-shm"));
  EXPECT_EQ(Python(QStringLiteral(
                       "import sqlite3,sys\n"
                       "c=sqlite3.connect(sys.argv[1])\n"
                       "print(c.execute('select count(*) from archive_cleared').fetchone()[0])\n"),
                   db),
            QStringLiteral("2"));
  {
    std::unique_lock lock(m);
    step = 2;
    cv.notify_all();
    cv.wait(lock, [&] { return step == 3; });
    step = 4;
    cv.notify_all();
  }
  worker.join();
  EXPECT_TRUE(workerSees);
  EXPECT_FALSE(store.IsSet("/w", 1, 2));
}

// What a listing finds gone is removed: files by name, subfolders with everything
// below them, and a folder's whole tree; nothing beside them.
TEST(ArchiveStore, ForgettingRemovesTheNamedFilesAndTreesOnly) {
  TScratchDir tmp;
  TArchiveStore store(tmp.path() + "/store.db");
  const QList<QByteArray> all{"/d/a",    "/d/b",     "/d/s/x", "/d/s/t/y",
                              "/d/s2/z", "/d/s.txt", "/d-x/q", "/dd/r"};
  for (const QByteArray& key : all) ASSERT_EQ(store.Clear(key, 1, 1), 0);
  QHash<QByteArray, TArchiveStore::TRecord> records;
  QSet<QByteArray> subfolders;
  ASSERT_TRUE(store.ReadFolder("/d", records, &subfolders));
  EXPECT_EQ(QSet<QByteArray>(records.keyBegin(), records.keyEnd()),
            (QSet<QByteArray>{"a", "b", "s.txt"}));
  EXPECT_EQ(subfolders, (QSet<QByteArray>{"s", "s2"}));

  ASSERT_EQ(store.Forget("/d", {"b"}, {"s"}), 0);
  const auto left = [&] {
    QStringList keys;
    for (const QByteArray& key : all)
      if (!store.IsSet(key, 1, 1)) keys << QString::fromUtf8(key);
    return keys;
  };
  EXPECT_EQ(left(), (QStringList{"/d/a", "/d/s2/z", "/d/s.txt", "/d-x/q", "/dd/r"}));
  ASSERT_EQ(store.ForgetTree("/d"), 0);
  EXPECT_EQ(left(), (QStringList{"/d-x/q", "/dd/r"}));
  EXPECT_EQ(store.ForgetTree("/"), EINVAL);
  EXPECT_EQ(left(), (QStringList{"/d-x/q", "/dd/r"}));
}
