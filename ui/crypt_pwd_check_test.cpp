/*
 * Runs one table of entry pairs through CheckCryptPwd, covering the boundary length, empty entries
 * and which result wins when two apply.
 */
#include "ui/crypt_pwd_check.h"

#include <gtest/gtest.h>

TEST(CryptPwdCheck, TakesEqualEntriesOfTheMinimumLengthOrNone) {
  const struct {
    const char *first, *second;
    int minLen;
    TCryptPwdCheck expected;
  } cases[] = {
      {"abc", "abc", 6, TCryptPwdCheck::cpTooShort},
      {"abcdef", "abcdef", 6, TCryptPwdCheck::cpOk},      // exactly the minimum
      {"abcde", "abcde", 6, TCryptPwdCheck::cpTooShort},  // one short
      {"abcdefgh", "abcdefgX", 6, TCryptPwdCheck::cpMismatch},
      {"", "", 6, TCryptPwdCheck::cpOk},
      {"", "", 0, TCryptPwdCheck::cpOk},
      {"abc", "xyz", 6, TCryptPwdCheck::cpTooShort},  // short beats mismatch
      {"", "abcdefgh", 6, TCryptPwdCheck::cpTooShort},
      {"a", "b", 0, TCryptPwdCheck::cpMismatch},
  };
  // With minLen 0 no first entry is too short, so "a" and "b" get as far as the mismatch, while an
  // empty first entry against a filled second one is too short at 6.
  for (const auto& c : cases)
    EXPECT_EQ(CheckCryptPwd(QString::fromLatin1(c.first), QString::fromLatin1(c.second), c.minLen),
              c.expected)
        << c.first << " / " << c.second << " min " << c.minLen;
}
