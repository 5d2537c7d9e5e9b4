// The archive-attribute store over runs of korvane: it holds records only for files
// that exist and need one, and no -wal or -shm file stays after a run. The rows are
// read by Debian's Python with its own sqlite3 module.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "platform/testing/python_runner.h"
#include "tests/e2e/korvane_run.h"

namespace {

class ArchiveStoreRun : public KorvaneRun {
 protected:
  QString Store() const { return Path("config/Korvane6/ArchiveAttributes.db"); }

  // The keys of the store's rows, one per line, or "error: ..." when it cannot be read.
  QStringList Rows() const {
    const TPythonResult r = RunPython(
        QStringLiteral("import sqlite3,sys\n"
                       "c=sqlite3.connect(sys.argv[1])\n"
                       "for (p,) in c.execute('select path from archive_cleared order by path'):\n"
                       "  print(p.decode())\n"),
        {Store()});
    if (!r.ok()) return {"error: " + QString::fromUtf8(r.err)};
    return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
  }

  // The keys the store is to hold: the canonical paths of the files given.
  QStringList Keys(const QStringList& files) const {
    QStringList keys;
    for (const QString& f : files) keys << QFileInfo(Path(f)).canonicalFilePath();
    keys.sort();
    return keys;
  }

  // Runs a task of the given kind on the sources into dest; the run must succeed and
  // leave the store closed.
  void Run(const QStringList& global, const QStringList& sources, const QString& dest) {
    QStringList paths;
    for (const QString& s : sources) paths << Path(s);
    const int rc = Korvane(
        Task(QStringList{"Destination=" + Path(dest), "DestMode=1", "Compress=0"} + global, paths));
    EXPECT_TRUE(rc == 0 || rc == 3) << rc << m_output.toStdString() << Log();
    EXPECT_TRUE(QFileInfo::exists(Store()));
    EXPECT_FALSE(QFileInfo::exists(Store() + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(Store() + "-shm"));
  }

  void Sources() {
    for (const char* f : {"src/a/1.txt", "src/a/2.txt", "src/a/sub/3.txt", "src/a/sub/4.txt",
                          "src/b/5.txt", "src/b/6.txt"})
      WriteFile(Path(f), QByteArray(f));
  }

  const QStringList kFull{"ClearDest=1", "ArchBit=1"};
  const QStringList kDifferential{"ClearDest=1", "UseArch=1"};
  const QStringList kAll{"src/a/1.txt",     "src/a/2.txt", "src/a/sub/3.txt",
                         "src/a/sub/4.txt", "src/b/5.txt", "src/b/6.txt"};
};

// Two full backups into one folder, the folder deleted, one full backup into another:
// the store holds the sources' records, and none of the copies.
TEST_F(ArchiveStoreRun, FullBackupsRecordTheSourcesOnlyWhateverHappensToTheirCopies) {
  Sources();
  Run(kFull, {"src/a", "src/b"}, "dest/one");
  EXPECT_EQ(Rows(), Keys(kAll));
  Run(kFull, {"src/a", "src/b"}, "dest/one");
  EXPECT_EQ(Rows(), Keys(kAll));
  ASSERT_TRUE(QDir(Path("dest/one")).removeRecursively());
  Run(kFull, {"src/a", "src/b"}, "dest/two");
  EXPECT_EQ(Rows(), Keys(kAll));
  // Every file was copied there, and so were they in the runs before.
  QStringList copies;
  for (QDirIterator it(Path("dest/two"), {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    copies << it.nextFileInfo().fileName();
  copies.sort();
  EXPECT_EQ(copies, (QStringList{"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"}));
}

// Files, a subfolder and a whole source folder removed between runs take their records
// along when the next run meets their folder.
TEST_F(ArchiveStoreRun, RecordsOfRemovedSourcesGoWhenARunMeetsTheirFolder) {
  Sources();
  Run(kFull, {"src/a", "src/b"}, "dest");
  ASSERT_EQ(Rows(), Keys(kAll));

  ASSERT_TRUE(QFile::remove(Path("src/a/2.txt")));
  ASSERT_TRUE(QDir(Path("src/a/sub")).removeRecursively());
  Run(kDifferential, {"src/a", "src/b"}, "dest");
  EXPECT_EQ(Rows(), Keys({"src/a/1.txt", "src/b/5.txt", "src/b/6.txt"}));

  ASSERT_TRUE(QDir(Path("src/b")).removeRecursively());
  Run(kDifferential, {"src/a", "src/b"}, "dest");
  EXPECT_EQ(Rows(), Keys({"src/a/1.txt"}));
}

// A destination deleted by hand and written anew leaves no record behind.
TEST_F(ArchiveStoreRun, ADestinationDeletedByHandLeavesNoRecords) {
  Sources();
  Run(kFull, {"src/a"}, "dest");
  ASSERT_TRUE(QDir(Path("dest")).removeRecursively());
  Run({}, {"src/a"}, "dest");  // an update run
  EXPECT_EQ(Rows(), Keys({"src/a/1.txt", "src/a/2.txt", "src/a/sub/3.txt", "src/a/sub/4.txt"}));
}

}  // namespace
