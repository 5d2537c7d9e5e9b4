/*
 * Checks hex parsing with a table of texts and the grid arithmetic with the one cell 0x1A.
 */
#include "ui/char_table.h"

#include <gtest/gtest.h>

namespace {

TEST(CharTableTest, HexTextsPickACell) {
  const struct {
    const char* text;
    bool ok;
    int code;
  } cases[] = {
      {"1A", true, 0x1A}, {"1a", true, 0x1A}, {" ff ", true, 255},
      {"0", true, 0},     {"100", false, -1}, {"G1", false, -1},
      {"", false, -1},    {"-1", false, -1},  {"+1", false, -1},
  };
  for (const auto& c : cases) {
    // No valid text gives -1, so a rejected text that still wrote to code would be noticed.
    int code = -1;
    EXPECT_EQ(CharCodeOfHex(QString::fromLatin1(c.text), code), c.ok) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
  // 1A: the second row, the eleventh column.
  EXPECT_EQ(CharRowOf(0x1A), 1);
  EXPECT_EQ(CharColumnOf(0x1A), 10);
  EXPECT_EQ(CharCodeAt(1, 10), 0x1A);
  EXPECT_EQ(CharHeading(10), QStringLiteral("0A"));
}

}  // namespace
