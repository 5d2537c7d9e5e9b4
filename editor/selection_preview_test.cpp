#include "editor/selection_preview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void Write(const QString& path, int size) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(size, 'x'));
}

std::unique_ptr<TExtensionList> EntryOf(const TBackupTask& task, const QString& path) {
  auto entry = std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal);
  entry->SPath = entry->VPath = path;
  return entry;
}

QStringList Texts(const TPreviewResult& result) {
  QStringList texts;
  for (const TSelectionLine& line : result.Lines) texts << line.Text.section(u'|', 0, 0);
  return texts;
}

}  // namespace

TEST(SelectionPreviewTest, PlansByKindAndMethod) {
  TBackupTask task(45000);
  TExtensionList entry(task.NewPeriod, TSubDirMode::sdmNormal);
  entry.IncludeDirs = true;
  entry.TmPeriod.TmRef = TTimeRef::trCreate;
  struct {
    TPreviewKind kind;
    int destMode;
    bool useArch;
    bool excluded, toBackup, useArchive, exclude, notEmpty, noDirSel;
  } cases[] = {
      {TPreviewKind::pvSelected, 0, false, false, false, false, false, false, false},
      {TPreviewKind::pvExcluded, 0, false, true, false, false, true, false, false},
      {TPreviewKind::pvToBackup, 0, false, false, true, true, false, true, false},
      {TPreviewKind::pvToBackup, 4, false, false, true, false, false, true, false},
      {TPreviewKind::pvToBackup, 4, true, false, true, true, false, true, false},
      {TPreviewKind::pvNotToBackup, 0, false, true, true, true, false, true, false},
      {TPreviewKind::pvTask, 0, false, false, true, true, false, true, true},
  };
  for (const auto& c : cases) {
    task.DestMode = c.destMode;
    task.UseArch = c.useArch;
    const TPreviewPlan plan = PreviewPlan(c.kind, task, &entry);
    const int k = static_cast<int>(c.kind);
    EXPECT_EQ(plan.Excluded, c.excluded) << k;
    EXPECT_EQ(plan.ToBackup, c.toBackup) << k;
    EXPECT_EQ(plan.UseArchive, c.useArchive) << k << " " << c.destMode;
    EXPECT_EQ(plan.Options.Exclude, c.exclude) << k;
    EXPECT_EQ(plan.Options.NotEmpty, c.notEmpty) << k;
    EXPECT_EQ(plan.Options.NoDirSel, c.noDirSel) << k;
    EXPECT_TRUE(plan.Options.ShowCrTm);
  }
  EXPECT_EQ(PreviewPlan(TPreviewKind::pvTask, task, nullptr).Title,
            "Preview of files to be backed up");
  EXPECT_EQ(PreviewSummary(0, 0), "No files");
  EXPECT_TRUE(PreviewSummary(1, 10).startsWith("1 file totaling"));
}

TEST(SelectionPreviewTest, TaskPreviewTakesOnlyCheckedEntriesAndCancelStopsIt) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a"), b = dir.filePath("b");
  QDir().mkpath(a + "/sub");
  QDir().mkpath(b);
  Write(a + "/one.txt", 5);
  Write(a + "/sub/two.txt", 7);
  Write(b + "/three.txt", 9);
  TBackupTask task(45000);
  task.AddDir(EntryOf(task, a));
  task.AddDir(EntryOf(task, b)).Selected = false;
  const TPreviewPlan plan = PreviewPlan(TPreviewKind::pvTask, task, nullptr);
  TPreviewJob job(task, -1, plan, 45000);
  const TPreviewResult result = job.Run();
  EXPECT_EQ(Texts(result), (QStringList{"*" + a + "/", " one.txt", "*" + a + "/sub/", " two.txt"}));
  EXPECT_EQ(result.Files, 2);
  EXPECT_EQ(result.Bytes, 12);
  EXPECT_FALSE(result.Cancelled);
  EXPECT_EQ(job.Status(), a + "/sub/");

  TPreviewJob entryJob(task, 1, PreviewPlan(TPreviewKind::pvSelected, task, nullptr), 45000);
  EXPECT_EQ(Texts(entryJob.Run()), (QStringList{"*./", " three.txt"}));
  TPreviewJob cancelled(task, -1, plan, 45000);
  cancelled.Cancel();
  const TPreviewResult none = cancelled.Run();
  EXPECT_TRUE(none.Cancelled);
  EXPECT_TRUE(none.Lines.isEmpty());
}
