/*
 * Guards the option table against changes of order. One test walks the real table and looks up
 * each keyword in full, the other pins which row an abbreviation reaches, once for the parser and
 * once for the pre-scan.
 */
#include "foundation/command_options.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// No row hides another: each option is named by its whole keyword, whatever comes
// before it in the table.
TEST(CommandOptions, EveryOptionIsNamedByItsKeyword) {
  for (const TCommandOption& option : CommandOptions()) {
    const QString keyword = QString::fromLatin1(option.Keyword);
    // Upper case shows that matching ignores case, and the second ":" that only the first one
    // separates name and value.
    const QString word = option.Valued ? keyword.toUpper() + U(":a:b") : keyword.toUpper();
    QString value;
    const TCommandOption* found = FindOption(word, value);
    ASSERT_NE(found, nullptr) << option.Keyword;
    // Compares addresses: the lookup must return this very row, not an earlier one that the word
    // also fits.
    EXPECT_EQ(found, &option) << option.Keyword;
    EXPECT_EQ(value, option.Valued ? U("a:b") : word) << option.Keyword;
    EXPECT_TRUE(IsOptionParam(u'/' + word)) << option.Keyword;
  }
}

TEST(CommandOptions, FirstRowThatAWordAbbreviatesWins) {
  const struct {
    const char* word;
    const char* keyword;  // nullptr: no option
    // Differs from keyword where the parser's row has no start flags: "s" is "sched" for the
    // parser but "showlog" for the pre-scan.
    const char* startKeyword;
  } cases[] = {
      {"s", "sched", "showlog"},
      {"e", "edit", "edit"},
      {"el", "elevate", "elevate"},
      {"d", "dark", nullptr},
      {"d:/x", "directory", "directory"},
      {"n", "noaction", nullptr},
      {"p", "portable", "portable"},
      {"pa", "parallel", nullptr},
      {"i:k.ini", "ini", "ini"},
      {"ini", nullptr, nullptr},  // needs its ":"
      {"e:s", "end", "end"},
      {"forced", nullptr, nullptr},
      {"", nullptr, nullptr},
      {":x", nullptr, nullptr},  // an empty word
  };
  for (const auto& c : cases) {
    QString value;
    const TCommandOption* found = FindOption(U(c.word), value);
    // U(nullptr) gives a null string, equal to the QString() used when nothing was found, so one
    // comparison serves both outcomes.
    EXPECT_EQ(found ? U(found->Keyword) : QString(), U(c.keyword)) << c.word;
    const TCommandOption* start = FindStartOption(U(c.word));
    EXPECT_EQ(start ? U(start->Keyword) : QString(), U(c.startKeyword)) << c.word;
  }
}

}  // namespace
