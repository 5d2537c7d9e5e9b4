/*
 * Checks the upload decision against a table of cases, each run through DecideFtpCopy with two
 * callbacks that return the row's answers and note that they were called. A row therefore fixes
 * the outcome and its reason, and also which look-ups the decision may make. The small builders
 * below fill in the facts, so that a row shows only what matters to it.
 */
#include "backup/ftp_copy_decision.h"

#include <gtest/gtest.h>

namespace {

// One file against the server's listing. Each row names what differs from an update
// run (compare mode 0) on an existing plain copy; timeCheck is what the time test
// gives (-1: the test must not be made), sizeDiffers what the size test gives.
struct TRow {
  const char* what;
  TFtpCopyFacts facts;
  int timeCheck;
  bool sizeDiffers;
  bool copy;
  TCopyReason reason;
  // Whether the size test must be called; the time test needs no such field, as a timeCheck of 0
  // or more says it.
  bool asksSize;
};

TFtpCopyFacts Facts(int mode, bool exists = true) {
  TFtpCopyFacts f;
  f.CompareMode = mode;
  f.Exists = exists;
  return f;
}

// CompareMode stays 0 here, since the archive rule returns before the mode is read.
TFtpCopyFacts Arch(bool exists, bool archive, bool onlyArch = false, bool clearDest = false) {
  TFtpCopyFacts f;
  f.UseArch = true;
  f.Exists = exists;
  f.Archive = archive;
  f.OnlyArch = onlyArch;
  f.ClearDest = clearDest;
  return f;
}

// The copy exists on the server, because a missing one is decided before its form matters.
TFtpCopyFacts Transformed(int mode, bool compressed, bool encrypted, bool zip) {
  TFtpCopyFacts f = Facts(mode);
  f.Compressed = compressed;
  f.Encrypted = encrypted;
  f.AsZip = zip;
  return f;
}

using R = TCopyReason;

// Several rows set sizeDiffers to true where sizes must not count: in "mode 1, same time" a
// decision that used them would copy, and the row expects no copy.
const TRow kRows[] = {
    {"missing file", Facts(0, false), -1, false, true, R::crMissing, false},
    {"mode 0, server older", Facts(0), 1, false, true, R::crTime, false},
    {"mode 0, server newer", Facts(0), 3, false, false, R::crTime, false},
    {"mode 0, no server time", Facts(0), 0, false, true, R::crMissing, false},
    {"mode 0, same time, sizes differ", Facts(0), 2, true, false, R::crTime, false},
    {"mode 1, same time", Facts(1), 2, true, false, R::crTime, false},
    {"mode 1, server newer", Facts(1), 3, false, true, R::crTime, false},
    {"mode 2, same time, same size", Facts(2), 2, false, false, R::crSizes, true},
    {"mode 2, same time, sizes differ", Facts(2), 2, true, true, R::crSizes, true},
    {"mode 2, same time, compressed", Transformed(2, true, false, false), 2, true, false, R::crTime,
     false},
    {"mode 3, sizes differ", Facts(3), -1, true, true, R::crSizes, true},
    {"mode 3, same size", Facts(3), -1, false, false, R::crSizes, true},
    // Copies whose size is not the source's are judged by time in size-only mode.
    {"mode 3, gzip, server older", Transformed(3, true, false, false), 1, true, true, R::crTime,
     false},
    {"mode 3, encrypted, same time", Transformed(3, false, true, false), 2, true, false, R::crTime,
     false},
    {"mode 3, zip, server newer", Transformed(3, false, false, true), 3, true, false, R::crTime,
     false},
    {"archive bit, existing, set", Arch(true, true), -1, false, true, R::crArchive, false},
    {"archive bit, existing, clear", Arch(true, false), -1, true, false, R::crArchive, false},
    {"archive bit, missing, update run", Arch(false, false), -1, false, true, R::crMissing, false},
    {"archive bit, missing, only archive", Arch(false, false, true), -1, false, false, R::crMissing,
     false},
    {"archive bit, missing, new backup", Arch(false, false, false, true), -1, false, false,
     R::crMissing, false},
    {"archive bit, missing, new backup, set", Arch(false, true, false, true), -1, false, true,
     R::crMissing, false},
};

TEST(DecideFtpCopy, Table) {
  for (const TRow& row : kRows) {
    SCOPED_TRACE(row.what);
    bool askedTime = false;
    bool askedSize = false;
    // Both flags are captured by reference and start false for each row, so a call made for one
    // row cannot satisfy the next.
    const TFtpCopyDecision d = DecideFtpCopy(
        row.facts,
        [&] {
          askedTime = true;
          return row.timeCheck;
        },
        [&] {
          askedSize = true;
          return row.sizeDiffers;
        });
    EXPECT_EQ(d.Copy, row.copy);
    EXPECT_EQ(d.Reason, row.reason);
    // A value of 0, no server time, still counts as asked; only -1 demands that the time test was
    // left alone.
    EXPECT_EQ(askedTime, row.timeCheck >= 0);
    EXPECT_EQ(askedSize, row.asksSize);
  }
}

}  // namespace
