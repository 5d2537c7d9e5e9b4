/*
 * Joins a file's store key with the size and time from one statx call; clearing later passes these
 * on without looking at the file again.
 */
#include "platform/archive_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/archive_store.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"

std::optional<TArchiveSnapshot> TakeArchiveSnapshot(const QString& path) {
  struct statx st {};
  if (statx(AT_FDCWD, EncodeFileName(path).constData(), 0, STATX_BASIC_STATS, &st) != 0 ||
      !S_ISREG(st.stx_mode))
    return std::nullopt;
  TArchiveSnapshot s;
  s.key = ArchiveKey(path, true);
  if (s.key.isEmpty()) return std::nullopt;
  s.size = static_cast<std::int64_t>(st.stx_size);
  // The store compares times for equality, so the nanoseconds must be kept: 5 s and 7 ns give
  // 5000000007.
  s.mtimeNs = static_cast<std::int64_t>(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec;
  return s;
}

int ClearArchiveAttribute(const TArchiveSnapshot& snapshot) {
  return ArchiveStore()->Clear(snapshot.key, snapshot.size, snapshot.mtimeNs);
}
