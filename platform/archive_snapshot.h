#pragma once
// The archive state of a file at one moment, so that its archive attribute can be
// cleared later for the file as it was then: a file put into an archive whose
// archive is completed only at the end of a run is recorded with the size and time
// it had when it was read, and a change made meanwhile keeps the attribute set.
// Any thread.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

struct TArchiveSnapshot {
  QByteArray key;  // the archive store's key of the file
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
};

// The state of the regular file at path (links followed); nullopt when it cannot be
// read or is no regular file.
std::optional<TArchiveSnapshot> TakeArchiveSnapshot(const QString& path);
// Clears the attribute of the snapshot's file as recorded. 0, or an errno value.
int ClearArchiveAttribute(const TArchiveSnapshot& snapshot);
