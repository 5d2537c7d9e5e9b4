/*
 * Checks the message text, the choice of file name and the code predicates with fixed codes,
 * without touching a file. The first two tests are tables, so a new case is one more row; the
 * expected texts are the English ones.
 */
#include "foundation/file_error.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

// The rows cover each operation, the severities with and without a prefix, and the name and detail
// combinations. Kind 0x27 is 39, the first past the table, so it must give the unknown text. The
// row with percent signs shows that names and details are not read as format patterns.
TEST(FileErrorMessage, BuildsTheTextFromTheCodeFields) {
  const struct {
    TFileErrorCode code;
    const char* name;
    const char* detail;
    const char* expected;
  } cases[] = {
      {0x80, "", "", "Terminated by user"},
      {0x180, "", "", "Error - Terminated by user"},
      {0x27, "", "", "Unknown error code ($00000027)"},
      {0x1127, "", "", "Error - Unknown error code ($00001127) (-> Copy)"},
      {0x0, "", "", "The operation completed successfully."},
      {0x2106, "a.txt", "", "Error - Attributes could not be set: \"a.txt\" (-> gzip)"},
      {0x120F, "f", "no rights",
       "Warning - Timestamp could not be set: \"f\" (no rights) (-> Copy)"},
      {0x225, "f", "busy", "Warning - Error copying alternate data streams: \"f\" (busy)"},
      {0x30E, "f", "", "Error(2) - File not found: \"f\""},
      {0x3104, "", "shown only with a name", "Error - Could not read from file (-> gunzip)"},
      {0x4101, "", "", "Error - Could not create file (-> Zip)"},
      {0x5101, "", "", "Error - Could not create file (-> Encrypt)"},
      {0x610B, "", "", "Error - Decryption failed (-> Decrypt)"},
      {0x7121, "", "", "Error - Could not extract file (-> Unzip)"},
      {0xF40B, "x", "", "Decryption failed: \"x\""},         // severity 4, operation 15: no text
      {0x8F26, "", "", "Error deleting file"},               // severity 15, operation 8: no text
      {0x10105, "", "", "Error - Could not write to file"},  // bits 16-31 play no part
      {0x226, "100%s.txt", "%d", "Warning - Error deleting file: \"100%s.txt\" (%d)"},
  };
  // Empty strings in a row stand for an absent name or detail. The code is printed in hex on
  // failure to identify the row.
  for (const auto& c : cases)
    EXPECT_EQ(FileErrorMessage(c.code, QString::fromUtf8(c.name), QString::fromUtf8(c.detail)),
              QString::fromUtf8(c.expected))
        << std::hex << c.code;
}

TEST(FileErrorMessageOf, NamesTheFileTheKindConcerns) {
  const struct {
    TFileErrorCode code;
    bool namesDestination;
  } cases[] = {
      {kFeWrite, true},
      {kFeError | kFeWrite, true},            // severity does not hide the kind
      {kFeCopy | kFeError | kFeWrite, true},  // 0x1105: writing the copy failed
      {kFeZip | kFeError | kFeCreateDir, true},
      {kFeCopy | kFeWarning | kFeTimestamp, true},
      {kFeCopy | kFeError | kFeRenameTemp, true},
      {kFeCopy | kFeError | kFeRead, false},
      {kFeError | kFeNotFound, false},
      {kFeTerminated, false},
  };
  for (const auto& c : cases) {
    const QString text = FileErrorMessageOf(QStringLiteral("src"), QStringLiteral("dst"), c.code);
    // Both names are looked for, so a text that shows both or neither fails as well.
    EXPECT_EQ(text.contains(QStringLiteral("\"dst\"")), c.namesDestination) << text.toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("\"src\"")), !c.namesDestination) << text.toStdString();
  }
}

TEST(FileErrorCode, Tests) {
  EXPECT_TRUE(IsNoError(0));
  // Only a bit above 15 is set, which still counts as success.
  EXPECT_TRUE(IsNoError(0x10000));
  EXPECT_FALSE(IsError(0x10000));
  EXPECT_TRUE(IsError(0x100));
  EXPECT_TRUE(IsError(0x80));
  // The low 16 bits of 0x30105 are 0x105; the 3 above them is ignored.
  EXPECT_TRUE(IsErrorKind(0x30105, 0x105));
  EXPECT_FALSE(IsErrorKind(0x105, 5));
  // The list comparison takes the whole value.
  EXPECT_TRUE(IsDestinationError(kFeCreateDir, kDestinationKinds));
  // Here 0x105 is kFeWrite with a severity and is not found, although its bare kind is in the
  // list; callers have to mask it first, as FileErrorMessageOf does.
  EXPECT_FALSE(IsDestinationError(0x105, kDestinationKinds));
  EXPECT_FALSE(IsDestinationError(kFeRead, kDestinationKinds));
}

}  // namespace
