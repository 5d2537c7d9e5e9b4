#pragma once
// An archive whose members need archive-attribute records in different ways, the
// restores' destinations prepared for it, and the store as writing each member's
// record at once leaves it: what a restore that writes a folder's records together
// must end up with.
#include <QHash>
#include <QMap>
#include <QPair>

#include "engine/zip_read.h"
#include "foundation/file_error.h"
#include "platform/archive_store.h"
#include "platform/testing/file_fixture.h"

class ZipRecordsFixture : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    // Members and their DOS attributes: 0x20 is the archive bit, 0x01 read-only.
    static constexpr const char* kMakeArchive = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, attr in (("a/new.txt", 0), ("a/old.txt", 0), ("b/kept.txt", 0x20),
                       ("b/ro.txt", 0x01), ("b/blocked.txt", 0)):
        info = zipfile.ZipInfo(name, (2024, 3, 1, 12, 0, 0))
        info.external_attr = attr
        z.writestr(info, name.encode() * 3)
)";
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
  // Each record written at once: the reader extracts every member without a list. The
  // number of warnings.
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
  // The store becomes one that reads but refuses every new record.
  void UseRefusingStore() {
    static constexpr const char* kRefusingStore = R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE archive_cleared (path BLOB PRIMARY KEY, size INTEGER NOT NULL, mtime INTEGER NOT NULL) WITHOUT ROWID;
CREATE TRIGGER refuse BEFORE INSERT ON archive_cleared BEGIN SELECT RAISE(ABORT, 'refused'); END;
""")
db.commit()
)";
    int code = -1;
    Run("/usr/bin/python3", {"-c", kRefusingStore, Path("/refusing.db")}, &code);
    ASSERT_EQ(code, 0);
    SetArchiveStoreFile(Path("/refusing.db"));
  }
  // The batched restore's records equal those of writing each at once: the replaced
  // file's record is the new file's, the member with its archive bit and the one that
  // could not be written have none, the read-only one has one.
  void ExpectRecordsAsWrittenEach(const QByteArray& batched, const QByteArray& each) {
    const auto batchedA = Records(batched + "/a"), eachA = Records(each + "/a");
    EXPECT_EQ(batchedA.keys().size(), 2);
    EXPECT_TRUE(batchedA.contains("new.txt"));
    EXPECT_EQ(batchedA.value("old.txt").first, 27);
    EXPECT_EQ(batchedA, eachA);
    const auto batchedB = Records(batched + "/b"), eachB = Records(each + "/b");
    EXPECT_EQ(batchedB.keys(), QList<QByteArray>{"ro.txt"});
    EXPECT_EQ(batchedB, eachB);
  }
};
