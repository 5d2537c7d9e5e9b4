#pragma once
// The rules of the log settings dialog: which options a log mode shows for each kind of
// task, how the mode bits and the log name are read into the dialog and written back,
// and the name proposed for a task's own log. Pure functions on QtCore.
#include <QString>
#include <cstdint>

// The kind of task whose log is set.
enum class TLogKind : std::uint8_t { lkBackup = 0, lkFtpBackup, lkVerify, lkRestore, lkCleanup };

// The values of the dialog's controls.
struct TLogForm {
  int Level = 0;            // 0 off, 1 short, 2 long, 3 verbose
  bool Warning = false;     // bit 2: warnings (short) or skipped files (long)
  bool Print = false;       // bit 6
  bool ErrSummary = false;  // bit 7
  bool TaskLog = false;     // a log file of the task's own (else the default log)
  QString Name;
  bool DelLog = false;  // bit 8, only with a log of its own
  friend bool operator==(const TLogForm&, const TLogForm&) = default;
};

// What the controls show for a form.
struct TLogView {
  bool OptionsShown = false;  // the "Options:" group
  bool WarningShown = false;
  bool WarningIsSkipped = false;  // captioned "Show skipped files in log" (else warnings)
  bool SummaryShown = false;
  bool NameEnabled = false;  // the name field, its placeholder button, "Delete previous"
  bool FolderShown = false;  // the folder line: default log or a relative name
};

QString LogDialogCaption(TLogKind kind);
// The name proposed for a task's own log: the kind's prefix + "%taskname%.log".
QString ProposedLogName(TLogKind kind);

// The form for a log mode and name. The warning box keeps bit 2 where it is hidden
// (except for verbose logs and clean-up tasks), so that OK returns the bit unchanged.
TLogForm LogFormOf(int mode, const QString& name, TLogKind kind);
TLogView LogViewOf(const TLogForm& form, TLogKind kind);

// A new level: the warning box is unticked, the summary kept while it stays shown.
void ChooseLogDialogLevel(TLogForm& form, int level);
void UseDefaultLogFile(TLogForm& form);
// A log of the task's own; an empty name gets the proposal.
void UseOwnLogFile(TLogForm& form, TLogKind kind);
// "Set values to global preferences": programMode bit 9 gives each task "%taskname%.log".
TLogForm GlobalLogForm(int programMode, TLogKind kind);

// The mode written on OK: level, print, warnings, summary, and delete-previous only with a
// log of the task's own. Bits the dialog does not edit are not kept.
int LogModeFrom(const TLogForm& form);
// The name written on OK: empty for the default log; else ".log" added where the
// extension differs, and a full path made relative to logFolder (with ".." steps where
// it lies outside), since the whole machine is one drive.
QString LogNameFrom(const TLogForm& form, const QString& logFolder);
