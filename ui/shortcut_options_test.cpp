#include "ui/shortcut_options.h"

#include <gtest/gtest.h>

namespace {

QString RoundTrip(const QString& options) {
  TShortcutChoices choices;
  ParseShortcutOptions(options, choices);
  return ShortcutOptionsText(choices);
}

TEST(ShortcutOptionsTest, OptionsReadAndWrittenBack) {
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      // Defaults: the status closes by itself, no splash screen.
      {"", " -prompt:delay -hide"},
      // Shown options become controls; the rest is kept in its order; the mask set from
      // the input is written before the kept options.
      {"/prompt:error /end:shutdown /erractions:3 /ini:X",
       " -prompt:error -hide -end:shutdown -erractions:3 -ini:X"},
      {"-prompt:silent", " -prompt:silent -hide"},
      {"-hide", " -prompt:delay -hide"},
      // Abbreviated names and values, the first value in test order winning.
      {"/p:q /e:l", " -prompt:quiet -hide -end:logoff"},
      {"/pr:w /su:h", " -prompt:wait -hide -suspend:hibernate"},
      {"/end:s", " -prompt:delay -hide -end:shutdown"},
      // Unknown or empty values are consumed without effect.
      {"/end:sleep /prompt:", " -prompt:delay -hide"},
      // Items that are no option are dropped.
      {"task.buj /parallel", " -prompt:delay -parallel -hide"},
      // With parallel runs the action stays changeable: no "noaction".
      {"/noaction /parallel", " -prompt:delay -parallel -hide"},
      {"/noaction", " -prompt:delay -hide -noaction"},
      // A quoted item with a blank is one item, and is quoted again when kept.
      {"\"/ini:/home/anna/My Settings/k.ini\" /nosound",
       " -prompt:delay -hide \"-ini:/home/anna/My Settings/k.ini\" -nosound"},
      // A mask that is no number stays as it came.
      {"/erractions:x", " -prompt:delay -hide -erractions:x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoundTrip(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(ShortcutOptionsTest, ReadingTwiceKeepsTheKeptOptionsOnce) {
  TShortcutChoices choices;
  ParseShortcutOptions(QStringLiteral("/ini:a"), choices);
  ParseShortcutOptions(QStringLiteral("/ini:b"), choices);
  EXPECT_EQ(choices.Kept, QStringLiteral(" -ini:b"));
}

TEST(ShortcutOptionsTest, EveryChoiceHasItsOption) {
  TShortcutChoices choices;
  choices.Hide = false;
  choices.Changeable = false;
  for (int p = 0; p < kShortcutPromptCount; ++p) {
    choices.Prompt = static_cast<TShortcutPrompt>(p);
    for (int a = 0; a < kShortcutActionCount; ++a) {
      choices.Action = static_cast<TShortcutAction>(a);
      TShortcutChoices back;
      ParseShortcutOptions(ShortcutOptionsText(choices), back);
      EXPECT_EQ(back.Prompt, choices.Prompt);
      EXPECT_EQ(back.Action, choices.Action);
      EXPECT_FALSE(back.Changeable);
      EXPECT_TRUE(back.Kept.isEmpty());
    }
  }
}

}  // namespace
