/*
 * Pins down the number-field texts with literal expectations: digit counts, showing and reading
 * back, typed characters, wide fields, ranges and real numbers. The table-driven tests build their
 * formats through one helper and trace each row by its text or character code. The error flag
 * starts as true, so that clearing it is seen as well as setting it. Only the real-number test
 * changes global state, the default locale, and it sets the system locale at its end.
 */
#include "ui/number_format.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "platform/testing/qt_printers.h"

namespace {

TNumberFormat Format(TNumMode mode, int bits = 32, int digits = 0, int group = 0,
                     bool prefix = true, bool bytes = false) {
  // The braces fill TNumberFormat by position, so its fields and these values must keep the same
  // order.
  return {mode, bits, digits, group, prefix, bytes};
}

struct Case {
  std::int64_t value;
  TNumberFormat format;
  const char* text;
};

}  // namespace

TEST(NumberFormat, DigitCountsFollowTheBaseAndWidth) {
  using M = TNumMode;
  EXPECT_EQ(NumberDigitCount(Format(M::nmHex)), 8);
  EXPECT_EQ(NumberDigitCount(Format(M::nmOctal)), 11);
  EXPECT_EQ(NumberDigitCount(Format(M::nmBin)), 32);
  // 32 bits span 9.63 decimal digits; adding 0.5 and rounding gives 10.
  EXPECT_EQ(NumberDigitCount(Format(M::nmZeroDec)), 10);
  EXPECT_EQ(NumberDigitCount(Format(M::nmHex, 0)), 8);  // 0 bits count as 32
  // 16 / 4 + 0.5 = 4.5 is a tie, and rounding to even gives 4 rather than 5.
  EXPECT_EQ(NumberDigitCount(Format(M::nmHex, 16)), 4);
  EXPECT_EQ(NumberDigitCount(Format(M::nmBin, 8)), 8);
  EXPECT_EQ(NumberDigitCount(Format(M::nmDecimal)), 0);
  EXPECT_EQ(NumberDigitCount(Format(M::nmHex, 32, 3)), 3);
}

TEST(NumberFormat, TextsOfEveryModeAndTheirReadingBack) {
  using M = TNumMode;
  // Digit counts left at 0 are computed: 8 bits in octal give 8 / 3 + 0.5 = 3.17, so 3 digits; 16
  // bits in zero-filled decimal give 5. Byte pieces have fixed widths instead, so 513 shows each
  // byte padded to three places.
  const Case cases[] = {
      {255, Format(M::nmHex), "$000000FF"},
      {255, Format(M::nmHex, 32, 0, 0, false), "000000FF"},
      {8, Format(M::nmOctal, 8), "%010"},
      {5, Format(M::nmBin, 4), "!0101"},
      {42, Format(M::nmDecimal), "42"},
      {42, Format(M::nmDecimal, 32, 5), "   42"},
      {42, Format(M::nmZeroDec, 16), "00042"},
      {1234567, Format(M::nmDecimal, 32, 0, 3), "1 234 567"},
      {0x1234, Format(M::nmHex, 16, 0, 2), "$12 34"},
      {0x0102, Format(M::nmHex, 16, 0, 0, true, true), "$01_$02"},
      {513, Format(M::nmDecimal, 16, 0, 0, true, true), "  2_  1"},
      {-1, Format(M::nmDecimal), "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberToText(c.value, c.format), QLatin1String(c.text));
    // Starts as true, so the check below proves that reading clears the flag.
    bool error = true;
    EXPECT_EQ(TextToNumber(QLatin1String(c.text), c.format, error), c.value);
    EXPECT_FALSE(error);
  }
}

TEST(NumberFormat, ReadingOddTexts) {
  const TNumberFormat decimal = Format(TNumMode::nmDecimal);
  bool error = true;
  EXPECT_EQ(TextToNumber(QStringLiteral("  -  "), decimal, error), 0);
  EXPECT_TRUE(error);  // an empty text leaves the flag as it was
  EXPECT_EQ(TextToNumber(QStringLiteral("$ff"), decimal, error), 255);  // the prefix decides
  EXPECT_FALSE(error);
  // The bad middle piece still takes its place: 1, then 1 x 256 + 0, then 256 x 256 + 2.
  EXPECT_EQ(TextToNumber(QStringLiteral("1_x_2"), decimal, error), 1 * 65536 + 2);
  EXPECT_TRUE(error);  // the bad piece counts as 0, the others still count
  EXPECT_EQ(TextToNumber(QStringLiteral("4294967296"), decimal, error), 0);
  EXPECT_TRUE(error);  // decimal pieces are 32-bit
  EXPECT_EQ(TextToNumber(QStringLiteral("ff"), Format(TNumMode::nmHex, 32, 0, 0, false), error),
            255);
  EXPECT_FALSE(error);
}

TEST(NumberFormat, TypedCharactersByInputMode) {
  using M = TNumMode;
  // Hides the file-level Case inside this test; the columns are the expected answers per input
  // mode.
  struct Case {
    char16_t c;
    bool hex, octal, bin, decimal;
  };
  // U+0101 has the low byte 1, which alone would pass as a control code, so the row shows that the
  // whole code is compared. Backspace passes in all modes for being below 33.
  const Case cases[] = {
      {u'$', true, false, false, false},       {u'%', false, true, false, false},
      {u'!', false, false, true, false},       {u'F', true, false, false, false},
      {u'f', true, false, false, false},       {u'G', false, false, false, false},
      {u'8', true, false, false, true},        {u'7', true, true, false, true},
      {u'1', true, true, true, true},          {u'-', false, false, false, true},
      {u' ', true, true, true, true},          {u'\b', true, true, true, true},
      {u'\u0101', false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(IsValidNumberChar(QChar(c.c), M::nmHex), c.hex);
    EXPECT_EQ(IsValidNumberChar(QChar(c.c), M::nmOctal), c.octal);
    EXPECT_EQ(IsValidNumberChar(QChar(c.c), M::nmBin), c.bin);
    EXPECT_EQ(IsValidNumberChar(QChar(c.c), M::nmDecimal), c.decimal);
    EXPECT_EQ(IsValidNumberChar(QChar(c.c), M::nmZeroDec), c.decimal);
  }
}

// Fields wider than 32 bits show and read the whole width; up to 32 bits they keep
// the low 32 bits and 32-bit decimal pieces.
TEST(NumberFormat, FieldsWiderThan32Bits) {
  using M = TNumMode;
  // 2^40 is 2 x 8^13, hence the octal 2 followed by 13 zeros, padded to 22 digits. The rows that
  // lose high bits could not give their value back, so this table checks only the showing.
  const Case cases[] = {
      {0x123456789A, Format(M::nmHex, 40), "$123456789A"},
      {0x123456789A, Format(M::nmHex, 32), "$3456789A"},
      {0x1FFFFFFFFFF, Format(M::nmHex, 40), "$FFFFFFFFFF"},  // the field's 40 bits
      {-1, Format(M::nmHex, 64), "$FFFFFFFFFFFFFFFF"},
      {std::int64_t{1} << 40, Format(M::nmOctal, 64), "%0000000020000000000000"},
      {(std::int64_t{1} << 33) + 1, Format(M::nmBin, 34), "!1000000000000000000000000000000001"},
      {5000000000, Format(M::nmDecimal, 64), "5000000000"},
      {-5000000000, Format(M::nmDecimal, 64, 0, 3), "-5 000 000 000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberToText(c.value, c.format), QLatin1String(c.text));
  }
  bool error = true;
  EXPECT_EQ(TextToNumber(QStringLiteral("$123456789A"), Format(M::nmHex, 40), error), 0x123456789A);
  EXPECT_FALSE(error);
  EXPECT_EQ(TextToNumber(QStringLiteral("5 000 000 000"), Format(M::nmDecimal, 33), error),
            5000000000);
  EXPECT_FALSE(error);
  EXPECT_EQ(TextToNumber(QStringLiteral("5000000000"), Format(M::nmDecimal, 32), error), 0);
  EXPECT_TRUE(error);
  // Twenty nines exceed even the signed 64-bit maximum, about 9.2 x 10^18.
  EXPECT_EQ(TextToNumber(QStringLiteral("99999999999999999999"), Format(M::nmDecimal, 64), error),
            0);
  EXPECT_TRUE(error);
  EXPECT_EQ(RangeErrorText(0, 0x10000000000, M::nmHex, 48),
            QStringLiteral("Range check error ($0 .. $10000000000)"));
  // The upper bound is 2^40, whose low 32 bits are all 0, and the width defaults to 32.
  EXPECT_EQ(RangeErrorText(0, 0x10000000000, M::nmHex),
            QStringLiteral("Range check error ($0 .. $0)"));
  EXPECT_EQ(RangeErrorText(-5000000000, 5000000000, M::nmDecimal, 64),
            QStringLiteral("Range check error (-5000000000 .. 5000000000)"));
}

TEST(NumberFormat, RangeClampAndErrorText) {
  EXPECT_EQ(ClampToRange(0, 1, 100), 1);
  EXPECT_EQ(ClampToRange(101, 1, 100), 100);
  EXPECT_EQ(ClampToRange(100, 1, 100), 100);
  EXPECT_EQ(ClampToRange(-5, 7, 7), -5);  // equal bounds: no range
  EXPECT_TRUE(IsInRange(1, 1, 100));
  EXPECT_FALSE(IsInRange(0, 1, 100));
  EXPECT_TRUE(IsInRange(1000, 3, 3));
  EXPECT_EQ(RangeErrorText(1, 100, TNumMode::nmDecimal),
            QStringLiteral("Range check error (1 .. 100)"));
  EXPECT_EQ(RangeErrorText(0, 255, TNumMode::nmHex),
            QStringLiteral("Range check error ($0 .. $FF)"));
  // Bounds are shown without zero filling: 8 is %10, not padded to 11 digits.
  EXPECT_EQ(RangeErrorText(1, 8, TNumMode::nmOctal),
            QStringLiteral("Range check error (%1 .. %10)"));
  EXPECT_EQ(RangeErrorText(0, 3, TNumMode::nmBin), QStringLiteral("Range check error (!0 .. !11)"));
}

TEST(NumberFormat, RealNumbers) {
  // Fixes "." and "," as separators for the expected texts. The EXPECT checks go on after a
  // failure, so the locale is still set back below; an ASSERT would return before that.
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(NumFloatToStr(TNumFloatFormat::ffFixed, 10, 2, 12.345), QStringLiteral("12.35"));
  EXPECT_EQ(NumFloatToStr(TNumFloatFormat::ffFixed, 3, 2, 12345.0), QStringLiteral("1.23E+04"));
  EXPECT_EQ(NumFloatToStr(TNumFloatFormat::ffNumber, 10, 1, 12345.0), QStringLiteral("12,345.0"));
  // ffPrefix uses only the precision: three significant digits give 4.70, and digits = 0 has no
  // effect.
  EXPECT_EQ(NumFloatToStr(TNumFloatFormat::ffPrefix, 3, 0, 4700.0), QStringLiteral("4.70 k"));
  double v = 0;
  EXPECT_TRUE(TextToFloat(QStringLiteral(" - "), TNumFloatFormat::ffFixed, 2.5, v));
  EXPECT_EQ(v, 2.5);
  EXPECT_TRUE(TextToFloat(QStringLiteral("1 234.5"), TNumFloatFormat::ffFixed, 0, v));
  EXPECT_EQ(v, 1234.5);
  EXPECT_TRUE(TextToFloat(QStringLiteral("5 k"), TNumFloatFormat::ffPrefix, 0, v));
  EXPECT_EQ(v, 5000.0);
  EXPECT_FALSE(TextToFloat(QStringLiteral("12,5x"), TNumFloatFormat::ffFixed, 0, v));
  EXPECT_EQ(FloatErrorText(QStringLiteral("x")),
            QStringLiteral("'x' is not a valid floating point value"));
  EXPECT_TRUE(IsValidFloatChar(QChar(u'.'), QChar(u'.')));
  EXPECT_FALSE(IsValidFloatChar(QChar(u','), QChar(u'.')));
  EXPECT_TRUE(IsValidFloatChar(QChar(u'e'), QChar(u'.')));
  EXPECT_FALSE(IsValidFloatChar(QChar(u'x'), QChar(u'.')));
  QLocale::setDefault(QLocale::system());
}
