/*
 * Checks the scheduled-task rules with literal arguments, trigger counts and bytes. Only the
 * search for a task needs a scheduler, which works on an in-memory backend filled by the test; the
 * other tests call the functions directly, three of them over tables of cases that name the
 * failing row in the message.
 */
#include "app/scheduled_task_rules.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "winsched/testing/memory_task_backend.h"

namespace {

TEST(ScheduledTaskRules, ArgumentsNameTheirTaskFiles) {
  // The quoted path holds a blank, so it shows that quotes keep an item whole. /hide is a known
  // option word, while /x/Week.buj is a path.
  const QString args =
      QStringLiteral("-force \"/home/u/My Jobs/Daily.buj\" /x/Week.buj /hide -prompt:quiet");
  EXPECT_TRUE(ArgumentsNameTask(args, QStringLiteral("/home/u/my jobs/DAILY.buj")));
  // A path begins with "/" too; only a word that names an option is one.
  EXPECT_TRUE(ArgumentsNameTask(args, QStringLiteral("/x/Week.buj")));
  // Options are skipped before the comparison, so even an exact match in the text returns false.
  EXPECT_FALSE(ArgumentsNameTask(args, QStringLiteral("/hide")));
  EXPECT_FALSE(ArgumentsNameTask(args, QStringLiteral("-force")));
  // Only the file below /j loses its folder; the one elsewhere keeps its full path.
  EXPECT_EQ(TaskFilesOfArguments(QStringLiteral("-force \"/j/a b.buj\" \"/other/c.buj\""),
                                 QStringLiteral("/j")),
            QStringLiteral("a b.buj,/other/c.buj"));
}

TEST(ScheduledTaskRules, FindsTheTaskThatStartsThisProgram) {
  TMemoryTaskBackend backend;
  const auto put = [&backend](const QString& name, const QString& program, const QString& args) {
    TWinTask task(std::make_shared<TDefinitionData>());
    TWinTaskAction& action = task.NewAction(TWinTaskActionType::taExec);
    action.SetPath(program);
    action.SetArguments(args);
    backend.Put(name, task.XmlText());
  };
  // A names the same task file but starts another program, so the search has to pass it and return
  // 1 for B.
  put(QStringLiteral("A"), QStringLiteral("/usr/bin/other"), QStringLiteral("-force /j/d.buj"));
  put(QStringLiteral("B"), QStringLiteral("/opt/korvane"), QStringLiteral("-force \"/j/d.buj\""));
  TWinTaskScheduler scheduler(backend);
  ASSERT_EQ(scheduler.Init(), 0);
  // The program is given by name alone although B stores a full path, and the capital D checks
  // that case is ignored.
  EXPECT_EQ(
      GetSchedIndex(scheduler.TaskFolder(), QStringLiteral("korvane"), QStringLiteral("/j/D.buj")),
      1);
  EXPECT_EQ(
      GetSchedIndex(scheduler.TaskFolder(), QStringLiteral("korvane"), QStringLiteral("/j/e.buj")),
      -1);
  EXPECT_EQ(GetSchedIndex(nullptr, QStringLiteral("korvane"), QStringLiteral("/j/d.buj")), -1);
}

TEST(ScheduledTaskRules, CountsAndButtons) {
  EXPECT_EQ(ScheduleCountText(QStringLiteral("T"), 0), QStringLiteral("T: No schedule"));
  EXPECT_EQ(ScheduleCountText(QStringLiteral("T"), 1), QStringLiteral("T: 1 schedule"));
  EXPECT_EQ(ScheduleCountText(QStringLiteral("T"), 3), QStringLiteral("T: 3 schedules"));
  EXPECT_EQ(ScheduleNumberText(1, false), QStringLiteral("Schedule 2: (Disabled)"));
  // Previous and next need a neighbour on their side, remove just one trigger; the middle one of
  // three allows all of them.
  const struct {
    int count, current;
    bool previous, next, remove;
  } cases[] = {{0, 0, false, false, false},
               {1, 0, false, false, true},
               {2, 0, false, true, true},
               {2, 1, true, false, true},
               {3, 1, true, true, true}};
  for (const auto& c : cases) {
    const TTriggerButtons b = TriggerButtons(c.count, c.current);
    EXPECT_EQ(b.previous, c.previous) << c.count << ' ' << c.current;
    EXPECT_EQ(b.next, c.next) << c.count << ' ' << c.current;
    EXPECT_EQ(b.remove, c.remove) << c.count << ' ' << c.current;
  }
}

// The ways to scheduled tasks are usable only while the scheduler answers; otherwise
// the page button's hint gives the reason of the failed connection.
TEST(ScheduledTaskRules, SchedulerControlsFollowTheConnection) {
  // The status matters only in the rows that are not ready, where it selects the second line of
  // the hint.
  const struct {
    bool ready;
    HRESULT status;
    bool enabled;
    const char* hint;
  } cases[] = {
      {true, kHrOk, true, "Use systemd user timers"},
      {false, kHrServiceNotRunning, false,
       "Error on connecting to the systemd user manager:\r\nThe systemd user manager is "
       "not running."},
      {false, kHrAccessDenied, false,
       "Error on connecting to the systemd user manager:\r\nAccess is denied."},
  };
  for (const auto& c : cases) {
    const TSchedulerControls controls = SchedulerControls(c.ready, c.status);
    EXPECT_EQ(controls.enabled, c.enabled) << c.hint;
    EXPECT_EQ(controls.pageHint, QString::fromUtf8(c.hint));
  }
}

// Each encoding of the export writes the same text in its own bytes: the Unicode ones
// behind their byte-order mark, ASCII with "?" for what it cannot hold.
TEST(ScheduledTaskRules, ExportedXmlInEachEncoding) {
  // The first special character takes two bytes in UTF-8 and the second three, but each is one
  // UTF-16 unit, so ASCII turns each into one question mark.
  const QString xml = QStringLiteral("<a>\u00e4\u20ac</a>");
  EXPECT_EQ(ExportEncodingNames(), QStringList({"Unicode", "UTF-8", "ANSI", "ASCII"}));
  const struct {
    TExportEncoding encoding;
    QByteArray bytes;
  } cases[] = {
      {TExportEncoding::kUnicode, QByteArray::fromHex("fffe3c0061003e00e400ac203c002f0061003e00")},
      {TExportEncoding::kUtf8, QByteArray::fromHex("efbbbf3c613ec3a4e282ac3c2f613e")},
      {TExportEncoding::kAnsi, QByteArray::fromHex("3c613ec3a4e282ac3c2f613e")},
      {TExportEncoding::kAscii, QByteArray("<a>?\?</a>")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExportedXml(xml, c.encoding), c.bytes) << static_cast<int>(c.encoding);
}

}  // namespace
