/*
 * Runs the update check in a thread and passes its result to the global UpdateCheckDone, which
 * talks to the user through TWindowUpdateUi. A check on request waits in a local event loop, while
 * the automatic one returns at once and is finished by a callback. Both keep their thread in
 * m_thread, and a non-null m_thread bars a second check. During an automatic check m_watch samples
 * the open windows into m_windowsBusy, which the thread reads.
 */
#include "app/widgets/update_checks.h"

#include <QApplication>
#include <QEventLoop>
#include <QRandomGenerator>

#include "app/command_line.h"
#include "app/global_settings.h"
#include "app/main_window_start.h"
#include "app/widgets/download_window.h"
#include "app/widgets/update_dialog.h"
#include "foundation/file_time.h"
#include "foundation/program_info.h"
#include "foundation/translate.h"
#include "platform/desktop_launch.h"
#include "runkit/ftp_connection.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/status_window.h"

// An empty openUrl is replaced by OpenWithDesktop, so m_openUrl can be called without a test. The
// context is kept by reference and must outlive this object.
TWindowUpdateUi::TWindowUpdateUi(const TMainWindowContext& context,
                                 std::function<bool(const QString&)> openUrl)
    : m_context(context), m_openUrl(openUrl ? std::move(openUrl) : OpenWithDesktop) {}

int TWindowUpdateUi::AskUpdate(const QString& version, bool showNeg, bool autoClose, bool& clean,
                               int& checkHash) {
  return ShowUpdateDialog(version, showNeg, autoClose, clean, checkHash);
}

QString TWindowUpdateUi::ChooseTarget(const QString& folder, const QString& name) {
  TFileChoice choice;
  choice.title = Tr("Save update");
  choice.folder = folder;
  choice.fileName = name;
  choice.filter = Tr("all") + QStringLiteral("|*");
  choice.save = true;
  const QStringList chosen = ChooseFiles(choice);
  // An empty string tells the caller that no file was chosen.
  return chosen.isEmpty() ? QString() : chosen.first();
}

bool TWindowUpdateUi::Download(const QString& title, const QString& url, const QString& file,
                               int checkHash, QString& errorMsg) {
  THttpSSLParams ssl;
  SetHttpSSLParams(m_context.settings.ProgramDir, QStringLiteral("korvaneroot.pem"),
                   QStringLiteral("korvane.crt"), QStringLiteral("korvane.key"), FtpKeyPassword(),
                   ssl);
  return DownloadFile(title, url, file, errorMsg, checkHash, ssl,
                      m_context.state.ProgramSettings.StartSettings.ProxySettings);
}

bool TWindowUpdateUi::Confirm(const QString& text) { return ConfirmMsg(text); }

void TWindowUpdateUi::Info(const QString& text) { InfoMsg(text); }

void TWindowUpdateUi::Error(const QString& text) { ErrorMsg(text); }

void TWindowUpdateUi::OpenUrl(const QString& url) {
  if (!m_openUrl(url)) ErrorMsg(Tr("Could not open") + QStringLiteral("\r\n") + url);
}

bool UpdateCheckQuiet() {
  // Hidden windows do not count, and one visible match is enough. Widgets may only be touched in
  // the main thread, so the update thread must not call this.
  for (QWidget* w : QApplication::topLevelWidgets())
    // The progress window is known by its class name: its header's status record and
    // the update check's status share a name.
    if (w->isVisible() && (qobject_cast<TStatusWindow*>(w) || w->inherits("TZeigFortschritt")))
      return false;
  return true;
}

TUpdateChecks::TUpdateChecks(TMainWindowContext& context,
                             std::function<bool(const QString&)> openUrl)
    : m_context(context), m_ui(context, std::move(openUrl)) {
  // The update thread may only read state: the windows are looked at here.
  m_watch.setInterval(200);
  // The flag can lag behind the windows by about one interval, 200 ms.
  connect(&m_watch, &QTimer::timeout, this, [this] { m_windowsBusy = !UpdateCheckQuiet(); });
}

// The callbacks given to the thread capture this, so it has to end before the members go.
TUpdateChecks::~TUpdateChecks() { StopUpdateCheck(); }

void TUpdateChecks::StopUpdateCheck() {
  if (!m_thread) return;
  // Cancel comes before wait, which would otherwise last until the check ended by itself. The
  // result is dropped: with m_thread reset, UpdateCheckDone returns at once.
  m_thread->Cancel();
  m_thread->wait();
  m_thread.reset();
  m_watch.stop();
}

void TUpdateChecks::CheckForUpdate() {
  // The event loop below keeps the menus alive, so this can be called again while a check runs.
  if (m_thread) return;
  TStatusWindow status;
  status.ShowStatus(QPoint(-1, -1), Tr("Software update"), Tr("Searching for program update"), true,
                    10);
  // Written before the server has answered, so a cancelled or failed check is recorded too.
  m_context.settings.SetLastUpdateCheck(CurrentLocalDateTime());
  // No callbacks are given, because this method itself waits for the end and reports.
  m_thread.reset(StartUpdateThread(m_context.settings, m_context.state,
                                   QString::fromLatin1(kv::kVersionText), true, {}, {}));
  QEventLoop loop;
  QTimer poll;
  // Cancel does not leave the loop directly; the loop ends only once the thread reports that it
  // has terminated.
  connect(&poll, &QTimer::timeout, &loop, [&] {
    if (status.Stopped()) m_thread->Cancel();
    if (m_thread->Terminated()) loop.quit();
  });
  poll.start(10);
  loop.exec();
  m_thread->wait();
  // The status window goes first, so that it does not stand beside the windows of the result.
  status.close();
  UpdateCheckDone();
}

void TUpdateChecks::AutoCheckForUpdate() {
  TGlobalSettings& settings = m_context.settings;
  // Zero means that no day is set yet. bounded(1, 8) excludes 8 and gives 1 to 7; the day is saved
  // even if the conditions below then prevent a check.
  if (settings.UpdateDay == 0) {
    settings.UpdateDay = QRandomGenerator::global()->bounded(1, 8);
    settings.SaveUpdateDay();
  }
  if (m_thread || !m_context.cmd.UpdateCheck ||
      !m_context.state.ProgramSettings.StartSettings.CheckUpdates)
    return;
  const TDateTime now = CurrentLocalDateTime();
  if (!UpdateCheckDue(now, settings.UpdateDay, settings.LastCheck)) return;
  settings.SetLastUpdateCheck(LastUpdateDay(now, settings.UpdateDay));
  // The first tick of m_watch comes only after 200 ms, so the flag is set by hand before the
  // thread can read it.
  m_windowsBusy = !UpdateCheckQuiet();
  m_watch.start();
  m_thread.reset(StartUpdateThread(
      settings, m_context.state,
      VersionToCompare(settings.LastCheckedVersion, QString::fromLatin1(kv::kVersionText)), false,
      [this] { return !m_windowsBusy.load(); }, [this] { UpdateCheckDone(); }));
}

void TUpdateChecks::UpdateCheckDone() {
  // Nothing is left to report once StopUpdateCheck has taken the thread away.
  if (!m_thread) return;
  m_watch.stop();
  // The thread goes before the windows that follow, so that a new check may start.
  std::unique_ptr<TUpdateThread> thread = std::move(m_thread);
  // The thread must have ended before its result is read and before it is destroyed on return.
  thread->wait();
  ::UpdateCheckDone(*thread, m_context.settings, m_context.cmd.IsPortable, m_context.cmd.StartTask,
                    m_context.state.DocumentsFolder, m_ui);
}
