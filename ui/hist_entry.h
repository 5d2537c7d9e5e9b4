#pragma once
// An entry of a list of texts that carries a value with each text (the recent-entry
// lists of the dialogs, the lists of task files).
#include <QList>
#include <QString>
#include <QVariant>

struct THistEntry {
  QString text;
  QVariant object;
  bool operator==(const THistEntry&) const = default;
};
using THistEntries = QList<THistEntry>;
