#include "ui/file_filter.h"

#include <QStringList>

int GetFilterIndex(const QString& filter, const QString& text) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  const int pairs = static_cast<int>(parts.size() / 2);
  for (int i = 0; i < pairs; ++i)
    if (parts[2 * i + 1].contains(text, Qt::CaseInsensitive)) return i + 1;
  return pairs;
}
