/*
 * Builds, parses and recognises the names under which replaced or deleted files are kept.
 * Expansion turns the placeholders of a suffix into dates and times, while the mask routines turn
 * the same placeholders into wildcards of equal length, so names made by one side can be found by
 * the other. A backup suffix may also carry a history counter, which ParseSecCounter splits off
 * and BuildSecCounter puts back. The routines keep no state of their own: times and default
 * settings come in as arguments, and results go out as return values or through references.
 */
#include "task/sec_naming.h"

#include "foundation/path_utils.h"
#include "foundation/stream_errors.h"
#include "foundation/unicode_ini_file.h"

namespace {

const QString kFDate = QStringLiteral("%fdate%");
const QString kBDate = QStringLiteral("%bdate%");
const QString kBTime = QStringLiteral("%btime%");

// Works on its own copy of the text and leaves "%fdate%" standing, which callers without a file
// time rely on.
QString ExpandNow(QString text, TDateTime now) {
  const QDateTime shown = DateTimeToQt(now);
  text.replace(kBDate, shown.toString(QStringLiteral("yyyy-MM-dd")), Qt::CaseInsensitive);
  text.replace(kBTime, shown.toString(QStringLiteral("HH-mm-ss")), Qt::CaseInsensitive);
  return text;
}

QString ExpandAll(QString text, TDateTime fileTime, TDateTime now) {
  text.replace(kFDate, DateTimeToQt(fileTime).toString(QStringLiteral("yyyy-MM-dd-HH-mm")),
               Qt::CaseInsensitive);
  return ExpandNow(text, now);
}

QString MaskOf(QString suffix) {
  suffix.replace(kFDate, QStringLiteral("\?\?\?\?-\?\?-\?\?-\?\?-\?\?"), Qt::CaseInsensitive);
  suffix.replace(kBDate, QStringLiteral("\?\?\?\?-\?\?-\?\?"), Qt::CaseInsensitive);
  suffix.replace(kBTime, QStringLiteral("\?\?-\?\?-\?\?"), Qt::CaseInsensitive);
  return suffix;
}

// On failure, which includes empty text and numbers too large for int, value keeps what it held.
bool ReadNumber(const QString& text, int& value) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (ok) value = v;
  return ok;
}

// Stricter than toInt, which would also take a sign or surrounding spaces; "+202" is therefore no
// year.
bool IsAllDigits(QStringView text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

void InitBakSecSettings(TSecSettings& settings, const TKvSecCopySettings& program) {
  settings.DirMode = TSecDirMode::sdNone;
  settings.DirPrefix = program.BakPrefix;
  settings.DirSuffix = program.BakSuffix;
  settings.FileSuffix = program.BakSuffix;
  // One copy, a minimum of one and no age are also what ParseSecCounter returns for a suffix
  // without a counter.
  settings.MaxHist = 1;
  settings.MinHist = 1;
  settings.AgeInWeeks = 0;
}

void InitSyncSecSettings(TSecSettings& settings, const TKvSecCopySettings& program) {
  settings.DirMode = TSecDirMode::sdNone;
  settings.DirPrefix = program.SyncPrefix;
  settings.DirSuffix.clear();
  settings.FileSuffix = program.SyncSuffix;
  settings.MaxHist = 1;
  settings.MinHist = 1;
  settings.AgeInWeeks = 0;
}

QString GetSuffixBase(const QString& suffix) {
  // The "%" is looked for in the whole suffix before "#" is considered. A suffix that begins with
  // a placeholder has an empty base.
  qsizetype p = suffix.indexOf(u'%');
  if (p < 0) p = suffix.indexOf(u'#');
  return p < 0 ? suffix : suffix.left(p);
}

QString BakSuffixMask(const QString& suffix) { return MaskOf(suffix); }

QString SyncSuffixMask(const QString& suffix, const TKvSecCopySettings& defaults) {
  return suffix.isEmpty() ? defaults.SyncSuffix : MaskOf(suffix);
}

bool HasSecSuffix(const QString& name, const QString& suffix, bool withoutExt) {
  const QString base = GetSuffixBase(suffix);
  // With an empty base the search below would be for a bare ".", which nearly every file name
  // contains.
  if (base.isEmpty()) return false;
  const QString subject = withoutExt ? RemoveExt(name) : name;
  return subject.contains(u'.' + base, Qt::CaseInsensitive);
}

QString RemoveSecSuffix(const QString& name, const QString& suffix) {
  const QString base = GetSuffixBase(suffix);
  if (base.isEmpty()) return name;
  const qsizetype p = name.indexOf(u'.' + base, 0, Qt::CaseInsensitive);
  if (p < 0) return name;
  // The search starts behind the base, so an expanded date or number goes too. For
  // "report.bak-07.docx" and "bak-#", p is 6 and the base has 4 characters; the search from 11
  // finds the dot at 13 and leaves "report.docx". Without a later dot the name ends at p.
  const qsizetype next = name.indexOf(u'.', p + 1 + base.size());
  return next < 0 ? name.left(p) : name.left(p) + name.mid(next);
}

void ParseSecCounter(QString& suffix, int& maxHist, int& minHist, int& ageInWeeks) {
  // All outputs are set first, so every early return and every part that is absent leaves usable
  // defaults.
  maxHist = 1;
  minHist = 1;
  ageInWeeks = 0;
  const qsizetype hash = suffix.indexOf(u'#');
  if (hash < 0) {
    const qsizetype first = suffix.indexOf(u'/');
    if (first < 0) return;
    // Without a "#" only an age can be stored, and it counts only between two slashes: "bak/4/"
    // gives 4, whereas "bak/7" gives 0. The suffix is cut at the first slash either way.
    const qsizetype second = suffix.indexOf(u'/', first + 1);
    if (second >= 0 && !ReadNumber(suffix.mid(first + 1, second - first - 1), ageInWeeks))
      ageInWeeks = 0;
    suffix.truncate(first);
    return;
  }
  qsizetype i = hash + 1;
  // The first digit must be 1 to 9 and at most one more is taken, so maxHist stays within 1 to 99.
  // "#0" keeps the default of 1.
  if (i < suffix.size() && suffix[i] >= u'1' && suffix[i] <= u'9') {
    maxHist = suffix[i].digitValue();
    ++i;
    if (i < suffix.size() && suffix[i].isDigit() && suffix[i] <= u'9') {
      maxHist = maxHist * 10 + suffix[i].digitValue();
      ++i;
    }
  }
  if (i < suffix.size() && suffix[i] >= u'/') {
    const qsizetype second = suffix.indexOf(u'/', i + 1);
    if (second >= 0) {
      // In "bak-#12/3/2" the text between the slashes gives the age 3 and the rest gives minHist
      // 2. The stored order is thus age before minimum, unlike the parameter order.
      if (!ReadNumber(suffix.mid(i + 1, second - i - 1), ageInWeeks)) ageInWeeks = 0;
      if (second + 1 < suffix.size() && !ReadNumber(suffix.mid(second + 1), minHist)) minHist = 1;
    }
  }
  // Cut last, because the steps above still read the counter from suffix. The "#" itself stays as
  // the place for the copy number.
  suffix.truncate(hash + 1);
}

QString BuildSecCounter(const QString& suffix, int maxHist, int minHist, int ageInWeeks) {
  QString stored = suffix;
  // A maxHist of 1 is left out because parsing assumes it. Likewise minHist is written only along
  // with an age, so with age 0 it reads back as 1.
  if (maxHist >= 2) stored += QString::number(maxHist);
  if (ageInWeeks > 0)
    stored += u'/' + QString::number(ageInWeeks) + u'/' + QString::number(minHist);
  return stored;
}

// Takes no file time, so a "%fdate%" in the suffix remains in the result.
QString ExpandDirSuffix(const QString& suffix, TDateTime now, const TKvSecCopySettings& defaults) {
  if (suffix.isEmpty()) return defaults.BakSuffix;
  return ExpandNow(suffix, now);
}

QString ExpandBakFileSuffix(const QString& suffix, TDateTime fileTime, TDateTime now,
                            const TKvSecCopySettings& defaults) {
  if (suffix.isEmpty()) return defaults.BakSuffix;
  return ExpandAll(suffix, fileTime, now);
}

QString ExpandSyncDirSuffix(const QString& suffix, TDateTime folderTime, TDateTime now) {
  if (suffix.isEmpty()) return suffix;
  return u'-' + ExpandAll(suffix, folderTime, now);
}

QString ExpandSyncDirSuffixNoTime(const QString& suffix, TDateTime now) {
  if (suffix.isEmpty()) return suffix;
  return u'-' + ExpandNow(suffix, now);
}

QString ExpandSyncCopySuffix(const QString& suffix, TDateTime fileTime, TDateTime now) {
  if (suffix.isEmpty()) return suffix;
  return u'.' + ExpandAll(suffix, fileTime, now);
}

QString MakeSyncCopyName(const QString& name, const QString& suffix, TDateTime fileTime,
                         TDateTime now) {
  // The "+" is only a marker and is removed before expansion: "data.txt" with "+sync" becomes
  // "data.txt.sync", with "sync" it becomes "data.sync.txt".
  if (suffix.startsWith(u'+')) return name + u'.' + ExpandAll(suffix.mid(1), fileTime, now);
  return InsertSuffix(name, ExpandSyncCopySuffix(suffix, fileTime, now));
}

bool IsNotSyncSecCopy(const QString& fileName, const QString& suffix, bool zip, bool compressed,
                      bool encrypted, const TKvSecCopySettings& defaults) {
  if (suffix.startsWith(u'+')) {
    // An appended suffix stands at the end of the name, followed only by the extension of the
    // backup form. The first flag set decides, in the order zip, compressed, encrypted; "*" after
    // ".gz" also admits longer endings such as ".gze".
    QString mask = QStringLiteral("*.") + SyncSuffixMask(suffix.mid(1), defaults);
    if (zip)
      mask += QStringLiteral(".zip");
    else if (compressed)
      mask += QStringLiteral(".gz*");
    else if (encrypted)
      mask += QStringLiteral(".enc");
    return !MatchesFileMask(mask, fileName);
  }
  const QString mask = u'.' + SyncSuffixMask(suffix, defaults);
  const QString ext = GetExtNoDot(fileName);
  // An inserted suffix is either the last extension itself, as in "README.sync", or is followed by
  // a further one, as in "data.sync.txt". The trailing ".*" takes any extension, so the flags are
  // not needed here.
  const bool isCopy = (!ext.isEmpty() && MatchesFileMask(mask, u'.' + ext)) ||
                      MatchesFileMask(u'*' + mask + QStringLiteral(".*"), fileName);
  return !isCopy;
}

bool ScanIsoDate(const QString& text, qsizetype pos, QDate& date) {
  // Ten characters must be available from pos on, which keeps the slices below complete.
  if (pos < 0 || pos + 10 > text.size()) return false;
  const QStringView view(text);
  const QStringView y = view.mid(pos, 4), m = view.mid(pos + 5, 2), d = view.mid(pos + 8, 2);
  if (!IsAllDigits(y) || !IsAllDigits(m) || !IsAllDigits(d)) return false;
  // QDate knows month lengths and leap years, so 30 February is refused although all its parts are
  // numbers.
  const QDate parsed(y.toInt(), m.toInt(), d.toInt());
  if (!parsed.isValid()) return false;
  date = parsed;
  return true;
}

bool ScanIsoDateUnix(const QString& text, qsizetype pos, std::int64_t& seconds) {
  QDate date;
  if (!ScanIsoDate(text, pos, date)) {
    seconds = 0;
    return false;
  }
  // Whole days times 86400 seconds; dates before 1970 give negative values.
  seconds = QDate(1970, 1, 1).daysTo(date) * 86400;
  return true;
}

void ReadTaskSecSettings(const QString& taskFile, TSecSettings& bak, TSecSettings& sync,
                         const TKvSecCopySettings& program) {
  // A file that cannot be read gives the program's defaults, like a missing one.
  TKvSecCopySettings stored = program;
  // Each key absent from the file falls back to the program's value on its own, so a file may
  // override just some of them.
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(taskFile);
    const QString global = QStringLiteral("Global");
    stored.BakPrefix = ini.ReadString(global, QStringLiteral("BakPrefix"), program.BakPrefix);
    stored.BakSuffix = ini.ReadString(global, QStringLiteral("BakSuffix"), program.BakSuffix);
    stored.SyncPrefix = ini.ReadString(global, QStringLiteral("SyncPrefix"), program.SyncPrefix);
    stored.SyncSuffix = ini.ReadString(global, QStringLiteral("SyncSuffix"), program.SyncSuffix);
  } catch (const EStreamError&) {
  }

  bak.DirMode = TSecDirMode::sdNone;
  bak.Selection = {};
  // The prefix may come from the file, but the suffix added to it is the program's: "old" in the
  // file and "bak" in the program give "oldbak". DirSuffix, MaxHist, MinHist and AgeInWeeks are
  // not written here and keep the caller's values.
  bak.DirPrefix = stored.BakPrefix + program.BakSuffix;
  QString suffix = stored.BakSuffix;
  if (const qsizetype slash = suffix.indexOf(u'/'); slash >= 0)
    suffix.truncate(slash);
  else if (const qsizetype hash = suffix.indexOf(u'#'); hash >= 0)
    suffix.truncate(hash + 1);
  bak.FileSuffix = suffix;

  sync.DirMode = TSecDirMode::sdNone;
  sync.Selection = {};
  sync.DirPrefix = stored.SyncPrefix + program.SyncSuffix;
  sync.FileSuffix = stored.SyncSuffix;
}

// Two digits are enough because ParseSecCounter yields at most 99.
int HistoryWidth(int maxHist) { return maxHist < 10 ? 1 : 2; }

// The suffix must bring its own leading dot and a "#"; without the "#" every n would give the same
// path. With base "report.txt", suffix ".bak-#", n 1 and width 2, the "#" becomes "01" and the
// name "report.bak-01.txt".
QString HistoryName(const QString& folder, const QString& base, const QString& suffix,
                    const QString& ext, int n, int width) {
  QString s = suffix;
  s.replace(u'#', QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')));
  return JoinPath(folder, InsertSuffix(base, s) + ext);
}
