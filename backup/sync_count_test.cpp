#include "backup/sync_count.h"

#include <gtest/gtest.h>

#include <QMap>

#include "task/backup_task.h"
#include "task/extension_list.h"

namespace {

TSyncEntry Dir(const QString& name) {
  TSyncEntry e;
  e.Name = name;
  e.IsDir = true;
  return e;
}
TSyncEntry File(const QString& name) {
  TSyncEntry e;
  e.Name = name;
  return e;
}

// /d holds two files, the timestamp file and the subfolders "in" (listed in the
// task's folder list) with one file and "out" with three; "bad" cannot be read.
const QMap<QString, QList<TSyncEntry>> kTree = {
    {"/d",
     {File("a.txt"), File("b.log"), File("$TimeStamp.kvu"), Dir("in"), Dir("out"), Dir("bad")}},
    {"/d/in", {File("c.txt")}},
    {"/d/out", {File("d.txt"), File("e.log"), File("f.txt")}},
};

struct CountCase {
  const char* name;
  int syncMode;
  bool includeDirs;
  std::uint32_t count;
};

TEST(SyncCount, CountsTheFilesTheSynchronisationWillExamine) {
  const CountCase cases[] = {
      // Every folder, every file but the program's own.
      {"all files", 1, false, 6},
      // Only "*.txt" files; the listed folder is left out.
      {"selected, listed folders excluded", 2, false, 3},
      // Only "*.txt" files; only the listed folder is entered.
      {"selected, listed folders included", 3, true, 2},
  };
  for (const CountCase& c : cases) {
    TBackupTask task(45000);
    task.SyncMode = c.syncMode;
    TExtensionList entry(TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal);
    entry.IncludeDirs = c.includeDirs;
    entry.SubDirList.Add("/d/in");
    QStringList shown;
    const TSyncCountSeams seams{
        [](const QString& dir, QList<TSyncEntry>& entries) {
          if (!kTree.contains(dir)) return false;
          entries = kTree[dir];
          return true;
        },
        [](const QString& name) { return name.endsWith(".txt"); }, [] { return false; },
        [&](const QString& dir, std::uint32_t n) { shown << dir + ':' + QString::number(n); }};
    std::uint32_t count = 0;
    CountSyncFiles(task, entry, "/d", seams, count);
    EXPECT_EQ(count, c.count) << c.name;
    // The root is shown last, with the whole count.
    EXPECT_EQ(shown.value(shown.size() - 1), "/d:" + QString::number(c.count)) << c.name;
  }
}

TEST(SyncCount, AStopEndsTheCountBeforeTheNextFolder) {
  TBackupTask task(45000);
  task.SyncMode = 1;
  TExtensionList entry(TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal);
  int listed = 0;
  const TSyncCountSeams seams{[&](const QString& dir, QList<TSyncEntry>& entries) {
                                ++listed;
                                entries = kTree.value(dir);
                                return true;
                              },
                              [](const QString&) { return true; }, [&] { return listed >= 2; },
                              [](const QString&, std::uint32_t) {}};
  std::uint32_t count = 0;
  CountSyncFiles(task, entry, "/d", seams, count);
  EXPECT_EQ(listed, 2);
}

}  // namespace
