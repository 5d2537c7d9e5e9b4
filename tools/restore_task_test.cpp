/*
 * Checks how a restore task is read from its file, corrected, written back and derived from a
 * backup task file. Each test writes or saves a small ini file, fills a TRestoreTask from it and
 * compares the fields. Reading starts from DefaultRestoreTask with the fixture's program settings
 * and kToday, so defaults can be compared with known values. The round trip also has iconv and
 * Python read the saved file, because a mistake shared by the writer and the reader would cancel
 * itself out in a plain save and load.
 */
#include "tools/restore_task.h"

#include <gtest/gtest.h>

#include "foundation/unicode_ini_file.h"
#include "platform/file_system.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tools/testing/tool_task_file_fixture.h"

namespace {

class RestoreTask : public TToolTaskFileTest {
 protected:
  // The given keys land directly under the [Restore] header, and more follows after a line break,
  // so it must bring its own section headers. The task is filled with defaults before the file is
  // read, the same order the round trip uses.
  TRestoreTask Load(const QString& restoreSection, const QString& more = QString()) {
    TRestoreTask t = DefaultRestoreTask(m_program, kToday);
    LoadRestoreTask(Write("t.rsj", "[Restore]\n" + restoreSection + "\n" + more), t, m_program,
                    kToday);
    return t;
  }
};

// The file holds nothing but the section header, so the values come from the built-in defaults and
// the program's settings.
TEST_F(RestoreTask, MissingKeysReadTheirDefaults) {
  const TRestoreTask t = Load("");
  EXPECT_EQ(t.Overwrite, kOverwriteNone);
  EXPECT_EQ(t.DeltaTime, 2);
  EXPECT_EQ(t.UnCompress, kUnpackGzip);
  EXPECT_EQ(t.Date, kToday);
  EXPECT_TRUE(t.CreationTime);
  // A missing BakDirs or BakFiles key must not be taken for 0, because a stored 0 means selected.
  // Both selections therefore have to come out empty here.
  EXPECT_EQ(t.BakSec.Selection, TSecSelections{});
  EXPECT_EQ(t.SyncSec.Selection, TSecSelections{});
  EXPECT_EQ(t.BakSec.DirPrefix, "bak~");
  EXPECT_EQ(t.SyncSec.FileSuffix, "sync");
  EXPECT_EQ(t.DriveIdent, "Drv?");
  EXPECT_EQ(t.Filter, "*");
  EXPECT_EQ(t.MailMode, TMailMode::mmNone);
}

TEST_F(RestoreTask, LegacyAndCorrectionRules) {
  struct TCase {
    const char* keys;
    std::function<bool(const TRestoreTask&)> holds;
    const char* what;
  } cases[] = {
      {"SourceDir=/b\nDestDir=/d", [](auto& t) { return t.Source == "/b" && t.DestDir == "/d"; },
       "SourceDir"},
      {"DestDir=/d", [](auto& t) { return t.Source.isEmpty() && t.DestDir.isEmpty(); },
       "no source"},
      {"Source=/b/dir\nRestoreMode=2", [](auto& t) { return t.RestoreMode == 0; },
       "folder in zip mode"},
      {"Source=/b/a.ZIP\nRestoreMode=1", [](auto& t) { return t.RestoreMode == 1; }, "zip kept"},
      {"Timespan=0", [](auto& t) { return t.DeltaTime == 2; }, "zero tolerance"},
      {"Timespan=-5", [](auto& t) { return t.DeltaTime == 2; }, "negative tolerance"},
      {"Timespan=1", [](auto& t) { return t.DeltaTime == 1; }, "tolerance 1"},
      {"BakDirs=0\nBakFiles=1",
       [](auto& t) {
         // The stored flags are inverted: BakDirs=0 selects the folders and BakFiles=1 leaves the
         // files out.
         return t.BakSec.Selection.contains(TSecSelection::ssDirs) &&
                !t.BakSec.Selection.contains(TSecSelection::ssFiles);
       },
       "bak dirs"},
      {"SendMail=1", [](auto& t) { return t.MailMode == TMailMode::mmNone; },
       "mail without server"},
      {"Date=nonsense", [](auto& t) { return t.Date == kToday; }, "bad date"},
      {"Regular=1\nFilter=(", [](auto& t) { return t.Filter == "."; }, "bad expression"},
      {"Filter=[a", [](auto& t) { return t.Filter == "*"; }, "bad mask"},
      {"Filter=*.txt|*.doc", [](auto& t) { return t.Filter == "*.txt|*.doc"; }, "masks"},
      {"DriveId=Disk", [](auto& t) { return t.DriveIdent == "Disk?"; }, "drive id completed"},
  };
  // The row's label is printed on failure, since the loop would otherwise not show which rule
  // broke.
  for (const TCase& c : cases) EXPECT_TRUE(c.holds(Load(QString::fromLatin1(c.keys)))) << c.what;
  // With a server and recipients present the mail mode survives, in contrast to the SendMail=1 row
  // above, which has neither and falls back to no mail.
  const TRestoreTask mail = Load("SendMail=2", "[Mail]\nSMTP=mx\nRecipients=a@b\n");
  EXPECT_EQ(mail.MailMode, TMailMode::mmError);
}

// The values differ from the defaults, so a key that is not written or not read back shows up as a
// default. The umlaut in the source proves that the text encoding holds.
TEST_F(RestoreTask, RoundTripReadableByOtherReaders) {
  TRestoreTask t = DefaultRestoreTask(m_program, kToday);
  t.Source = QString::fromUtf8("/b/Äpfel");
  t.DestDir = "/restore";
  t.Overwrite = kOverwriteOlder;
  t.AgeMode = 6;
  t.TimeCount = 3;
  t.Date = QDate(2023, 12, 24);
  t.SyncMode = true;
  t.DefPwd = "secret";
  t.BakSec.Selection = {TSecSelection::ssFiles};
  t.FilterMode = TFilterMode::fmInclude;
  t.Filter = "*.txt";
  t.DeltaTime = 7;
  t.UserAccount = "u";
  t.UserPwd = "pw";
  const QString path = m_dir.path() + "/r.rsj";
  SaveRestoreTask(path, t);

  TRestoreTask back = DefaultRestoreTask(m_program, kToday);
  LoadRestoreTask(path, back, m_program, kToday);
  EXPECT_EQ(back.Source, t.Source);
  EXPECT_EQ(back.Overwrite, kOverwriteOlder);
  EXPECT_EQ(back.AgeMode, 6);
  EXPECT_EQ(back.Date, t.Date);
  EXPECT_TRUE(back.SyncMode);
  EXPECT_EQ(back.DefPwd, "secret");
  EXPECT_EQ(back.BakSec.Selection, t.BakSec.Selection);
  EXPECT_EQ(back.Filter, "*.txt");
  EXPECT_EQ(back.FilterMode, TFilterMode::fmInclude);
  EXPECT_EQ(back.DeltaTime, 7);
  EXPECT_EQ(back.UserPwd, "pw");

  // iconv and Python read the file; the passwords are stored protected.
  const TToolResult text = RunTool("iconv", {"-f", "UTF-16LE", "-t", "UTF-8", path});
  // A failed tool run stops the test here, as the checks on its output would say nothing about the
  // file.
  ASSERT_TRUE(text.ok()) << text.err.toStdString();
  EXPECT_TRUE(text.out.contains("Source=/b/\xc3\x84pfel"));
  EXPECT_FALSE(text.out.contains("secret"));
  // The leading line break ties the match to the start of a line. The text does not tell which
  // section the key is in; the Python check below looks for it in Restore.
  EXPECT_TRUE(text.out.contains("\nPassword="));
  // Interpolation is off so that a percent sign in a value is read as plain text, and
  // optionxform=str keeps the letter case of the keys.
  const TToolResult py = RunPython(
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\nc.optionxform=str\n"
      "c.read(sys.argv[1],encoding='utf-16')\n"
      "r=c['Restore']\nprint(c['Unicode']['Program'],r['Overwrite'],r['Mode'],r['BakDirs'],r['"
      "BakFiles'],"
      "'Password' in r,r['Filter'])\n",
      {path});
  ASSERT_TRUE(py.ok()) << py.err.toStdString();
  // After the program name come Overwrite 1 (when older), Mode 6 (the AgeMode set above), BakDirs
  // 1 (not selected) and BakFiles 0 (selected), following the inverted flags.
  EXPECT_EQ(py.out.trimmed(), "Korvane 1 6 1 0 True *.txt");

  // Without a fixed password no Password key, and the account's password is empty.
  back.DefPwd.clear();
  back.UserPwd.clear();
  // Saving goes over the file that still holds the fixed password, so the writer has to remove the
  // old key and not merely skip it.
  SaveRestoreTask(path, back);
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(path);
  EXPECT_FALSE(ini.ValueExists("Restore", "Password"));
  // The fallback "x" tells the two cases apart: an empty result means the key is there without a
  // value, while a missing key would give "x".
  EXPECT_EQ(ini.ReadString("User", "Password", "x"), "");
}

// The rows run one backup folder, /home/u/docs, through the layouts 0 to 7. In mode 1 the source
// path repeats the folder below /bk, and in mode 3 the destination is its parent. Modes 4 and 5
// give a single archive, named after ZipName or after the folder; modes 6 and 7 give archives per
// folder.
TEST_F(RestoreTask, DerivedFromEachBackupLayout) {
  struct TCase {
    int destMode;
    const char* source;
    const char* dest;  // empty: restore to origin
    int restoreMode;
  } cases[] = {
      {0, "/bk/", "", 0},
      {1, "/bk/home/u/docs", "/home/u/docs", 0},
      {2, "/bk/", "/home/u/docs", 0},
      {3, "/bk/", "/home/u", 0},
      {4, "/bk/Set.zip", "/", 2},
      {5, "/bk/docs.zip", "/home/u/docs", 2},
      {6, "/bk/Drv/home/u/docs/Set.zip", "", 1},
      {7, "/bk/home/u/docs/Set.zip", "/home/u/docs", 1},
  };
  for (const TCase& c : cases) {
    const QString buj = Write("t.buj", QStringLiteral("[Global]\nDestination=/bk\nDestMode=%1\n"
                                                      "ZipName=Set\nCompress=1\nCompressAsZip=1\n"
                                                      "[Dir000]\nSource=/home/u/docs\n")
                                           .arg(c.destMode));
    const TRestoreTask t = DeriveRestoreTask(RealFileSystem(), buj, m_program, kToday);
    EXPECT_EQ(t.Source, QString::fromLatin1(c.source)) << c.destMode;
    EXPECT_EQ(t.DestDir, QString::fromLatin1(c.dest)) << c.destMode;
    // An empty dest in the row stands for a restore to the origin, so the flag must be set exactly
    // when DestDir is empty.
    EXPECT_EQ(t.Origin, *c.dest == 0) << c.destMode;
    EXPECT_EQ(t.RestoreMode, c.restoreMode) << c.destMode;
    // The comparison is for equality, so the gzip bit must be off when the backup packs as zip.
    EXPECT_EQ(t.UnCompress, kUnpackZip);
    EXPECT_EQ(t.BuJobName, buj);
  }
  // A zip name with a placeholder is cut before it; gzip copies unpack as gzip.
  const QString buj =
      Write("p.buj", "[Global]\nDestination=/bk/%date%\nCompress=1\n[Dir000]\nSource=/s\n");
  // From /bk/%date% the part /bk/ remains, as the expanded folder name is not known from the task
  // file alone. CompressAsZip is absent here, which leaves gzip.
  const TRestoreTask t = DeriveRestoreTask(RealFileSystem(), buj, m_program, kToday);
  EXPECT_EQ(t.Source, "/bk/");
  EXPECT_EQ(t.UnCompress, kUnpackGzip);
}

}  // namespace
