/*
 * Turns a task file into the texts and flags that describe it on screen, and writes small parts of
 * it back. ReadBackupTaskInfo does the main work: it reads the "Global" section key by key, has
 * the helpers build destination, mode and note, and adds the schedule lines from the automatic
 * slots, which are not in the task file. The log settings and the note have their own short
 * functions that open the file anew for each call. Stream errors become a state or a false result
 * instead of reaching the caller.
 */
#include "app/backup_task_info.h"

#include <QFileInfo>

#include "backup/backup_run.h"
#include "foundation/date_format.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "task/ftp_params.h"
#include "task/shown_date_text.h"

namespace {

const QString kGlobal = QStringLiteral("Global");

QString ModeHint(bool compress, int encrypt) {
  if (compress) return encrypt < 1 ? Tr("Compress files") : Tr("Encrypt and compress files");
  return encrypt != 0 ? Tr("Encrypt files") : QString();
}

// The zip's file name, or empty when DestMode is below 4; callers take the empty text as "no zip".
// A stored "daily" becomes "daily.zip", while "Daily.ZIP" stays as it is.
QString ZipPart(const TMemIniFile& ini) {
  if (ini.ReadInteger(kGlobal, QStringLiteral("DestMode"), 0) < 4) return QString();
  QString zip = ini.ReadString(kGlobal, QStringLiteral("ZipName"), DefaultZipName());
  if (!zip.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) zip += QStringLiteral(".zip");
  return zip;
}

// Sets destKind to 2 for a server, 1 for a zip file and 0 for a plain folder. The server is asked
// first, so a zip sent to a server is kind 2 with the zip's name at the end of the address.
void ReadDestination(const TUnicodeIniFile& ini, TBackupTaskInfo& info) {
  const QString zip = ZipPart(ini);
  info.ftp = ini.ReadBool(kGlobal, QStringLiteral("FtpBackup"), false);
  if (info.ftp) {
    info.destKind = 2;
    info.destination = ReadFtpUrl(ini) + (zip.isEmpty() ? QString() : QStringLiteral("/") + zip);
    return;
  }
  const QString dest = ini.ReadString(kGlobal, QStringLiteral("Destination"), QString());
  info.destKind = zip.isEmpty() ? 0 : 1;
  info.destination = zip.isEmpty() ? dest : AddPathDelimiter(dest) + zip;
}

void ReadSchedules(const QString& path, const std::vector<TAutoTask>& slots,
                   TBackupTaskInfo& info) {
  // Each line carries two numbers: its place in this list and, in brackets, the slot's number
  // counted from 1. If the slots at index 1 and 4 belong to the task, the lines start with "1:"
  // and "2:" and end in "(2)" and "(5)", and scheduleSlots holds 2 and 5 to lead back from a line
  // to its slot.
  for (std::size_t n = 0; n < slots.size(); ++n) {
    const TAutoTask& slot = slots[n];
    // Slots without a task name are passed over, but still count in the numbering.
    if (slot.TaskName.isEmpty() || slot.TaskPath.compare(path, Qt::CaseInsensitive) != 0) continue;
    info.schedules.append(QStringLiteral("%1: %2 (%3)")
                              .arg(info.schedules.size() + 1)
                              .arg(ScheduleLineText(slot))
                              .arg(n + 1));
    info.scheduleSlots.append(static_cast<int>(n) + 1);
  }
}

}  // namespace

QString ShowLogHint(bool destinationAvailable, const QString& logName, const QString& taskLogName) {
  // A log name that begins with %dest% lies in the destination and cannot be shown while that is
  // away. The raw name is shown then, in place of the resolved one.
  if (!destinationAvailable && logName.startsWith(QStringLiteral("%dest%"), Qt::CaseInsensitive))
    return Tr("Log not available") + QStringLiteral(":\r\n") + logName;
  return Tr("Show log file") + QStringLiteral(":\r\n") + taskLogName;
}

QStringList NoteLines(const QString& note) {
  QString rest = note;
  QStringList lines;
  // The body runs before the test, so an empty note still gives one line, an empty one.
  do {
    lines.append(ReadNextQuotedStr(rest, u',', u'"'));
  } while (!rest.isEmpty());
  return lines;
}

QString ScheduleLineText(const TAutoTask& slot) {
  // Only the kinds with a time of day use this text; the others are described by weekday or by
  // event alone.
  const QString time = FormatDateTime(QStringLiteral("hh:nn"), slot.NextTime);
  switch (slot.BuProcess) {
    case TAutoStart::asLogon:
      return Tr("Always on logon");
    case TAutoStart::asDaily:
      return Tr("Once per day on logon");
    case TAutoStart::asDailyAt:
      return SafeFormat(Tr("At %s on %s"), time, WeekdaysToStr(slot.WeekDay));
    case TAutoStart::asLogoff:
      return SafeFormat(Tr("On logoff not before %s"), time);
    case TAutoStart::asWeekly:
      return Tr("On first logon on ") + WeekdaysToStr(slot.WeekDay);
    case TAutoStart::asWeekDay:
      return Tr("On first logoff on ") + WeekdaysToStr(slot.WeekDay);
    case TAutoStart::asByRequest:
      return Tr("By request");
    default:
      return Tr("Deactivated");
  }
}

TBackupTaskInfo ReadBackupTaskInfo(const QString& path, const std::vector<TAutoTask>& slots) {
  TBackupTaskInfo info;
  info.path = path;
  // An empty path is no error: the state keeps its initial value and only the path is set.
  if (path.isEmpty()) return info;
  if (!QFileInfo(path).isFile()) {
    info.state = TBackupTaskInfo::TState::kMissing;
    return info;
  }
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(path);
    info.state = TBackupTaskInfo::TState::kShown;
    info.name = QFileInfo(path).completeBaseName();
    // The file holds # in place of each double quote, as WriteTaskNote stores it. The quotes must
    // be back before NoteLines splits the note, because it relies on them to find the fields.
    info.note = ini.ReadString(kGlobal, QStringLiteral("Note"), QString()).replace(u'#', u'"');
    info.noteLines = NoteLines(info.note);
    info.modeHint = ModeHint(ini.ReadBool(kGlobal, QStringLiteral("Compress"), false),
                             ini.ReadInteger(kGlobal, QStringLiteral("Encrypt"), 0));
    // Only whether a user name is stored is passed on, not the name.
    info.account =
        !ini.ReadString(QStringLiteral("User"), QStringLiteral("Username"), QString()).isEmpty();
    info.externalPrograms = TBackupRun::ExtActive(
        static_cast<std::uint32_t>(ini.ReadInteger(kGlobal, QStringLiteral("PreWait"), 0)),
        static_cast<std::uint32_t>(ini.ReadInteger(kGlobal, QStringLiteral("PostWait"), 0)));
    info.mail = ini.ReadInteger(kGlobal, QStringLiteral("SendMail"), 0) > 0;
    info.securityCopies = ini.ReadBool(kGlobal, QStringLiteral("SyncFiles"), false) ||
                          ini.ReadBool(kGlobal, QStringLiteral("BakFiles"), false);
    ReadDestination(ini, info);
    info.destinationHint =
        Tr("Directories to be backed up") + QStringLiteral(":\r\n") + TaskSummary(ini);
    info.logMode = ini.ReadInteger(kGlobal, QStringLiteral("LogFile"), 1);
    info.logText = Tr("Log: ") + LogModeText(info.logMode);
    // Read as text and parsed to 64 bits, as a zip size may exceed what an int holds. Text that is
    // no number counts as 0.
    const qint64 zipSize =
        ParseIniInt64(ini.ReadString(kGlobal, QStringLiteral("ZipSize"), QStringLiteral("0")))
            .value_or(0);
    info.method =
        Tr("Method: ") +
        DestinationModeText(ini.ReadInteger(kGlobal, QStringLiteral("DestMode"), 0), zipSize);
    info.sync = TaskModeSummary(ini);
    const QString last = ini.ReadString(kGlobal, QStringLiteral("LastBackup"), QString());
    // A task that has never stored a backup time leaves lastBackup empty, without the label.
    if (!last.isEmpty())
      info.lastBackup = Tr("Last backed up:") + QLatin1Char(' ') + ShownDateTimeText(last);
    info.logName = ini.ReadString(kGlobal, QStringLiteral("LogName"), QString());
  } catch (const EFOpenError&) {
    // Starts again from an empty record, so that no half-read values go out with the error state.
    info = TBackupTaskInfo();
    info.path = path;
    info.state = TBackupTaskInfo::TState::kReadError;
    return info;
  }
  // Reached only for a task that could be read; a missing or unreadable one gets no schedule
  // lines.
  ReadSchedules(path, slots, info);
  return info;
}

bool ReadTaskLogSettings(const QString& path, TTaskLogSettings& log) {
  // Opening comes before the first assignment, so a file that cannot be opened leaves log as the
  // caller passed it.
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(path);
    log.mode = ini.ReadInteger(kGlobal, QStringLiteral("LogFile"), 1);
    log.name = ini.ReadString(kGlobal, QStringLiteral("LogName"), QString());
    log.ftp = ini.ReadBool(kGlobal, QStringLiteral("FtpBackup"), false);
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

// Writes back mode and name only; log.ftp is read from the task but not changed here.
bool WriteTaskLogSettings(const QString& path, const TTaskLogSettings& log) {
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false);
    ini.WriteInteger(kGlobal, QStringLiteral("LogFile"), log.mode);
    ini.WriteString(kGlobal, QStringLiteral("LogName"), log.name);
    // Destroy stays inside the try, so a stream error raised while finishing the file also gives
    // false.
    ini.Destroy();
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool WriteTaskNote(const QString& path, const QString& note) {
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false);
    // Works on a copy, since replace changes the string it is called on. A note "a","b" is stored
    // as #a#,#b#.
    ini.WriteString(kGlobal, QStringLiteral("Note"), QString(note).replace(u'"', u'#'));
    ini.Destroy();
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

// True when no folder is given and the current task backs up to a server; ftp then holds that
// task's connection for the new one.
bool NewTaskOnServer(const QString& folder, const QString& currentTask, TFtpParams& ftp) {
  if (!folder.isEmpty() || currentTask.isEmpty() || !QFileInfo(currentTask).isFile()) return false;
  try {
    if (!TUnicodeIniFile::CreateForRead(currentTask)
             .ReadBool(kGlobal, QStringLiteral("FtpBackup"), false))
      return false;
  } catch (const EFOpenError&) {
    return false;
  }
  // ftp is touched only from here on, so a false result leaves the caller's values alone.
  InitFtpParams(ftp);
  LoadFtpParams(currentTask, ftp);
  return true;
}
