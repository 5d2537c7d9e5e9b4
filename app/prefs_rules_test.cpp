// The preferences' conversions between what the dialog shows and what is stored.
#include "app/prefs_rules.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(PrefsRules, SizesAndMarginsConvertBothWays) {
  EXPECT_EQ(BufferKiB(4194304), 4096);
  EXPECT_EQ(BufferBytes(128), 131072);
  EXPECT_EQ(MarginStored(1.5), 150);
  EXPECT_EQ(MarginStored(0.015), 2);  // rounded, not cut
  EXPECT_DOUBLE_EQ(MarginCm(150), 1.5);
}

TEST(PrefsRules, EmptyFieldsTakeTheirDefaults) {
  EXPECT_EQ(TextOrDefault(QString(), "bak"), QStringLiteral("bak"));
  EXPECT_EQ(TextOrDefault(QStringLiteral("old"), "bak"), QStringLiteral("old"));
}

TEST(PrefsRules, FileTypesLoseTheirDot) {
  const struct {
    const char* typed;
    const char* entry;
  } cases[] = {{".TXT", "TXT"}, {"txt", "txt"}, {"", "<ohne>"}, {".", "<ohne>"}, {"..a", ".a"}};
  for (const auto& c : cases)
    EXPECT_EQ(FileTypeEntry(QString::fromLatin1(c.typed)), QString::fromLatin1(c.entry)) << c.typed;
}

TEST(PrefsRules, LogModeIsRebuiltFromWhatTheDialogShows) {
  const auto view = [](int level, bool taskLog, bool deleteOld, bool print, bool printEnabled,
                       bool option) {
    TLogModeView v;
    v.level = level;
    v.taskLog = taskLog;
    v.deleteOld = deleteOld;
    v.print = print;
    v.printEnabled = printEnabled;
    v.option = option;
    v.restore = true;
    return v;
  };
  const struct {
    TLogModeView v;
    int mode;
  } cases[] = {
      {view(2, true, true, true, true, true), 2 + 4 + 0x10 + 0x40 + 0x100 + 0x200},
      // Off keeps neither the task's own log, its deletion nor the option; printing
      // that may be ticked stays as it is.
      {view(0, true, true, true, true, true), 0x10 + 0x40},
      // Printing that may not be ticked is not stored; verbose has no option.
      {view(3, false, false, true, false, true), 3 + 0x10},
      // Deleting old entries belongs to the task's own log only.
      {view(1, false, true, false, true, true), 1 + 4 + 0x10},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildLogMode(c.v), c.mode) << c.mode;
  // What is stored shows again as it was.
  for (const int mode : {57, 2 + 4 + 0x10 + 0x40 + 0x100 + 0x200, 0x38})
    EXPECT_EQ(BuildLogMode(SplitLogMode(mode)), mode) << mode;
  EXPECT_FALSE(SplitLogMode(0x40).printEnabled);
}

TEST(PrefsRules, UpdateSettingsChangeWithTheCheckOrTheProxy) {
  TKvStartSettings a;
  a.CheckUpdates = true;
  TKvStartSettings b = a;
  b.NoSplashScreen = true;
  EXPECT_FALSE(UpdateSettingsChanged(a, b));
  b.ProxySettings.Password = QStringLiteral("x");
  EXPECT_TRUE(UpdateSettingsChanged(a, b));
  b = a;
  b.CheckUpdates = false;
  EXPECT_TRUE(UpdateSettingsChanged(a, b));
}

TEST(PrefsRules, CustomColoursKeepSixteenEntries) {
  EXPECT_EQ(AddCustomColor(QString(), 0xA0FFFF, 0), QStringLiteral("ColorA=a0ffff"));
  // A colour already there stays; a free entry is taken first.
  EXPECT_EQ(AddCustomColor(QStringLiteral("ColorA=0000ff"), 0xFF, 1),
            QStringLiteral("ColorA=0000ff"));
  EXPECT_EQ(AddCustomColor(QStringLiteral("ColorA=0000ff,ColorB=FFFFFFFF"), 0x10, 1),
            QStringLiteral("ColorA=0000ff,ColorB=000010"));
  QStringList full;
  for (int i = 0; i < 16; ++i)
    full << QStringLiteral("Color%1=%2")
                .arg(QChar(static_cast<char16_t>(u'A' + i)))
                .arg(i, 6, 16, QLatin1Char('0'));
  const QStringList after = AddCustomColor(full.join(u','), 0x123456, 1).split(u',');
  ASSERT_EQ(after.size(), 16);
  EXPECT_EQ(after[1], QStringLiteral("ColorB=123456"));
  EXPECT_EQ(after[0], full[0]);
}

}  // namespace
