// A restore of zip members writes the archive-attribute records of each folder's new
// files together. The store must end up holding what writing each record at once
// gives: the same records for new and replaced files, none for a member that keeps its
// archive bit or that could not be written, and a warning for each file whose record
// the store refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include "engine/zip_read.h"
#include "foundation/file_error.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"
#include "tools/restore_run.h"

namespace {

// Members and their DOS attributes: 0x20 is the archive bit, 0x01 read-only.
constexpr const char* kMakeArchive = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, attr in (("a/new.txt", 0), ("a/old.txt", 0), ("b/kept.txt", 0x20),
                       ("b/ro.txt", 0x01), ("b/blocked.txt", 0)):
        info = zipfile.ZipInfo(name, (2024, 3, 1, 12, 0, 0))
        info.external_attr = attr
        z.writestr(info, name.encode() * 3)
)";

class ZipRestoreRecords : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    int code = -1;
    Run("/usr/bin/python3", {"-c", kMakeArchive, Path("/set.zip")}, &code);
    ASSERT_EQ(code, 0);
  }
  // A destination with an older copy of a/old.txt that has a record, and a folder
  // where b/blocked.txt would go.
  void Prepare(const QByteArray& dest) {
    for (const char* folder : {"", "/a", "/b", "/b/blocked.txt"}) MkDir(dest + folder);
    Write(dest + "/a/old.txt", "stale");
    ASSERT_EQ(ArchiveStore()->Clear(Raw(dest + "/a/old.txt"), 5, 1000), 0);
  }
  // The batched way: a restore run of the whole archive into dest.
  TRestoreRun& RestoreRun(const QByteArray& dest) {
    Write("/r.rsj", "[Restore]\nSource=" + Raw("/set.zip") + "\nRestoreMode=2\nOverwrite=0\nDestDir=" +
                        Raw(dest) + "\nLogFile=3\nLogName=" + Raw("/log.txt") + "\n");
    TRestoreServices services;
    services.ui = &m_ui;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    m_run = std::make_unique<TRestoreRun>(services);
    m_run->StartRestore(Path("/r.rsj"), 0, 0, TInteraction::iaQuiet);
    return *m_run;
  }
  // Each record written at once: the reader extracts every member without a list.
  int ExtractEach(const QByteArray& dest) {
    TZipRead zip(Path("/set.zip"), {}, 0, 1 << 16);
    zip.ReadDirectory();
    int warnings = 0;
    for (int i = 0; i < int(zip.Directory().size()); ++i) {
      try {
        zip.ExtractToFile(i, Path(dest + '/' + zip.Filename(i).toUtf8()), false);
      } catch (const EZipError& e) {
        if ((e.ZipError() & kFeSeverityMask) == kFeWarning) ++warnings;
      }
    }
    return warnings;
  }
  // The records of a folder's files by name: size and modification time.
  QMap<QByteArray, QPair<qint64, qint64>> Records(const QByteArray& folder) const {
    QHash<QByteArray, TArchiveStore::TRecord> records;
    EXPECT_TRUE(ArchiveStore()->ReadFolder(Raw(folder), records));
    QMap<QByteArray, QPair<qint64, qint64>> result;
    for (auto it = records.begin(); it != records.end(); ++it)
      result.insert(it.key(), {it->size, it->mtimeNs});
    return result;
  }
  QString Log() const {
    QFile f(Path("/log.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  TQuietRunUi m_ui;
  std::unique_ptr<TRestoreRun> m_run;
};

TEST_F(ZipRestoreRecords, TheStoreHoldsWhatWritingEachRecordAtOnceGives) {
  Prepare("/batched");
  Prepare("/each");
  RestoreRun("/batched");
  ExtractEach("/each");
  EXPECT_EQ(Read("/batched/a/old.txt"), "a/old.txta/old.txta/old.txt");

  const auto batchedA = Records("/batched/a"), eachA = Records("/each/a");
  EXPECT_EQ(batchedA.keys().size(), 2);
  EXPECT_TRUE(batchedA.contains("new.txt"));
  // The replaced file's record is the new file's, not the old one's.
  ASSERT_TRUE(batchedA.contains("old.txt"));
  EXPECT_EQ(batchedA["old.txt"].first, 27);
  EXPECT_EQ(batchedA, eachA);

  // The member with its archive bit has no record, the read-only one has one, the
  // one that could not be written none.
  const auto batchedB = Records("/batched/b"), eachB = Records("/each/b");
  EXPECT_EQ(batchedB.keys(), QList<QByteArray>{"ro.txt"});
  EXPECT_EQ(batchedB, eachB);
}

// A store that reads but refuses every new record.
constexpr const char* kRefusingStore = R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE archive_cleared (path BLOB PRIMARY KEY, size INTEGER NOT NULL, mtime INTEGER NOT NULL) WITHOUT ROWID;
CREATE TRIGGER refuse BEFORE INSERT ON archive_cleared BEGIN SELECT RAISE(ABORT, 'refused'); END;
""")
db.commit()
)";

TEST_F(ZipRestoreRecords, AStoreThatRefusesTheRecordsGivesEachFileItsWarning) {
  Prepare("/batched");
  Prepare("/each");
  int code = -1;
  Run("/usr/bin/python3", {"-c", kRefusingStore, Path("/refusing.db")}, &code);
  ASSERT_EQ(code, 0);
  SetArchiveStoreFile(Path("/refusing.db"));
  const TRestoreRun& run = RestoreRun("/batched");
  // new, old and ro: each file that needs a record, as when each is written at once.
  EXPECT_EQ(run.Counters.Warnings, 3) << Log().toStdString();
  EXPECT_EQ(run.Counters.Warnings, ExtractEach("/each"));
  for (const char* name : {"a/new.txt", "a/old.txt", "b/ro.txt"})
    EXPECT_TRUE(Log().contains(Path("/batched/") + name)) << name;
  EXPECT_EQ(Read("/batched/a/new.txt"), "a/new.txta/new.txta/new.txt");
}

}  // namespace
