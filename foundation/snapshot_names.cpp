/*
 * Puts a fixed prefix before the set id to name a folder, and gives the id back only if it is a
 * braced, non-null GUID.
 */
#include "foundation/snapshot_names.h"

#include <QUuid>

namespace {

const QString kPrefix = QStringLiteral(".korvane-snapshot-");

}  // namespace

QString SnapshotFolderName(const QString& setId) { return kPrefix + setId; }

QString SnapshotSetIdOf(const QString& name) {
  if (!name.startsWith(kPrefix)) return {};
  const QString id = name.mid(kPrefix.size());
  // QUuid also parses a GUID without braces, hence the separate test for the opening one.
  if (!id.startsWith(u'{') || QUuid::fromString(id).isNull()) return {};
  return id;
}

bool IsSnapshotFolderName(const QString& name) { return !SnapshotSetIdOf(name).isEmpty(); }
