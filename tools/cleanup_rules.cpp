#include "tools/cleanup_rules.h"

#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "task/sec_naming.h"

TAgeSelection CleanupAgeSelection(int mode, int count, const QDate& date, const QDateTime& now,
                                  bool rootDirs) {
  // The age modes of a restore or verify that mean the same: older than N days
  // (3), weeks (5), months (7), years (9); before (1) and since (2) a date.
  static constexpr int kAgeModes[] = {0, 3, 5, 7, 9, 1, 2};
  const int mapped = mode >= 0 && mode <= 6 ? kAgeModes[mode] : -1;
  TAgeSelection s = GetAgeSelection(mapped, count, date, now);
  if (rootDirs && mapped > 0) s.Text.replace(Tr("Only files"), Tr("Only root directories"));
  return s;
}

QDate SecAgeLimit(const TSecAge& age, const QDate& today) {
  switch (age.Unit) {
    case 0:
      return today.addDays(-7LL * age.Count);
    case 1:
      return today.addMonths(-age.Count);
    default:
      return today.addMonths(-12 * age.Count);
  }
}

namespace {

QString DigitsAsMarks(const QString& text, qsizetype from) {
  QString s = text;
  for (qsizetype i = from; i < s.size(); ++i)
    if (s[i].isDigit()) s[i] = u'?';
  return s;
}

// "????-??-??" (written out of parts: the text would read as trigraphs).
QString DateMarks() {
  const QString two(2, u'?');
  return QString(4, u'?') + u'-' + two + u'-' + two;
}

bool OldAt(const QString& name, qsizetype pos, const QDate& limit) {
  QDate date;
  return pos >= 0 && ScanIsoDate(name, pos, date) && date < limit;
}

bool FileOldBy(const QString& name, const TSecSettings& sec, const QDate& limit) {
  const QString placeholder = QStringLiteral("%bdate%");
  const qsizetype at = sec.FileSuffix.indexOf(placeholder, 0, Qt::CaseInsensitive);
  if (!sec.Selection.contains(TSecSelection::ssFiles) || at < 0) return false;
  const QString lead = sec.FileSuffix.left(at);
  qsizetype from = lead.isEmpty() ? 0 : name.indexOf(lead, 0, Qt::CaseInsensitive);
  if (from < 0) from = 0;
  const QString marks = DigitsAsMarks(name, from);
  const QString date = DateMarks();
  const QChar sep = sec.BDateSeparator.isNull() ? u'-' : sec.BDateSeparator;
  qsizetype pos = marks.indexOf(date + u'.', from);
  if (pos < 0 && marks.endsWith(date) && marks.size() - date.size() >= from)
    pos = marks.size() - date.size();
  if (pos < 0)
    pos = marks.indexOf(date + sep + DateMarks().mid(5) + u'-' + QString(2, u'?') + u'.', from);
  return OldAt(name, pos, limit);
}

}  // namespace

bool DatedFolderIsOld(const QString& name, const QDate& limit) {
  return OldAt(name, DigitsAsMarks(name, 0).indexOf(DateMarks()), limit);
}

bool DatedFileIsOld(const QString& name, const TSecSettings& bak, const TSecSettings& sync,
                    const QDate& limit) {
  return FileOldBy(name, bak, limit) || FileOldBy(name, sync, limit);
}

bool TypeMatches(int typesMode, const QStringList& types, const QString& name) {
  if (typesMode != kTypesOnly && typesMode != kTypesExcept) return true;
  const bool listed = types.contains(GetExtNoDot(name), Qt::CaseInsensitive);
  return typesMode == kTypesOnly ? listed : !listed;
}
