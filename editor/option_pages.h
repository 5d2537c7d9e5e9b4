#pragma once
// The fifteen pages of the option list on "Other options": each page is filled from the
// draft into a TOptionPage, edited there (nothing reaches the task before Apply), and
// applied back. The page's control states follow from its values. UI thread only.
#include <QString>
#include <QStringList>

#include "editor/control_states.h"
#include "editor/editor_session.h"

// The topics of the option list, in list order.
enum class TOptionTopic : std::uint8_t {
  otDescription = 0,
  otSecurity,
  otLogFile,
  otLogSettings,
  otFilenames,
  otJunctions,
  otBuffer,
  otTimeout,
  otPriority,
  otSpeed,
  otTimestamp,
  otSkip,
  otScanDirs,
  otDisplay,
  otMedia,
};

// Log mode bits of TaskProtMode.
inline constexpr int kLogLevelMask = 0x03;
inline constexpr int kLogWarnings = 0x04;
inline constexpr int kLogPrint = 0x40;
inline constexpr int kLogErrorSummary = 0x80;
inline constexpr int kLogDeletePrevious = 0x100;

// The values of the shown page's controls.
struct TOptionPage {
  TOptionTopic Topic = TOptionTopic::otDescription;
  QStringList DescLines;     // meDesc
  QString TaskPwd, ConfPwd;  // edTaskPwd, edConfPwd
  bool TaskLog = false;      // rbTaskLog (else rbDefLog)
  QString LogName;           // edLogname
  bool DelLog = false;       // cbDelLog
  QString LogDir;            // the folder shown; empty: none
  int LogLevel = 0;          // rgMode
  bool Warning = false, Print = false, ErrSummary = false;
  TTextChange CaseMode = TTextChange::tcNone;
  bool Replace = false;  // rbRepl (else rbNoRepl)
  QString ReplChar;      // edReplChar
  bool IgnoreJunctions = true, UseJunctions = false, FollowJunctions = false;
  int BufferKiB = 0;                 // reBuffer
  bool UseCache = true;              // cbUseCache
  int Timeout = 60, TimeoutMax = 5;  // reTimeout, reTimeoutMax
  int PriorityItem = 0;              // rgPriority: normal, very low, low, high, very high
  bool ReduceLoad = false;           // cbReduceLoad
  int Speed = 0;                     // reSpeed, kB/s
  bool Timestamp = false, SkipDir = false, ScanDirs = false, NoDisplay = false, ErrorList = false,
       NoVolume = false;
  friend bool operator==(const TOptionPage&, const TOptionPage&) = default;
};

// The largest buffer in KiB: 16384 for an FTP destination, else 524288.
int MaxBufferKiB(bool ftp);

// The log name as the task stores it: an absolute name relative to the log folder,
// with ".." steps where it lies outside (so that the task's logs move with the log
// folder); a relative name or one on a volume-label drive as it is.
QString StoredLogName(const QString& logFolder, const QString& name);

// The page of a topic filled from the draft (a topic outside 1-14 shows the description).
TOptionPage ShowOptionPage(const TBackupTask& task, const TEditorEnv& env, int topic);
// Fills the log settings from a log mode (also "Set values to global preferences").
void ShowLogOptions(TOptionPage& page, int mode);
// The controls of the page: enabled, visible, captions and values.
TControlStates OptionPageControls(const TOptionPage& page, const TBackupTask& task);

// The control rules of the pages, on the page's values.
void ChooseLogLevel(TOptionPage& page, int level);  // rgModeClick: unticks the warnings
void UseDefaultLog(TOptionPage& page);              // rbDefLogClick
void UseTaskLog(TOptionPage& page);                 // rbTaskLogClick
void ResetLogName(TOptionPage& page);               // btLogResetClick
// btLogPhClick: the placeholder dialog (the page of other logs for an FTP destination,
// else of backup logs) at the button; the choice goes into the log name at cursor.
// Returns the cursor after it, -1 when nothing was chosen.
qsizetype InsertLogPlaceholder(TEditorSession& session, TOptionPage& page, qsizetype cursor);
void IgnoreJunctionsClicked(TOptionPage& page);  // cbIgnoreJunctionsClick
void ResetBuffer(TOptionPage& page, const TBackupTask& task, const TEditorEnv& env);

// Applies the page to the draft and marks it changed. False, with the draft unchanged,
// after "Passwords do not match!" or "Unauthorized attempt to change the password!"
// (a task password is changed only after the current one was typed).
bool ApplyOptionPage(TEditorSession& session, const TOptionPage& page);
