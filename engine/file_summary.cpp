/*
 * Reading clears what the caller's list held and writing ignores its arguments, so a copy passes
 * on an empty summary and returns 0.
 */
#include "engine/file_summary.h"

std::uint32_t ReadFileSummary(const QString&, TFileSummary& summary) {
  summary.clear();
  return 0;
}

std::uint32_t WriteFileSummary(const QString&, const TFileSummary&) { return 0; }

std::uint32_t CopyFileSummary(const QString& source, const QString& dest) {
  TFileSummary summary;
  if (const std::uint32_t rc = ReadFileSummary(source, summary)) return rc;
  return WriteFileSummary(dest, summary);
}
