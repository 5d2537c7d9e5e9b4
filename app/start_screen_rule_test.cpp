/*
 * Runs StartScreenHint over a table of starts, each made from a default TCommandLine that the
 * case's own function changes.
 */
#include "app/start_screen_rule.h"

#include <gtest/gtest.h>

#include "foundation/command_options.h"

TEST(StartScreenHint, HideSettingAndTasksLeaveTheScreenOut) {
  const struct {
    const char* name;
    // A lambda without captures converts to this plain pointer, so each case states just what
    // differs from a plain start.
    void (*set)(TCommandLine&);
    // The force and restore cases pass kStartBatch to show that running tasks outweighs the batch
    // hint.
    std::uint8_t flags;
    bool setting;
    // Compared with the untranslated text, so Tr has to return its source string here.
    const char* hint;
  } cases[] = {
      {"plain", [](TCommandLine&) {}, 0, false, "Starting Korvane"},
      {"auto", [](TCommandLine& c) { c.StartTask = true; }, kStartAuto, false, "Starting Korvane"},
      {"showlog", [](TCommandLine&) {}, kStartBatch, false, "Starting batch processing"},
      {"-hide", [](TCommandLine& c) { c.NoSplash = true; }, 0, false, ""},
      {"setting", [](TCommandLine&) {}, 0, true, ""},
      {"force", [](TCommandLine& c) { c.ForceTask = true; }, kStartBatch, false, ""},
      {"task", [](TCommandLine& c) { c.CmdTasks = "t.buj"; }, 0, false, ""},
      {"restore", [](TCommandLine& c) { c.RestTask = true; }, kStartBatch, false, ""},
      {"edit task",
       [](TCommandLine& c) {
         c.CmdTasks = "t.buj";
         c.DoEdit = true;
       },
       kStartEdit, false, "Starting Korvane"},
  };
  for (const auto& c : cases) {
    TCommandLine cmd;
    c.set(cmd);
    EXPECT_EQ(StartScreenHint(cmd, c.flags, c.setting), QString::fromLatin1(c.hint)) << c.name;
  }
}
