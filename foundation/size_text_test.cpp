/*
 * Checks size texts in both directions with tables of cases: writing, reading, refusing and the
 * round trip. Most tests pass the decimal separator themselves, so their results do not depend on
 * the machine's locale. One test instead switches the locale and the shared unit setting, and puts
 * the setting back afterwards.
 */
#include "foundation/size_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/program_state.h"
#include "foundation/testing/locale_scope.h"
#include "platform/testing/qt_printers.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Typed as 64-bit so that products such as 5 * TiB do not overflow an int.
constexpr std::int64_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB, TiB = GiB * KiB;

TEST(SizeText, WritesSizesInBothUnits) {
  struct TCase {
    bool decimal;
    bool trim;
    std::int64_t size;
    const char* expected;
  };
  // The cases sit on the borders: 1023 and 1024, 999 and 1000, and values on either side of 10 and
  // 100 units. The largest 64-bit value becomes 2^63 as a double, and 2^63 / 2^30 is 8589934592.
  const TCase cases[] = {
      {false, false, 0, "0 B"},
      {false, false, -5, "-5 B"},
      {false, false, 1023, "1023 B"},
      {false, false, 1024, "1.00 KiB"},
      {false, false, 1536, "1.50 KiB"},
      {false, false, 20 * KiB, "20.0 KiB"},
      {false, true, 20 * KiB, "20 KiB"},
      {false, false, 150 * KiB, "150 KiB"},
      {false, false, MiB, "1.00 MiB"},
      {false, true, GiB + GiB / 2, "1.50 GiB"},
      {false, true, 2 * GiB, "2 GiB"},
      {false, false, 5 * TiB, "5120.00 GiB"},
      {false, false, std::numeric_limits<std::int64_t>::max(), "8589934592.00 GiB"},
      {true, false, 999, "999 B"},
      {true, false, 1000, "1.00 kB"},
      {true, false, 10500, "10.5 kB"},
      {true, false, 2500000, "2.50 MB"},
      {true, true, 3000000000, "3 GB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SizeToStr(c.decimal, c.trim, QLatin1Char('.'), c.size), U(c.expected)) << c.size;
    // Appended, the text follows what was there.
    QString line = U("f.txt|");
    AppendSizeStr(c.decimal, c.trim, QLatin1Char('.'), c.size, line);
    EXPECT_EQ(line, U("f.txt|") + U(c.expected)) << c.size;
  }
  EXPECT_EQ(SizeToStr(false, false, QLatin1Char(','), 1536), U("1,50 KiB"));
}

TEST(SizeText, FollowsTheLocaleAndTheUnitSetting) {
  TLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  // A reference into the program's shared settings, so the assignments below change what
  // SizeToText reads.
  bool& decimal = ProgramState().ProgramSettings.LogSettings.DecimalSizes;
  const bool saved = decimal;
  decimal = true;
  EXPECT_EQ(SizeToText(false, 2500000), U("2,50 MB"));
  decimal = false;
  EXPECT_EQ(SizeToText(false, 1536), U("1,50 KiB"));
  // EXPECT checks do not leave the test, so this line is reached even after a mismatch and later
  // tests see the old setting.
  decimal = saved;
  std::int64_t size = 0;
  // Without a separator argument StrToSize uses the locale's, here the German comma.
  EXPECT_TRUE(StrToSize(U("1,5 MiB"), size));
  EXPECT_EQ(size, MiB + MiB / 2);
}

TEST(SizeText, ReadsSizeTexts) {
  struct TCase {
    const char* text;
    QChar sep;
    std::int64_t expected;
  };
  // The largest 64-bit number is here because a double could not hold it exactly; it only comes
  // back right through the integer path. "700 KB" is 700000, since only an "i" selects units of
  // 1024.
  const TCase cases[] = {
      {"2 GiB", QLatin1Char('.'), 2 * GiB},
      {"1,5M", QLatin1Char(','), 1500000},
      {"2T", QLatin1Char('.'), 2000000000000},
      {"12", QLatin1Char('.'), 12},
      {"  12  ", QLatin1Char('.'), 12},
      {"", QLatin1Char('.'), 0},
      {"700k", QLatin1Char('.'), 700000},
      {"700 KB", QLatin1Char('.'), 700000},
      {"1.5 KiB", QLatin1Char('.'), 1536},
      {" 3 mib ", QLatin1Char('.'), 3 * MiB},
      {"64 kiB", QLatin1Char('.'), 65536},
      {"100 B", QLatin1Char('.'), 100},
      {"-1K", QLatin1Char('.'), -1000},
      {"0.0006K", QLatin1Char('.'), 1},
      {"9223372036854775807", QLatin1Char('.'), std::numeric_limits<std::int64_t>::max()},
      {"9000000T", QLatin1Char('.'), 9000000000000000000},
  };
  for (const auto& c : cases) {
    std::int64_t size = -42;
    EXPECT_TRUE(StrToSize(U(c.text), size, c.sep)) << c.text;
    EXPECT_EQ(size, c.expected) << c.text;
  }
}

// Each text fails at a different place: "B" has nothing left after its suffix, "5X" has no known
// unit, and "1 K K" leaves "1 K", which is no number. "10000000T" fits as a number but not after
// multiplication, while the digits before " G" are already too large on their own.
TEST(SizeText, RefusesTextsThatAreNoSize) {
  const char* bad[] = {"5X",
                       "5 Q",
                       "B",
                       "iB",
                       "K",
                       "abc",
                       "1.2.3",
                       "1.5 M",
                       "1,5,M",
                       "- K",
                       "12a",
                       "1 K K",
                       "9223372036854775808",
                       "10000000T",
                       "99999999999999999999 G"};
  for (const char* text : bad) {
    // A value no case would produce, so that a write to size on a refused text shows up.
    std::int64_t size = -42;
    // The separator is a comma here, which is what makes "1.5 M" a bad text.
    EXPECT_FALSE(StrToSize(U(text), size, QLatin1Char(','))) << text;
    EXPECT_EQ(size, -42) << text;
  }
}

TEST(SizeText, ReadsWhatItWrites) {
  for (bool decimal : {false, true})
    for (std::int64_t size : {std::int64_t{0}, std::int64_t{999}, std::int64_t{123456789}}) {
      // Writing rounds, so the way back is only near the start: 123456789 becomes "118 MiB", which
      // reads as 123731968. That is 275179 off, within the allowed 617284. The extra 0.5 keeps the
      // tolerance above zero for size 0.
      std::int64_t back = -1;
      const QString text = SizeToStr(decimal, false, QLatin1Char('.'), size);
      ASSERT_TRUE(StrToSize(text, back, QLatin1Char('.'))) << text.toStdString();
      // Texts are rounded to three significant digits.
      EXPECT_NEAR(static_cast<double>(back), static_cast<double>(size), size * 0.005 + 0.5);
    }
}

}  // namespace
