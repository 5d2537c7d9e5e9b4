/*
 * Gives a stored name back unchanged or refuses it whole.
 */
#include "engine/header_name.h"

#include "foundation/path_utils.h"

QString HeaderFileName(const QString& stored) {
  if (stored.isEmpty() || !IsNotDotDir(stored)) return {};
  for (const QChar c : stored)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0)) return {};
  // "C:x" holds no separator, so the loop lets it through.
  if (stored.size() >= 2 && stored[1] == QLatin1Char(':') && stored[0].isLetter()) return {};
  return stored;
}
