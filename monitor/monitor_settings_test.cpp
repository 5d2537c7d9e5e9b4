/*
 * Reads a hand-written settings file with missing keys, a section without a folder, a refused
 * filter and more sections than rows are allowed, then writes the result over it and reads it
 * again. The second reading must give the same number of rows under gapless section numbers.
 */
#include "monitor/monitor_settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/unicode_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

TEST(KvMonSettings, RowsWithTheirDefaultsAndAWriteThatReadsBack) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("kvmon.ini"));
  QByteArray text =
      "[Config]\nInterval=120\nSysTray=1\nCount=40\n"
      "[Monitor00]\nDirectory=/data/a\nBackupTask=/t/a.buj\n"
      "[Monitor01]\nBackupTask=/t/skipped.buj\n"
      "[Monitor02]\nDirectory=/data/c\nEnabled=0\nQuiet=1\nErrorPrompt=1\nWatches=6\n"
      "FilterMode=1\nFilter=[abc\n";
  // Both %1 marks are filled by the one arg call, so section Monitor07 names the folder /data/n07.
  for (int i = 3; i < 40; ++i)
    text += QStringLiteral("[Monitor%1]\nDirectory=/data/n%1\n")
                .arg(i, 2, 10, QLatin1Char('0'))
                .toUtf8();
  ASSERT_TRUE(WriteTestFile(file, text));
  TMonTasks rows;
  const auto ini = TUnicodeIniFile::CreateForRead(file);
  const TMonitorSettings settings =
      ReadMonitorSettings(ini, QStringLiteral("/docs/Korvane/"), rows);
  EXPECT_EQ(settings.Interval, 120u);
  EXPECT_TRUE(settings.SysTray);
  EXPECT_EQ(settings.JobDir, QStringLiteral("/docs/Korvane/"));
  // A section without a folder is skipped, and no more than 32 rows are made.
  ASSERT_EQ(rows.size(), size_t(kMaxMonitoredFolders));
  // The rows come from Monitor00 and from Monitor02 to Monitor32, 1 + 31 = 32 of them, so LastDir
  // is /data/n32.
  EXPECT_EQ(settings.LastDir, rows.back()->Dir);
  const TMonTask& a = *rows[0];
  EXPECT_TRUE(a.Enabled);
  // The section has no Watches key, so these two options are the default 17.
  EXPECT_EQ(a.Watches, (TWatchOptions{TWatchOption::woFileName, TWatchOption::woLastWrite}));
  EXPECT_EQ(a.FileFilter.Mode(), TFilterMode::fmOff);
  EXPECT_TRUE(a.FileFilter.MatchesFilter(QStringLiteral("anything")));
  // Row 1 comes from Monitor02, as Monitor01 names no folder.
  const TMonTask& c = *rows[1];
  EXPECT_EQ(c.Dir, QStringLiteral("/data/c"));
  EXPECT_FALSE(c.Enabled);
  EXPECT_TRUE(c.Quiet && c.ErrorPrompt);
  EXPECT_EQ(c.Watches, (TWatchOptions{TWatchOption::woDirName, TWatchOption::woAttributes}));
  EXPECT_EQ(c.FileFilter.Mode(),
            TFilterMode::fmInclude);  // a refused mask leaves the filter usable
  EXPECT_TRUE(c.FileFilter.MatchesFilter(QStringLiteral("x.doc")));

  auto out = TUnicodeIniFile::CreateForWrite(file, false);
  WriteMonitorSettings(out, settings, rows);
  out.Destroy();
  TMonTasks back;
  const auto again = TUnicodeIniFile::CreateForRead(file);
  ReadMonitorSettings(again, QString(), back);
  ASSERT_EQ(back.size(), rows.size());
  // The 32 rows are renumbered 00 to 31, so the old Monitor32 must be gone.
  EXPECT_FALSE(again.SectionExists(QStringLiteral("Monitor32")));
  EXPECT_EQ(back[1]->Watches, c.Watches);
  EXPECT_EQ(back[1]->FileFilter.Mode(), TFilterMode::fmInclude);
  EXPECT_FALSE(back[1]->Enabled);
}

}  // namespace
