#include "editor/selection_preview.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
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

// More entries and subfolders than the scan reads ahead at a time, one entry inside
// another: every file is listed once per entry that holds it, under its own folder, and
// the entries follow one another in their order.
TEST(SelectionPreviewTest, ManyEntriesListEachFolderWithItsOwnFiles) {
  QTemporaryDir dir;
  TBackupTask task(45000);
  for (int e = 0; e < 11; ++e) {
    const QString entry = dir.filePath(QStringLiteral("e%1").arg(e));
    for (int s = 0; s < 10; ++s) {
      const QString folder =
          entry + QStringLiteral("/s%1").arg(s) + (s % 4 ? QString() : QStringLiteral("/deeper"));
      QDir().mkpath(folder);
      Write(folder + QStringLiteral("/e%1s%2.txt").arg(e).arg(s), 1);
    }
    task.AddDir(EntryOf(task, entry));
  }
  task.AddDir(EntryOf(task, dir.filePath("e3/s4")));
  QStringList expected;
  QStringList entries;  // the folders of the entries that lie in no other one
  for (const auto& entry : task.Dirs) {
    if (entries.size() < 11) entries << entry->SPath + u'/';
    QDirIterator files(entry->SPath, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) expected << files.next();
  }
  std::sort(expected.begin(), expected.end());

  const TPreviewResult result =
      TPreviewJob(task, -1, PreviewPlan(TPreviewKind::pvTask, task, nullptr), 45000).Run();
  QStringList listed;
  QStringList entryOrder;
  QString folder;
  for (const QString& text : Texts(result)) {
    if (text.startsWith(u'*')) {
      folder = text.mid(1);
      if (entries.contains(folder)) entryOrder << folder;
    } else {
      listed << folder + text.mid(1);
    }
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(result.Files, expected.size());
  EXPECT_EQ(entryOrder, entries);
}
