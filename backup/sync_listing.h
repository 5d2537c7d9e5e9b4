#pragma once
// The listing of one folder as the synchronisation needs it: every entry, also one
// that cannot be examined (marked Unknown rather than left out, so that its copies are
// not taken for orphans). Links are reported as links and never followed, except to
// tell whether they point at a folder. Thread-safe.
#include <QList>
#include <QString>

#include "backup/sync_decision.h"

// Reads folder into entries. Returns 0, 3 when the folder does not exist, or the
// Windows error code of a listing that could not be read to its end (entries then
// holds what was read and must not be trusted). Without details only names and kinds
// are certain (Info holds the name alone): each
// entry is looked at only where the listing does not tell its kind, or to follow a
// link, which saves a system call for each entry of a large folder.
std::uint32_t ReadSyncListing(const QString& folder, QList<TSyncEntry>& entries,
                              bool details = true);
