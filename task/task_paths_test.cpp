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
    QString stored = {};  // the source as the task file holds it, when not as expanded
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
      // A source is judged as expanded: relative ones would read the working folder.
      {"/backup", "src", false, "Source"},
      {"/backup", "./src", false, "Source"},
      {"/backup", "", false, "Source"},
      {"", "src", true, "Source"},
      {"/backup", ":USB STICK:/data", false, ""},
      {":a::b:/backup", ":a::b:/data", false, ""},
      {"/backup", "//server/share/data", false, ""},
      {"/backup", "/home/user/Documents", false, "", "%documents%"},
      {"/backup", "%nowhere%/data", false, "Source", "%nowhere%/data"},
  };
  for (const auto& c : cases) {
    TBackupTask task(45000);
    task.BuFtp = c.ftp;
    TExtensionList& entry =
        task.AddDir(std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal));
    entry.SPath = c.source;
    entry.VPath = c.stored.isEmpty() ? c.source : c.stored;
    EXPECT_EQ(UnusablePathKey(task, c.destination), c.key) << c.destination.toStdString();
  }
}

}  // namespace
