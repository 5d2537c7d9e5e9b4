#include "foundation/program_texts.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

namespace {

TEST(ProgramTextsTest, ResultTextsOfExitCodes) {
  const char* const expected[] = {"Unexpected error!",
                                  "Task not found!",
                                  "Destination path not found!",
                                  "Source directory not found!",
                                  "Errors during backup!",
                                  "The backup was aborted by the user or due to an error!",
                                  "Invalid task configuration!",
                                  "Unexpected error!"};
  for (int code = 0; code <= 7; ++code) EXPECT_EQ(BackupResultText(code), expected[code]) << code;
}

TEST(ProgramTextsTest, InteractionModeTests) {
  using enum TInteraction;
  for (TInteraction m : {iaPrompt, iaDelay, iaQuiet, iaErrorPrompt, iaQuietError, iaNone}) {
    EXPECT_EQ(IsQuietMode(m), m == iaQuiet || m == iaQuietError);
    EXPECT_EQ(IsErrorPromptMode(m), m == iaPrompt || m == iaErrorPrompt || m == iaQuietError);
  }
}

}  // namespace
