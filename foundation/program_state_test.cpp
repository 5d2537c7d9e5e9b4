/*
 * Checks the code page for each encoding, with 3 and -1 as values outside the known range, and the
 * default encoding of a fresh state.
 */
#include "foundation/program_state.h"

#include <gtest/gtest.h>

namespace {

TEST(FtpLogCodePage, EachEncodingOfTheLastConnectionReadsTheLogInItsCodePage) {
  const struct {
    int encoding;
    int codePage;
  } cases[] = {{0, 20127}, {1, 850}, {2, 65001}, {3, 20127}, {-1, 20127}};
  for (const auto& c : cases) EXPECT_EQ(FtpLogCodePage(c.encoding), c.codePage) << c.encoding;
}

TEST(FtpLogCodePage, TheProgramStartsWithTheEightBitEncoding) {
  EXPECT_EQ(TProgramState{}.LastFtpEncoding, 1);
}

}  // namespace
