#include "platform/archive_store.h"

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>
#include <thread>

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
  EXPECT_TRUE(b.IsSet(file, 11, 1000));   // size changed
  EXPECT_TRUE(b.IsSet(file, 10, 1001));   // modification time changed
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

  EXPECT_EQ(Python(QStringLiteral(
                       "import sqlite3,sys\n"
                       "c=sqlite3.connect(sys.argv[1])\n"
                       "print(c.execute('select hex(path),size,mtime from archive_cleared').fetchall())\n"
                       "c.execute('insert into archive_cleared values (?,?,?)', (b'/y/\\xff', 4, 9))\n"
                       "c.commit()\n"),
                   db),
            QStringLiteral("[('2F782F636166E9', 3, 123456789012345678)]"));
  EXPECT_FALSE(store.IsSet("/y/\xff", 4, 9));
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
}

TEST(ArchiveStore, TheDefaultStoreFollowsTheSettingsFolder) {
  TScratchDir tmp;
  const auto before = ArchiveStore();
  EXPECT_TRUE(before->DatabaseFile().endsWith("/Korvane6/ArchiveAttributes.db"));
  SetArchiveStoreFile(tmp.path() + "/a.db");
  EXPECT_EQ(ArchiveStore()->DatabaseFile(), tmp.path() + "/a.db");
  SetArchiveStoreFile(before->DatabaseFile());
}
