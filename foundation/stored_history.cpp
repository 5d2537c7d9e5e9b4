/*
 * Moves recently-used lists between a QStringList and numbered keys of an INI section, and edits
 * such lists in memory. The variants with Def supply the default maximum, and those with File open
 * the INI file around the same work, so the rules sit in LoadHistory, SaveHistory and
 * AddToHistory. Adding and removing touch only the list; a caller has to save it afterwards to
 * store the change.
 */
#include "foundation/stored_history.h"

namespace {

QString StemOrDefault(const QString& stem) {
  return stem.isEmpty() ? QStringLiteral("History") : stem;
}

// The number n of a key spelled Stem + n (decimal, no leading zeros), or -1.
qsizetype HistoryKeyNumber(const QString& key, const QString& stem) {
  if (!key.startsWith(stem, Qt::CaseInsensitive)) return -1;
  const QStringView digits = QStringView(key).mid(stem.size());
  // At most nine digits, so that n cannot overflow. "0" is a number but "01" is not, because
  // saving never writes such a key.
  if (digits.isEmpty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == u'0')) return -1;
  qsizetype n = 0;
  for (QChar c : digits) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c.unicode() - '0');
  }
  return n;
}

qsizetype IndexOfText(const QStringList& list, const QString& text) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

void LoadHistory(const TMemIniFile& ini, const QString& section, const QString& stem, bool dequote,
                 int max, QStringList& list) {
  // Returning before the clear is what keeps the caller's list when there is nothing to load.
  if (!ini.SectionExists(section)) return;
  const QString s = StemOrDefault(stem);
  list.clear();
  for (int i = 0; i < max; ++i) {
    QString value = ini.ReadString(section, s + QString::number(i), QString());
    // A gap and an empty value look the same here, and both still use up one of the max numbers:
    // with max 4, History0 to History3 are tried however many are filled.
    if (value.isEmpty()) continue;
    if (dequote) value.replace(u'#', u'"');
    list.append(value);
  }
}

void LoadHistoryDef(const TMemIniFile& ini, const QString& section, const QString& stem,
                    bool dequote, QStringList& list) {
  LoadHistory(ini, section, stem, dequote, HistoryMaxDefault, list);
}

void LoadHistoryFile(const QString& fileName, const QString& section, const QString& stem,
                     bool dequote, int max, QStringList& list) {
  LoadHistory(TMemIniFile(fileName), section, stem, dequote, max, list);
}

void LoadHistoryFileDef(const QString& fileName, const QString& section, const QString& stem,
                        bool dequote, QStringList& list) {
  LoadHistoryFile(fileName, section, stem, dequote, HistoryMaxDefault, list);
}

void SaveHistory(TMemIniFile& ini, const QString& section, const QString& stem, bool quote, int max,
                 const QStringList& list, bool erase) {
  const QString s = StemOrDefault(stem);
  // Erasing has to come before the writing, or it would take the new entries along.
  if (erase) ini.EraseSection(section);
  // A negative max counts as 0: nothing is written, and the loop at the end then removes the
  // numbered keys.
  const qsizetype count = qMin<qsizetype>(qMax(max, 0), list.size());
  for (qsizetype i = 0; i < count; ++i) {
    QString value = list[i];
    if (quote) value.replace(u'"', u'#');
    ini.WriteString(section, s + QString::number(i), value);
  }
  // Keys of another form give -1 and are never at or above count, so they stay. Saving two entries
  // over History0, History1, History2, History7 and HistoryX deletes History2 and History7 only.
  for (const QString& key : ini.ReadSection(section))
    if (HistoryKeyNumber(key, s) >= count) ini.DeleteKey(section, key);
}

void SaveHistoryDef(TMemIniFile& ini, const QString& section, const QString& stem, bool quote,
                    const QStringList& list, bool erase) {
  SaveHistory(ini, section, stem, quote, HistoryMaxDefault, list, erase);
}

void SaveHistoryFile(const QString& fileName, const QString& section, const QString& stem,
                     bool quote, int max, const QStringList& list, bool erase) {
  TMemIniFile ini(fileName);
  SaveHistory(ini, section, stem, quote, max, list, erase);
  // Until here the changes exist only in ini; this call writes them to the file.
  ini.UpdateFile();
}

void SaveHistoryFileDef(const QString& fileName, const QString& section, const QString& stem,
                        bool quote, const QStringList& list, bool erase) {
  SaveHistoryFile(fileName, section, stem, quote, HistoryMaxDefault, list, erase);
}

void AddToHistory(QStringList& list, const QString& text, int max) {
  if (text.isEmpty()) return;
  const qsizetype i = IndexOfText(list, text);
  // The list does not grow in this case, so the maximum is not applied. The move keeps the old
  // spelling, which the assignment then replaces.
  if (i >= 0) {
    list.move(i, 0);
    list[0] = text;
    return;
  }
  while (max > 0 && list.size() >= max) list.removeLast();
  // The loop above has already made room: with max 3, adding "e" to a, b, c, d drops d and c and
  // gives e, a, b.
  list.prepend(text);
}

void AddToHistoryDef(QStringList& list, const QString& text) {
  AddToHistory(list, text, HistoryMaxDefault);
}

void RemoveFromList(QStringList& list, const QString& text) {
  const qsizetype i = IndexOfText(list, text);
  if (i >= 0) list.removeAt(i);
}
