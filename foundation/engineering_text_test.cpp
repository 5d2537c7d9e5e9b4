/*
 * Compares the written texts with exact expected strings, checks which prefixed texts can be read,
 * and finally sends values through writer and reader together. The separator is passed in each
 * call, so the locale has no influence on the results.
 */
#include "foundation/engineering_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/qt_printers.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(EngineeringText, WritesExponentsInStepsOfThree) {
  struct TCase {
    int digits;
    double value;
    const char* expected;
  };
  // The rows cover the edges of the rules: 20 digits are cut to 8, 9.99996 gains an integer digit
  // by rounding, 5e11 with 2 digits is filled up to "500", and values outside the exponent range
  // are written plainly.
  const TCase cases[] = {
      {4, 4.7e-6, "4.700E-6"}, {4, 1234, "1.234E3"},
      {4, 1, "1.000"},         {3, -0.0123, "-12.3E-3"},
      {2, 5e11, "500E9"},      {4, 2e-15, "2.000E-15"},
      {4, 9.99996, "10.00"},   {3, 0.99999, "1.00"},
      {20, 1, "1.0000000"},    {0, 1, "1"},
      {0, 1500, "1.5E3"},      {0, 0, "0"},
      {0, 1000, "1E3"},        {1, 1234.6, "1235"},
      {4, 0, "0.0000"},        {4, 2.5e16, "25000000000000000"},
      {4, 1e-20, "0.0000"},    {4, -1e-20, "0.0000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToEngStr(c.digits, QLatin1Char('.'), c.value), U(c.expected))
        << c.digits << " " << c.value;
  EXPECT_EQ(FloatToEngStr(3, QLatin1Char(','), 0.0123), U("12,3E-3"));
  EXPECT_EQ(FloatToEngStr(4, QLatin1Char('.'), NAN), U("nan"));
}

TEST(EngineeringText, WritesPrefixes) {
  struct TCase {
    int digits;
    const char* sep;
    double value;
    const char* expected;
  };
  // One digit means a rounded integer without a prefix, while 0 counts as 2 digits and gives
  // "1.0".
  const TCase cases[] = {
      {4, " ", 4.7e-6, "4.700 µ"},  {3, "", 2.5e6, "2.50M"}, {3, " ", 1e-15, "1.00 f"},
      {3, " ", 3.3e-9, "3.30 n"},   {0, " ", 1, "1.0"},      {1, " ", 2.5e6, "2500000"},
      {5, " ", 7.5e12, "7.5000 T"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToPrefixStr(c.digits, U(c.sep), QLatin1Char('.'), c.value), U(c.expected))
        << c.value;
}

TEST(EngineeringText, ReadsPrefixedTexts) {
  struct TCase {
    const char* text;
    bool ok;
    double expected;
  };
  // The separator is a comma here, so "1.5k" fails. "5 k k" fails because only one letter is taken
  // off.
  const TCase cases[] = {
      {"5 k", true, 5000}, {"5m", true, 0.005}, {"4,7µ", true, 4.7e-6}, {"", true, 0},
      {"  ", true, 0},     {"12", true, 12},    {"1,5 M", true, 1.5e6}, {"2 T", true, 2e12},
      {"3f", true, 3e-15}, {"5 x", false, 0},   {"k", false, 0},        {"5 K", false, 0},
      {"1.5k", false, 0},  {"5 k k", false, 0},
  };
  for (const auto& c : cases) {
    // 99 is no expected result, so finding it after a refused text shows that value was left
    // alone.
    double value = 99;
    EXPECT_EQ(PrefixStrToFloat(U(c.text), value, QLatin1Char(',')), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.ok ? c.expected : 99) << c.text;
  }
}

TEST(EngineeringText, ReadsWhatItWrites) {
  for (double v : {4.7e-6, 123.4, -0.0123, 9.87e9, 1.0}) {
    double back = 0;
    const QString text = FloatToPrefixStr(8, QStringLiteral(" "), QLatin1Char('.'), v);
    ASSERT_TRUE(PrefixStrToFloat(text, back, QLatin1Char('.'))) << text.toStdString();
    // Eight digits leave a relative error of at most 5e-8 for these values, half of what is
    // allowed. 123.4 and 1.0 are written without a letter, so that way through the reader is
    // covered too.
    EXPECT_NEAR(back, v, std::abs(v) * 1e-7) << text.toStdString();
  }
}

}  // namespace
