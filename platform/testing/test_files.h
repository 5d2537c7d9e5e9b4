#pragma once
// Small file helpers for tests.
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes data to path, replacing what was there. False when it cannot be written.
inline bool WriteTestFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The contents of path; "<missing>" when it cannot be read.
inline QByteArray ReadTestFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The permission bits of path (the link itself for a link); 0 when it is missing.
inline unsigned FileModeOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}
