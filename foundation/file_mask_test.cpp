/*
 * Checks MatchMask with one table of masks, names and expected results, and with one mask of many
 * stars on a long name. A failing row prints its mask and name. Both texts are read as UTF-8, so
 * the accented row checks that case is ignored outside ASCII as well.
 */
#include "foundation/file_mask.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

TEST(MatchMask, FollowsTheWindowsMaskRules) {
  struct TCase {
    const char* mask;
    const char* name;
    TMaskMatch expected;
  };
  const auto M = TMaskMatch::Match, N = TMaskMatch::NoMatch, X = TMaskMatch::Malformed;
  const TCase cases[] = {
      {"*", "", M},
      {"*", "readme", M},
      {"*.*", "readme", M},  // the Windows exception: no dot needed
      {"*.*", "a.b.c", M},
      {"readme.*", "readme", N},
      {"readme.*", "README.TXT", M},
      {"*.txt", "notes.TXT", M},
      {"*.txt", "notes.txt.bak", N},
      {"*.txt", "txt", N},
      {"?", "", N},
      {"?.c", "a.c", M},
      {"?.c", "ab.c", N},
      {"a*b*c", "aXXbYYbZc", M},
      {"a*b*c", "aXXbYYc", M},
      {"a*b*c", "acb", N},
      {"**x", "x", M},
      {"[a-c]*", "Bravo", M},
      {"[a-c]*", "delta", N},
      {"[!a-c]*", "delta", M},
      {"[!a-c]*", "alpha", N},
      {"[xyz].log", "Y.log", M},
      {"[a-]", "-", M},
      {"~*", "~lock", M},
      {"é*", "Élan", M},
      {"", "", N},
      {"", "x", N},
      {"[abc", "a", X},
      {"x[!", "y", X},  // malformed even where the walk would stop before the set
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchMask(QString::fromUtf8(c.mask), QString::fromUtf8(c.name)), c.expected)
        << c.mask << " / " << c.name;
}

TEST(MatchMask, ManyStarsOnALongNameStayLinear) {
  // A naive recursive matcher needs exponential time here.
  const QString name(2000, u'a');
  // The name holds no b, so every way of sharing its 2000 letters among the stars fails in the
  // end. A matcher that tried them all would practically never return.
  EXPECT_EQ(MatchMask(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*b"), name), TMaskMatch::NoMatch);
}

}  // namespace
