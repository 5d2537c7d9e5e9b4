#pragma once
// Writes a small zip archive of stored members for window samples and tests, without
// any other program: each member's name and bytes, dated 2026-03-14 09:30 local time.
// A name ending in "/" is a folder entry. False when the file cannot be written.
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

bool WriteSampleZip(const QString& path, const QList<std::pair<QString, QByteArray>>& members);
