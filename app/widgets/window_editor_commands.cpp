/*
 * Carries out the task editor's commands for schedules and for verifying a backup. Slots of the
 * program's own scheduler are changed in the settings and saved, while scheduled tasks go through
 * a shared dialog that RunScheduleDialog repeats as long as it asks for a retry.
 */
#include "app/widgets/window_editor_commands.h"

#include "app/main_window_routes.h"
#include "app/schedule_slots.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "tools/widgets/verify_dialog.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/msg_dialog.h"
#include "winsched/user_task_scheduler.h"
#include "winsched/widgets/task_schedule_dialog.h"

namespace {

// The questions of a new schedule, asked at the editor's button.
class TSlotQuestions final : public IScheduleSlotsUi {
 public:
  explicit TSlotQuestions(const QPoint& pos) : m_pos(pos) {}
  bool Confirm(const QString& question) override {
    return ConfirmMsgAt(m_pos, question, TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm);
  }
  void ShowError(const QString& message) override {
    ErrorMsgAt(m_pos, message, TDefaultMonitor::dmActiveForm);
  }

 private:
  QPoint m_pos;
};

// The scheduled-task dialog on the program's scheduler, called again while the account
// is refused.
void RunScheduleDialog(int index, const QString& folder, const QString& tasks) {
  TTaskScheduleDialog& dialog = TaskScheduleDialog();
  // TaskScheduleDialog returns a shared dialog, so the scheduler is set up only if an earlier call
  // has not done so.
  if (!dialog.IsAvailable()) dialog.InitTaskScheduler(UserTaskScheduler());
  // result starts as kScheduleRetry so that the loop runs at least once. The two numbers live
  // outside the loop and keep what one pass stored for the next.
  int result = kScheduleRetry, taskNr = -1, trgNr = 0;
  // retry is false in the first pass and true in each later one, as it is set in the loop's step.
  for (bool retry = false; result == kScheduleRetry; retry = true)
    result = dialog.Execute(index, 0, TKvAction::paBackup, folder, tasks, {}, taskNr, trgNr, retry);
}

}  // namespace

TWindowEditorCommands::TWindowEditorCommands(TGlobalSettings& settings, IMainWindowRoutes* routes)
    : m_settings(settings), m_routes(routes) {}

bool TWindowEditorCommands::AddSchedule(const QPoint& pos, const QString& taskFile, bool noPrompt) {
  TSlotQuestions questions(pos);
  TScheduleSlots slots(m_settings.AutoTasks, questions);
  // The settings are written only if a slot was really added; a refusal leaves the file untouched.
  if (!slots.AddSchedule(taskFile, noPrompt)) return false;
  m_settings.SaveToIni();
  return true;
}

void TWindowEditorCommands::ShowAutoBackups(int slot) {
  // Without routes the command does nothing.
  if (m_routes) m_routes->ShowSchedules(slot);
}

void TWindowEditorCommands::NewScheduledTask(const QString& taskFile) {
  // Index -1 stands for a new task, where editing passes 0. The quotes keep a path with spaces
  // together as one argument.
  RunScheduleDialog(-1, ProgramState().TaskFolder, u'"' + taskFile + u'"');
}

void TWindowEditorCommands::EditScheduledTask(const QString& taskFolder,
                                              const QString& taskArgument) {
  RunScheduleDialog(0, taskFolder, taskArgument);
}

void TWindowEditorCommands::Verify(const TVerifyRequest& r) {
  if (r.ftp)
    ShowVerifyFtp(r.ftpParams, r.taskFile, r.source, r.driveId);
  else
    ShowVerifyDir(r.taskFile, r.backup, r.base, r.source, r.driveId, r.destMode, r.unCompress);
}
