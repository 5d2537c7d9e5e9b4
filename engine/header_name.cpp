#include "engine/header_name.h"

QString HeaderFileName(const QString& stored) {
  if (stored.isEmpty() || stored == QLatin1String(".") || stored == QLatin1String("..")) return {};
  for (const QChar c : stored)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0)) return {};
  if (stored.size() >= 2 && stored[1] == QLatin1Char(':') && stored[0].isLetter()) return {};
  return stored;
}
