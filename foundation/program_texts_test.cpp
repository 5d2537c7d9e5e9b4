/*
 * Checks the finished texts against fixed strings, mostly through tables whose rows pair an input
 * or a computed text with the expected one. English is the language throughout, except in the
 * second half of the ordinals test, where a local object switches to German. Several expectations
 * rest on program-wide state, such as the date patterns, the title and the log setting; the log
 * mode test changes that state and puts it back. The task file tests turn INI text into a
 * TMemIniFile through their fixture and compare the summaries made from it.
 */
#include "foundation/program_texts.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/date_format.h"
#include "foundation/mem_ini_file.h"
#include "foundation/program_info.h"
#include "foundation/program_state.h"
#include "foundation/system_services.h"
#include "foundation/testing/german_texts.h"
#include "foundation/translate.h"
#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

TEST(ProgramTexts, ResultTextsOfExitCodes) {
  // The index is the exit code. 0 and 7 lie just outside the codes with a text of their own, so
  // both ends fall back to "Unexpected error!".
  const char* const expected[] = {
      "Unexpected error!",           "Task not found!",
      "Destination path not found!", "Source directory not found!",
      "Errors during backup!",       "The backup was aborted by the user or due to an error!",
      "Invalid task configuration!", "Unexpected error!"};
  for (int code = 0; code <= 7; ++code) EXPECT_EQ(BackupResultText(code), expected[code]) << code;
}

TEST(ProgramTexts, InteractionModeTests) {
  using enum TInteraction;
  // iaQuietError answers true to both tests, since nobody is asked but errors are still put to the
  // user; iaDelay and iaNone answer false to both.
  for (TInteraction m : {iaPrompt, iaDelay, iaQuiet, iaErrorPrompt, iaQuietError, iaNone}) {
    EXPECT_EQ(IsQuietMode(m), m == iaQuiet || m == iaQuietError);
    EXPECT_EQ(IsErrorPromptMode(m), m == iaPrompt || m == iaErrorPrompt || m == iaQuietError);
  }
}

TEST(ProgramTexts, SmallTexts) {
  // actual is computed while the table is built, so every function has already run before the
  // first comparison.
  struct TCase {
    QString actual;
    const char* expected;
  };
  // Hour, minute and second have one digit, so a missing leading zero would show; day 14 cannot
  // pass for a month, so swapped fields would show too.
  const TDateTime stamp = ToDateTime(QDate(2026, 12, 14), QTime(8, 5, 9));
  // Rows worth tracing: 0b1000101 has bits 0, 2 and 6, so Mon, Wed, Sun. Position 3 of "ab,cd,ef"
  // is the "c", so the item is "cd"; position 99 lies past the end and gives the last item. In
  // LogModeText the two low bits are the level: 0xC6 is level 2 with 4, 0x80 and 0x40, hence "Long
  // (SEP)". Bit 4 reads W at level 1, S at level 2 and nothing at level 3 (0x87), and level 0
  // drops the letters altogether (0xC4).
  const TCase cases[] = {
      {DirErrorMessage(3), "Directory \"%s\" not found!"},
      {DirErrorMessage(5), "Error accessing directory: \"%s\""},
      {ActionDescription(false, false, false), "Copying of \"%s\" (%s) to \"%s\""},
      {ActionDescription(false, true, true), "Compressing and encrypting of \"%s\" (%s) to \"%s\""},
      {ActionDescription(true, false, true), "Decrypting of \"%s\" (%s) to \"%s\""},
      {ActionDescription(true, true, false), "Uncompressing of \"%s\" (%s) to \"%s\""},
      {ActionDescription(true, false, false), "Copying of \"%s\" (%s) to \"%s\""},
      {ActionHint(false, false), "is being copied"},
      {ActionHint(true, true), "is being compressed and encrypted"},
      {ActionHint(false, true), "is being encrypted"},
      {ActionHint(true, false), "is being compressed"},
      {FileCountStr(0, false), "No files"},
      {FileCountStr(1, true), " (1 file)"},
      {FileCountStr(12345, true), " (12,345 files)"},
      {CopyProgressStr(3, 4, 1024, 3 * 1024 * 1024), "3 of 4 files copied (1.00 KiB of 3.00 MiB)"},
      {CopyProgressStr(10000, 20000, 0, 1), "10,000 of 20,000 files copied (0 B of 1 B)"},
      {WeekdaysToStr(127), "Mon,Tue,Wed,Thu,Fri,Sat,Sun"},
      {WeekdaysToStr(0b1000101), "Mon,Wed,Sun"},
      {WeekdaysToStr(0), ""},
      {TimeStampToStr(0), "Invalid timestamp"},
      {TimeStampToStr(ToDateTime(QDate(2500, 1, 1))), "Invalid timestamp"},
      {TimeStampToStr(stamp), "2026-12-14 08:05:09"},
      {DateTimeToShortStr(stamp), "2026-12-14 08:05"},
      {DateTimeToShortStr(ToDateTime(QDate(1999, 12, 31))), ""},
      {DateSuffixStr(stamp), " ; 2026-12-14"},
      {DateSuffixStr(0), ""},
      {ExtensionDisplay(""), "<ohne>"},
      {ExtensionDisplay("."), "<ohne>"},
      {ExtensionDisplay(".tar"), "tar"},
      {IndentMark(3), "     -> "},
      {IndentMark(1), "      "},
      {ExtractListItem("ab,cd,ef", 3), "cd"},
      {ExtractListItem("ab,cd,ef", 0), "ab"},
      {ExtractListItem("ab,cd,ef", 99), "ef"},
      {TaskKindName({"/t/x.VFJ", "/t/y.buj"}), "Verify task"},
      {TaskKindName({"/t/x.rsj"}), "Restore task"},
      {TaskKindName({"/t/x.cuj"}), "Cleanup task"},
      {TaskKindName({"/t/x.buj"}), "Backup task"},
      {TaskKindName({}), "Backup task"},
      {AddOption("force"), " -force"},
      {AddOptionValue("mode", "full"), " -mode:full"},
      {AddOptionValue("ini", "/home/u/my \"s\".ini"), " \"-ini:/home/u/my \"\"s\"\".ini\""},
      {AddOptionNumber("xinst", 3), " -xinst:3"},
      {BackupModeName(2), "Differential"},
      {BackupModeName(0), "Update"},
      {SyncModeName(3), "Selected files, delete other"},
      {SyncModeName(9), "Off"},
      {DestinationModeText(1, 1000), "Separate files - Full original directory structure"},
      {DestinationModeText(5, 2LL << 30),
       "Zip archive(s) - Separated by root directory (<= 2 GiB)"},
      {DestinationModeText(4, 0), "Zip archive(s) - All files into one zip archive"},
      {LogModeText(0xC6), "Long (SEP)"},
      {LogModeText(0x45), "Short (WP)"},
      {LogModeText(0x87), "Verbose (E)"},
      {LogModeText(0xC4), "Off"},
      {LogModeText(2), "Long"},
  };
  // A failure names no row; the two printed texts have to identify it.
  for (const auto& c : cases) EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

// English takes its ending from the last digit except for 11, 12 and 13 of each hundred;
// German writes every ordinal with a full stop.
TEST(ProgramTexts, OrdinalsInEnglishAndGerman) {
  struct TCase {
    int n;
    const char* english;
    const char* german;
  };
  // 1013 leaves 13 after division by 100 and takes "th", while 1021 leaves 21 and goes by its last
  // digit to "st". A check for the numbers 11 to 13 alone would fail at 111, 112, 113 and 1013.
  const TCase cases[] = {
      {0, "no ", "kein "},         {1, "1st ", "1. "},          {2, "2nd ", "2. "},
      {3, "3rd ", "3. "},          {4, "4th ", "4. "},          {10, "10th ", "10. "},
      {11, "11th ", "11. "},       {12, "12th ", "12. "},       {13, "13th ", "13. "},
      {21, "21st ", "21. "},       {22, "22nd ", "22. "},       {23, "23rd ", "23. "},
      {100, "100th ", "100. "},    {101, "101st ", "101. "},    {102, "102nd ", "102. "},
      {111, "111th ", "111. "},    {112, "112th ", "112. "},    {113, "113th ", "113. "},
      {1013, "1013th ", "1013. "}, {1021, "1021st ", "1021. "},
  };
  // The English pass has to come before german is constructed, because the same calls give German
  // texts once it exists.
  for (const TCase& c : cases) EXPECT_EQ(OrdinalStr(c.n), c.english) << c.n;
  const TGermanTexts german;
  // Stops here if the German texts could not be built; otherwise each row below would report its
  // own mismatch.
  ASSERT_TRUE(german.Built());
  for (const TCase& c : cases) EXPECT_EQ(OrdinalStr(c.n), c.german) << c.n;
}

TEST(ProgramTexts, ProgramIdentity) {
  EXPECT_EQ(GetCaptionWithTask("", ""), "Korvane");
  // Only the file name with its extension reaches the caption, not the folder. In the neighbouring
  // cases an empty part also drops its separator or brackets.
  EXPECT_EQ(GetCaptionWithTask("Control Panel", "/home/u/tasks/Daily.buj"),
            "Korvane - Control Panel [Daily.buj]");
  EXPECT_EQ(GetCaptionWithTask("", "x.rsj"), "Korvane [x.rsj]");
  // Holds for a 64-bit process only, as do the titles below.
  EXPECT_EQ(BitnessSuffix(), " - 64-bit");
  EXPECT_EQ(ProgramTitleWithBuild(0), "Korvane - 64-bit");
  // The log header names four parts of the version, the mail's User-Agent three.
  EXPECT_EQ(ProgramTitleWithBuild(4),
            "Korvane - 64-bit (Version " + QString(kv::kVersionText) + ")");
  // Three dots mean four parts, which is why the whole version text is the right expectation for 4
  // above, and sections 0 to 2 for 3 below.
  EXPECT_EQ(QString(kv::kVersionText).count('.'), 3);
  EXPECT_EQ(ProgramTitleWithBuild(3),
            "Korvane - 64-bit (Version " + QString(kv::kVersionText).section('.', 0, 2) + ")");
  // The logon name differs between machines, so the expectation asks the system too.
  EXPECT_EQ(UserNameLine(), "User name: " + GetLoginName());
  EXPECT_TRUE(MakerNoticeLine().contains(ProgramState().ProductYears))
      << MakerNoticeLine().toStdString();
  EXPECT_TRUE(MakerNoticeAddress().startsWith(MakerNoticeLine() + "\r\n"));
}

TEST(ProgramTexts, LogModeBitsOfAKind) {
  // A reference, so each assignment below changes the program-wide setting itself.
  int& logMode = ProgramState().ProgramSettings.LogSettings.LogMode;
  // Put back at the end. The checks in between are EXPECT, not ASSERT: a failing ASSERT would
  // leave the test before that and pass the changed mode on to later tests.
  const int saved = logMode;
  logMode = 0x1FF;  // every kind, every option bit
  // 0x1FF & 0x47 is 0x47: the kind bits, 0x80 and 0x100 are masked out.
  EXPECT_EQ(GetLogModeBits(8), 0x47);
  logMode = 0x10 | 0x86;  // restore only, long with error summary
  // The setting is 0x96 and contains 16; 0x96 & 0x47 leaves 0x06, so the error summary bit 0x80 is
  // not passed on.
  EXPECT_EQ(GetLogModeBits(16), 0x06);
  EXPECT_EQ(GetLogModeBits(32), 0);
  logMode = saved;
}

TEST(ProgramTexts, ComparesDateTimeTexts) {
  EXPECT_EQ(CompareDateTimeStr("2026-12-14 08:00", "2026-12-13 09:00"), 1);
  // Missing seconds count as zero, so both texts name the same moment.
  EXPECT_EQ(CompareDateTimeStr("2026-12-13 09:00", "2026-12-13 09:00:00"), 0);
  // A date alone stands for midnight, one minute before the other text.
  EXPECT_EQ(CompareDateTimeStr("2026-12-13", "2026-12-13 00:01"), -1);
  // An unreadable text counts as 0, which lies before any date of 2026; two such texts are equal,
  // as the next check shows.
  EXPECT_EQ(CompareDateTimeStr("no date", "2026-12-13 09:00"), -1);
  EXPECT_EQ(CompareDateTimeStr("no date", ""), 0);
}

// Supplies task files made from INI text. Each test has its own fixture object and so its own
// temporary folder, which goes away with it.
class TaskFileTest : public ::testing::Test {
 protected:
  // Each call within a test writes to the same path, so a later task replaces the earlier file.
  TMemIniFile Task(const QByteArray& text) {
    const QString path = m_dir.filePath("task.buj");
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(WriteTestFile(path, text));
    return TMemIniFile(path);
  }
  QTemporaryDir m_dir;
};

TEST_F(TaskFileTest, SummarisesEnabledSourceFolders) {
  // One root file system and a USB stick labelled STICK at /media/usb.
  TFakeVolumeSystem volumes;
  // Links the label STICK to the device mounted at /media/usb, so that /media/usb/photos can
  // appear as ":STICK:/photos".
  volumes.Mount("/", "ext4", "/dev/sda1")
      .Mount("/media/usb", "vfat", "/dev/sdb1")
      .Label("STICK", "sdb1")
      .Flags("sdb1", {true, true, false});
  // Dir000 and Dir002 have no Enabled key and count as enabled; Dir001 is switched off and leaves
  // out both its line and its 99 files. Dir003 holds -1 in all counts: its path is listed but
  // nothing is added. Dir004 lies beyond DirCount=4 and is not read.
  const TMemIniFile task = Task(
      "[Global]\nDirCount=4\n"
      "[Dir000]\nSource=/home/u/docs/\nFileCount=10\nByteCountH=1\nByteCountL=-2147483648\n"
      "[Dir001]\nEnabled=0\nSource=/home/u/skip\nFileCount=99\nByteCountH=0\nByteCountL=5\n"
      "[Dir002]\nSource=/media/usb/photos\nVolume=STICK\nFileCount=5\nByteCountH=0\n"
      "ByteCountL=1000\n"
      "[Dir003]\nEnabled=1\nSource=/srv/never-scanned\nFileCount=-1\nByteCountH=-1\n"
      "ByteCountL=-1\n"
      "[Dir004]\nSource=/beyond/DirCount\nFileCount=7\n");
  // Files: 10 + 5 = 15. Bytes: the low half -2147483648 is taken as unsigned, 2 GiB, and the high
  // half 1 adds 4 GiB; the 1000 bytes of Dir002 vanish in the rounding to 6.00 GiB.
  EXPECT_EQ(TaskSummary(task, volumes),
            "  /home/u/docs\r\n  :STICK:/photos\r\n  /srv/never-scanned\r\n"
            "  15 files totaling 6.00 GiB");

  // Without byte counts the size is 0, but the file still counts.
  EXPECT_EQ(TaskSummary(Task("[Global]\nDirCount=1\n[Dir000]\nSource=/a\nFileCount=1\n"), volumes),
            "  /a\r\n  1 file totaling 0 B");
  EXPECT_EQ(TaskSummary(Task("[Global]\nDirCount=0\n"), volumes), "No directory specified!");
  EXPECT_EQ(TaskSummary(Task(""), volumes), "No directory specified!");
}

TEST_F(TaskFileTest, NamesTheBackupMode) {
  struct TCase {
    const char* global;
    const char* text;
  };
  // With ClearDest=1 the mode follows from ArchBit + 2 * UseArch: 1 is full, 2 differential, 3
  // incremental, 0 update; SyncMode in the first row has no effect. ClearDest=0, or a SyncMode
  // without ClearDest, leads to the synchronisation names, and an empty section to the backup mode
  // "Update".
  const TCase cases[] = {
      {"ClearDest=1\nArchBit=1\nUseArch=0\nSyncMode=2\n", "Backup mode: Full (new)"},
      {"ClearDest=1\nArchBit=0\nUseArch=0\n", "Backup mode: Update"},
      {"ClearDest=1\nArchBit=0\nUseArch=1\n", "Backup mode: Differential"},
      {"ClearDest=1\nArchBit=1\nUseArch=1\n", "Backup mode: Incremental"},
      {"ClearDest=0\nSyncMode=2\n", "Update/Synchronize - Selected files, retain other"},
      {"SyncMode=7\n", "Update/Synchronize - Off"},
      {"", "Backup mode: Update"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TaskModeSummary(Task(QByteArray("[Global]\n") + c.global)), QString::fromUtf8(c.text))
        << c.global;
}

}  // namespace
