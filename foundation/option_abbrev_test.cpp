/*
 * Checks which words abbreviate a keyword and what remains of an option once its name is cut off.
 */
#include "foundation/option_abbrev.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(OptionAbbrev, MatchesLeadingParts) {
  struct TCase {
    const char* word;
    const char* keyword;
    bool expected;
  };
  const TCase cases[] = {
      {"f", "force", true},       {"F", "force", true},   {"FoRcE", "force", true},
      {"forced", "force", false}, {"fx", "force", false}, {"", "force", true},
      {"e", "edit", true},        {"end", "edit", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsOptionAbbrev(U(c.word), U(c.keyword)), c.expected) << c.word << " " << c.keyword;
}

TEST(OptionAbbrev, CutsTheOptionName) {
  QString s = U("La:de");
  EXPECT_TRUE(CutOptionName(s, U("lang")));
  EXPECT_EQ(s, U("de"));

  // The value after the colon must come through untouched, slashes and dots included.
  QString path = U("ini:/home/u/k.ini");
  EXPECT_TRUE(CutOptionName(path, U("ini")));
  EXPECT_EQ(path, U("/home/u/k.ini"));

  // Three ways to be refused: a name that does not match, no colon at all, and a name longer than
  // the keyword.
  const char* unchanged[] = {"mode:2", "lang", "language:de"};
  for (const char* text : unchanged) {
    QString t = U(text);
    EXPECT_FALSE(CutOptionName(t, U("lang"))) << text;
    EXPECT_EQ(t, U(text));
  }
}

}  // namespace
