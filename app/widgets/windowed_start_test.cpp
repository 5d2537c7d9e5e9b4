#include "app/widgets/windowed_start.h"

#include <gtest/gtest.h>

#include "foundation/process_execution.h"
#include "foundation/shell_operation_ui.h"

namespace {

TEST(WindowedStartTest, OnlyAWindowedStartAsksAndReportsInWindows) {
  // The quiet start first: the windows, once installed, stay for the program.
  for (const bool windowed : {false, true}) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunKorvaneStart({QStringLiteral("--help")}, out, windowed), 0);  // ends at once
    std::fclose(out);
    EXPECT_EQ(ShellOperationUi() != nullptr, windowed) << windowed;
    EXPECT_EQ(InstalledProcessMessagesForTests() != nullptr, windowed) << windowed;
  }
}

}  // namespace
