/*
 * Runs patterns through SafeFormat and TryFormat and compares the outcome with fixed texts.
 * Accepted patterns must give the exact output; refused ones must give the error text from
 * SafeFormat and false from TryFormat. The last two tests use the variadic overload, which packs
 * its arguments into a TFormatArgs list and calls the list form.
 */
#include "foundation/safe_format.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

// expected stays nullptr in the table of refused patterns, where the expected text is built from
// the pattern itself.
struct TCase {
  const char* pattern;
  TFormatArgs args;
  const char* expected;
};

TEST(SafeFormat, FillsPatterns) {
  // "%u" with -1 gives 4294967295, so only the low 32 bits count. In "%1:s %s" the index picks "b"
  // and the next specifier goes on with "c". In "%*d" the 4 is used up as the width and 7 is
  // printed in four columns.
  const TCase cases[] = {
      {"plain", {}, "plain"},
      {"100%%", {}, "100%"},
      {"%s and %s", {"a", "b"}, "a and b"},
      {"%d files", {42}, "42 files"},
      {"%d", {-7}, "-7"},
      {"%.3d", {-7}, "-007"},
      {"%u", {-1}, "4294967295"},
      {"$%.8x", {0x27}, "$00000027"},
      {"%x", {0xabcdu}, "ABCD"},
      {"%5s|", {"ab"}, "   ab|"},
      {"%-5s|", {"ab"}, "ab   |"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},
      {"%*d", {4, 7}, "   7"},
      {"%.1f", {2.5}, "2.5"},
      {"%.2f", {3}, "3.00"},
      {"%.0n", {12345.0}, "12,345"},
      {"%d%%", {50}, "50%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SafeFormat(QString::fromUtf8(c.pattern), c.args), QString::fromUtf8(c.expected))
        << c.pattern;
}

TEST(SafeFormat, ReportsPatternsThatDoNotFit) {
  const TCase cases[] = {
      {"%s", {}, nullptr},          // missing argument
      {"%d", {"text"}, nullptr},    // text where a number belongs
      {"%s", {5}, nullptr},         // number where a text belongs
      {"trailing %", {}, nullptr},  // unfinished specifier
      {"%q", {1}, nullptr},         // unknown type
      {"%3:s", {"a"}, nullptr},     // index past the end
  };
  for (const auto& c : cases) {
    const QString pattern = QString::fromUtf8(c.pattern);
    EXPECT_EQ(SafeFormat(pattern, c.args), QStringLiteral("Format error: ") + pattern) << c.pattern;
    // Preset to a text that no row could produce, so that a write by the failing call would show.
    QString untouched = QStringLiteral("x");
    EXPECT_FALSE(TryFormat(pattern, c.args, untouched));
    EXPECT_EQ(untouched, QStringLiteral("x"));
  }
}

TEST(SafeFormat, ArgumentTextIsNeverAPattern) {
  // The inserted name holds specifiers of its own. If it were scanned again, they would find no
  // arguments and the error text would come back.
  EXPECT_EQ(SafeFormat(QStringLiteral("File \"%s\""), QStringLiteral("50%s%d.txt")),
            QStringLiteral("File \"50%s%d.txt\""));
}

TEST(SafeFormat, VariadicFormMatchesListForm) {
  EXPECT_EQ(SafeFormat(QStringLiteral("%s=%d"), QStringLiteral("n"), 3), QStringLiteral("n=3"));
}

}  // namespace
