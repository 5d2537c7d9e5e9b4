#include "backup/copy_forecast.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <memory>

#include "foundation/file_info.h"
#include "platform/file_attributes.h"
#include "platform/testing/scratch_dir.h"

// One source file whose up-to-date copy lies where the layouts of separate files below
// the drive folder put it. Which destinations and modes list the file as copied by the
// next direct run: where the run compares with that copy, it keeps the file out; zip
// archives take every file the archive rule keeps, whatever lies beside them; a server's
// copies are not read; a run that clears the destination first finds no copy.
TEST(CopyForecast, WhereTheCopyIsLookedAtAndWhereTheArchiveRuleAloneDecides) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("src/a.txt", "some text\n"));
  const QString copy = dir.Path("dest/Drv") + dir.Path("src/a.txt");
  ASSERT_TRUE(dir.Write(copy.mid(dir.Path("").size()), "some text\n"));
  const QDateTime time = QDateTime::currentDateTime().addSecs(-3600);
  for (const QString& path : {dir.Path("src/a.txt"), copy}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
  }
  TFileInfo source;
  ASSERT_TRUE(GetFileInfo(dir.Path("src/a.txt"), source, false));

  const struct {
    const char* what;
    int destMode = 0;
    bool ftp = false;
    bool useArch = false, onlyArch = false, clearDest = false, archBit = false;
    bool archive = false;  // the source's archive bit
    bool copies;
  } rows[] = {
      {.what = "update, copy up to date", .copies = false},
      {.what = "update, archive bit set, copy up to date", .archive = true, .copies = false},
      {.what = "archive per folder beside the copy", .destMode = 6, .copies = true},
      {.what = "archive of the run", .destMode = 4, .copies = true},
      {.what = "archive per folder, archive bit clear",
       .destMode = 6,
       .useArch = true,
       .copies = false},
      {.what = "archive per folder, archive bit set",
       .destMode = 6,
       .useArch = true,
       .archive = true,
       .copies = true},
      {.what = "server", .ftp = true, .copies = true},
      {.what = "server, only with archive bit, clear",
       .ftp = true,
       .useArch = true,
       .onlyArch = true,
       .copies = false},
      {.what = "full backup clears the destination",
       .clearDest = true,
       .archBit = true,
       .copies = true},
      {.what = "incremental, archive bit clear",
       .useArch = true,
       .clearDest = true,
       .archBit = true,
       .copies = false},
      {.what = "incremental, archive bit set",
       .useArch = true,
       .clearDest = true,
       .archBit = true,
       .archive = true,
       .copies = true},
  };
  for (const auto& r : rows) {
    TBackupTask task(45000);
    task.Destination = dir.Path("dest");
    task.DriveId = QStringLiteral("Drv?");
    task.DestMode = r.destMode;
    task.BuFtp = r.ftp;
    task.UseArch = r.useArch;
    task.OnlyArch = r.onlyArch;
    task.ClearDest = r.clearDest;
    task.ArchBit = r.archBit;
    TExtensionList& entry =
        task.AddDir(std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal));
    entry.SPath = entry.VPath = dir.Path("src");
    TFileInfo file = source;
    file.Attr = r.archive ? file.Attr | kFileAttributeArchive : file.Attr & ~kFileAttributeArchive;
    TCopyForecast forecast(task);
    forecast.EnterFolder(entry, QString());
    EXPECT_EQ(forecast.Copies(file, QStringLiteral("txt")), r.copies) << r.what;
  }
}
