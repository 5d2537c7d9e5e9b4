// The status window of a prompting run's scan: its title, one status line for every
// folder the scan enters (in the run's own words for each kind of backup), and the
// running count of what was found; a cancel there ends the run with exit code 5.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/zip_write.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "tools/cleanup_run.h"
#include "tools/restore_run.h"
#include "tools/testing/recording_tool_ui.h"

namespace {

// Runs real restore and cleanup jobs on a scratch folder, with a recording window in place of the
// real one, and compares the titles, lines and counts it collected.
class ScanStatus : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Three nested folders with one file each, so the expected lines and the count of 3 can be
    // read off directly.
    for (const char* f : {"bk/a.txt", "bk/sub/b.txt", "bk/sub/deep/c.txt"}) Write(f, f);
  }
  QString Path(const QString& rel) const { return m_dir.Path(rel); }
  void Write(const QString& rel, const QString& text) {
    ASSERT_TRUE(m_dir.Write(rel, text.toUtf8()));
  }
  // The member is first written under plain/, outside the scanned zips/ folder, so the loose file
  // does not add to the count.
  void Zip(const QString& rel, const QString& member) {
    Write("plain/" + member, member);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Path(rel)).absolutePath()));
    TZipWrite zip(Path(rel), Path("plain"), QByteArray(), 0, 4096);
    zip.AddFile(Path("plain/" + member), member, true);
    zip.WriteDirectory();
  }
  TRestoreServices Services() {
    TRestoreServices services;
    services.ui = &m_ui;
    services.toolUi = &m_toolUi;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    return services;
  }
  // The extra keys continue the [Restore] section, so they must come before any further section
  // header. The prompting interaction is what brings up the status window.
  void Restore(const QString& extra) {
    Write("r.rsj", "[Restore]\nOrigin=0\nOverwrite=0\nDestDir=" + Path("out") + "\n" + extra);
    TRestoreRun run(Services());
    StartRestoreJob(run, Path("r.rsj"), 0, 0, TInteraction::iaPrompt);
    m_exitCode = run.ExitCode();
  }

  TScratchDir m_dir;
  TQuietRunUi m_ui;
  TRecordingToolUi m_toolUi;
  int m_exitCode = -1;
};

TEST_F(ScanStatus, EachFolderOfARestoreGetsItsLine) {
  Restore("Source=" + Path("bk") + "\n");
  EXPECT_EQ(m_toolUi.Titles, QStringList{"Scanning directories"});
  // The starting folder is shown with a trailing slash, the folders below it without one.
  EXPECT_EQ(m_toolUi.Lines, (QStringList{Path("bk/"), Path("bk/sub"), Path("bk/sub/deep")}));
  EXPECT_EQ(m_toolUi.Info, "Found: 3 files");
  EXPECT_EQ(m_toolUi.Closed, 1);
}

// Both archives are called set.zip, each in its own folder. Mode 1 finds the two of them from the
// one source path and counts one member in each; mode 2 reads just the named archive, giving 1
// file in the singular.
TEST_F(ScanStatus, ArchivesPerFolderNameTheDirectoryASingleArchiveItsFile) {
  Zip("zips/set.zip", "one.txt");
  Zip("zips/sub/set.zip", "two.txt");
  Restore("Source=" + Path("zips/set.zip") + "\nRestoreMode=1\n");
  EXPECT_EQ(m_toolUi.Titles, QStringList{"Scanning directories"});
  EXPECT_EQ(m_toolUi.Lines,
            (QStringList{"Directory: " + Path("zips/"), "Directory: " + Path("zips/sub")}))
      << m_toolUi.Lines.join('\n').toStdString();
  EXPECT_EQ(m_toolUi.Info, "Found: 2 files");

  // Clears the first run's records. The object is assigned in place, so the address that Services
  // hands out stays the same.
  m_toolUi = TRecordingToolUi();
  Restore("Source=" + Path("zips/set.zip") + "\nRestoreMode=2\n");
  EXPECT_EQ(m_toolUi.Titles, QStringList{"Scanning zip archive"});
  EXPECT_EQ(m_toolUi.Lines, QStringList{"File: set.zip"});
  EXPECT_EQ(m_toolUi.Info, "Found: 1 file");
}

TEST_F(ScanStatus, EachFolderOfACleanupGetsItsLine) {
  Write("c.cuj", "[Cleanup]\nDirectory=" + Path("bk") + "\nMode=0\nTimeCount=1\n");
  TCleanupRun run(Services());
  StartCleanupJob(run, Path("c.cuj"), 0, 0, TInteraction::iaPrompt);
  EXPECT_EQ(m_toolUi.Titles, QStringList{"Scanning directories"});
  // Unlike in a restore, the subfolder lines of a cleanup end with a slash.
  EXPECT_TRUE(m_toolUi.Lines.contains(Path("bk/sub/"))) << m_toolUi.Lines.join('\n').toStdString();
  EXPECT_TRUE(m_toolUi.Lines.contains(Path("bk/sub/deep/")))
      << m_toolUi.Lines.join('\n').toStdString();
  EXPECT_EQ(m_toolUi.Info, "Found: 3 files");
  // The newly written file is counted by the scan but must not be deleted.
  EXPECT_TRUE(QFile::exists(Path("bk/a.txt")));
}

// The stop is set before the run starts. The window must still be closed once, and no file may
// have reached the destination, although Overwrite=0 would let it be written.
TEST_F(ScanStatus, ACancelInTheStatusWindowEndsTheRunWithFive) {
  m_toolUi.StopAtLine = 1;
  Restore("Source=" + Path("bk") + "\n");
  EXPECT_EQ(m_exitCode, 5);
  EXPECT_EQ(m_toolUi.Closed, 1);
  EXPECT_FALSE(QFile::exists(Path("out/a.txt")));
}

}  // namespace
