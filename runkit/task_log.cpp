/*
 * Writes the lines of a run to its log file and, when a mail or a printout needs one, to a
 * temporary copy with its own level. OpenLogFile decodes the mode word and opens both files;
 * InitLog and BeginLog write the opening lines and keep them for the error log. Lines then pass
 * through WriteToLog, which filters them by level and may add the time, to WriteLine, which
 * escapes them and may gather them in a batch. WriteErrorToLog counts and numbers errors on the
 * way for the summary. CloseTempLog ends the copy but keeps the file; CloseLogFile ends both and
 * deletes the copy.
 */
#include "runkit/task_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <utility>

#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/string_utils.h"
#include "foundation/system_error.h"
#include "foundation/system_info.h"
#include "foundation/system_services.h"
#include "foundation/translate.h"
#include "platform/win_error.h"
#include "task/backup_log.h"
#include "task/date_texts.h"
#include "task/terminal_run_ui.h"

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QString kErrorLogName = QStringLiteral("KvErrors.log");
constexpr int kSummaryLimit = 100;
constexpr qsizetype kBatchBytes = 64 * 1024;

QString Bitness() {
  return Is64BitProcess() ? QStringLiteral(" - 64-bit") : QStringLiteral(" - 32-bit");
}

// "HH:mm:ss.zzz", put together directly: every line of a verbose log carries one.
QString TimeOfDayText(const QTime& t) {
  // The parts of an invalid time are -1, which the digit arithmetic below cannot turn into digits.
  if (!t.isValid()) return QString();
  char16_t text[12];
  // Fills the field from its right end, so missing digits become zeros: 7 with width 3 gives
  // "007".
  const auto put = [&text](int at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10)
      text[at + i] = static_cast<char16_t>(u'0' + value % 10);
  };
  put(0, t.hour(), 2);
  text[2] = u':';
  put(3, t.minute(), 2);
  text[5] = u':';
  put(6, t.second(), 2);
  text[8] = u'.';
  put(9, t.msec(), 3);
  // The array has no closing zero, so the length must be passed.
  return QString(reinterpret_cast<const QChar*>(text), 12);
}

}  // namespace

TQuietTaskLogHost::TQuietTaskLogHost(QString logFolder, bool portable)
    : m_logFolder(std::move(logFolder)), m_portable(portable) {}

QDateTime TQuietTaskLogHost::Now() { return QDateTime::currentDateTime(); }

void TQuietTaskLogHost::ShowError(const QString& text, int) { WriteTerminalLine(stderr, text); }

void TQuietTaskLogHost::ReportErrorEvent(quint32 eventId, const QStringList& strings) {
  WriteEventLog(QString::fromLatin1(kv::kProductName), 1, 1, eventId, strings);
}

void TQuietTaskLogHost::PrintFile(const QString& fileName) {
  // Printing needs the print dialog's printer set-up, which a run without windows has not.
  qCInfo(lcBackup).noquote() << "not printed without a window:" << fileName;
}

void TQuietTaskLogHost::Wait(int milliseconds) {
  QThread::msleep(static_cast<unsigned long>(milliseconds));
}

TTaskLog::TTaskLog(const TProgramState& state, ITaskLogHost& host) : m_state(state), m_host(host) {}

// Saves lines still waiting in a batch when the log is destroyed without having been closed.
TTaskLog::~TTaskLog() { WritePending(); }

// Creates the file with only the UTF-8 mark at its start; the caller then opens it again for its
// lines. A failed write of the mark is reported as a full disk, as write itself gives no code.
bool TTaskLog::CreateWithMark(const QString& fileName, int& error) {
  TLockedAppendFile file;
  error = file.open(fileName, true);
  if (error == 0 && !file.write(kUtf8Mark)) error = static_cast<int>(kErrorDiskFull);
  return error == 0;
}

// Returns 0 or the system error of the main log, which CheckLogError can report. A failure to make
// the temporary copy is not returned; it shows only in an empty copy name.
int TTaskLog::OpenLogFile(int apm, const QString& logName, bool mailLog) {
  int word = apm;
  bool deleteOld = (apm & kLogDeleteOld) != 0;
  // A CmdProtMode of 0 or more overrides the task's setting: its last digit replaces the low three
  // bits, and a value over 10 asks for the old log to be deleted. 12 gives mode 2 with deletion; 2
  // gives mode 2 and keeps the old log even if apm says otherwise. The other bits of apm, such as
  // summary and print, stay in force.
  if (CmdProtMode >= 0) {
    word = (apm & ~0x07) | (CmdProtMode % 10 & 0x07);
    deleteOld = CmdProtMode > 10;
  }
  m_actMode = word & 0x07;
  m_errorSummary = (word & kLogSummary) != 0;
  m_printAfter = (word & kLogPrint) != 0;
  const bool tempCopy = mailLog || m_printAfter;
  // The copy follows the mode of the log. With the log switched off it still runs at level 1, so
  // that a mail has something to attach.
  m_tempMode = tempCopy ? (m_actMode > 0 ? m_actMode : 1) : 0;

  int result = 0;
  if (m_actMode > 0) {
    QString name;
    if (logName.isEmpty())
      name = m_state.ProgramLogName;
    else if (IsAbsolutePath(logName))
      name = logName;
    else
      name = m_host.LogFolder() + logName;
    QDir().mkpath(QFileInfo(name).absolutePath());

    // A log that another run writes right now is left to it.
    const QString base = RemoveExt(name);
    // The number is added to the base name, so a busy "run.log" leads to "run-1.log" and then
    // "run-2.log", not "run-1-2.log". The bound keeps the search from running on without end.
    for (int n = 1; QFileInfo::exists(name) && !CanOpenUnshared(name) && n < 10000; ++n)
      name = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".log");
    // Stored before the file is opened, so that CheckLogError can name it after a failure.
    // ReopenLogFile relies on it too.
    m_lastLogFile = name;

    const TKvLogSettings& settings = m_state.ProgramSettings.LogSettings;
    // LogSize counts kilobytes: 500 means 500000 bytes with decimal sizes and 512000 without. The
    // cast makes the product a 64-bit one.
    const qint64 limit =
        static_cast<qint64>(settings.LogSize) * (settings.DecimalSizes ? 1000 : 1024);
    QString movedTo;
    if (QFileInfo(name).size() > limit) {
      const QString aside = InsertSuffix(
          name, QLatin1Char(' ') + m_host.Now().date().toString(QStringLiteral("yyyy-MM-dd")));
      // If the day's name is already taken, the rename fails, movedTo stays empty and the run goes
      // on in the oversized log.
      if (QFile::rename(name, aside)) movedTo = aside;  // never over an existing file
    }
    // Comes after the move, so an oversized log that was set aside survives and only one still
    // under its own name is deleted.
    if (deleteOld) QFile::remove(name);

    if (!QFileInfo::exists(name)) CreateWithMark(name, result);
    if (result == 0) result = m_prot.open(name, false);
    if (result == 0) {
      if (!movedTo.isEmpty()) {
        WriteToLog(1, SafeFormat(Tr("Continuation of \"%s\""), movedTo));
        WriteToLog(1, QString());
      }
    } else {
      // From here on the run behaves as if no log were wanted, and result carries the reason.
      m_actMode = 0;
    }
  }

  m_tempProt = false;
  m_tempLogName.clear();
  m_logHeader.clear();
  // A log that is switched off leaves result at 0, so the copy can exist alone; a log that failed
  // to open rules it out.
  if (result == 0 && tempCopy) {
    QString folder = AddPathDelimiter(m_state.TempFolder);
    if (folder.isEmpty() || !QDir().mkpath(folder))
      folder = AddPathDelimiter(m_state.DefaultTempFolder);
    const QString name = folder + m_state.ProgramSettings.LogSettings.MailLogPrefix +
                         m_host.Now().toString(QStringLiteral(" yy-MM-dd HH-mm-ss")) +
                         QStringLiteral(".log");
    int error = 0;
    // The name is stored only once the copy is open, so a name that is not empty tells SendMail
    // there is a file to attach.
    if (CreateWithMark(name, error) && m_mail.open(name, false) == 0) {
      m_tempLogName = name;
      m_tempProt = true;
    }
  }
  m_errorList = std::make_unique<QStringList>();
  return result;
}

// Without a prompt the error goes to the event log, and only if the event source is registered;
// otherwise nothing is reported.
void TTaskLog::CheckLogError(int errorCode, bool prompt) {
  if (errorCode <= 0) return;
  if (prompt) {
    m_host.ShowError(Tr("Error opening log file!") + QLatin1Char('\n') +
                     SystemErrorMessage(static_cast<std::uint32_t>(errorCode)) + QLatin1Char('\n') +
                     m_lastLogFile);
  } else if (m_state.EventSourceRegistered) {
    m_host.ReportErrorEvent(kEventLogOpenFailed);
  }
}

void TTaskLog::InitLog(const QString& action) {
  // The header lines carry no time, even if an earlier run left the times switched on.
  LogTime = false;
  m_logHeader = QString::fromLatin1(kv::kProductName) + Bitness() + QStringLiteral(" (") +
                VersionText(QString::fromLatin1(kv::kVersionText), 4) + QStringLiteral(") [") +
                QStringLiteral("%1").arg(m_actMode, 2, 16, QLatin1Char('0')).toUpper() +
                QStringLiteral("] - ") + action;
  WriteToLog(1, m_logHeader);
  WriteToLog(2, QStringLiteral("  ") + Tr("Operating system: ") + GetWindowsVersionText());
}

void TTaskLog::BeginLog(const QDateTime& start, const QString& desc) {
  // The start and end lines of a run, and the report mail's, share one form: the
  // locale's short date and long time.
  m_logBegin = QStringLiteral("  ==> ") + Tr("Start: ") + DateTimeToText(QtToDateTime(start)) +
               QStringLiteral(" - ") + desc;
  WriteToLog(1, m_logBegin);
}

// The time takes the place of up to four leading blanks, and deeper indents keep the rest: "  ==>
// x" becomes "  09:05:03.007: ==> x", while "      -> x" keeps two of its six blanks after the
// colon and space.
QString TTaskLog::TimePrefixed(const QString& line) const {
  if (CurrentLogMode() != 3 || !LogTime || line.isEmpty()) return line;
  qsizetype blanks = 0;
  while (blanks < 4 && blanks < line.size() && line[blanks] == QLatin1Char(' ')) ++blanks;
  return QStringLiteral("  ") + TimeOfDayText(m_host.Now().time()) + QStringLiteral(": ") +
         line.mid(blanks);
}

// A line normally needs a file of at least its own level. The exception is a level 1 file with the
// details flag, which also takes higher lines that carry this flag, but not higher lines without
// it.
bool TTaskLog::Accepts(int fileMode, int lineMode) {
  if ((fileMode & kLogLevelMask) >= (lineMode & kLogLevelMask)) return true;
  return (fileMode & kLogDetails) && (fileMode & kLogLevelMask) == 1 && (lineMode & kLogDetails);
}

void TTaskLog::WriteLine(TLockedAppendFile& file, const QString& line) {
  // A name with a line break must not read as a line of its own.
  const QByteArray bytes = EscapeLineControls(line).toUtf8() + "\r\n";
  // Only the main log and the mail copy have a buffer. Another file, such as the local one in
  // WriteErrorLog, is written at once even during a batch.
  QByteArray* const pending = !m_batch           ? nullptr
                              : &file == &m_prot ? &m_protPending
                              : &file == &m_mail ? &m_mailPending
                                                 : nullptr;
  if (!pending) {
    file.write(bytes);  // a failed line is dropped; the run goes on
    return;
  }
  pending->append(bytes);
  // Tested after appending, so a buffer can grow past the limit by part of one line, and lines are
  // not split between writes.
  if (pending->size() < kBatchBytes) return;
  file.write(*pending);
  pending->clear();
}

// Has to run before a file is closed or synced, or the gathered lines would miss it. The buffers
// are emptied even if a write fails, so the same lines are not tried again.
void TTaskLog::WritePending() {
  if (!m_protPending.isEmpty()) m_prot.write(m_protPending);
  if (!m_mailPending.isEmpty()) m_mail.write(m_mailPending);
  m_protPending.clear();
  m_mailPending.clear();
}

void TTaskLog::EndBatch() {
  // Written out first so that later lines, which go straight to the file, cannot overtake the
  // gathered ones.
  WritePending();
  m_batch = false;
}

// Passes on error lines and the detail lines that directly follow them. After "  *** a", "      ->
// b", "x", "      -> c" the sink has received only the first two, because "x" ended the group.
void TTaskLog::PassErrorLine(const QString& msg) {
  const bool error = msg.startsWith(QStringLiteral("  *** "));
  if (error || (m_afterErrorLine && msg.startsWith(QStringLiteral("      -> "))))
    ErrorLineSink(msg);
  else
    m_afterErrorLine = false;
  if (error) m_afterErrorLine = true;
}

void TTaskLog::WriteToLog(int lineMode, const QString& msg) {
  // While a hold is set, lines are only recorded, before filtering and before the sink sees them;
  // WriteHeld sends them through later.
  if (m_hold) {
    m_hold->push_back({false, lineMode, {}, msg, {}, {}});
    return;
  }
  // Stands before the level test, so the sink hears of errors even when the log is switched off.
  if (ErrorLineSink) PassErrorLine(msg);
  if (!Takes(lineMode)) return;  // most lines of a short log: no clock, no text work
  const QString line = TimePrefixed(msg);
  if (m_actMode > 0 && Accepts(m_actMode, lineMode)) WriteLine(m_prot, line);
  if (m_tempProt && Accepts(m_tempMode, lineMode)) WriteLine(m_mail, line);
}

void TTaskLog::WriteErrorToLog(int lineMode, const QString& group, const QString& msg,
                               const QString& detail1, const QString& detail2) {
  // Held as an error with its parts, not as finished text, so that counting and numbering happen
  // in the order of writing.
  if (m_hold) {
    m_hold->push_back({true, lineMode, group, msg, detail1, detail2});
    return;
  }
  // Counted before the level tests, so the totals do not depend on how much the log shows. The
  // details flag marks a warning.
  ++((lineMode & kLogDetails) ? m_warningLines : m_errorLines);
  const int level = CurrentLogMode();
  if (level >= 2 && lineMode <= level && m_errorSummary && m_errorList) {
    // The number is the line's future place in the summary. A second error with the group "Copy"
    // and the text "failed" reads "(2) Copy: failed"; the window's list gets it without the group.
    const int n = static_cast<int>(m_errorList->size()) + 1;
    const QString text = QLatin1Char('(') + QString::number(n) + QLatin1Char(')') +
                         (group.isEmpty() ? QString() : QLatin1Char(' ') + group) +
                         QStringLiteral(": ") + msg;
    m_errorList->append(text);
    WriteToLog(lineMode, QStringLiteral("  *** ") + text);
    if (ShowErrors)
      m_host.AddErrorListLine(TaskTitle,
                              QLatin1Char('(') + QString::number(n) + QStringLiteral(") ") + msg);
  } else {
    WriteToLog(lineMode, QStringLiteral("  *** ") + msg);
  }
  if (level >= 2 || (m_actMode & kLogDetails)) {
    for (const QString& detail : {detail1, detail2})
      if (!detail.isEmpty()) WriteToLog(lineMode, QStringLiteral("      -> ") + detail);
  }
}

void TTaskLog::WriteHeld(const TLogHold& lines) {
  // The hold is lifted during the replay, or the lines would be recorded again instead of written,
  // and put back afterwards. Times are added now, so they show the moment of the replay.
  TLogHold* const hold = std::exchange(m_hold, nullptr);
  for (const THeldLogLine& l : lines) {
    if (l.Error)
      WriteErrorToLog(l.LineMode, l.Group, l.Msg, l.Detail1, l.Detail2);
    else
      WriteToLog(l.LineMode, l.Msg);
  }
  m_hold = hold;
}

void TTaskLog::WriteErrorToLog(int lineMode, const QString& group, const QString& msg,
                               int errCode) {
  // Code 0 means there is no system error to name; the empty detail is then skipped by the other
  // overload.
  const QString detail = errCode != 0
                             ? SafeFormat(Tr("System error: %s"),
                                          SystemErrorMessage(static_cast<std::uint32_t>(errCode)))
                             : QString();
  WriteErrorToLog(lineMode, group, msg, detail);
}

void TTaskLog::WriteErrorSummary() {
  LogTime = false;
  if (!m_errorSummary || !m_errorList || m_errorList->isEmpty()) return;
  WriteToLog(2, QStringLiteral("  *** ") + Tr("Summary of errors:"));
  // With 103 collected errors the first 100 are listed, followed by one line for the remaining 3.
  // Errors that WriteErrorToLog did not number are missing here.
  const qsizetype shown = std::min<qsizetype>(m_errorList->size(), kSummaryLimit);
  for (qsizetype i = 0; i < shown; ++i)
    WriteToLog(2, QStringLiteral("      => ") + m_errorList->at(i));
  if (m_errorList->size() > kSummaryLimit)
    WriteToLog(2, QStringLiteral("      => ") +
                      SafeFormat(Tr("%u more errors"),
                                 static_cast<int>(m_errorList->size() - kSummaryLimit)));
}

// Closes the file for a while without ending the log: m_actMode stays set, which ReopenLogFile
// needs to open the same file again. The mode argument is the lowest log level at which this is
// done.
void TTaskLog::ReleaseLogFile(int mode) {
  WritePending();
  if (m_actMode > 0 && CurrentLogMode() >= mode) m_prot.close();
}

void TTaskLog::ReopenLogFile(int mode) {
  if (m_actMode > 0 && CurrentLogMode() >= mode && !m_prot.isOpen())
    m_prot.open(m_lastLogFile, false);
}

void TTaskLog::FlushLogFile(int mode) {
  // The batch must reach the file first, since sync can only cover what has been written.
  WritePending();
  if (m_actMode > 0 && CurrentLogMode() >= mode) m_prot.sync();
}

// The file and its name stay for SendMail to attach. Clearing m_tempProt keeps later lines away
// from the closed file.
void TTaskLog::CloseTempLog() {
  WritePending();
  m_mail.close();
  m_tempProt = false;
}

void TTaskLog::WriteErrorLog(int exitCode) {
  const QString name = m_host.LogFolder() + kErrorLogName;
  int error = 0;
  if (!QFileInfo::exists(name) && !CreateWithMark(name, error)) return;
  TLockedAppendFile file;
  // Another run may be writing its own entry, so a failed open is tried once more after two
  // seconds.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (file.open(name, false) == 0) break;
    m_host.Wait(2000);
  }
  if (!file.isOpen()) return;
  // Goes to WriteLine directly, past level filter and time prefix. The first two lines are the
  // ones kept by InitLog and BeginLog, so they are empty if those did not run.
  for (const QString& line :
       {m_logHeader, m_logBegin, QStringLiteral("  *** ") + BackupResultText(exitCode), QString()})
    WriteLine(file, line);
}

// Call this after SendMail, because it deletes the copy that the mail attaches.
void TTaskLog::CloseLogFile(bool errorLog, int exitCode) {
  WritePending();
  if (errorLog && exitCode != 0 && !m_host.IsPortable()) WriteErrorLog(exitCode);
  if (m_actMode > 0) {
    WriteLine(m_prot, QString());
    m_prot.close();
  }
  // With both modes at 0, lines that arrive after closing are no longer accepted.
  m_actMode = 0;
  m_tempMode = 0;
  m_mail.close();
  m_tempProt = false;
  // The printout uses the temporary copy, so it has to be started before the copy is deleted
  // below.
  if (m_printAfter && !m_tempLogName.isEmpty() && QFileInfo::exists(m_tempLogName))
    m_host.PrintFile(m_tempLogName);
  if (!m_tempLogName.isEmpty()) QFile::remove(m_tempLogName);
  m_errorList.reset();
  if (ShowErrors) m_host.CloseErrorList();
}
