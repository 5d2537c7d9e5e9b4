/*
 * Reads the file whole in Take and again in Changed, and compares existence apart from the bytes,
 * because a missing file and an empty one both give no bytes.
 */
#include "foundation/file_snapshot.h"

#include <QFile>

namespace {

bool ReadAll(const QString& path, QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  bytes = file.readAll();
  return true;
}

}  // namespace

TFileSnapshot TFileSnapshot::Take(const QString& path) {
  TFileSnapshot snapshot;
  snapshot.m_path = path;
  snapshot.m_exists = ReadAll(path, snapshot.m_bytes);
  return snapshot;
}

bool TFileSnapshot::Changed() const {
  QByteArray now;
  const bool exists = ReadAll(m_path, now);
  return exists != m_exists || now != m_bytes;
}
