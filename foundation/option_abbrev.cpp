/*
 * Compares option words with the start of lower-case keywords and cuts a matching name off at the
 * first colon.
 */
#include "foundation/option_abbrev.h"

bool IsOptionAbbrev(const QString& word, const QString& keyword) {
  return word.size() <= keyword.size() && word.toLower() == keyword.left(word.size());
}

bool CutOptionName(QString& s, const QString& keyword) {
  const qsizetype colon = s.indexOf(QLatin1Char(':'));
  if (colon < 0 || !IsOptionAbbrev(s.left(colon), keyword)) return false;
  s.remove(0, colon + 1);
  return true;
}
