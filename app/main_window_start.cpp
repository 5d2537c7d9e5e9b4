/*
 * Sorts a start's task into show, ask or run, passes it to an instance that already listens, and
 * runs the main window. HandOverToInstance probes the socket first and may ask the user through
 * the window before it sends anything. RunMainWindowStart takes the lock before it listens,
 * because the socket path comes from the lock's folder, and keeps lock and server until the window
 * has ended.
 */
#include "app/main_window_start.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>

#include "app/instance_lock.h"
#include "app/old_logs.h"
#include "app/resident_duties.h"
#include "foundation/file_time.h"
#include "foundation/path_utils.h"
#include "foundation/task_placeholders.h"
#include "platform/file_system.h"

Q_LOGGING_CATEGORY(lcMainStart, "korvane.app.mainwindow")

namespace {

bool IsToolTaskFile(const QString& task) {
  static const QStringList kToolExtensions = {QStringLiteral("rsj"), QStringLiteral("cuj"),
                                              QStringLiteral("vfj")};
  return kToolExtensions.contains(GetExtNoDot(task).toLower());
}

}  // namespace

TWindowTaskStart WindowTaskStartOf(const QString& task) {
  if (task.startsWith(QLatin1Char('#'))) return TWindowTaskStart::kRun;
  if (task.isEmpty() || IsToolTaskFile(task)) return TWindowTaskStart::kShow;
  return TWindowTaskStart::kAsk;
}

THandOverOutcome HandOverToInstance(const QString& socket, const QString& task,
                                    IMainWindowStart* window, const QString& settingsFile) {
  {
    // The probe only shows that something listens; its scope ends before the user is asked or
    // SendHandOver is called.
    QLocalSocket probe;
    probe.connectToServer(socket);
    if (!probe.waitForConnected(1000)) return THandOverOutcome::kNoInstance;
  }
  // A task file that does not exist is not handed over: the first instance only shows itself.
  if (task.isEmpty() || !QFileInfo::exists(task)) {
    SendHandOver(socket, THandOver{});
    return THandOverOutcome::kHandedOver;
  }
  int answer = 6;
  if (!IsToolTaskFile(task)) answer = window ? window->AskHandOver(task, settingsFile) : 2;
  if (answer == 1) return THandOverOutcome::kRunHere;
  // Answer 6 sends the task with value 0, answer 7 with value 1. A cancel (2) sends nothing but
  // still returns kHandedOver.
  if (answer == 6 || answer == 7)
    SendHandOver(socket, {THandOver::TKind::kTask, answer == 7 ? 1 : 0, task});
  return THandOverOutcome::kHandedOver;
}

int RunMainWindowStart(TMainWindowContext& context, IMainWindowStart& window,
                       const ILogonSessions& sessions, ISessionRequests* requests) {
  TInstanceLock instance;
  // onHandOver is looked up for each message because the window sets it later; a message that
  // comes before that is dropped.
  TInstanceServer server([&context](const THandOver& message) {
    if (context.onHandOver) context.onHandOver(message);
  });
  if (!instance.Acquire())
    qCWarning(lcMainStart)
        << "another korvane holds the instance lock; no task is handed to this one";
  else if (!server.Listen(HandOverSocketPath(instance.Folder())))
    qCWarning(lcMainStart) << "the hand-over socket cannot listen";
  const TDateSelection& del = context.state.ProgramSettings.LogSettings.LogDelSettings;
  DeleteOldLogsAtStart(RealFileSystem(), GetLogFolder(context.state), del, CurrentLocalDateTime());
  TResidentDuties duties(context.state, context.settings, context.jobs, context.system,
                         context.actions.Runs(), sessions, requests);
  context.duties = &duties;
  const int code = window.Run(context);
  // duties is a local object, so the pointer to it must not outlive this function.
  context.duties = nullptr;
  context.actions.Finish();
  return code;
}
