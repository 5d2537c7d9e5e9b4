/*
 * Builds the texts the program shows or passes on: results, progress, dates, captions,
 * command-line options and summaries of a task file. Wording goes through Tr, often as a whole
 * pattern whose placeholders are filled afterwards, here or by the caller. Date patterns and
 * product years come from ProgramState and the title from ProgramVersionInfo, so the output
 * depends on how far start-up has filled those two. The task summaries only read the task file
 * they are given.
 */
#include "foundation/program_texts.h"

#include <QDateTime>
#include <QSysInfo>
#include <cstdlib>

#include "foundation/count_texts.h"
#include "foundation/date_format.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/program_info.h"
#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/string_utils.h"
#include "foundation/system_services.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kGlobal = QStringLiteral("Global");
const QString kMakerName = QStringLiteral("The Korvane developers");
const QString kMakerAddress = QStringLiteral("Korvane project");

QString ProgramTitle() {
  // The product name stands in until GetProgramInfo has filled the internal name.
  return ProgramVersionInfo.InternalName.isEmpty() ? QString::fromLatin1(kv::kProductName)
                                                   : ProgramVersionInfo.InternalName;
}

// The date-time of a text in the program's date and time patterns, or 0.
TDateTime ParseShortDateTime(const QString& text) {
  const TProgramState& state = ProgramState();
  const QString date = QtPicture(state.LocDatePicture);
  const QString time = QtPicture(state.LocTimePicture);
  const QString t = text.trimmed();
  // Turns "HH:mm" into "HH:mm:ss" and "hh:mm AP" into "hh:mm:ss AP". fromString must match the
  // whole text, so seconds need a format of their own.
  const QString withSeconds = QString(time).replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
  for (const QString& format : {date + u' ' + time, date + u' ' + withSeconds}) {
    const QDateTime dt = QDateTime::fromString(t, format);
    if (dt.isValid()) return ToDateTime(dt.date(), dt.time());
  }
  // A text with a date alone still counts.
  const QDate day = QDate::fromString(t, date);
  return day.isValid() ? ToDateTime(day) : 0;
}

}  // namespace

bool IsQuietMode(TInteraction mode) {
  // iaQuietError also satisfies IsErrorPromptMode, so the two tests are not opposites and a caller
  // may need both.
  return mode == TInteraction::iaQuiet || mode == TInteraction::iaQuietError;
}

bool IsErrorPromptMode(TInteraction mode) {
  return mode == TInteraction::iaPrompt || mode == TInteraction::iaErrorPrompt ||
         mode == TInteraction::iaQuietError;
}

QString BackupResultText(int code) {
  // Zero has no case of its own and would read "Unexpected error", so ask only for a code that
  // reports a failure.
  switch (code) {
    case 1:
      return Tr("Task not found") + u'!';
    case 2:
      return Tr("Destination path not found") + u'!';
    case 3:
      return Tr("Source directory not found") + u'!';
    case 4:
      return Tr("Errors during backup") + u'!';
    case 5:
      return Tr("The backup was aborted by the user or due to an error") + u'!';
    case 6:
      return Tr("Invalid task configuration") + u'!';
    default:
      return Tr("Unexpected error") + u'!';
  }
}

QString DirErrorMessage(std::uint32_t errorCode) {
  // The %s stays in the returned text; the caller has to fill in the directory.
  return errorCode == 2 || errorCode == 3 ? Tr("Directory \"%s\" not found!")
                                          : Tr("Error accessing directory: \"%s\"");
}

QString ActionDescription(bool restoring, bool compressed, bool encrypted) {
  QString words;
  if (compressed) words = restoring ? Tr("uncompressing") : Tr("compressing");
  if (encrypted) {
    // Both flags on a backup give "Compressing and encrypting of ..." in English. The three %s of
    // the ending are left for the caller to fill.
    if (!words.isEmpty()) words += Tr(" and ");
    words += restoring ? Tr("decrypting") : Tr("encrypting");
  }
  if (words.isEmpty()) words = Tr("copying");
  return CapitalizeFirst(words) + u' ' + Tr("of \"%s\" (%s) to \"%s\"");
}

QString ActionHint(bool compressed, bool encrypted) {
  if (compressed && encrypted) return Tr("is being compressed and encrypted");
  if (compressed) return Tr("is being compressed");
  return encrypted ? Tr("is being encrypted") : Tr("is being copied");
}

QString FileCountStr(std::int64_t count, bool inParens) {
  const QString text = FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, count);
  return inParens ? QStringLiteral(" (") + text + u')' : text;
}

QString CopyProgressStr(std::int64_t copiedFiles, std::int64_t allFiles, std::int64_t copiedSize,
                        std::int64_t allSize) {
  const QString pattern = Tr("%u of %u files copied (%s of %s)");
  const QString copied = SizeToText(false, copiedSize);
  const QString all = SizeToText(false, allSize);
  // One count above 9999 is enough to switch both to the grouped pattern. The counts go in as
  // double there, so the argument types and the pattern must be changed together.
  if (copiedFiles > 9999 || allFiles > 9999)
    return SafeFormat(GroupedCountPattern(pattern), double(copiedFiles), double(allFiles), copied,
                      all);
  return SafeFormat(pattern, copiedFiles, allFiles, copied, all);
}

QString ScheduleHeading(int number, const QString& taskName) {
  return SafeFormat(Tr("Schedule %d, backup task: %s"), number, taskName);
}

namespace {

// The pattern of the ordinal of n: English picks the ending by the last digit, but
// 11, 12 and 13 (also 111, 212, ...) end in "th". Each ending is a whole pattern of its
// own, so that a language with one form for all (German "21. ") translates them alike.
QString OrdinalPattern(int n) {
  // The remainder of a negative number is negative, hence abs. 112 leaves 12 and gets "th"; 121
  // leaves 21, whose last digit picks "st".
  const int lastTwo = std::abs(n % 100);
  if (lastTwo < 11 || lastTwo > 13) {
    switch (lastTwo % 10) {
      case 1:
        return Tr("%dst ");
      case 2:
        return Tr("%dnd ");
      case 3:
        return Tr("%drd ");
      default:
        break;
    }
  }
  return Tr("%dth ");
}

}  // namespace

QString OrdinalStr(int n) { return n == 0 ? Tr("no ") : SafeFormat(OrdinalPattern(n), n); }

QString WeekdaysToStr(std::uint32_t weekdays) {
  QStringList names;
  // Bit 0 is Monday and bit 6 Sunday, so 17 (bits 0 and 4) lists Monday and Friday. Higher bits
  // are ignored.
  for (int day = 1; day <= 7; ++day)
    if (weekdays >> (day - 1) & 1) names.append(ShortDayName(day));
  return names.join(u',');
}

QString TimeStampToStr(TDateTime dt) {
  // Accepts values from 1 up to, but not including, the start of the year 2500. The pattern below
  // is fixed and does not follow the locale.
  if (dt < 1 || dt >= ToDateTime(QDate(2500, 1, 1))) return Tr("Invalid timestamp");
  return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), dt);
}

QString DateTimeToShortStr(TDateTime dt) {
  if (dt < ToDateTime(QDate(2000, 1, 1))) return QString();
  const TProgramState& state = ProgramState();
  return FormatDateTime(state.LocDateFormat + u' ' + state.LocShortTimeFormat, dt);
}

QString DateSuffixStr(TDateTime dt) {
  // Zero or less gives an empty text, so the result can be appended without a check.
  if (dt <= 0) return QString();
  return QStringLiteral(" ; ") + FormatDateTime(QStringLiteral("yyyy-mm-dd"), dt);
}

int CompareDateTimeStr(const QString& text1, const QString& text2) {
  const TDateTime a = ParseShortDateTime(text1);
  const TDateTime b = ParseShortDateTime(text2);
  // Unreadable texts parse to 0, so two of them compare equal and either sorts before a date with
  // a positive value.
  return a < b ? -1 : a > b ? 1 : 0;
}

QString ExtensionDisplay(const QString& ext) {
  // Both "" and "." mean no extension. Otherwise only the leading dot goes: ".tar.gz" becomes
  // "tar.gz".
  if (ext.isEmpty() || ext == u".") return QStringLiteral("<ohne>");
  return ext.startsWith(u'.') ? ext.mid(1) : ext;
}

QString IndentMark(int kind) {
  return kind == 3 ? QStringLiteral("     -> ") : QStringLiteral("      ");
}

QString ExtractListItem(const QString& text, qsizetype pos) {
  pos = qBound<qsizetype>(0, pos, text.size());
  // Position 0 is handled apart because lastIndexOf takes -1 as the last character and would
  // search from the end. In "ab,cd,ef" position 4 gives start 3 and end 5, so "cd"; position 2, on
  // the comma itself, gives "ab".
  const qsizetype start = pos == 0 ? 0 : text.lastIndexOf(u',', pos - 1) + 1;
  qsizetype end = text.indexOf(u',', pos);
  if (end < 0) end = text.size();
  return text.mid(start, end - start);
}

QString TaskKindName(const QStringList& taskFiles) {
  // The first file alone decides for the whole list; an empty list or another extension counts as
  // a backup task.
  const QString ext = taskFiles.isEmpty() ? QString() : GetExtNoDot(taskFiles.first()).toLower();
  if (ext == u"vfj") return Tr("Verify task");
  if (ext == u"rsj") return Tr("Restore task");
  if (ext == u"cuj") return Tr("Cleanup task");
  return Tr("Backup task");
}

QString GetCaptionWithTask(const QString& text, const QString& taskFile) {
  QString caption = ProgramTitle();
  if (!text.isEmpty()) caption += QStringLiteral(" - ") + text;
  // Shows the file name without its folder. With no "/" lastIndexOf gives -1, so mid starts at 0
  // and keeps the whole name.
  if (!taskFile.isEmpty())
    caption += QStringLiteral(" [") + taskFile.mid(taskFile.lastIndexOf(u'/') + 1) + u']';
  return caption;
}

QString UserNameLine() { return Tr("User name: ") + GetLoginName(); }

QString BitnessSuffix() {
  return QSysInfo::WordSize == 64 ? QStringLiteral(" - 64-bit") : QStringLiteral(" - 32-bit");
}

QString ProgramTitleWithBuild(int parts) {
  QString title = ProgramTitle() + BitnessSuffix();
  if (parts > 0) title += QStringLiteral(" (") + ProgramVersionText(parts) + u')';
  return title;
}

QString MakerNoticeLine() {
  return QStringLiteral("Copyright \u00A9 ") + ProgramState().ProductYears + kMakerName;
}

QString MakerNoticeAddress() { return MakerNoticeLine() + kCrLf + kMakerAddress; }

QString AddOption(const QString& option) { return QStringLiteral(" -") + option; }

QString AddOptionValue(const QString& option, const QString& value) {
  // Dash, name and value pass through QuoteIfBlank as one piece, while the separating blank stays
  // outside. Results can thus be joined one after another.
  return u' ' + QuoteIfBlank(u'-' + option + u':' + value);
}

QString AddOptionNumber(const QString& option, std::int64_t number) {
  return AddOptionValue(option, QString::number(number));
}

QString TaskSummary(const TMemIniFile& taskFile, const IVolumeSystem& volumes) {
  const int dirCount = taskFile.ReadInteger(kGlobal, QStringLiteral("DirCount"), 0);
  if (dirCount < 1) return Tr("No directory specified!");
  QStringList lines;
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  for (int i = 0; i < dirCount; ++i) {
    // Sections are numbered from zero with at least three digits: 7 gives "Dir007", and 1000 stays
    // "Dir1000".
    const QString sect = QStringLiteral("Dir") + QString::number(i).rightJustified(3, u'0');
    const QString source = taskFile.ReadString(sect, QStringLiteral("Source"), QString());
    // A folder without an "Enabled" entry counts as enabled. Skipped folders add neither a line
    // nor their sizes.
    if (source.isEmpty() || !taskFile.ReadBool(sect, QStringLiteral("Enabled"), true)) continue;
    QString path = AddVolumeName(
        source, taskFile.ReadString(sect, QStringLiteral("Volume"), QString()), volumes);
    // The length check keeps the root folder "/" from becoming empty.
    if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    lines.append(QStringLiteral("  ") + path);
    // -1 marks a folder that was never scanned: it adds nothing.
    const std::int64_t count = taskFile.ReadInteger(sect, QStringLiteral("FileCount"), -1);
    // Joins two 32-bit halves. The low one is made unsigned, as a set top bit would otherwise
    // subtract: high 1 and low -1 give 4294967296 + 4294967295 = 8589934591. With both entries
    // missing, -4294967296 + 4294967295 gives -1, which the test below leaves out.
    const std::int64_t size =
        std::int64_t(taskFile.ReadInteger(sect, QStringLiteral("ByteCountH"), -1)) * 0x100000000 +
        quint32(taskFile.ReadInteger(sect, QStringLiteral("ByteCountL"), -1));
    if (count > 0) files += count;
    if (size > 0) bytes += size;
  }
  return lines.join(kCrLf) + kCrLf + QStringLiteral("  ") +
         FormatCountStr(Tr("No files"), Tr("1 file totaling %s"), Tr("%u files totaling %s"), false,
                        SizeToText(false, bytes), files);
}

QString TaskModeSummary(const TMemIniFile& taskFile) {
  const QString backupMode = Tr("Backup mode") + QStringLiteral(": ");
  // ClearDest takes precedence, and SyncMode is read only without it. UseArch picks between modes
  // 2 and 3 or 0 and 1, and ArchBit picks the higher of the pair.
  if (taskFile.ReadBool(kGlobal, QStringLiteral("ClearDest"), false)) {
    const bool archBit = taskFile.ReadBool(kGlobal, QStringLiteral("ArchBit"), false);
    const bool useArch = taskFile.ReadBool(kGlobal, QStringLiteral("UseArch"), false);
    return backupMode + BackupModeName(useArch ? (archBit ? 3 : 2) : (archBit ? 1 : 0));
  }
  const int syncMode = taskFile.ReadInteger(kGlobal, QStringLiteral("SyncMode"), 0);
  if (syncMode != 0)
    return Tr("Update") + u'/' + Tr("Synchronize") + QStringLiteral(" - ") + SyncModeName(syncMode);
  return backupMode + Tr("Update");
}

QString BackupModeName(int n) {
  switch (n) {
    case 1:
      return Tr("Full (new)");
    case 2:
      return Tr("Differential");
    case 3:
      return Tr("Incremental");
    default:
      return Tr("Update");
  }
}

QString SyncModeName(int n) {
  switch (n) {
    case 1:
      return Tr("All files");
    case 2:
      return Tr("Selected files, retain other");
    case 3:
      return Tr("Selected files, delete other");
    default:
      return Tr("Off");
  }
}

QString DestinationModeText(int layout, std::int64_t maxZipSize) {
  static const char* const kNames[] = {
      "Separate directories for drives",     "Full original directory structure",
      "One directory without full path",     "Separated by root directory",
      "All files into one zip archive",      "Separated by root directory",
      "Separated by drive and subdirectory", "Separated by subdirectory"};
  // The table index is the layout itself, so the order of the names must not change. "Separated by
  // root directory" stands at 3 for separate files and at 5 for archives. Outside 0 to 7 the name
  // is empty: negative values read as separate files, larger ones as archives.
  const QString name = layout >= 0 && layout < 8 ? Tr(kNames[layout]) : QString();
  if (layout <= 3) return Tr("Separate files") + QStringLiteral(" - ") + name;
  QString text = Tr("Zip archive(s)") + QStringLiteral(" - ") + name;
  if (maxZipSize > 0) text += QStringLiteral(" (<= ") + SizeToText(true, maxZipSize) + u')';
  return text;
}

QString LogModeText(int mode) {
  // The mask yields 0 to 3, which always fits the four names.
  const int level = mode & 3;
  static const char* const kLevels[] = {"Off", "Short", "Long", "Verbose"};
  QString text = Tr(kLevels[level]);
  if (level == 0) return text;
  QString letters;
  // Bit 4 means "W" at level 1, "S" at level 2 and nothing at level 3. Mode 0x86 has level 2 with
  // bits 4 and 0x80, so it reads "Long (SE)".
  if (mode & 4) {
    if (level == 1) letters += u'W';
    if (level == 2) letters += u'S';
  }
  if (mode & 0x80) letters += u'E';
  if (mode & 0x40) letters += u'P';
  if (!letters.isEmpty()) text += QStringLiteral(" (") + letters + u')';
  return text;
}

int GetLogModeBits(int kindBit) {
  const int logMode = ProgramState().ProgramSettings.LogSettings.LogMode;
  // Keeps the level, bit 4 and bit 0x40 but drops 0x80, even when that is the bit asked for. A
  // LogMode of 0xC6 with kindBit 0x40 gives 0x46; without the asked bit the result is 0.
  return (logMode & kindBit) != 0 ? logMode & 0x47 : 0;
}
