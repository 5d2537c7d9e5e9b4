// A clean-up whose tree changes under it: a folder of the cleaned tree swapped for a
// link to an outside folder after the scan, while the run deletes. Every file of the
// outside folder stays, whether the run deletes or moves to the Trash, the link stays
// as it is, and the run ends with its errors (exit code 4).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/testing/fault_file_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "tools/cleanup_run.h"

namespace {

class CleanupDelete : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Path(const QString& rel) const { return m_dir.Path(rel); }
  void Write(const QString& rel) { ASSERT_TRUE(m_dir.Write(rel, "x")); }
  // Moves the folder rel of the tree aside and puts a link to the outside folder in
  // its place.
  void SwapForLink(const QString& rel) {
    ASSERT_TRUE(QDir().rename(Path(rel), Path("aside")));
    ASSERT_EQ(::symlink(Path("outside").toUtf8().constData(), Path(rel).toUtf8().constData()), 0);
  }

  TScratchDir m_dir;
  TQuietRunUi m_ui;
};

TEST_P(CleanupDelete, AFolderSwappedForALinkWhileTheRunDeletesKeepsEveryOutsideFile) {
  const bool trash = GetParam();
  TScopedEnv data("XDG_DATA_HOME", Path("data").toUtf8());
  // Enough files that removals run ahead of the walk that logs them.
  constexpr int kFiles = 100;
  for (int i = 0; i < kFiles; ++i) {
    Write(QStringLiteral("tree/a/f%1").arg(i));
    Write(QStringLiteral("tree/b/f%1").arg(i));
    Write(QStringLiteral("outside/f%1").arg(i));
  }
  Write("c.cuj");
  QFile task(Path("c.cuj"));
  ASSERT_TRUE(task.open(QIODevice::WriteOnly));
  task.write(("[Cleanup]\nDirectory=" + Path("tree") +
              "\nMode=0\nEmptyDirs=0\nUseRecycler=" + (trash ? "1" : "0") + "\n")
                 .toUtf8());
  task.close();
  TFaultFileSystem disk;
  // The first removal is in one of the two folders; the other one is swapped.
  bool swapped = false;
  disk.BeforeRemove([&](const QString& path) {
    SwapForLink(path.contains("/tree/a/") ? "tree/b" : "tree/a");
    swapped = true;
  });
  TRestoreServices services;
  services.ui = &m_ui;
  services.inhibit = [](bool) { return -1; };
  services.releaseInhibit = [](int) {};
  services.disk = &disk;
  TCleanupRun run(services);
  StartCleanupJob(run, Path("c.cuj"), 0, 0, TInteraction::iaQuiet);
  ASSERT_TRUE(swapped);
  for (int i = 0; i < kFiles; ++i)
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("outside/f%1").arg(i)))) << i;
  EXPECT_EQ(run.ExitCode(), 4) << run.StatusText.toStdString();
  EXPECT_EQ(run.Counters.Files, kFiles);
  EXPECT_EQ(run.Counters.Errors, kFiles);
  EXPECT_TRUE(QFileInfo(Path("tree/a")).isSymLink() || QFileInfo(Path("tree/b")).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(DeletedOrTrashed, CleanupDelete, testing::Bool());

}  // namespace
