#pragma once
// The task log that every run writes (backup, restore, verify, clean-up), and the
// error log "KvErrors.log" that collects failed runs.
//
// A task log is a UTF-8 text file with CR LF line ends, appended to run after run:
// a header line, the start line, the run's lines, error lines "  *** ..." with
// their details "      -> ...", an optional summary of errors and one empty line.
// A mode word chooses the level (bits 0-1: 0 off, 1 short, 2 long, 3 verbose), a
// detail option (bit 2), printing (bit 6), the error summary (bit 7) and deleting
// previous entries (bit 8). A log above the size limit is moved aside to
// "Name yyyy-mm-dd.log"; a log that another writer holds is replaced by
// "Name-1.log", "Name-2.log", ... A temporary copy of the current run's lines
// (for the report mail) can be kept alongside.
//
// Failures never stop a run: a log that cannot be opened switches logging off for
// the run, write failures are ignored line by line, and the error log is best
// effort. One log is open at a time; UI thread only.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/program_state.h"
#include "platform/locked_append_file.h"

// What the log needs from its surroundings. The quiet implementation serves runs
// without windows and writes its messages as lines to standard error instead of
// asking.
class ITaskLogHost {
 public:
  virtual ~ITaskLogHost() = default;
  virtual QDateTime Now() = 0;
  // The log folder with a trailing "/": relative log names and "KvErrors.log" lie there.
  virtual QString LogFolder() = 0;
  // In portable mode no error log is written.
  virtual bool IsPortable() = 0;
  // An error message put to the user; with autoCloseSeconds above 0 it closes itself
  // after that time, else it waits for the user.
  virtual void ShowError(const QString& text, int autoCloseSeconds = 0) = 0;
  // An error event in the system's event log (source "Korvane", category 1).
  virtual void ReportErrorEvent(quint32 eventId, const QStringList& strings = {}) = 0;
  // Prints a finished temporary copy of a run's lines.
  virtual void PrintFile(const QString& fileName) = 0;
  // The live list of errors: a line added (the window titled title opened for the
  // first one), and the list closed.
  virtual void AddErrorListLine(const QString& title, const QString& line) = 0;
  virtual void CloseErrorList() = 0;
  // Waits before the error log is tried again.
  virtual void Wait(int milliseconds) = 0;
};

class TQuietTaskLogHost : public ITaskLogHost {
 public:
  // logFolder with a trailing "/".
  TQuietTaskLogHost(QString logFolder, bool portable);
  QDateTime Now() override;
  QString LogFolder() override { return m_logFolder; }
  bool IsPortable() override { return m_portable; }
  void ShowError(const QString& text, int autoCloseSeconds = 0) override;
  void ReportErrorEvent(quint32 eventId, const QStringList& strings = {}) override;
  void PrintFile(const QString& fileName) override;
  void AddErrorListLine(const QString&, const QString&) override {}
  void CloseErrorList() override {}
  void Wait(int milliseconds) override;

 private:
  QString m_logFolder;
  bool m_portable;
};

// Bits of a log mode word.
inline constexpr int kLogLevelMask = 0x03;
inline constexpr int kLogDetails = 0x04;
inline constexpr int kLogPrint = 0x40;
inline constexpr int kLogSummary = 0x80;
inline constexpr int kLogDeleteOld = 0x100;

// The event of a log that could not be opened in a run that may not ask.
inline constexpr quint32 kEventLogOpenFailed = 0xC000000D;

// Lines held back from the log (TTaskLog::HoldLines), in the order they were written.
struct THeldLogLine {
  bool Error = false;  // an error line with its details, else a plain line
  int LineMode = 0;
  QString Group, Msg, Detail1, Detail2;
};
using TLogHold = std::vector<THeldLogLine>;

class TTaskLog final {
 public:
  // state supplies the log settings, the default log, the temporary folders, the
  // event-source flag and the exit code; both must outlive the log.
  TTaskLog(const TProgramState& state, ITaskLogHost& host);
  ~TTaskLog();
  TTaskLog(const TTaskLog&) = delete;
  TTaskLog& operator=(const TTaskLog&) = delete;

  // Log mode given on the command line, -1 when none: its value modulo 10 replaces
  // bits 0-2 of every mode word; a value of 11 or more also deletes old entries.
  int CmdProtMode = -1;
  // Errors are also listed live (AddErrorListLine).
  bool ShowErrors = false;
  // Title of the live error list.
  QString TaskTitle;
  // Receives each error line ("  *** ...") the run writes, and the detail lines
  // ("      -> ...") that follow it, whether or not the log's level takes them: a
  // run from a terminal shows them as they happen. Empty: none.
  std::function<void(const QString&)> ErrorLineSink;
  // Prefix the lines with the time of day (at level 3).
  bool LogTime = false;

  // Opens the log for mode word apm (empty logName: the program's default log; a
  // relative name lies in the log folder) and, with mailLog or the print bit, the
  // temporary copy. Returns 0 or the Windows error code of a failure, after which
  // the run goes on without a log.
  int OpenLogFile(int apm, const QString& logName, bool mailLog);
  // Reports a failed open: with prompt a message to the user, else an event.
  void CheckLogError(int errorCode, bool prompt);
  // Writes the header (action: "Data backup", ...) and the operating-system line.
  void InitLog(const QString& action);
  // Writes the start line.
  void BeginLog(const QDateTime& start, const QString& desc);

  // Writes a line at line mode lineMode (bits 0-1 the lowest level, bit 2 the detail flag).
  void WriteToLog(int lineMode, const QString& msg);
  void WriteToLog(const QString& msg) { WriteToLog(1, msg); }
  void WriteToLog() { WriteToLog(1, QString()); }
  // Writes an error line (numbered with group letter group when the summary is on)
  // and its details; errCode, when not 0, adds the detail "System error: ...".
  void WriteErrorToLog(int lineMode, const QString& group, const QString& msg,
                       const QString& detail1 = QString(), const QString& detail2 = QString());
  void WriteErrorToLog(int lineMode, const QString& group, const QString& msg, int errCode);
  void WriteErrorSummary();
  // The error lines written since ForgetErrorLines, with the detail flag (warnings, such
  // as a time stamp that could not be set) and without it (errors): what a run's
  // summary counts, also for a run that stopped before it booked its own counts.
  int ErrorLines() const { return m_errorLines; }
  int WarningLines() const { return m_warningLines; }
  void ForgetErrorLines() { m_errorLines = m_warningLines = 0; }
  // Lines written while a hold is set go into it instead of the log, untouched: the
  // error numbering, the error list and ErrorLineSink see them only when they are
  // written out with WriteHeld, so a run whose lines are held and written out later
  // writes the same log as one that wrote them at once. nullptr ends the hold. The
  // hold must outlive its use.
  void HoldLines(TLogHold* hold) { m_hold = hold; }
  TLogHold* Hold() const { return m_hold; }
  // Writes held lines out as WriteToLog and WriteErrorToLog would have.
  void WriteHeld(const TLogHold& lines);
  // Lines written from BeginBatch to EndBatch reach each file in a few large writes
  // instead of one write each, with the same bytes: for runs that log a line per file.
  // At most 64 KiB wait; releasing, flushing or closing the log writes them first. A
  // line still waiting when the program is killed is lost.
  void BeginBatch() { m_batch = true; }
  void EndBatch();

  // Closes the log for an external program to read it and opens it again.
  void ReleaseLogFile(int mode);
  void ReopenLogFile(int mode);
  void FlushLogFile(int mode);
  // Closes the temporary copy, which takes no further lines; the file stays until
  // CloseLogFile (the report mail attaches it meanwhile).
  void CloseTempLog();
  // The level in use, 0-3.
  int CurrentLogMode() const { return m_actMode & kLogLevelMask; }
  // True when a line at line mode lineMode would be written to the log or to the
  // temporary copy: lines that would not are better not put together at all.
  bool Takes(int lineMode) const {
    return (m_actMode > 0 && Accepts(m_actMode, lineMode)) ||
           (m_tempProt && Accepts(m_tempMode, lineMode));
  }

  // Closes the log; with errorLog a failed run (exit code not 0, not portable) is
  // added to "KvErrors.log". Prints and deletes the temporary copy.
  void CloseLogFile(bool errorLog) { CloseLogFile(errorLog, m_state.ProgramExitCode); }
  // The same for a run whose own exit code is exitCode.
  void CloseLogFile(bool errorLog, int exitCode);

  const QString& LastLogFile() const { return m_lastLogFile; }
  const QString& TempLogName() const { return m_tempLogName; }

 private:
  QString TimePrefixed(const QString& line) const;
  // Hands an error line or its detail to ErrorLineSink.
  void PassErrorLine(const QString& msg);
  static bool Accepts(int fileMode, int lineMode);
  void WriteLine(TLockedAppendFile& file, const QString& line);
  // Writes the lines a batch holds back.
  void WritePending();
  bool CreateWithMark(const QString& fileName, int& error);
  void WriteErrorLog(int exitCode);

  const TProgramState& m_state;
  ITaskLogHost& m_host;
  TLockedAppendFile m_prot;
  TLockedAppendFile m_mail;
  QString m_lastLogFile;
  QString m_tempLogName;
  QString m_logHeader;
  QString m_logBegin;
  std::unique_ptr<QStringList> m_errorList;
  int m_actMode = 0;
  int m_tempMode = 0;
  int m_errorLines = 0;
  int m_warningLines = 0;
  bool m_tempProt = false;
  bool m_afterErrorLine = false;  // the last line was an error line or its detail
  bool m_errorSummary = false;
  bool m_printAfter = false;
  TLogHold* m_hold = nullptr;
  bool m_batch = false;
  QByteArray m_protPending;  // batched lines of the log and of the temporary copy
  QByteArray m_mailPending;
};

// Batches the lines of a log for its lifetime (TTaskLog::BeginBatch).
class TLogBatch final {
 public:
  explicit TLogBatch(TTaskLog& log) : m_log(log) { m_log.BeginBatch(); }
  ~TLogBatch() { m_log.EndBatch(); }
  TLogBatch(const TLogBatch&) = delete;
  TLogBatch& operator=(const TLogBatch&) = delete;

 private:
  TTaskLog& m_log;
};
