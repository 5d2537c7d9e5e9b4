/*
 * Checks the shortcut and schedule values built for restore, verify and cleanup tasks. The
 * arguments are not compared as text but fed back through the command-line parser, so the writer
 * and the reader of the options are tested against each other.
 */
#include "app/tool_task_links.h"

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "foundation/process_execution.h"
#include "platform/testing/qt_printers.h"

namespace {

// Each kind's shortcut starts korvane on the task file in the kind's mode without the
// start screen, and its scheduled task runs the kind, never a backup.
TEST(ToolTaskLinksTest, EachKindStartsItsOwnRunHidden) {
  // The blank in the folder name makes the path depend on its quotes when the arguments are split.
  const QString task = QStringLiteral("/home/me/My Tasks/Weekly.rsj");
  struct Case {
    TToolKind kind;
    TKvAction action;
    const char* link;
    const char* description;
    // A pointer to the flag the kind has to set, so one loop body can test a different member per
    // row.
    bool TCommandLine::*mode;
  } const cases[] = {
      {TToolKind::kRestore, TKvAction::paRestore, "Kv-Rest-Weekly", "Restore: Weekly",
       &TCommandLine::RestTask},
      {TToolKind::kVerify, TKvAction::paVerify, "Kv-Ver-Weekly", "Verify: Weekly",
       &TCommandLine::VerifyTask},
      {TToolKind::kCleanup, TKvAction::paCleanup, "Kv-Clean-Weekly", "Cleanup: Weekly",
       &TCommandLine::CleanTask},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(ToolScheduleAction(c.kind), c.action);
    const TToolShortcut s = ToolShortcutOf(c.kind, task, false);
    EXPECT_EQ(s.linkName, QString::fromLatin1(c.link));
    EXPECT_EQ(s.description, QString::fromLatin1(c.description));
    TCommandLine cmd;
    for (const QString& field : SplitCommandLine(s.arguments))
      ParseOption(cmd, field, [](int) { return 1; });
    // The path arrives with its quotes still on, so the expected text carries them too.
    EXPECT_EQ(cmd.CmdTasks, u'"' + task + u'"');
    EXPECT_TRUE(cmd.*c.mode);
    EXPECT_TRUE(cmd.NoSplash);
    // Catches an option that the shortcut writes but the parser does not know.
    EXPECT_TRUE(cmd.UnknownOptions.isEmpty());
  }
}

TEST(ToolTaskLinksTest, TheQuestionSaysWhetherAShortcutIsReplaced) {
  const QString task = QStringLiteral("/t/Weekly.vfj");
  EXPECT_EQ(ToolShortcutOf(TToolKind::kVerify, task, false).question,
            QStringLiteral("Verify task\r\nCreate desktop shortcut for \"Weekly\"?"));
  EXPECT_EQ(ToolShortcutOf(TToolKind::kVerify, task, true).question,
            QStringLiteral("Verify task\r\nReplace existing desktop shortcut \"Kv-Ver-Weekly\"?"));
}

}  // namespace
