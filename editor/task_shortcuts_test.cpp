/*
 * Checks the shortcut texts against literal strings, so that a change in quoting, blanks or
 * numbering shows up here.
 */
#include "editor/task_shortcuts.h"

#include <gtest/gtest.h>

#include "foundation/auto_task.h"

TEST(TaskShortcuts, NamesDescriptionsAndArguments) {
  const QString daily = "/home/anna/Korvane/Daily files.buj";
  // The dollar sign, parentheses and blank must come through unchanged inside the quotes.
  const QString odd = "/home/anna/Korvane/$(week) x.buj";
  EXPECT_EQ(TaskShortcutName({daily}), "Kv-Bu-Daily files");
  EXPECT_EQ(TaskShortcutDescription({daily}), "Backup: Daily files");
  EXPECT_EQ(TaskShortcutDescription({daily, odd}), "Backup: Daily files, $(week) x");
  EXPECT_EQ(TaskShortcutArguments(daily, -1, " -hide"), "\"" + daily + "\" -force -hide");
  // With a schedule number the path must not appear at all.
  EXPECT_EQ(TaskShortcutArguments(daily, 3, " -hide"), "#3 -force -hide");
  EXPECT_EQ(MultiShortcutArguments({daily, odd}, " -prompt:quiet"),
            "\"" + daily + "\" \"" + odd + "\" -f -prompt:quiet");
}

TEST(TaskShortcuts, OnlySlotsWithATaskAreOffered) {
  std::vector<TAutoTask> slots;
  slots.emplace_back("/t/Daily.buj");
  // The empty slot in the middle proves that the numbers follow the slots, not the entries.
  slots.emplace_back(QString());
  slots.emplace_back("/t/Weekly photos.buj");
  EXPECT_EQ(AutoTaskItems(slots), "\"1: Daily\",\"3: Weekly photos\"");
  EXPECT_EQ(AutoTaskItems({}), "");
}
