/*
 * Checks the log dialog's rules as round trips: a mode and name are read into a form, changed the
 * way the controls would change it, and written back. Expected modes are given in hex so that a
 * dropped bit can be read off directly. The functions under test are pure, so the tests share
 * nothing but the constant name kLog.
 */
#include "editor/log_dialog_rules.h"

#include <gtest/gtest.h>

namespace {

const QString kLog = QStringLiteral("task.log");

TEST(LogDialogRules, AModeSurvivesTheDialogUnchangedForEveryKindThatShowsItsBits) {
  // 0x1C6 is 0x100 for delete previous, 0x80 for the summary, 0x40 for print, 4 for bit 2 and
  // level 2. Where bit 2 is dropped, 4 is missing from the result, as in 0x1C6 to 0x1C2.
  const struct {
    int mode;
    TLogKind kind;
    int written;
  } cases[] = {
      {0x1C6, TLogKind::lkBackup, 0x1C6},   // long, skipped files, print, summary, delete previous
      {0x1C6, TLogKind::lkRestore, 0x1C6},  // skipped files hidden but kept
      {0x1C6, TLogKind::lkCleanup, 0x1C2},  // clean-up never keeps bit 2
      {0x1C7, TLogKind::lkBackup, 0x1C3},   // verbose drops bit 2
      {0x085, TLogKind::lkBackup, 0x005},   // short: no summary
      {0x204, TLogKind::lkBackup, 0x004},   // bits the dialog does not edit go
  };
  for (const auto& c : cases) {
    const TLogForm f = LogFormOf(c.mode, kLog, c.kind);
    EXPECT_EQ(LogModeFrom(f), c.written) << std::hex << c.mode << " kind " << int(c.kind);
  }
  EXPECT_EQ(LogModeFrom(LogFormOf(0x106, QString(), TLogKind::lkBackup)),
            0x006);  // default log: no bit 8
}

TEST(LogDialogRules, TheWarningBoxShowsPerLevelAndKind) {
  // None of these modes has bit 2 set, so the rows show that visibility depends on level and kind,
  // not on the tick. In the level 0 row the box counts as shown although OptionsShown is false.
  const struct {
    int level;
    TLogKind kind;
    bool shown, skipped, summary;
  } cases[] = {
      {1, TLogKind::lkBackup, true, false, false},   {1, TLogKind::lkRestore, true, false, false},
      {2, TLogKind::lkBackup, true, true, true},     {2, TLogKind::lkRestore, false, true, true},
      {2, TLogKind::lkFtpBackup, false, true, true}, {3, TLogKind::lkBackup, false, true, true},
      {1, TLogKind::lkCleanup, false, false, false}, {0, TLogKind::lkBackup, true, true, false},
  };
  for (const auto& c : cases) {
    const TLogView v = LogViewOf(LogFormOf(c.level, QString(), c.kind), c.kind);
    EXPECT_EQ(v.WarningShown, c.shown) << c.level << " " << int(c.kind);
    EXPECT_EQ(v.WarningIsSkipped, c.skipped) << c.level;
    EXPECT_EQ(v.SummaryShown, c.summary) << c.level;
    EXPECT_EQ(v.OptionsShown, c.level != 0);
  }
}

TEST(LogDialogRules, ChangingTheLevelUnticksTheWarningAndKeepsAShownSummary) {
  // 0x86 is summary, bit 2 and level 2. Level 3 still has a summary and keeps it; level 1 has
  // none, so only 0x01 is left.
  TLogForm f = LogFormOf(0x86, kLog, TLogKind::lkRestore);
  ChooseLogDialogLevel(f, 3);
  EXPECT_FALSE(f.Warning);
  EXPECT_TRUE(f.ErrSummary);
  ChooseLogDialogLevel(f, 1);
  EXPECT_FALSE(f.ErrSummary);
  EXPECT_EQ(LogModeFrom(f), 0x01);
}

TEST(LogDialogRules, TheNameGetsItsExtensionAndIsStoredRelativeToTheLogFolder) {
  // The folder is six levels deep, hence the six ".." steps for a log under /var.
  const QString folder = QStringLiteral("/home/u/.local/share/korvane/logs");
  const struct {
    const char *typed, *stored;
  } cases[] = {
      {"mine.txt", "mine.txt.log"},
      {"mine", "mine.log"},
      {"mine.LOG", "mine.LOG"},
      {"/home/u/.local/share/korvane/logs/sub/a.log", "sub/a.log"},
      {"/var/log/kv/a.log", "../../../../../../var/log/kv/a.log"},
      {"%dest%/a", "%dest%/a.log"},
  };
  for (const auto& c : cases) {
    TLogForm f;
    f.TaskLog = true;
    f.Name = QString::fromUtf8(c.typed);
    EXPECT_EQ(LogNameFrom(f, folder), QString::fromUtf8(c.stored)) << c.typed;
  }
}

TEST(LogDialogRules, TheDefaultLogAndTheProposalsPerKind) {
  TLogForm f = LogFormOf(0x102, kLog, TLogKind::lkVerify);
  EXPECT_TRUE(f.DelLog);
  UseDefaultLogFile(f);
  EXPECT_EQ(LogNameFrom(f, QStringLiteral("/l")), QString());
  EXPECT_EQ(LogModeFrom(f), 0x02);
  EXPECT_FALSE(LogViewOf(f, TLogKind::lkVerify).NameEnabled);
  // UseDefaultLogFile emptied the name, so the proposal for the kind appears here and not
  // "task.log".
  UseOwnLogFile(f, TLogKind::lkVerify);
  EXPECT_EQ(f.Name, QStringLiteral("V-%taskname%.log"));
  EXPECT_EQ(ProposedLogName(TLogKind::lkRestore), QStringLiteral("R-%taskname%.log"));
  EXPECT_EQ(ProposedLogName(TLogKind::lkCleanup), QStringLiteral("C-%taskname%.log"));
  EXPECT_EQ(ProposedLogName(TLogKind::lkFtpBackup), QStringLiteral("%taskname%.log"));
  EXPECT_EQ(GlobalLogForm(0x202, TLogKind::lkBackup).Name, QStringLiteral("%taskname%.log"));
  EXPECT_FALSE(GlobalLogForm(0x002, TLogKind::lkBackup).TaskLog);
}

TEST(LogDialogRules, TheFolderLineHidesForNamesPlacedElsewhere) {
  // The placeholder is matched without regard to case, and an empty name means the default log,
  // whose folder is shown.
  const struct {
    const char* name;
    bool shown;
  } cases[] = {{"", true}, {"a.log", true}, {"%DEST%/a.log", false}, {"/var/a.log", false}};
  for (const auto& c : cases)
    EXPECT_EQ(
        LogViewOf(LogFormOf(1, QString::fromUtf8(c.name), TLogKind::lkBackup), TLogKind::lkBackup)
            .FolderShown,
        c.shown)
        << c.name;
}

}  // namespace
