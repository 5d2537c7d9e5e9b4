#pragma once
// The names of the suite's snapshot folders. A snapshot of a volume is made as a
// hidden folder at the top of that volume named after its set id, so that the suite
// can tell its own snapshots (and the leftovers of a killed run) from any other, and
// a backup can leave them out.
#include <QString>

// ".korvane-snapshot-" + the set id (a braced GUID text).
QString SnapshotFolderName(const QString& setId);
// Whether name has the form of SnapshotFolderName (the id must be a braced GUID).
bool IsSnapshotFolderName(const QString& name);
// The set id in a snapshot folder's name; empty when name has not that form.
QString SnapshotSetIdOf(const QString& name);
