/*
 * Checks the integer writers, the prefix-aware readers, their raising forms, the powers of two and
 * the decimal reader, mostly through tables of input and expected result. The reader tables also
 * hold refused texts, and each run starts from a marker value so that an output changed by a
 * failed read shows up. Expected texts are compared as QString, which gives readable differences
 * on failure.
 */
#include "foundation/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/conversion_error.h"
#include "foundation/testing/locale_scope.h"
#include "platform/testing/qt_printers.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The edge case for sign handling: its magnitude, 9223372036854775808, does not fit into int64.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(NumberText, WritesGroupedAndPaddedNumbers) {
  // The rows with a negative width expect "," between groups, a character that IntToDecStr takes
  // from the default locale.
  TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  struct TCase {
    QString actual;
    const char* expected;
  };
  // Rows worth keeping: a width smaller than the text never cuts it, and "-123" gets no separator
  // behind its sign. 0xFFFFFFFF has 32 bits and so 11 octal digits, which leaves a first group of
  // two: "37 777 777 777".
  const TCase cases[] = {
      {IntToDecStr(0, -1234567), "-1234567"},
      {IntToDecStr(10, 1234), "      1234"},
      {IntToDecStr(2, 12345), "12345"},
      {IntToDecStr(-10, 1234567), " 1,234,567"},
      {IntToDecStr(-1, -1234), "-1,234"},
      {IntToDecStr(-1, -123), "-123"},
      {IntToZeroStr(5, 42), "00042"},
      {IntToZeroStr(3, -7), "-007"},
      {IntToZeroStr(2, 12345), "12345"},
      {IntToZeroStr(1, kMin), "-9223372036854775808"},
      {InsertGroupSeparator(U("1234567"), 3, QLatin1Char(' ')), "1 234 567"},
      {InsertGroupSeparator(U("123"), 3, QLatin1Char(' ')), "123"},
      {InsertGroupSeparator(U("-123456"), 3, QLatin1Char(',')), "-123,456"},
      {InsertGroupSeparator(U("abc"), 0, QLatin1Char(',')), "abc"},
      {InsertGroupSeparator(U(""), 3, QLatin1Char(',')), ""},
      {IntToHexGroups(0xABCDEF, 8, 4), "00AB CDEF"},
      {IntToHexGroups(0x12345, 2, 0), "12345"},
      {IntToHexGroups(0xFFFFFFFF, 8, 2), "FF FF FF FF"},
      {IntToOctStr(8, 4, 0), "0010"},
      {IntToOctStr(0xFFFFFFFF, 11, 3), "37 777 777 777"},
      {IntToBinStr(5, 8, 4), "0000 0101"},
      {IntToBinStr(0, 0, 4), "0"},
      {IntToDecGroups(10, 3, false, 1234), "     1 234"},
      {IntToDecGroups(4, 3, false, 1234567), "1 234 567"},
      {IntToDecGroups(6, 3, true, 1234), "001 234"},
      {IntToDecGroups(0, 3, false, -1234), "-1 234"},
      {IntToDecGroups(5, 0, true, -42), "-00042"},
      {PadLeftChars(U("7"), QLatin1Char('0'), 3), "007"},
      {PadLeftChars(U("1234"), QLatin1Char('0'), 2), "1234"},
  };
  // The row number is printed because the table stores only results, not the calls that made them.
  for (qsizetype i = 0; i < std::ssize(cases); ++i)
    EXPECT_EQ(cases[i].actual, U(cases[i].expected)) << "row " << i;
}

TEST(NumberText, ReadsHexOctalAndBinaryTexts) {
  struct TCase {
    // The three readers have the same signature, so one table can drive them all through a
    // function pointer.
    bool (*read)(const QString&, std::int64_t&);
    const char* text;
    bool ok;
    std::int64_t expected;
  };
  // These rows pin the 64-bit limit by value, not by length: 19 hexadecimal digits pass when the
  // leading ones are zeros, while 17 fail when the first is 1. Sixteen F digits are accepted as a
  // bit pattern and give -1.
  const TCase cases[] = {
      {TryHexToInt64, "-$1F", true, -31},
      {TryHexToInt64, "$ FF FF", true, 65535},
      {TryHexToInt64, "ff", true, 255},
      {TryHexToInt64, "7FFFFFFFFFFFFFFF", true, std::numeric_limits<std::int64_t>::max()},
      {TryHexToInt64, "FFFFFFFFFFFFFFFF", true, -1},
      {TryHexToInt64, "0000000000000000001", true, 1},
      {TryHexToInt64, "10000000000000000", false, 0},
      {TryHexToInt64, "1G", false, 0},
      {TryHexToInt64, "", false, 0},
      {TryHexToInt64, "-", false, 0},
      {TryHexToInt64, "$", false, 0},
      {TryHexToInt64, "$-1", false, 0},
      {TryHexToInt64, "0x1F", false, 0},
      {TryOctToInt64, "%17", true, 15},
      {TryOctToInt64, "-17", true, -15},
      {TryOctToInt64, "1777777777777777777777", true, -1},
      {TryOctToInt64, "2000000000000000000000", false, 0},
      {TryOctToInt64, "8", false, 0},
      {TryOctToInt64, "$7", false, 0},
      {TryBinToInt64, "!1010", true, 10},
      {TryBinToInt64, "1 0000 0000", true, 256},
      {TryBinToInt64, "-!1", true, -1},
      {TryBinToInt64, "2", false, 0},
  };
  for (const auto& c : cases) {
    // 99 is the expected result of no accepted row, so finding it again proves that a refused text
    // left value alone. The expected column of refused rows is not used.
    std::int64_t value = 99;
    EXPECT_EQ(c.read(U(c.text), value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.expected : 99) << c.text;
  }
}

TEST(NumberText, RaisesTheConversionError) {
  EXPECT_EQ(HexToInt64(U("-$1F")), -31);
  EXPECT_EQ(OctToInt64(U("%17")), 15);
  EXPECT_EQ(BinToInt64(U("!11")), 3);
  struct TCase {
    std::int64_t (*read)(const QString&);
    const char* text;
    const char* message;
  };
  // The "%s" row makes sure that the offending text is not itself taken as a format.
  const TCase cases[] = {
      {HexToInt64, "1G", "1G is not a valid hex value"},
      {OctToInt64, "9", "9 is not a valid octal value"},
      {BinToInt64, "%s", "%s is not a valid binary value"},
  };
  for (const auto& c : cases) {
    try {
      c.read(U(c.text));
      // Reached only when read returns normally; without this line a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EConversionError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), U(c.message));
    }
  }
}

TEST(NumberText, ComputesPowersOfTwo) {
  EXPECT_EQ(PowerOf2(0), 1);
  EXPECT_EQ(PowerOf2(10), 1024);
  // Exponents outside 0..63 are limited to the nearer end: -3 counts as 0, and 70 below counts as
  // 63.
  EXPECT_EQ(PowerOf2(-3), 1);
  EXPECT_EQ(PowerOf2(63), kMin);
  EXPECT_EQ(PowerOf2(70), kMin);
}

TEST(NumberText, ReadsDecimalNumbers) {
  struct TCase {
    const char* text;
    QChar sep;
    bool ok;
    double expected;
  };
  // Each row names its separator, so the default locale plays no part. Digits on one side of the
  // separator are enough ("+.5", "3."), but a lone "." or an exponent mark without digits is
  // refused.
  const TCase cases[] = {
      {"1.5", QLatin1Char('.'), true, 1.5},  {"-1,25", QLatin1Char(','), true, -1.25},
      {"+.5", QLatin1Char('.'), true, 0.5},  {"3.", QLatin1Char('.'), true, 3},
      {"1e3", QLatin1Char('.'), true, 1000}, {"2.5E-2", QLatin1Char('.'), true, 0.025},
      {"1.5", QLatin1Char(','), false, 0},   {"1 5", QLatin1Char('.'), false, 0},
      {".", QLatin1Char('.'), false, 0},     {"1e", QLatin1Char('.'), false, 0},
      {"", QLatin1Char('.'), false, 0},      {"inf", QLatin1Char('.'), false, 0},
      {"1e999", QLatin1Char('.'), false, 0}, {"0x10", QLatin1Char('.'), false, 0},
  };
  for (const auto& c : cases) {
    // The same marker technique as for the integer readers, since the output must survive a failed
    // read here too.
    double value = 99;
    EXPECT_EQ(TryReadDecimal(U(c.text), c.sep, value), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.ok ? c.expected : 99) << c.text;
  }
}

}  // namespace
