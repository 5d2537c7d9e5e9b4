#include "foundation/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

namespace {

TEST(SystemErrorMessage, TextWithTheCodeInHex) {
  const struct {
    std::uint32_t code;
    const char* expected;
  } cases[] = {
      {5, "Access is denied. (0x00000005)"},
      {112, "There is not enough space on the disk. (0x00000070)"},
      {0x80070005, "Access is denied. (0x80070005)"},
      {kErrnoCodeBase + EPROTO, "Protocol error (0x20EE0047)"},
      {0x12345, "Error code = 0x00012345"},  // no text
      {0xDEADBEEF, "Error code = 0xDEADBEEF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SystemErrorMessage(c.code), QString::fromUtf8(c.expected)) << c.code;
}

TEST(SystemErrorText, BareTextOrEmpty) {
  EXPECT_EQ(SystemErrorText(0), QStringLiteral("The operation completed successfully."));
  EXPECT_TRUE(SystemErrorText(0x12345).isEmpty());
}

TEST(PathSeparators, SwapEverySeparator) {
  EXPECT_EQ(UnixPathToDosPath(QStringLiteral("/a/b//c/")), QStringLiteral("\\a\\b\\\\c\\"));
  EXPECT_EQ(DosPathToUnixPath(QStringLiteral("\\a\\b/c")), QStringLiteral("/a/b/c"));
  EXPECT_EQ(DosPathToUnixPath(QString()), QString());
}

}  // namespace
