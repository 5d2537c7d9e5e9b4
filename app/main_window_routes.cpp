/*
 * Stands in for the windows behind the main window: each method builds a sentence naming what
 * would open and hands it to the one callback given at construction. Methods that return a result
 * give back the value for a cancelled or unchanged task, so a caller carries on as if the user had
 * backed out.
 */
#include "app/main_window_routes.h"

#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

QString ToolName(TToolKind kind) {
  switch (kind) {
    case TToolKind::kRestore:
      return Tr("restore");
    case TToolKind::kVerify:
      return Tr("verify");
    // Any kind other than restore and verify is named as a clean-up.
    default:
      return Tr("clean-up");
  }
}

}  // namespace

// The callback is called without a check, and an empty std::function throws when called, so a
// callable one must be passed.
TMessageRoutes::TMessageRoutes(std::function<void(const QString&)> inform)
    : m_inform(std::move(inform)) {}

QString TMessageRoutes::EditBackupTask(const QString& taskFile, int) {
  m_inform(SafeFormat(Tr("The task editor would open here on\r\n\"%s\"."), taskFile));
  return QString();
}

QString TMessageRoutes::NewBackupTask(const QString&) {
  m_inform(Tr("The task editor would open here on a new backup task."));
  return QString();
}

QString TMessageRoutes::NewMailProfileTask(const QString&) {
  m_inform(Tr("The task editor would open here on a new backup task."));
  return QString();
}

QString TMessageRoutes::NewToolTask(TToolKind kind, const QString&) {
  m_inform(SafeFormat(Tr("The %s dialog would open here on a new task."), ToolName(kind)));
  return QString();
}

QString TMessageRoutes::EditToolTask(TToolKind kind, const QString& taskFile) {
  m_inform(SafeFormat(Tr("The %s dialog would open here on\r\n\"%s\"."), ToolName(kind), taskFile));
  return QString();
}

// Pages are numbered from 0 in the code but from 1 in the message: page 0 reads as "page 1".
void TMessageRoutes::EditPreferences(int page) {
  m_inform(SafeFormat(Tr("The preferences would open here on page %d."), page + 1));
}

// The slot is shown one higher as well, so slot 15 reads as "schedule 16".
void TMessageRoutes::ShowSchedules(int slot) {
  m_inform(
      SafeFormat(Tr("The page of backup schedules would open here on schedule %d."), slot + 1));
}

// An empty text asks for the page itself; otherwise the text names the tasks to be scheduled.
void TMessageRoutes::ShowTaskScheduler(const QString& tasks) {
  m_inform(tasks.isEmpty()
               ? Tr("The page of scheduled tasks would open here.")
               : SafeFormat(Tr("A scheduled task would be made here for\r\n%s."), tasks));
}

void TMessageRoutes::ScheduleToolTask(TToolKind kind, const QString& taskFile) {
  m_inform(SafeFormat(Tr("A scheduled %s task would be made here for\r\n\"%s\"."), ToolName(kind),
                      taskFile));
}

bool TMessageRoutes::EditLogSettings(const QString& taskFile) {
  m_inform(SafeFormat(Tr("The log settings would open here for\r\n\"%s\"."), taskFile));
  return false;
}

void TMessageRoutes::CreateShortcut(const QStringList& taskFiles, const QString&) {
  m_inform(SafeFormat(Tr("A desktop shortcut would be made here for\r\n%s."),
                      taskFiles.join(QStringLiteral(", "))));
}
