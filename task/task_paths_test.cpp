#include "task/task_paths.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "task/backup_task.h"

namespace {

TEST(TaskPaths, NamesTheKeyOfAPathNoRunMayUse) {
  const QString nul(QChar(0));
  const struct {
    QString destination;
    QString source;
    bool ftp;
    QString key;
  } cases[] = {
      {"/backup", "/home/user", false, ""},
      {":USB STICK:/backup", "/home/user", false, ""},
      {"//server/share/backup", "/home/user", false, ""},
      {"backup", "/home/user", false, "Destination"},
      {"", "/home/user", false, "Destination"},
      {"C:\\backup", "/home/user", false, "Destination"},
      {"/back" + nul + "up", "/home/user", false, "Destination"},
      {"/backup", "/home/" + nul + "user", false, "Source"},
      {"", "/home/user", true, ""},  // an FTP destination is a folder on the server
      {"", nul, true, "Source"},
  };
  for (const auto& c : cases) {
    TBackupTask task(45000);
    task.BuFtp = c.ftp;
    TExtensionList& entry =
        task.AddDir(std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal));
    entry.VPath = entry.SPath = c.source;
    EXPECT_EQ(UnusablePathKey(task, c.destination), c.key) << c.destination.toStdString();
  }
}

}  // namespace
