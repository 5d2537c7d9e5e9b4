/*
 * Checks how a verify task is read from its file, written back and derived from a backup task
 * file. The fixture's Load writes keys below a Verify section and reads them through VerifyTask,
 * so each reading case shows what one set of keys changes in the defaults. The round trip also has
 * iconv and Python read the saved file, which tests the format without the program's own reader.
 * The derivation runs once for each destination layout from 0 to 7.
 */
#include "tools/verify_task.h"

#include <gtest/gtest.h>

#include "foundation/unicode_ini_file.h"
#include "platform/file_system.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "task/protected_text.h"
#include "tools/testing/tool_task_file_fixture.h"

namespace {

class VerifyTaskFile : public TToolTaskFileTest {
 protected:
  // The text in more follows on its own line, so it can open another section such as User. Of the
  // log mode 0x45 given here, a file without a LogFile key is expected to keep 0x05.
  TVerifyTask Load(const QString& section, const QString& more = QString()) {
    return VerifyTask(Write("t.vfj", "[Verify]\n" + section + "\n" + more), m_program, kToday,
                      0x45);
  }
};

TEST_F(VerifyTaskFile, MissingKeysReadTheirDefaults) {
  const TVerifyTask t = Load("");
  EXPECT_EQ(t.VerifyMode, kVerifySeparateFiles);
  EXPECT_TRUE(t.Origin);
  EXPECT_TRUE(t.UnCompress);
  EXPECT_FALSE(t.NoDecrypt);
  EXPECT_EQ(t.LogMode, 0x05);  // the given log mode's level bits
  EXPECT_EQ(t.Date, kToday);
  EXPECT_EQ(t.BakSec.DirPrefix, "bak~");
  EXPECT_EQ(t.SyncSec.FileSuffix, "sync");
  EXPECT_EQ(t.BakSec.Selection, (TSecSelections{TSecSelection::ssDirs, TSecSelection::ssFiles}));
  EXPECT_EQ(t.DriveIdent, "Drv?");
  EXPECT_EQ(t.Filter, "*");
  EXPECT_EQ(t.MailMode, TMailMode::mmNone);
  EXPECT_EQ(t.EditStatus, TEditStatus::esSaved);
}

TEST_F(VerifyTaskFile, ReadingRules) {
  // Each row holds keys, a test of the loaded task and a label for the failure message. A zip mode
  // stands only when Source names a zip: /b/dir with mode 1 falls back to 0, while /b/KV-*.ZIP
  // keeps 2 in spite of its capitals.
  struct TCase {
    const char* keys;
    std::function<bool(const TVerifyTask&)> holds;
    const char* what;
  } cases[] = {
      {"Source=/b/dir\nVerifyMode=1", [](auto& t) { return t.VerifyMode == 0; },
       "folder in a zip mode"},
      {"Source=/b/KV-*.ZIP\nVerifyMode=2", [](auto& t) { return t.VerifyMode == 2; }, "zip kept"},
      {"SendMail=1", [](auto& t) { return t.MailMode == TMailMode::mmNone; },
       "mail without recipients"},
      {"Date=nonsense", [](auto& t) { return t.Date == kToday; }, "bad date"},
      {"Regular=1\nFilter=(", [](auto& t) { return t.Filter == "."; }, "bad expression"},
      {"DriveId=Disk", [](auto& t) { return t.DriveIdent == "Disk?"; }, "drive id completed"},
      {"Origin=0\nDestDir=/ref", [](auto& t) { return !t.Origin && t.DestDir == "/ref"; },
       "chosen folder"},
      {"LogFile=2", [](auto& t) { return t.LogMode == 2; }, "log mode"},
  };
  for (const TCase& c : cases) EXPECT_TRUE(c.holds(Load(QString::fromLatin1(c.keys)))) << c.what;
  // The account's password is read only with a user name.
  const QString stored = ProtectPassword("pw");
  // The same protected text gives an empty password without a Username key and pw with one.
  EXPECT_EQ(Load("", "[User]\nPassword=" + stored).UserPwd, "");
  EXPECT_EQ(Load("", "[User]\nUsername=u\nPassword=" + stored).UserPwd, "pw");
}

TEST_F(VerifyTaskFile, RoundTripReadableByOtherReaders) {
  TVerifyTask t = DefaultVerifyTask(m_program, kToday, 3);
  t.Source = QString::fromUtf8("/b/Äpfel/KV-*.zip");
  t.ZipBase = "/b";
  t.VerifyMode = kVerifyZipPerFolder;
  t.Origin = false;
  t.DestDir = "/ref";
  t.AgeMode = 11;
  t.Date = QDate(2023, 12, 24);
  t.DefPwd = "secret";
  t.NoDecrypt = true;
  t.FilterMode = TFilterMode::fmExclude;
  t.Filter = "*.tmp";
  t.UserAccount = "u";
  t.UserPwd = "pw";
  const QString path = m_dir.path() + "/v.vfj";
  QString error;
  ASSERT_TRUE(SaveVerifyTask(path, t, error)) << error.toStdString();
  EXPECT_EQ(t.EditStatus, TEditStatus::esSaved);

  const TVerifyTask back = VerifyTask(path, m_program, kToday, 0);
  EXPECT_EQ(back.Source, t.Source);
  EXPECT_EQ(back.ZipBase, "/b");
  EXPECT_EQ(back.VerifyMode, kVerifyZipPerFolder);
  EXPECT_FALSE(back.Origin);
  EXPECT_EQ(back.AgeMode, 11);
  EXPECT_EQ(back.Date, t.Date);
  EXPECT_EQ(back.DefPwd, "secret");
  EXPECT_TRUE(back.NoDecrypt);
  EXPECT_EQ(back.Filter, "*.tmp");
  EXPECT_EQ(back.UserPwd, "pw");

  // Read as UTF-16LE, the umlaut must come out as the UTF-8 bytes c3 84. The plain password must
  // not occur, because the file holds its protected form.
  const TToolResult text = RunTool("iconv", {"-f", "UTF-16LE", "-t", "UTF-8", path});
  ASSERT_TRUE(text.ok()) << text.err.toStdString();
  EXPECT_TRUE(text.out.contains("Source=/b/\xc3\x84pfel/KV-*.zip"));
  EXPECT_FALSE(text.out.contains("secret"));
  // Without interpolation=None configparser would expand percent signs in values, and without
  // optionxform=str it would turn the keys to lower case.
  const TToolResult py = RunPython(
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\nc.optionxform=str\n"
      "c.read(sys.argv[1],encoding='utf-16')\n"
      "v=c['Verify']\nprint(c['Unicode']['Program'],v['VerifyMode'],v['Directory'],v['Origin'],v['"
      "Mode'],"
      "v['UnCompress'],v['NoDecrypt'],'Password' in v,v['Filter'])\n",
      {path});
  ASSERT_TRUE(py.ok()) << py.err.toStdString();
  // Directory holds ZipBase and Mode holds AgeMode; for the password only the presence of its key
  // is checked.
  EXPECT_EQ(py.out.trimmed(), "Korvane 1 /b 0 11 1 1 True *.tmp");
}

TEST_F(VerifyTaskFile, AFileThatCannotBeWrittenLeavesTheTaskChanged) {
  TVerifyTask t = DefaultVerifyTask(m_program, kToday, 0);
  t.EditStatus = TEditStatus::esChanged;
  QString error;
  // The parent folders do not exist, so the file cannot be created and the status must stay as it
  // was set above.
  EXPECT_FALSE(SaveVerifyTask(m_dir.path() + "/missing/folder/v.vfj", t, error));
  EXPECT_EQ(t.EditStatus, TEditStatus::esChanged);
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(VerifyTaskFile, DerivedFromEveryDestinationLayout) {
  // Each row uses the source /home/u/Data and the destination /bk. In layout 5 the location begins
  // with Data where the zip name has KV, and the part from the percent sign on becomes a star.
  // Layout 6 has the drive identifier Drv in the path.
  struct TCase {
    int destMode;
    const char* zipName;
    const char* location;
    const char* reference;  // empty: the source folders
    int verifyMode;
    const char* zipBase;
  } cases[] = {
      {0, "", "/bk", "", kVerifySeparateFiles, ""},
      {1, "", "/bk/home/u/Data", "/home/u/Data", kVerifySeparateFiles, ""},
      {2, "", "/bk", "/home/u/Data", kVerifySeparateFiles, ""},
      {3, "", "/bk", "/home/u", kVerifySeparateFiles, ""},
      {4, "KV-Zip", "/bk/KV-Zip.zip", "/", kVerifySingleZip, ""},
      {5, "KV-Zip-%date%", "/bk/Data-Zip-*.zip", "/home/u/Data", kVerifySingleZip, ""},
      {6, "Arc%date%.zip", "/bk/Drv/home/u/Data/Arc*.zip", "", kVerifyZipPerFolder, "/bk"},
      {7, "KV-Zip", "/bk/home/u/Data/KV-Zip.zip", "/home/u/Data", kVerifyZipPerFolder, "/bk"},
  };
  for (const TCase& c : cases) {
    const QString buj =
        Write("b.buj", QStringLiteral("[Global]\nDestination=/bk\nDestMode=%1\nCompress=1\n"
                                      "ZipName=%2\n[Dir000]\nSource=/home/u/Data\n")
                           .arg(c.destMode)
                           .arg(QString::fromLatin1(c.zipName)));
    const TVerifyTask t = VerifyNew(RealFileSystem(), buj, m_program, kToday);
    EXPECT_EQ(t.Source, c.location) << c.destMode;
    EXPECT_EQ(t.Origin, QString(c.reference).isEmpty()) << c.destMode;
    // With Origin set the reference is found through the source folders, so DestDir is left
    // unchecked.
    if (!t.Origin) {
      EXPECT_EQ(t.DestDir, c.reference) << c.destMode;
    }
    EXPECT_EQ(t.VerifyMode, c.verifyMode) << c.destMode;
    EXPECT_EQ(t.ZipBase, c.zipBase) << c.destMode;
    EXPECT_TRUE(t.UnCompress) << c.destMode;
    EXPECT_EQ(t.BuJobName, buj);
    EXPECT_EQ(t.EditStatus, TEditStatus::esNew);
  }
  EXPECT_EQ(VerifyZipName("KV-Zip-%date%"), "KV-Zip-*.zip");
  EXPECT_EQ(VerifyZipName("a.7z"), "a.7z.zip");
}

}  // namespace
