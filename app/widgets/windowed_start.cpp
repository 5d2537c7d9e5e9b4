#include "app/widgets/windowed_start.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <memory>

#include "app/program_start.h"
#include "app/start_options.h"
#include "app/tool_dialog_start.h"
#include "app/widgets/background_ui.h"
#include "app/widgets/session_manager_requests.h"
#include "app/widgets/window_editor_commands.h"
#include "app/widgets/window_main_start.h"
#include "app/widgets/window_system_actions.h"
#include "editor/widgets/backup_form.h"
#include "editor/widgets/start_screen.h"
#include "editor/widgets/window_editor_ui.h"
#include "foundation/program_environment.h"
#include "foundation/program_state.h"
#include "foundation/program_texts.h"
#include "platform/display_session.h"
#include "tools/widgets/cleanup_dialog.h"
#include "tools/widgets/restore_dialog.h"
#include "tools/widgets/verify_dialog.h"
#include "tools/widgets/window_tool_run_ui.h"
#include "ui/widgets/filter_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/shell_operation_windows.h"
#include "ui/widgets/style_utils.h"
#include "ui/widgets/tool_tip_switch.h"
#include "ui/widgets/tray_indicator.h"
#include "ui/widgets/ui_language.h"
#include "ui/widgets/window_report_mail_ui.h"
#include "ui/widgets/window_run_ui.h"
#include "ui/widgets/window_task_log_host.h"
#include "ui/widgets/window_task_services.h"

namespace {

// The tool tasks' dialogs of tools/widgets.
class TWindowToolDialogs final : public IToolDialogs {
 public:
  QString ShowRestoreTask(const QString& taskFile) override { return ::ShowRestoreTask(taskFile); }
  QString ShowVerifyTask(const QString& taskFile) override { return ::ShowVerifyTask(taskFile); }
  QString ShowCleanupTask(const QString& taskFile) override { return ::ShowCleanupTask(taskFile); }
};

}  // namespace

std::unique_ptr<QCoreApplication> MakeKorvaneApplication(int& argc, char** argv, bool& windowed) {
  windowed = false;
  if (!DisplayNamed()) return std::make_unique<QCoreApplication>(argc, argv);
  qputenv("QT_QPA_PLATFORM", PlatformsWithFallback());
  // "-noscale": the windows keep their sizes at 96 dpi on a dense monitor too. The
  // scaling is fixed when the application is made, so the words are looked at here.
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const bool noScale = AsksNoScale(args) && !qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING");
  if (noScale) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  auto app = std::make_unique<QApplication>(argc, argv);
  // The programs this one starts scale as their own options say.
  if (noScale) qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
  windowed = QGuiApplication::platformName() != QLatin1String("offscreen");
  return app;
}

int RunKorvaneStart(const QStringList& args, std::FILE* out, bool windowed) {
  if (!windowed) return RunKorvane(args, out);
  // The windows made below (the progress window, the editor of -edit) take their texts
  // when they are made: the language is chosen first.
  StartProgramLanguage(args);
  // Shell file operations and console programs started by runs ask and report in
  // windows too.
  InstallShellOperationWindows();
  InstallUiProcessMessages();
  InstallToolTipSwitch([] { return ProgramState().ProgramSettings.ViewSettings.ShowToolTips; });
  TWindowRunUi runUi;
  TTrayIndicator tray([] { return ProgramState().ProgramSettings.ViewSettings.ShowNotifications; });
  runUi.SetTrayIndicator(&tray);
  TWindowTaskServices taskServices;
  TWindowToolRunUi toolUi(taskServices, &runUi.Window());
  TWindowReportMailUi mailUi;
  TWindowSystemActions system(out);
  system.SetTrayIndicator(&tray);
  TWindowEditorUi editorUi;
  TBackupForm editor;
  TStartInterfaces interfaces;
  interfaces.languageChosen = true;
  interfaces.runUi = &runUi;
  interfaces.taskServices = &taskServices;
  interfaces.toolUi = &toolUi;
  interfaces.mailUi = &mailUi;
  interfaces.logHost = [](const QString& logFolder,
                          bool portable) -> std::unique_ptr<ITaskLogHost> {
    return std::make_unique<TWindowTaskLogHost>(logFolder, portable);
  };
  interfaces.system = &system;
  interfaces.cancelFlag = &runUi.CancelFlag();
  // The start screen closes at the first tick of the start timer, after the given time,
  // and goes with the start; the main window shows then.
  std::unique_ptr<TStartScreen> startScreen;
  TWindowMainStart mainWindow;
  mainWindow.SetTrayIndicator(&tray);
  mainWindow.SetBeforeShow([&startScreen] {
    while (startScreen && startScreen->isVisible())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  });
  interfaces.mainWindow = &mainWindow;
  interfaces.editorWindow = &editor;
  interfaces.editorUi = &editorUi;
  TWindowToolDialogs toolDialogs;
  interfaces.toolDialogs = &toolDialogs;
  TSessionManagerRequests sessionRequests;
  interfaces.sessionRequests = &sessionRequests;
  interfaces.applyLook = ApplyDarkChoice;
  interfaces.applyProgressOptions = [&runUi](std::optional<bool> onTop, bool behind, bool soundOn) {
    runUi.SetStartOptions(onTop, behind, soundOn);
  };
  // The progress window reads its places itself at its first run; a parallel child
  // instance tiles its own instead.
  interfaces.useSettingsFile = [&runUi](const QString& iniName, int instance) {
    runUi.Window().SetInstance(instance);
    SetFilterDialogIni(iniName, QStringLiteral("FileFilter"));
    SetShellDirDialogIni(iniName, QStringLiteral("DirDialog"));
  };
  interfaces.backgroundUi = [&tray](TMainWindowContext& context,
                                    TResidentDuties& duties) -> std::unique_ptr<IBackgroundUi> {
    return std::make_unique<TWindowBackgroundUi>(context, tray, duties);
  };
  interfaces.editorCommands = [](TGlobalSettings& settings) -> std::unique_ptr<IEditorCommands> {
    return std::make_unique<TWindowEditorCommands>(settings, nullptr);
  };
  interfaces.showStartScreen = [&startScreen](const QString& hint, int milliseconds) {
    startScreen = std::make_unique<TStartScreen>();
    startScreen->ShowMsg(ProgramVersionText(3), MakerNoticeLine(), hint);
    QTimer::singleShot(milliseconds, startScreen.get(), &QWidget::close);
  };
  const int exitCode = RunKorvane(args, out, interfaces);
  // The dialogs live until here and write their settings as they go.
  FreeRestoreDialog();
  FreeVerifyDialog();
  FreeCleanupDialog();
  return exitCode;
}
