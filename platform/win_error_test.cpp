/*
 * Checks the errno mapping, the text lookup and the packing of unlisted values against literal
 * numbers, so a changed constant in the header shows up here as well. The last test reads errno
 * from real system calls; the others pass their values in directly.
 */
#include "platform/win_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

TEST(WinErrorFromErrno, MapsToTheCodesKorvaneTestsFor) {
  const struct {
    int err;
    TErrnoSite site;
    std::uint32_t code;
  } cases[] = {
      {0, TErrnoSite::kFile, 0},
      {ENOENT, TErrnoSite::kFile, 2},
      {ENOENT, TErrnoSite::kFolder, 3},
      {ENOTDIR, TErrnoSite::kFile, 3},
      {EACCES, TErrnoSite::kFile, 5},
      {EPERM, TErrnoSite::kFolder, 5},
      {EISDIR, TErrnoSite::kFile, 5},
      {EROFS, TErrnoSite::kFile, 19},
      {EBUSY, TErrnoSite::kFile, 32},
      {ETXTBSY, TErrnoSite::kFile, 32},
      {EAGAIN, TErrnoSite::kFile, 33},
      {EEXIST, TErrnoSite::kFile, 80},
      {EEXIST, TErrnoSite::kFolder, 183},
      {ENOSPC, TErrnoSite::kFile, 112},
      {EDQUOT, TErrnoSite::kFile, 112},
      {ENOSYS, TErrnoSite::kFile, 120},
      {EILSEQ, TErrnoSite::kFile, 123},
      {ENOTEMPTY, TErrnoSite::kFolder, 145},
      {ENAMETOOLONG, TErrnoSite::kFile, 206},
      {EIO, TErrnoSite::kFile, 1117},
      {ELOOP, TErrnoSite::kFile, 1921},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WinErrorFromErrno(c.err, c.site), c.code) << "errno " << c.err;
}

// Follows one unlisted value through the whole chain: packed, unpacked, absent from the text
// table, described by the system. The expected text is the C library's English one, so the test
// needs an English or C message locale.
TEST(WinErrorFromErrno, UnlistedErrnoKeepsItsOwnText) {
  const std::uint32_t code = WinErrorFromErrno(EPROTO);
  EXPECT_EQ(code, kErrnoCodeBase + EPROTO);
  EXPECT_EQ(ErrnoOfCode(code), EPROTO);
  EXPECT_EQ(WinErrorTextId(code), nullptr);
  EXPECT_EQ(ErrnoText(EPROTO), QStringLiteral("Protocol error"));
  // Table codes and the exit codes of started programs (bit 29 alone) are not ours.
  EXPECT_EQ(ErrnoOfCode(5), 0);
  EXPECT_EQ(ErrnoOfCode(0x20000005), 0);
}

// Guards the link between the two tables: a row added to kErrnoRows with a code that kTexts lacks
// fails here, because such a code does not unpack to its errno either.
TEST(WinErrorFromErrno, EveryCodeHasAText) {
  // 133 is the highest errno in Linux's generic numbering. Unassigned numbers in between pass as
  // well, since they are packed like other unlisted values.
  for (int err = 1; err < 134; ++err) {
    for (TErrnoSite site : {TErrnoSite::kFile, TErrnoSite::kFolder}) {
      const std::uint32_t code = WinErrorFromErrno(err, site);
      EXPECT_TRUE(WinErrorTextId(code) != nullptr || ErrnoOfCode(code) == err) << "errno " << err;
    }
  }
}

TEST(WinErrorTextId, WindowsFacilityIsLookedUpByItsLowBits) {
  EXPECT_STREQ(WinErrorTextId(0x00070005), WinErrorTextId(5));
  EXPECT_STREQ(WinErrorTextId(0x80070070), WinErrorTextId(112));
  // Facility 8 is not reduced to its low 16 bits, so this does not find the text of code 5.
  EXPECT_EQ(WinErrorTextId(0x00080005), nullptr);
  EXPECT_EQ(WinErrorTextId(0xFFFF), nullptr);
}

TEST(LastWinError, ReadsTheFailedCall) {
  ASSERT_EQ(::open("/nonexistent-korvane-folder/file", O_RDONLY), -1);
  EXPECT_EQ(LastWinError(), kErrorFileNotFound);
  ASSERT_EQ(::mkdir("/nonexistent-korvane-folder/sub", 0700), -1);
  EXPECT_EQ(LastWinError(TErrnoSite::kFolder), kErrorPathNotFound);
  // The root folder exists on every system, which gives EEXIST without preparing anything.
  ASSERT_EQ(::mkdir("/", 0700), -1);
  EXPECT_EQ(LastWinError(TErrnoSite::kFolder), kErrorAlreadyExists);
}

}  // namespace
