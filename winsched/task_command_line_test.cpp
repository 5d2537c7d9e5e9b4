/*
 * Checks both directions between the dialog's values and a task's argument text. BuildOptions and
 * TaskArguments write text, ParseTaskArguments reads it back into values, and one test hands
 * written text to korvane's ParseCommandLine. Apart from the splitting test, the cases start from
 * Values(), so a member that a test does not set keeps its default, and several expected texts
 * depend on such defaults.
 */
#include "winsched/task_command_line.h"

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

// The folder ends with a slash and is the base for relative task names: "Daily.buj" is written as
// /home/me/Jobs/Daily.buj, and a path below it is read back without that part.
TTaskDialogValues Values(TKvAction action) {
  TTaskDialogValues v;
  v.KvAction = action;
  v.TaskFolder = QStringLiteral("/home/me/Jobs/");
  return v;
}

TEST(TaskCommandLine, BuildOptionsInOrder) {
  TTaskDialogValues restore = Values(TKvAction::paRestore);
  restore.Prompt = 2;
  restore.Priority = 2;
  // In these cases -wait is written only for the prompts delay and error (1 and 3), so it is
  // missing here.
  EXPECT_EQ(BuildOptions(restore, true),
            QStringLiteral(" -restore -hide -prompt:quiet -speed:fast"));

  TTaskDialogValues backup = Values(TKvAction::paBackup);
  backup.WaitSeconds = 10;
  EXPECT_EQ(BuildOptions(backup, true),
            QStringLiteral(" -force -startapp:scheduler -hide -prompt:delay -wait:10"));

  TTaskDialogValues all = Values(TKvAction::paCleanup);
  // -hide stands for NoSplash, which is on by default; with false it disappears from the text.
  all.NoSplash = false;
  all.Parallel = true;
  all.Prompt = 3;
  all.ErrActions = 6;
  all.Priority = 1;
  all.IniFile = QStringLiteral("/home/me/my k.ini");
  all.LogMode = 3;
  all.EndAction = 5;
  EXPECT_EQ(BuildOptions(all, true),
            QStringLiteral(" -clean -parallel -prompt:error -wait:3 -erractions:6 -speed:slow"
                           " \"-ini:/home/me/my k.ini\" -logmode:3 -end:restart"));
  EXPECT_FALSE(BuildOptions(all, false).contains(QStringLiteral("ini")));

  TTaskDialogValues schedule = Values(TKvAction::paSchedule);
  schedule.Prompt = 0;
  schedule.EndAction = 2;
  // Scheduling has no action switch, and its empty place leaves two spaces before -hide. End
  // action 2 becomes a -suspend option, whereas 5 above became -end.
  EXPECT_EQ(BuildOptions(schedule, true),
            QStringLiteral("  -hide -prompt:wait -suspend:hibernate"));
}

TEST(TaskCommandLine, TaskPartIsAbsoluteAndQuoted) {
  TTaskDialogValues v = Values(TKvAction::paBackup);
  v.Tasks = QStringLiteral("Daily.buj,\"/data/Other Jobs/Week.buj\"");
  v.UserOptions = QStringLiteral("-nosound");
  EXPECT_EQ(TaskArguments(v),
            QStringLiteral("/home/me/Jobs/Daily.buj \"/data/Other Jobs/Week.buj\"  -force "
                           "-startapp:scheduler -hide -prompt:delay -wait:3 -nosound"));
  TTaskDialogValues s = Values(TKvAction::paSchedule);
  s.Tasks = QStringLiteral("\"Weekly plan\",rest");
  // With paSchedule the entry is not a path: it gets no folder, and only the first of the list is
  // written.
  EXPECT_TRUE(TaskArguments(s).startsWith(QStringLiteral("\"Weekly plan\"  -hide")));
}

TEST(TaskCommandLine, ParseTable) {
  // Switches may start with "-" or "/", and shortened values such as sh or h are enough. In the
  // fourth row -suspend:h follows -end:po and the end action is 2. An unknown value, as in
  // -end:nothing, gives 0.
  const struct {
    const char* args;
    TKvAction action;
    int prompt;
    int end;
    const char* tasks;
    const char* user;
  } cases[] = {
      {R"(-force /q -x /startapp:scheduler "/home/me/Jobs/My Task.buj")", TKvAction::paBackup, 2, 0,
       R"("My Task.buj")", "-x"},
      {"/end", TKvAction::paBackup, 1, 3, "", ""},
      {"-end:sh -prompt:s", TKvAction::paBackup, 4, 4, "", ""},
      {"-end:po /restore -suspend:h", TKvAction::paRestore, 1, 2, "", ""},
      {"-end:nothing -prompt:e", TKvAction::paBackup, 3, 0, "", ""},
      {"/clean /home/me/other/a.cuj,x -sched -unknown:1", TKvAction::paCleanup, 1, 0,
       R"("/home/me/other/a.cuj,x")", "-unknown:1"},
      {"/verify /mode /home/me/Jobs/sub/v.vfj", TKvAction::paSchedule, 1, 0, "sub/v.vfj", ""},
  };
  for (const auto& c : cases) {
    TTaskDialogValues v = Values(TKvAction::paBackup);
    ParseTaskArguments(QString::fromUtf8(c.args), v);
    EXPECT_EQ(v.KvAction, c.action) << c.args;
    EXPECT_EQ(v.Prompt, c.prompt) << c.args;
    EXPECT_EQ(v.EndAction, c.end) << c.args;
    // A name with a space or a comma comes back quoted, since a bare comma would separate two
    // tasks.
    EXPECT_EQ(v.Tasks, QString::fromUtf8(c.tasks)) << c.args;
    EXPECT_EQ(v.UserOptions, QString::fromUtf8(c.user)) << c.args;
  }
}

TEST(TaskCommandLine, ParseNumbersAndFlags) {
  TTaskDialogValues v = Values(TKvAction::paPellusk);
  v.NoSplash = false;
  ParseTaskArguments(
      QStringLiteral("-force -hide -parallel -wait -logmode:2x -erractions:abc -speed:slow "
                     "\"-ini:/a b/k.ini\""),
      v);
  EXPECT_EQ(v.KvAction, TKvAction::paPellusk);
  EXPECT_TRUE(v.NoSplash);
  EXPECT_TRUE(v.Parallel);
  // A bare -wait gives 5 seconds, not the default of 3 seen in the written texts.
  EXPECT_EQ(v.WaitSeconds, 5);
  // Leading digits count: 2x gives 2, while abc has none and gives 0.
  EXPECT_EQ(v.LogMode, 2);
  EXPECT_EQ(v.ErrActions, 0);
  EXPECT_EQ(v.Priority, 1);
  EXPECT_EQ(v.IniFile, QStringLiteral("/a b/k.ini"));
}

// What the dialog writes, korvane's own parser reads back with the same values.
TEST(TaskCommandLine, KorvaneReadsWhatIsWritten) {
  TTaskDialogValues v = Values(TKvAction::paBackup);
  v.Tasks = QStringLiteral("Daily.buj,\"/data/Other Jobs/Week.buj\"");
  v.Parallel = true;
  v.Prompt = 3;
  v.WaitSeconds = 12;
  v.ErrActions = 5;
  v.Priority = 2;
  v.IniFile = QStringLiteral("/home/me/my k.ini");
  v.LogMode = 2;
  v.EndAction = 4;
  TCommandLine cmd;
  TOptionFileReader reader(QStringLiteral("/nowhere/"), [](const QString&) {});
  ASSERT_TRUE(
      ParseCommandLine(cmd, SplitTaskArguments(TaskArguments(v)), reader, [](int) { return 1; }));
  EXPECT_EQ(SplitTaskList(cmd.CmdTasks),
            QStringList({"/home/me/Jobs/Daily.buj", "/data/Other Jobs/Week.buj"}));
  EXPECT_TRUE(cmd.ForceTask);
  EXPECT_EQ(cmd.StartedBy, 1);
  EXPECT_TRUE(cmd.NoSplash);
  EXPECT_TRUE(cmd.BuParallel);
  EXPECT_EQ(cmd.InterActiveMode, TInteraction::iaErrorPrompt);
  EXPECT_EQ(cmd.Wt, 12);
  EXPECT_EQ(cmd.NoActionOnError, 5);
  EXPECT_EQ(cmd.BuThPr, TThreadPriority::tpHigher);
  EXPECT_EQ(cmd.IniName, QStringLiteral("/home/me/my k.ini"));
  EXPECT_EQ(cmd.Pm, 2);
  EXPECT_EQ(cmd.LogOffMode, TDownMode::dmShutdown);
  // An option written under a name that the parser does not know would turn up here.
  EXPECT_TRUE(cmd.UnknownOptions.isEmpty()) << cmd.UnknownOptions.join(u' ').toStdString();

  TTaskDialogValues r = Values(TKvAction::paRestore);
  r.Tasks = QStringLiteral("r.rsj");
  r.EndAction = 1;
  TCommandLine rc;
  ASSERT_TRUE(
      ParseCommandLine(rc, SplitTaskArguments(TaskArguments(r)), reader, [](int) { return 1; }));
  EXPECT_TRUE(rc.RestTask);
  // End action 1 lands in SuspendMode, whereas 4 above set LogOffMode.
  EXPECT_EQ(rc.SuspendMode, TSuspendMode::smStandby);
  EXPECT_EQ(rc.InterActiveMode, TInteraction::iaDelay);
}

TEST(TaskCommandLine, SplitKeepsShellTextLiteral) {
  // Nothing is expanded as a shell would do. Blanks outside quotes separate arguments, and a
  // doubled quote inside quotes gives one quote character.
  EXPECT_EQ(SplitTaskArguments(QStringLiteral(R"(  "/a b/$(rm x);y.buj"  -q "say ""hi""" )")),
            QStringList({"/a b/$(rm x);y.buj", "-q", "say \"hi\""}));
}

}  // namespace
