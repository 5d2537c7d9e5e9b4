#pragma once
// The named data a file carries beside its content: extended attributes of the
// "user." namespace, which stand in for alternate data streams.
#include <QList>
#include <QString>

struct TUserAttribute {
  QString name;     // without the "user." prefix
  qint64 size = 0;  // bytes of the value
};

// Lists the user attributes of path (links followed), in the file system's order.
// Returns 0, or a Windows error code (2 no such file, 5 access denied, 50 when the
// file system does not support attributes, ...).
int ListUserAttributes(const QString& path, QList<TUserAttribute>& attributes);
