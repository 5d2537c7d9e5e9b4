// A destination that has no room left ends a backup as full, whether its bytes or its
// inodes ran out: the full-destination result and its line in the log, nothing
// partial under a final name and no temporary file, whether the room ran out for a
// copy's data, its new file, a new folder or a security copy, and the same log and
// counts with one copy worker as with eight.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <functional>
#include <map>
#include <optional>

#include "backup/testing/run_fixture.h"
#include "platform/file_attributes.h"

namespace {

// Bytes that hardly compress, different for each seed.
QByteArray Noise(int size, std::uint32_t seed) {
  QByteArray data(size, Qt::Uninitialized);
  for (char& c : data) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return data;
}

constexpr int kLarge = 2 << 20;  // more than the small volume holds

struct TOutcome {
  std::map<QString, QByteArray> files;  // relative path -> bytes
  QString log;
  TRunCounters counters;
  TBuStatus status = TBuStatus::bsOK;
};

class FullDestinationTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    OpenLog();
  }

  // An empty source and a destination volume mounted with options, for a task in the
  // form that form sets; false when this process may not mount.
  bool Prepare(const QByteArray& options, const std::function<void(TBackupTask&)>& form) {
    for (const QByteArray& m : m_mounts) ::umount2(m.constData(), MNT_DETACH);
    m_mounts.clear();
    FileFixture::Run("rm", {"-rf", Path("/src"), Path("/dst")});
    MkDir("/src");
    if (!Mount("/dst", "tmpfs", options.constData())) return false;
    TBackupTask& t = run->Task();
    // What the cases change, back to the defaults.
    t.Compress = t.CompressAsZip = t.EmptyDirs = t.BakFiles = false;
    t.BakSec = TSecSettings{};
    t.SourceType = TFileSystem::fsExt4;
    t.TargetType = TFileSystem::fsExt4;
    // Less than a buffer left is a full volume: more than the small volume holds.
    t.TaskBufferSize = 4 << 20;
    t.ArchBit = false;
    form(t);
    return true;
  }

  void File(const QByteArray& rel, const QByteArray& data, time_t mtime = 1700000000) {
    Write(rel, data);
    const struct timespec ts[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Raw(rel).constData(), ts, 0), 0);
  }

  // One backup of /src into /dst with workers copy workers.
  TOutcome Backup(int workers) {
    run->Copies().SetWorkers(workers);
    run->SetRunStatus(TBuStatus::bsOK);
    run->SetCurrentDestFolder(QString());
    ui.SetStopped(false);
    const qsizetype before = LogLines().size();
    TOutcome o;
    bool inSelected = false;
    TExtensionList entry{TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal};
    run->BackupDirEntry({.Source = Path("/src"),
                         .Dest = Path("/dst"),
                         .List = entry,
                         .Counters = o.counters,
                         .InSelected = inSelected,
                         .DirAttr = kFileAttributeDirectory});
    o.log = LogLines().mid(before).join(u'\n');
    o.status = run->RunStatus();
    QDirIterator it(Path("/dst"), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QByteArray rel = it.filePath().mid(Path("/dst").size()).toUtf8();
      o.files[QString::fromUtf8(rel)] = Read("/dst" + rel);
    }
    return o;
  }
};

TEST_F(FullDestinationTest, NoInodeLeftEndsTheRunAsNoByteLeftDoes) {
  const struct TCase {
    const char* name;
    // The task's form, and the source tree with what /dst holds before the run.
    std::function<void(TBackupTask&)> form;
    std::function<void()> tree;
    // Inodes of the volume without bytes to spare: used up where the other volume
    // runs out of bytes.
    int inodes;
    std::map<QString, QByteArray> after;  // what /dst holds after the run
  } cases[] = {
      // A folder with two small files is copied, then the large file at the top finds
      // no room (its new file or its data).
      {"plain",
       [](TBackupTask&) {},
       [&] {
         MkDir("/src/sub");
         File("/src/sub/c", "cc");
         File("/src/sub/d", "ddd");
         File("/src/a", Noise(kLarge, 1));
       },
       4,
       {{"/sub/c", "cc"}, {"/sub/d", "ddd"}}},
      {"gz", [](TBackupTask& t) { t.Compress = true; }, nullptr, 4, {}},
      {"zip", [](TBackupTask& t) { t.Compress = t.CompressAsZip = true; }, nullptr, 4, {}},
      // No room for a new folder: made when it is entered, or for its first file.
      {"new folder",
       [](TBackupTask&) {},
       [&] {
         MkDir("/src/sub");
         MkDir("/src/sub/deep");
         File("/src/sub/deep/x", Noise(kLarge, 2));
         File("/src/sub/c", "c");
       },
       2,
       {}},
      {"new folder for its first file", [](TBackupTask& t) { t.EmptyDirs = true; }, nullptr, 2, {}},
      // No room for the folder of the old copy's security copy: the old copy stays and
      // the new one goes.
      {"security copy",
       [](TBackupTask& t) {
         t.BakFiles = true;
         t.BakSec.DirMode = TSecDirMode::sdSubDir;
         t.BakSec.DirPrefix = "old";
       },
       [&] {
         File("/src/a", Noise(kLarge, 3));
         File("/dst/a", "old copy", 1600000000);
       },
       3,
       {{"/a", "old copy"}}},
  };
  std::function<void()> tree;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.tree) tree = c.tree;
    const bool compressed = c.name == std::string("gz") || c.name == std::string("zip");
    std::map<QString, QByteArray> expected = c.after;
    if (compressed) {  // the plain case's files in their form
      const QString ext = c.name == std::string("gz") ? ".gz" : ".zip";
      for (const char* rel : {"/sub/c", "/sub/d"}) expected[rel + ext];
    }
    for (const QByteArray& options :
         {QByteArray("size=1m"), "size=64m,nr_inodes=" + QByteArray::number(c.inodes)}) {
      SCOPED_TRACE(options.constData());
      std::optional<TOutcome> one;
      for (const int workers : {1, 8}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        if (!Prepare(options, c.form)) GTEST_SKIP() << "may not mount a tmpfs";
        tree();
        // The source folders' times show in the log where their copies get them.
        FileFixture::Run(
            "find", {Path("/src"), "-type", "d", "-exec", "touch", "-d", "@1690000000", "{}", "+"});
        const TOutcome o = Backup(workers);
        EXPECT_EQ(o.status, TBuStatus::bsFull);
        EXPECT_TRUE(o.log.contains("Canceled because of full destination volume"))
            << qPrintable(o.log);
        ASSERT_EQ(o.files.size(), expected.size()) << qPrintable(o.log);
        for (const auto& [rel, bytes] : expected) {
          ASSERT_TRUE(o.files.contains(rel)) << qPrintable(rel);
          if (!compressed) {
            EXPECT_EQ(o.files.at(rel), bytes) << qPrintable(rel);
          }
        }
        if (!one) {
          one = o;
          continue;
        }
        EXPECT_EQ(o.log.toStdString(), one->log.toStdString());
        EXPECT_EQ(o.counters.CopiedFiles, one->counters.CopiedFiles);
        EXPECT_EQ(o.counters.Errors, one->counters.Errors);
        EXPECT_EQ(o.counters.TotalFiles, one->counters.TotalFiles);
        EXPECT_TRUE(o.files == one->files);
      }
    }
  }
}

}  // namespace
