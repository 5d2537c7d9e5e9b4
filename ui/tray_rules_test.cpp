/*
 * Compares the tray decisions with literal texts, icon names and click results. The hint test
 * covers the slot forms and the length limit, the menu test the numbering around an empty slot,
 * and the click test sends a table of states through both click functions. The expected hints
 * start with ProgramTitleWithBuild, so they follow the program's own title.
 */
#include "ui/tray_rules.h"

#include <gtest/gtest.h>

#include "foundation/program_texts.h"
#include "platform/testing/qt_printers.h"

namespace {

// Gives 16 slots, the first ones filled up to used and the rest built from an empty path. The menu
// test relies on the task name being the file's base name, such as t4 for /tasks/t4.buj.
std::vector<TAutoTask> Slots(int used) {
  std::vector<TAutoTask> slots;
  for (int i = 0; i < 16; ++i)
    slots.emplace_back(i < used ? QStringLiteral("/tasks/t%1.buj").arg(i + 1) : QString());
  return slots;
}

TEST(TrayRules, TaskHint) {
  const QString head = ProgramTitleWithBuild(3) + QStringLiteral("\r\nBackup task: ");
  EXPECT_EQ(BuildTaskHint(QStringLiteral("Backup task"), QString()), head);
  EXPECT_EQ(BuildTaskHint(QStringLiteral("Backup task"), QStringLiteral("#3")),
            head + QStringLiteral("\r\n- Automatic backup 3: "));
  // No number, zero and an unreadable number end in the same branch: SlotNumber gives -1, 0 and
  // -1, none of them above 0.
  for (const char* all : {"#", "#0", "#x"})
    EXPECT_EQ(BuildTaskHint(QStringLiteral("Backup task"), QString::fromLatin1(all)),
              head + QStringLiteral("\r\n- all Automatic backups"));
  EXPECT_EQ(BuildTaskHint(QStringLiteral("Backup task"), QStringLiteral("one,\"two words\"")),
            head + QStringLiteral("\r\n- one\r\n- two words"));

  // Names of 40 characters: the last one that still fits below 245 is followed by " ff.".
  const QString name(40, QLatin1Char('n'));
  QStringList names;
  // Ten names need 10 * (40 + 4) = 440 characters, so the list is cut whatever the title's length.
  for (int i = 0; i < 10; ++i) names << name;
  const QString hint = BuildTaskHint(QStringLiteral("Backup task"), names.join(u','));
  EXPECT_TRUE(hint.endsWith(name + QStringLiteral(" ff."))) << hint.toStdString();
  EXPECT_LT(hint.size() - 4, 245);
  // Without the four characters of " ff." this is the length at which the loop stopped; one more
  // name would have reached the limit.
  EXPECT_GE(hint.size() - 4 + name.size(), 245);
}

TEST(TrayRules, ProgressInfoAndLimits) {
  EXPECT_EQ(ProgressInfoText(QString(), QString(), 5), QStringLiteral(" - 5%"));
  EXPECT_EQ(ProgressInfoText(QString(), QStringLiteral("Docs"), 50),
            QStringLiteral("\r\nDocs - 50%"));
  EXPECT_EQ(ProgressInfoText(QStringLiteral("Copy"), QStringLiteral("Docs"), 100),
            QStringLiteral(" - Copy\r\nDocs - 100%"));
  EXPECT_EQ(CutTrayText(QString(300, QLatin1Char('x')), kBalloonTextLimit).size(), 255);
  EXPECT_EQ(CutTrayText(QStringLiteral("short"), kTrayTipLimit), QStringLiteral("short"));
}

TEST(TrayRules, IconsAndFrames) {
  int frame = 1;
  QStringList seen;
  // Starting from 1, seven steps pass the wrap once: 5 is followed by (5 + 1) % 6 = 0.
  for (int i = 0; i < 7; ++i) seen << FrameIconName(u'B', frame = NextIconFrame(frame));
  EXPECT_EQ(seen, QStringList({"BM2", "BM3", "BM4", "BM5", "BM0", "BM1", "BM2"}));
  EXPECT_EQ(IdleIconName(u'R'), QStringLiteral("RIC"));
  EXPECT_EQ(QStringList({TrayIconName(0), TrayIconName(1), TrayIconName(2), TrayIconName(7)}),
            QStringList({"BIC", "BICA", "BICB", "BIC"}));
}

TEST(TrayRules, StartBackupsMenu) {
  std::vector<TAutoTask> slots = Slots(12);
  slots[4] = TAutoTask(QString());  // an empty slot in between keeps the numbers
  const std::vector<TTaskMenuEntry> entries = TaskMenuEntries(slots);
  // 12 filled slots less the emptied one, plus the entry for all slots, make 12.
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_EQ(entries[0].tag, 0);
  EXPECT_EQ(entries[4].text, QStringLiteral("4 - t4"));
  // The emptied slot 5 has no entry, so index 5 holds slot 6; before the gap index and slot number
  // agree, after it they differ by one.
  EXPECT_EQ(entries[5].text, QStringLiteral("6 - t6"));
  EXPECT_EQ(entries[9].text, QStringLiteral("a - t10"));
  EXPECT_EQ(entries[11].text, QStringLiteral("c - t12"));
  EXPECT_EQ(entries[11].tag, 12);

  QString list, name;
  EXPECT_TRUE(TaskOfMenuTag(0, slots, list, name));
  EXPECT_EQ(list + u'|' + name, QStringLiteral("#0|all"));
  EXPECT_TRUE(TaskOfMenuTag(16, slots, list, name));
  EXPECT_EQ(list, QStringLiteral("#16"));
  EXPECT_TRUE(TaskOfMenuTag(10, slots, list, name));
  EXPECT_EQ(list + u'|' + name, QStringLiteral("#10|t10"));
  EXPECT_FALSE(TaskOfMenuTag(17, slots, list, name));
  EXPECT_FALSE(TaskOfMenuTag(-1, slots, list, name));
}

TEST(TrayRules, Clicks) {
  using enum TTrayClick;
  // Rows with several flags pin the order of the tests. In the first, quiet must win over
  // taskActive; in the second a left click restores, while a right click, which ignores
  // progressMinimized, brings the run forward. Flags left out keep their default false.
  struct Case {
    TTrayState state;
    TTrayClick left, right;
  } const cases[] = {
      {{.quiet = true, .taskActive = true}, kToggleProgress, kToggleProgress},
      {{.progressMinimized = true, .taskActive = true}, kRestore, kProgressToFront},
      {{.taskActive = true, .mainVisible = true}, kProgressToFront, kProgressToFront},
      {{.mainVisible = true,
        .ownWindowFirst = true,
        .keepInBackground = true,
        .windowsVisible = true},
       kToBackground,
       kAskReset},
      {{.mainVisible = true,
        .ownWindowFirst = true,
        .keepInBackground = true,
        .modalOrProgressInUse = true,
        .windowsVisible = true,
        .messageOpen = true},
       kToFront,
       kToFront},
      {{.mainVisible = true, .ownWindowFirst = true, .windowsVisible = true}, kToFront, kAskReset},
      {{.mainVisible = true, .keepInBackground = true, .windowsVisible = true},
       kToFront,
       kAskReset},
      {{}, kShowInfo, kMenu},
      {{.batchWithoutEnd = true}, kNothing, kNothing},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(LeftClickAction(cases[i].state), cases[i].left);
    EXPECT_EQ(RightClickAction(cases[i].state), cases[i].right);
  }
}

}  // namespace
