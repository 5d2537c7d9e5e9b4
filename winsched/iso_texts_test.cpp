/*
 * Checks the ISO date, zone and duration conversions, the reading of digit runs and the unquoting
 * of paths, partly through tables of input and expected result. Tests whose results depend on the
 * local time zone first set one with TTimeZoneScope, so they do not vary with the machine. At
 * builds the expected local values.
 */
#include "winsched/iso_texts.h"

#include <gtest/gtest.h>

#include "foundation/date_format.h"
#include "platform/testing/scoped_env.h"
#include "winsched/testing/time_zone_scope.h"

namespace {

TDateTime At(int y, int mo, int d, int h, int mi, int s) {
  return ToDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(IsoTexts, SecondsToDurationIsWhole) {
  // The values sit around the borders of the units: 86399 is the last without a day, 86400 has no
  // time part, and 172805 (2 * 86400 + 5) skips hours and minutes.
  const struct {
    std::uint64_t secs;
    const char* text;
  } cases[] = {{0, ""},           {59, "PT59S"},      {60, "PT1M"},
               {3600, "PT1H"},    {3661, "PT1H1M1S"}, {86399, "PT23H59M59S"},
               {86400, "P1D"},    {90000, "P1DT1H"},  {172805, "P2DT5S"},
               {48 * 3600, "P2D"}};
  for (const auto& c : cases)
    EXPECT_EQ(SecondsToIsoDuration(c.secs), QString::fromLatin1(c.text)) << c.secs;
}

TEST(IsoTexts, DurationToSecondsReadsEveryPart) {
  // "1H" lacks the leading "P" and gives 0; 99999999 days are about 8.6 * 10^12 seconds and are
  // cut to the 32-bit maximum.
  const struct {
    const char* text;
    std::uint32_t secs;
  } cases[] = {{"PT1H30M", 5400},
               {"P3D", 259200},
               {"P1DT12H", 129600},
               {"PT", 0},
               {"1H", 0},
               {"pt10m", 600},
               {"", 0},
               {"P1W", 604800},
               {"PT0S", 0},
               {"P2DT5S", 172805},
               {"P99999999D", 0xFFFFFFFFu}};
  for (const auto& c : cases)
    EXPECT_EQ(IsoDurationToSeconds(QString::fromLatin1(c.text)), c.secs) << c.text;
}

TEST(IsoTexts, DurationsRoundTrip) {
  // 90061 is one day, hour, minute and second, so it passes through all four units.
  for (std::uint32_t secs : {1u, 59u, 3601u, 86400u, 90061u, 72u * 3600u, 400u * 86400u + 7u})
    EXPECT_EQ(IsoDurationToSeconds(SecondsToIsoDuration(secs)), secs);
}

TEST(IsoTexts, DateTextWithoutZone) {
  const TIsoDateTime read = IsoTextToDateTime(QStringLiteral("2024-03-01T08:30:00"));
  EXPECT_EQ(read.value, At(2024, 3, 1, 8, 30, 0));
  EXPECT_FALSE(read.zone);
  EXPECT_EQ(IsoTextToDateTime(QString()).value, 0);
  // 30 February is rejected, not carried over into March.
  EXPECT_EQ(IsoTextToDateTime(QStringLiteral("2024-02-30T08:30:00")).value, 0);
  EXPECT_EQ(DateTimeToIsoText(At(2024, 3, 1, 8, 30, 5), false),
            QStringLiteral("2024-03-01T08:30:05"));
  // 0.5 is half a day with no date before it.
  EXPECT_EQ(DateTimeToIsoText(0.5, false), QString());
  EXPECT_EQ(DateTimeToIsoText(0.5, true), QString());
}

TEST(IsoTexts, ZoneOffsetIsApplied) {
  TTimeZoneScope zone("Europe/Berlin");
  // 08:30 at -05:00 is 13:30 UTC, hence 14:30 in Berlin's winter.
  const struct {
    const char* text;
    TDateTime local;
  } cases[] = {
      {"2024-03-01T08:30:00+01:00", At(2024, 3, 1, 8, 30, 0)},
      {"2024-03-01T07:30:00Z", At(2024, 3, 1, 8, 30, 0)},
      {"2024-03-01T08:30:00-05:00", At(2024, 3, 1, 14, 30, 0)},
      {"2024-07-01T08:30:00+01:00", At(2024, 7, 1, 9, 30, 0)},  // summer: local is +02:00
  };
  for (const auto& c : cases) {
    const TIsoDateTime read = IsoTextToDateTime(QString::fromLatin1(c.text));
    EXPECT_TRUE(read.zone) << c.text;
    EXPECT_EQ(DateTimeToIsoText(read.value, false), DateTimeToIsoText(c.local, false)) << c.text;
  }
}

TEST(IsoTexts, WrittenOffsetIsThatOfTheDate) {
  TTimeZoneScope zone("Europe/Berlin");
  // The clock time is the same in January and July; only the offset differs.
  EXPECT_EQ(DateTimeToIsoText(At(2024, 1, 15, 8, 0, 0), true),
            QStringLiteral("2024-01-15T08:00:00+01:00"));
  EXPECT_EQ(DateTimeToIsoText(At(2024, 7, 15, 8, 0, 0), true),
            QStringLiteral("2024-07-15T08:00:00+02:00"));
  // Each further scope takes over while the earlier ones still live; they end in reverse order
  // when the test does.
  TTimeZoneScope utc("UTC");
  EXPECT_EQ(DateTimeToIsoText(At(2024, 7, 15, 8, 0, 0), true),
            QStringLiteral("2024-07-15T08:00:00Z"));
  TTimeZoneScope west("America/New_York");
  EXPECT_EQ(DateTimeToIsoText(At(2024, 1, 15, 8, 0, 0), true),
            QStringLiteral("2024-01-15T08:00:00-05:00"));
}

TEST(IsoTexts, ReadNextNumberTakesDigitRuns) {
  QString text = QStringLiteral("ab12-7x");
  EXPECT_EQ(ReadNextNumber(text), 12);
  EXPECT_EQ(text, QStringLiteral("-7x"));
  EXPECT_EQ(ReadNextNumber(text), 7);
  // Only "x" is left: without a digit the result is 0 and the text is used up.
  EXPECT_EQ(ReadNextNumber(text), 0);
  EXPECT_EQ(text, QString());
  text = QStringLiteral("70000");
  // 70000 is above 65535, the largest 16-bit number.
  EXPECT_EQ(ReadNextNumber(text), 0);
}

TEST(IsoTexts, DequoteProgramPath) {
  // The last two rows differ: two quotes enclose an empty path, while a single one is no pair and
  // stays.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{R"("/opt/k v/korvane")", "/opt/k v/korvane"},
               {"/usr/bin/korvane", "/usr/bin/korvane"},
               {R"("a""b")", R"(a"b)"},
               {R"("a"b")", R"(a"b)"},
               {R"("")", ""},
               {R"(")", R"(")"}};
  for (const auto& c : cases)
    EXPECT_EQ(DequoteProgramPath(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(IsoTexts, DisplayTextStartsIn2000) {
  EXPECT_EQ(DateTimeToDisplayText(At(1999, 12, 31, 23, 0, 0)), QString());
  // Only checked for being non-empty, because the short format depends on the locale.
  EXPECT_FALSE(DateTimeToDisplayText(At(2000, 1, 1, 0, 0, 0)).isEmpty());
}

}  // namespace
