#pragma once
// Small file helpers for tests.
#include <QByteArray>
#include <QFile>
#include <QString>

// Writes data to path, replacing what was there. False when it cannot be written.
inline bool WriteTestFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}
