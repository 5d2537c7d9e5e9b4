/*
 * Translates between a stored log mode with its file name and the controls of the dialog.
 * LogFormOf unpacks the bits into a TLogForm, the Choose and Use functions change that form as the
 * user acts, LogViewOf derives what is visible from it, and LogModeFrom with LogNameFrom packs it
 * again. The form is the only state and belongs to the caller.
 */
#include "editor/log_dialog_rules.h"

#include <QDir>

#include "editor/option_pages.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace {

constexpr int kLevelVerbose = 3;
constexpr int kGlobalTaskLogs = 0x200;

// Shared by LogFormOf and LogViewOf, so that a warning box on show is one whose bit was also read
// from the mode.
bool WarningKept(int level, TLogKind kind) {
  return level != kLevelVerbose && kind != TLogKind::lkCleanup;
}

}  // namespace

QString LogDialogCaption(TLogKind kind) {
  switch (kind) {
    case TLogKind::lkVerify:
      return Tr("Settings for Verify log");
    case TLogKind::lkRestore:
      return Tr("Settings for Restore log");
    case TLogKind::lkCleanup:
      return Tr("Settings for Cleanup log");
    case TLogKind::lkBackup:
    case TLogKind::lkFtpBackup:
      break;
  }
  return Tr("Settings for Backup log");
}

QString ProposedLogName(TLogKind kind) {
  const QString name = QStringLiteral("%taskname%.log");
  switch (kind) {
    case TLogKind::lkVerify:
      return QStringLiteral("V-") + name;
    case TLogKind::lkRestore:
      return QStringLiteral("R-") + name;
    case TLogKind::lkCleanup:
      return QStringLiteral("C-") + name;
    case TLogKind::lkBackup:
    case TLogKind::lkFtpBackup:
      break;
  }
  return name;
}

TLogForm LogFormOf(int mode, const QString& name, TLogKind kind) {
  TLogForm f;
  f.Level = mode & kLogLevelMask;
  f.Print = (mode & kLogPrint) != 0;
  f.Warning = WarningKept(f.Level, kind) && (mode & kLogWarnings) != 0;
  f.ErrSummary = f.Level >= 2 && (mode & kLogErrorSummary) != 0;
  f.TaskLog = !name.isEmpty();
  f.Name = name;
  f.DelLog = f.TaskLog && (mode & kLogDeletePrevious) != 0;
  return f;
}

TLogView LogViewOf(const TLogForm& form, TLogKind kind) {
  TLogView v;
  v.OptionsShown = form.Level != 0;
  v.WarningIsSkipped = form.Level != 1;
  // Short logs show the box for every kind but clean-up; at level 0 or 2 only lkBackup shows it.
  v.WarningShown = WarningKept(form.Level, kind) && (form.Level == 1 || kind == TLogKind::lkBackup);
  v.SummaryShown = form.Level >= 2;
  v.NameEnabled = form.TaskLog;
  const bool placedElsewhere =
      form.Name.startsWith(QStringLiteral("%dest%"), Qt::CaseInsensitive) ||
      IsAbsolutePath(form.Name);
  v.FolderShown = !form.TaskLog || !placedElsewhere;
  return v;
}

void ChooseLogDialogLevel(TLogForm& form, int level) {
  form.Level = level & kLogLevelMask;
  form.Warning = false;
  if (form.Level < 2) form.ErrSummary = false;
}

void UseDefaultLogFile(TLogForm& form) {
  form.TaskLog = false;
  // Clearing the name lets a later UseOwnLogFile propose a fresh one instead of bringing the old
  // name back.
  form.Name.clear();
  form.DelLog = false;
}

void UseOwnLogFile(TLogForm& form, TLogKind kind) {
  form.TaskLog = true;
  if (form.Name.isEmpty()) form.Name = ProposedLogName(kind);
}

TLogForm GlobalLogForm(int programMode, TLogKind kind) {
  const QString name =
      (programMode & kGlobalTaskLogs) != 0 ? QStringLiteral("%taskname%.log") : QString();
  return LogFormOf(programMode, name, kind);
}

int LogModeFrom(const TLogForm& form) {
  // Built from zero, so a bit without a field in the form is lost: 0x204 comes back as 0x004.
  int mode = form.Level & kLogLevelMask;
  if (form.Print) mode |= kLogPrint;
  if (form.Warning) mode |= kLogWarnings;
  if (form.ErrSummary) mode |= kLogErrorSummary;
  if (form.TaskLog && form.DelLog) mode |= kLogDeletePrevious;
  return mode;
}

QString LogNameFrom(const TLogForm& form, const QString& logFolder) {
  if (!form.TaskLog || form.Name.isEmpty()) return {};
  QString name = AddExt(form.Name, QStringLiteral("log"), 0);
  // Only a rooted name is made relative, and only to a rooted folder; "%dest%/a.log" passes as it
  // is.
  if (name.startsWith(u'/') && logFolder.startsWith(u'/'))
    name = QDir(logFolder).relativeFilePath(name);
  return name;
}
