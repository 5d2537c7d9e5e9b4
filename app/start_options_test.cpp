/*
 * Checks the window options with two tables, one setting status style and instance on a fresh
 * TCommandLine, the other passing lists of raw parameters.
 */
#include "app/start_options.h"

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

TEST(StartOptionsTest, ProgressOnTopFollowsTheStatusOptionThenTheInstanceThenThePreference) {
  struct Case {
    TStatusStyle style;
    int instance;
    // nullopt is a result of its own here: it must not come back as false.
    std::optional<bool> onTop;
  } const cases[] = {
      {TStatusStyle::ssOnTop, 0, true},           {TStatusStyle::ssOnTop, 3, true},
      {TStatusStyle::ssNormal, 0, false},         {TStatusStyle::ssBehind, 0, false},
      {TStatusStyle::ssDefault, 2, false},        {TStatusStyle::ssDefault, 1, std::nullopt},
      {TStatusStyle::ssDefault, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    TCommandLine cmd;
    cmd.StatusStyle = c.style;
    cmd.KvInstance = c.instance;
    EXPECT_EQ(ProgressOnTopOf(cmd), c.onTop) << static_cast<int>(c.style) << ' ' << c.instance;
    // The instance number plays no part in this one, only the style.
    EXPECT_EQ(ProgressBehindOf(cmd), c.style == TStatusStyle::ssBehind);
  }
}

TEST(StartOptionsTest, NoScaleIsFoundAmongTheWordsOfTheCommandLine) {
  struct Case {
    // The cases cover both lead characters, upper case and a shortened keyword, and a path that
    // begins with "/" without being an option.
    QStringList args;
    bool noScale;
  } const cases[] = {
      {{"-noscale"}, true},          {{"/NOSCALE", "t.buj"}, true},
      {{"t.buj", "-nosc"}, true},    {{"-nos"}, false},  // "nosound", the earlier option
      {{"/home/me/noscale"}, false}, {{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AsksNoScale(c.args), c.noScale) << c.args.join(' ').toStdString();
}

}  // namespace
