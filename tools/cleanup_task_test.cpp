/*
 * Checks the reading, conversion and writing of clean-up tasks by way of small task files written
 * to a temporary folder. Most tests load a few keys and compare the fields that result. The round
 * trip also has the saved file read by iconv and by Python's configparser, so that an error shared
 * by the program's own writer and reader would still show.
 */
#include "tools/cleanup_task.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tools/testing/tool_task_file_fixture.h"

namespace {

class CleanupTaskFile : public TToolTaskFileTest {
 protected:
  // section is placed directly under the [Cleanup] header, so it holds bare keys; more has to open
  // with a header of its own, or its keys would fall into Cleanup too.
  TCleanupTask Load(const QString& section, const QString& more = QString()) {
    return CleanupTask(Write("t.cuj", "[Cleanup]\n" + section + "\n" + more), m_program, kToday);
  }
};

TEST_F(CleanupTaskFile, MissingKeysReadTheirDefaults) {
  // The count is given to keep the older-format conversion out of the way; without it the default
  // mode 2 would turn the count into 4.
  const TCleanupTask t = Load("TimeCount=2");
  EXPECT_EQ(t.AgeMode, 2);
  EXPECT_EQ(t.TypesMode, kTypesAll);
  EXPECT_EQ(t.Subject, kCleanFiles);
  EXPECT_TRUE(t.Compressed);
  EXPECT_TRUE(t.IgnoreEnc);
  EXPECT_FALSE(t.FreeSpace);
  EXPECT_EQ(t.SpaceSize, 104857600);
  EXPECT_TRUE(t.SpaceSizeValid);
  EXPECT_EQ(t.SyncMode, kCleanSyncOff);
  EXPECT_FALSE(t.UseRecycler);
  EXPECT_TRUE(t.EmptyDirs);
  EXPECT_TRUE(t.EmptyRoot);
  EXPECT_EQ(t.BakSec.Selection, TSecSelections{});
  EXPECT_EQ(t.BakSec.FileSuffix, "bak");
  EXPECT_EQ(t.SyncSec.DirPrefix, "sync~");
  EXPECT_EQ(t.SecOptions, 4102);
  EXPECT_EQ(t.Filter, "*");
  // The identifier comes from the fixture's program settings through the default task. As DriveId
  // is missing, the row keeps it, and the second pass for the placeholder adds no further "?".
  EXPECT_EQ(t.DriveIdent, "Drv?");
  EXPECT_EQ(t.Date, kToday);
  EXPECT_EQ(t.EditStatus, TEditStatus::esSaved);
}

TEST_F(CleanupTaskFile, OlderTasksWithoutCountAreConverted) {
  struct TCase {
    int mode;
    int newMode;
    int count;
  } cases[] = {{1, 2, 1}, {2, 2, 4}, {3, 3, 6}, {4, 4, 1}, {0, 0, 1}, {5, 5, 1}, {6, 6, 1}};
  // Mode 1 is the one case whose mode changes as well, from days to weeks; 0, 5 and 6 go through
  // the default branch.
  for (const TCase& c : cases) {
    const TCleanupTask t = Load(QStringLiteral("Mode=%1\nTimeCount=0").arg(c.mode));
    EXPECT_EQ(t.AgeMode, c.newMode) << c.mode;
    EXPECT_EQ(t.TimeCount, c.count) << c.mode;
  }
  // A count other than 0 marks the newer format, so three months must not become the six that mode
  // 3 would get without one.
  const TCleanupTask kept = Load("Mode=3\nTimeCount=2");
  EXPECT_EQ(kept.AgeMode, 3);
  EXPECT_EQ(kept.TimeCount, 2);
}

TEST_F(CleanupTaskFile, SpaceSizeInDecimalHexOrUnits) {
  struct TCase {
    const char* text;
    qint64 size;
    bool valid;
  } cases[] = {
      {"1000", 1000, true},
      {"0x100000", 1048576, true},
      {"0X10", 16, true},
      {"2 MiB", 2097152, true},
      {"0", 0, true},
      {"-5", kDefaultSpaceSize, false},
      {"lots", kDefaultSpaceSize, false},
      {"0xZZ", kDefaultSpaceSize, false},
  };
  // 0x100000 is 1048576, and 2 MiB is twice that. "-5" is a proper number refused for its sign,
  // whereas "0xZZ" is neither a number nor a size; both must fall back to the default and be
  // marked invalid.
  for (const TCase& c : cases) {
    const TCleanupTask t =
        Load(QStringLiteral("TimeCount=1\nSpaceSize=%1").arg(QString::fromLatin1(c.text)));
    EXPECT_EQ(t.SpaceSize, c.size) << c.text;
    EXPECT_EQ(t.SpaceSizeValid, c.valid) << c.text;
  }
}

TEST_F(CleanupTaskFile, SecOptionsBits) {
  EXPECT_EQ(DecodeSecOptions(4102).Count, 6);
  EXPECT_EQ(DecodeSecOptions(4102).Unit, 1);
  EXPECT_FALSE(DecodeSecOptions(4102).On);
  const TSecAge years{999, 2, true};
  // 65536 + 8192 + 999 = 74727: the highest count allowed still fits its 12 bits and does not
  // spill into the unit.
  EXPECT_EQ(EncodeSecOptions(years), 0x10000 | 0x2000 | 999);
  const TSecAge back = DecodeSecOptions(EncodeSecOptions(years));
  EXPECT_EQ(back.Count, 999);
  EXPECT_EQ(back.Unit, 2);
  EXPECT_TRUE(back.On);
  EXPECT_EQ(EncodeSecOptions({6, 1, false}), kDefaultSecOptions);
}

TEST_F(CleanupTaskFile, ReadingRules) {
  EXPECT_EQ(Load("TimeCount=1\nSendMail=1").MailMode, TMailMode::mmNone);
  EXPECT_EQ(Load("TimeCount=1\nSendMail=2", "[Mail]\nSMTP=mx\nRecipients=a@b\n").MailMode,
            TMailMode::mmError);
  EXPECT_EQ(Load("TimeCount=1\nDriveId=Disk").DriveIdent, "Disk?");
  EXPECT_EQ(Load("TimeCount=1\nDate=garbage").Date, kToday);
  // The underscore right after %bdate% is what must be found as the date separator. BakFiles and
  // SyncDirs set one bit in different sets, which shows that the selection rows do not mix the two
  // kinds.
  const TCleanupTask sec = Load("TimeCount=1\nBakFiles=1\nBakSuffix=%bdate%_x\nSyncDirs=1");
  EXPECT_EQ(sec.BakSec.Selection, TSecSelections{TSecSelection::ssFiles});
  EXPECT_EQ(sec.SyncSec.Selection, TSecSelections{TSecSelection::ssDirs});
  EXPECT_EQ(sec.BakSec.BDateSeparator, u'_');
}

TEST_F(CleanupTaskFile, RoundTripReadableByOtherReaders) {
  TCleanupTask t = DefaultCleanupTask(m_program, kToday);
  t.Directory = QString::fromUtf8("/b/Übung");
  t.AgeMode = 3;
  t.TimeCount = 7;
  t.Subject = kCleanSecurityCopies;
  t.TypesMode = kTypesExcept;
  t.TypeList = "doc,txt";
  t.FreeSpace = true;
  // Larger than 32 bits can hold, so a size cut to an int anywhere on the way to the file and back
  // would show.
  t.SpaceSize = 5'000'000'000;
  t.SyncMode = kCleanSyncFolder;
  t.SyncDir = "/orig";
  t.UseRecycler = true;
  t.EmptyRoot = false;
  t.SecOptions = EncodeSecOptions({3, 2, true});
  t.BakSec.Selection = {TSecSelection::ssDirs};
  t.UserAccount = "u";
  t.UserPwd = "pw";
  const QString path = m_dir.path() + "/c.cuj";
  QString error;
  ASSERT_TRUE(SaveCleanupTask(path, t, error)) << error.toStdString();

  const TCleanupTask back = CleanupTask(path, m_program, kToday);
  EXPECT_EQ(back.Directory, t.Directory);
  EXPECT_EQ(back.AgeMode, 3);
  EXPECT_EQ(back.TimeCount, 7);
  EXPECT_EQ(back.Subject, kCleanSecurityCopies);
  EXPECT_EQ(back.TypesMode, kTypesExcept);
  EXPECT_EQ(back.SpaceSize, 5'000'000'000);
  EXPECT_EQ(back.SyncDir, "/orig");
  EXPECT_TRUE(back.UseRecycler);
  EXPECT_FALSE(back.EmptyRoot);
  EXPECT_EQ(back.SecOptions, t.SecOptions);
  EXPECT_EQ(back.BakSec.Selection, t.BakSec.Selection);
  EXPECT_EQ(back.UserPwd, "pw");

  const TToolResult text = RunTool("iconv", {"-f", "UTF-16LE", "-t", "UTF-8", path});
  ASSERT_TRUE(text.ok()) << text.err.toStdString();
  // The literal is split because a hex escape takes in all hex digits that follow: the "b" of
  // "bung" would otherwise become part of \x9c.
  EXPECT_TRUE(
      text.out.contains("Directory=/b/\xc3\x9c"
                        "bung"));
  EXPECT_FALSE(text.out.contains("[Global]"));
  // interpolation=None keeps a "%" in a value from being expanded, and optionxform=str keeps the
  // case of the keys, which configparser would otherwise turn to lower case.
  const TToolResult py = RunPython(
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\nc.optionxform=str\n"
      "c.read(sys.argv[1],encoding='utf-16')\n"
      "s=c['Cleanup']\nprint(c['Unicode']['Program'],s['Mode'],s['TimeCount'],s['Subject'],s['"
      "SpaceSize'],"
      "s['SecOptions'],s['BakDirs'],s['BakFiles'],s['EmptyRoot'],s['UseRecycler'])\n",
      {path});
  ASSERT_TRUE(py.ok()) << py.err.toStdString();
  // 73731 is count 3 + unit 2 × 4096 + 65536 for on. The 1 and 0 after it are BakDirs and BakFiles
  // from a selection holding ssDirs alone.
  EXPECT_EQ(py.out.trimmed(), "Korvane 3 7 2 5000000000 73731 1 0 0 1");

  // A copy of the loaded task, which is esSaved, so esChanged afterwards can only come from the
  // failed save into a folder that does not exist.
  TCleanupTask bad = back;
  EXPECT_FALSE(SaveCleanupTask(m_dir.path() + "/none/c.cuj", bad, error));
  EXPECT_EQ(bad.EditStatus, TEditStatus::esChanged);
}

TEST_F(CleanupTaskFile, DerivedFromABackupTask) {
  const QString buj = Write("b.buj",
                            "[Global]\nDestination=/bk/%date%/x\nDriveId=Disk\n"
                            "[User]\nUsername=me\n");
  const TCleanupTask t = CleanUpNew(RealFileSystem(), buj, m_program, kToday);
  // Everything from the component with the placeholder on is cut, including the plain "x" behind
  // it.
  EXPECT_EQ(t.Directory, "/bk/");
  EXPECT_EQ(t.DriveIdent, "Disk?");
  EXPECT_EQ(t.Subject, kCleanFiles);
  EXPECT_EQ(t.UserAccount, "me");
  EXPECT_EQ(t.EditStatus, TEditStatus::esNew);
  // The fallback folder depends on the account running the test, so the test asks only that there
  // is one.
  EXPECT_FALSE(CleanUpNew(RealFileSystem(), m_dir.path() + "/none.buj", m_program, kToday)
                   .Directory.isEmpty());
}

}  // namespace
