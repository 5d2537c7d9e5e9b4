/*
 * Builds the summary of a tool task from the settings in its task file. ReadToolTaskInfo checks
 * and opens the file, then passes it to ToolTaskInfoOf, which reads the section of the kind and
 * puts the lines together from small text helpers. Clean-up takes its own path through
 * CleanupInfo, since its modes are numbered differently and it has no destination. The helpers
 * share no state: each reads its keys from the ini object, with a default for a missing key.
 */
#include "app/tool_task_info.h"

#include <QFileInfo>
#include <QLocale>

#include "foundation/count_texts.h"
#include "foundation/mem_ini_file.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "task/ftp_params.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Holds the untranslated words; Span passes them through Tr at the time of use, so the table can
// be constexpr.
struct TUnit {
  const char* one;
  const char* many;
};
// Modes 3..10 of restore and verify and 1..4 of clean-up count these units.
constexpr TUnit kUnits[] = {
    {"day", "days"}, {"week", "weeks"}, {"month", "months"}, {"year", "years"}};

// unit is an index into kUnits and is not checked here; callers derive it from a mode they have
// already limited.
QString Span(int unit, int count) {
  return CountWithUnit(Tr(kUnits[unit].one), Tr(kUnits[unit].many), count, true);
}

// The stored date is read in the system's short format, so a date written under other regional
// settings may not parse and then gives way to the fallback. With today at 15 March 2024 that is
// 15 March 2023.
QString DateText(const TMemIniFile& ini, const QString& section, const QDate& today) {
  const QLocale locale = QLocale::system();
  QDate date = locale.toDate(ini.ReadString(section, QStringLiteral("Date"), QString()),
                             QLocale::ShortFormat);
  if (!date.isValid()) date = today.addMonths(-12);
  return locale.toString(date, QLocale::ShortFormat);
}

// "All files" and the age part of restore and verify tasks.
QString RestoreAgeText(const TMemIniFile& ini, const QString& section, const QDate& today) {
  // Modes 3 to 10 come in pairs per unit, odd for "older than" and even for "not older than". Mode
  // 7 is odd and (7 - 3) / 2 = 2 selects months; mode 10 gives 3, years. Modes 1, 2 and 11 use the
  // date instead, and for other modes the age part stays empty.
  const int mode = ini.ReadInteger(section, QStringLiteral("Mode"), 2);
  const int count = ini.ReadInteger(section, QStringLiteral("TimeCount"), 0);
  QString part;
  if (mode == 1)
    part = SafeFormat(Tr("older than %s"), DateText(ini, section, today));
  else if (mode == 2)
    part = SafeFormat(Tr("since %s"), DateText(ini, section, today));
  else if (mode == 11)
    part = SafeFormat(Tr("from %s"), DateText(ini, section, today));
  else if (mode >= 3 && mode <= 10)
    part = SafeFormat(mode % 2 ? Tr("older than %s") : Tr("not older than %s"),
                      Span((mode - 3) / 2, count));
  return Tr("All files") + QLatin1Char(' ') + part;
}

// Empty when no filter is set, which callers use to leave the line out. Mode 1 means matching, a
// higher one not matching.
QString FilterText(const TMemIniFile& ini, const QString& section) {
  const int mode = ini.ReadInteger(section, QStringLiteral("FilterMode"), 0);
  if (mode < 1) return QString();
  const QString filter = ini.ReadString(section, QStringLiteral("Filter"), QStringLiteral("*"));
  QString text =
      SafeFormat(mode == 1 ? Tr("matching to \"%s\"") : Tr("not matching to \"%s\""), filter);
  if (ini.ReadBool(section, QStringLiteral("Regular"), false)) text += QStringLiteral(" (RE)");
  return text;
}

// The filtered texts end in a space because CleanupInfo appends the filter text on the same line.
QString SubjectText(const TMemIniFile& ini, const QString& section) {
  const int subject = ini.ReadInteger(section, QStringLiteral("Subject"), 0);
  const bool filtered = ini.ReadInteger(section, QStringLiteral("FilterMode"), 0) != 0;
  if (subject == 1) return filtered ? Tr("Only root directories ") : Tr("All root directories");
  if (subject == 2) return filtered ? Tr("Only security backups ") : Tr("Security backups");
  return filtered ? Tr("Only files ") : Tr("All files");
}

// The numbering differs from RestoreAgeText: 1 to 4 are the units directly, so mode 3 gives index
// 2, months, and the dates are modes 5 and 6.
QString CleanupAgeText(const TMemIniFile& ini, const QString& section, const QDate& today) {
  const int mode = ini.ReadInteger(section, QStringLiteral("Mode"), 2);
  const int count = ini.ReadInteger(section, QStringLiteral("TimeCount"), 0);
  if (mode >= 1 && mode <= 4) return SafeFormat(Tr("older than %s"), Span(mode - 1, count));
  if (mode == 5) return SafeFormat(Tr("older than %s"), DateText(ini, section, today));
  if (mode == 6) return SafeFormat(Tr("since %s"), DateText(ini, section, today));
  return QString();
}

// Type 0 means no restriction and gives no line; 1 lists the included types, other values the
// excluded ones.
QString TypesText(const TMemIniFile& ini, const QString& section) {
  const int types = ini.ReadInteger(section, QStringLiteral("Types"), 0);
  if (types == 0) return QString();
  return (types == 1 ? Tr("only these file types") : Tr("all except these file types")) +
         SafeFormat(QStringLiteral(": \"%s\""),
                    ini.ReadString(section, QStringLiteral("TypeList"), QString()));
}

// The zip texts need both a source ending in ".zip" and mode 1 or 2. All else counts as separated
// files, including the empty source that ReadToolTaskInfo passes.
QString SourceKind(TToolKind kind, const QString& from, int mode) {
  const bool zip = from.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
  if (kind == TToolKind::kRestore) {
    if (zip && mode == 1) return Tr("Restore from zip archives per directory:");
    if (zip && mode == 2) return Tr("Restore from single zip archive:");
    return Tr("Restore separated files from:");
  }
  if (zip && mode == 1) return Tr("Verify zip archives per directory:");
  if (zip && mode == 2) return Tr("Verify single zip archive:");
  return Tr("Verify separated files from:");
}

QString CleanupInfo(const TMemIniFile& ini, const QString& s, const QDate& today) {
  QString info = SubjectText(ini, s);
  if (ini.ReadInteger(s, QStringLiteral("FilterMode"), 0) > 0) info += FilterText(ini, s);
  info += kCrLf;
  // Age and types each get a line only when they have text, so no blank line appears between them.
  for (const QString& line : {CleanupAgeText(ini, s, today), TypesText(ini, s)})
    if (!line.isEmpty()) info += line + kCrLf;
  const int sync = ini.ReadInteger(s, QStringLiteral("Sync"), 0);
  if (sync == 1) info += Tr("Synchronize with source directory");
  if (sync == 2) info += Tr("Synchronize with specified directory");
  return info;
}

}  // namespace

QString ToolTaskExtension(TToolKind kind) {
  // Indexed by the enum's value, like the table in ToolTaskSection; a new kind needs an entry in
  // both.
  static const char* const kExt[] = {"rsj", "vfj", "cuj"};
  return QString::fromLatin1(kExt[static_cast<int>(kind)]);
}

QString ToolTaskSection(TToolKind kind) {
  static const char* const kSection[] = {"Restore", "Verify", "Cleanup"};
  return QString::fromLatin1(kSection[static_cast<int>(kind)]);
}

// Leaves name empty, as the file's path is not known here. For clean-up, to and sourceKind stay
// empty as well.
TToolTaskInfo ToolTaskInfoOf(TToolKind kind, const TMemIniFile& ini, const QString& ftpUrl,
                             const QDate& today) {
  TToolTaskInfo info;
  info.exists = true;
  const QString s = ToolTaskSection(kind);
  const bool ftp = ini.ReadBool(s, QStringLiteral("FtpBackup"), false);
  if (kind == TToolKind::kCleanup) {
    info.from = ftp ? ftpUrl : ini.ReadString(s, QStringLiteral("Directory"), QString());
    info.info = CleanupInfo(ini, s, today);
    return info;
  }
  info.from = ftp ? ftpUrl : ini.ReadString(s, QStringLiteral("Source"), QString());
  // Origin counts for restore only; a verify task shows its DestDir even if the key is present.
  const bool origin =
      kind == TToolKind::kRestore && ini.ReadBool(s, QStringLiteral("Origin"), false);
  info.to = origin ? Tr("Orginal source") : ini.ReadString(s, QStringLiteral("DestDir"), QString());
  const QString modeKey =
      kind == TToolKind::kRestore ? QStringLiteral("RestoreMode") : QStringLiteral("VerifyMode");
  info.sourceKind = SourceKind(kind, info.from, ini.ReadInteger(s, modeKey, 0));
  info.info = RestoreAgeText(ini, s, today);
  const QString filter = FilterText(ini, s);
  // The comma expression appends the filter and then returns info. Verify ends here because it
  // overwrites nothing.
  if (kind == TToolKind::kVerify) return info.info += kCrLf + filter, info;
  info.info += kCrLf;
  if (!filter.isEmpty()) info.info += filter + kCrLf;
  // A missing key reads as 2, overwrite no files; values other than 1 and 2 show as overwrite all.
  const int overwrite = ini.ReadInteger(s, QStringLiteral("Overwrite"), 2);
  info.info += overwrite == 1   ? Tr("overwrite older files")
               : overwrite == 2 ? Tr("overwrite no files")
                                : Tr("overwrite all files");
  return info;
}

TToolTaskInfo ReadToolTaskInfo(TToolKind kind, const QString& path, const QDate& today) {
  TToolTaskInfo info;
  // Set before the file is looked at, so that a missing or unreadable task still has the text of
  // its kind.
  if (kind != TToolKind::kCleanup) info.sourceKind = SourceKind(kind, QString(), 0);
  if (path.isEmpty() || !QFileInfo(path).isFile()) return info;
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(path);
    info = ToolTaskInfoOf(kind, ini, ReadFtpUrl(ini), today);
  } catch (const EFOpenError&) {
    // The file can still fail to open after the check above. The assignment was not reached then,
    // so exists is still false.
    return info;
  }
  // Must follow the assignment in the try block, which replaces the whole struct. Only the last
  // extension is cut: "a.b.rsj" gives "a.b".
  info.name = QFileInfo(path).completeBaseName();
  return info;
}
