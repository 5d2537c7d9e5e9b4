/*
 * Decides whether a file is uploaded by taking the archive rule first, then absence, then sizes or
 * time, and calls the caller's two look-ups only on the branches that need them.
 */
#include "backup/ftp_copy_decision.h"

namespace {

TFtpCopyDecision BySize(bool differs, int timeCheck) {
  return {differs, TCopyReason::crSizes, timeCheck};
}

// The time test of compare modes 0 to 2 (and of mode 3 for copies that cannot be
// compared by size).
TFtpCopyDecision ByTime(const TFtpCopyFacts& f, bool transformed, int check,
                        const std::function<bool()>& sizeDiffers) {
  const int mode = f.CompareMode == 3 ? 0 : f.CompareMode;
  if (check == 2) {
    // Equal times settle modes 0 and 1 and transformed copies; only a plain copy in mode 2 goes on
    // to the sizes.
    if (mode == 0 || mode == 1 || transformed) return {false, TCopyReason::crTime, check};
    return BySize(sizeDiffers(), check);
  }
  // A newer server copy (3) stays in mode 0 but is replaced in modes 1 and 2.
  const bool copy = mode != 0 || check == 0 || check == 1;
  return {copy, check == 0 ? TCopyReason::crMissing : TCopyReason::crTime, check};
}

}  // namespace

TFtpCopyDecision DecideFtpCopy(const TFtpCopyFacts& f, const std::function<int()>& timeCheck,
                               const std::function<bool()>& sizeDiffers) {
  if (f.UseArch) {
    if (f.Exists) return {f.Archive, TCopyReason::crArchive, -1};
    return {(!f.OnlyArch && !f.ClearDest) || f.Archive, TCopyReason::crMissing, -1};
  }
  if (!f.Exists) return {true, TCopyReason::crMissing, -1};
  const bool transformed = f.Compressed || f.Encrypted || f.AsZip;
  if (f.CompareMode == 3 && !transformed) return BySize(sizeDiffers(), -1);
  return ByTime(f, transformed, timeCheck(), sizeDiffers);
}
