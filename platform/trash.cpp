#include "platform/trash.h"

#include <QFile>
#include <QFileInfo>

int MoveToTrash(const QString& path) {
  if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) return 2;
  return QFile::moveToTrash(path) ? 0 : 5;
}
