#pragma once
// Whether a backup to an FTP server uploads one file: the source compared with the
// server's listing under the task's archive rule and compare mode. The decision is a
// pure function: the server's time comparison and the size comparison are asked of
// the caller, and only when the decision needs them, so that a file decided by its
// archive bit or by its absence costs no look-up on the server.
#include <functional>

#include "backup/copy_decision.h"

// What the decision reads of the task and the file.
struct TFtpCopyFacts {
  bool UseArch = false;
  bool OnlyArch = false;
  bool ClearDest = false;
  int CompareMode = 0;      // 0 newer source, 1 and 2 any difference, 3 sizes only
  bool Archive = false;     // the source's archive bit
  bool Exists = false;      // the server lists the remote name
  bool Compressed = false;  // the copy is gzip-compressed
  bool Encrypted = false;
  bool AsZip = false;  // the copy is a single-file zip
};

// The outcome and why. Reason: crMissing for a missing file (and for a server copy
// without a time), crArchive for the archive rule, crSizes when the sizes decided,
// crTime when the server's time did. TimeCheck is the value of the time test when it
// was made: 0 no time, 1 the server's copy is older, 2 the same, 3 newer.
struct TFtpCopyDecision {
  bool Copy = false;
  TCopyReason Reason = TCopyReason::crMissing;
  int TimeCheck = -1;
};

// timeCheck() gives the time test's value (0 to 3, as above); sizeDiffers() whether
// the listed size differs from the source's. A copy whose stored size is not the
// source's (compressed, encrypted or zip) cannot be compared by size: with
// CompareMode 3 it falls back to the time test, where the server's copy is replaced
// when it is older or has no time.
TFtpCopyDecision DecideFtpCopy(const TFtpCopyFacts& facts, const std::function<int()>& timeCheck,
                               const std::function<bool()>& sizeDiffers);
