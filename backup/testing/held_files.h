#pragma once
// What the test process still holds open of files removed from a folder: the old
// copies that replaced copies keep until they are let go.
#include <QDir>
#include <QFile>
#include <QString>

// The descriptors of this process that reach a file below dir that is no longer there.
inline int HeldRemovedFilesBelow(const QString& dir) {
  int held = 0;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
    const QString target = QFile::symLinkTarget(fds.filePath(fd));
    if (target.startsWith(dir + u'/') && target.endsWith(QStringLiteral(" (deleted)"))) ++held;
  }
  return held;
}
