#include "app/program_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include "app/background_start.h"
#include "app/batch_jobs.h"
#include "app/command_line.h"
#include "app/edit_start.h"
#include "app/editor_runs.h"
#include "app/global_settings.h"
#include "app/instance_channel.h"
#include "app/instance_lock.h"
#include "app/main_window_start.h"
#include "app/resident_duties.h"
#include "app/start_actions.h"
#include "app/start_flags.h"
#include "app/start_options.h"
#include "app/start_screen_rule.h"
#include "app/system_actions.h"
#include "app/task_runs.h"
#include "app/tool_dialog_start.h"
#include "editor/editor_commands.h"
#include "engine/stored_password.h"
#include "foundation/date_format.h"
#include "foundation/drives.h"
#include "foundation/lock_file.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/process_execution.h"
#include "foundation/program_environment.h"
#include "foundation/program_info.h"
#include "foundation/program_language.h"
#include "foundation/safe_format.h"
#include "foundation/settings_folder.h"
#include "foundation/system_services.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "platform/archive_store.h"
#include "platform/cancel_signals.h"
#include "platform/clock.h"
#include "task/terminal_run_ui.h"

namespace {

QString IniFileName() { return QString::fromLatin1(kSettingsBaseName) + QStringLiteral(".ini"); }

QString WithIniExtension(const QString& name) {
  return GetExtNoDot(name).compare(QStringLiteral("ini"), Qt::CaseInsensitive) == 0
             ? name
             : name + QStringLiteral(".ini");
}

// The parameters as one command line: each after a blank, quoted when it holds a
// blank, a tab or a double quote.
QString ParameterString(const QStringList& params) {
  QString line;
  for (const QString& p : params)
    line += QLatin1Char(' ') + QuoteIfContains(p, QStringLiteral(" \t\""));
  return line;
}

// The folder of a path with a trailing "/".
QString FolderOf(const QString& path) { return AddPathDelimiter(QFileInfo(path).absolutePath()); }

}  // namespace

QString ResolveSettingsFolder(const QString& appDataFolder, const QString& programDir,
                              bool programOnUsb, const QString& iniPathOverride, TIniLoc& loc) {
  loc = TIniLoc::ilNormal;
  if (appDataFolder.isEmpty() || programOnUsb) return programDir;
  if (!iniPathOverride.isEmpty()) {
    loc = TIniLoc::ilRegistry;
    return AddPathDelimiter(iniPathOverride);
  }
  return appDataFolder;
}

QString ResolveNamedIniFile(const QString& given, const QString& settingsDir,
                            const QString& currentDir) {
  if (IsAbsolutePath(given))
    return given.endsWith(QLatin1Char('/')) ? given + IniFileName() : WithIniExtension(given);
  if (!given.contains(QLatin1Char('/')))
    return settingsDir + (GetExtNoDot(given).isEmpty() ? given + QStringLiteral(".ini") : given);
  return ExpandPath(currentDir, WithIniExtension(given));
}

namespace {

// Where the automatic schedules read the start of the user's session.
const ILogonSessions& LogonSessionsOf(const TStartInterfaces& interfaces) {
  return interfaces.logonSessions ? *interfaces.logonSessions : SystemLogonSessions();
}

// Opens a task file in the editor of a start on a desktop, with the start's runs and
// the editor's way to the schedules; none without an editor window.
std::function<void(const QString&)> EditorOpener(const TStartInterfaces& interfaces,
                                                 TProgramState& state, TGlobalSettings& settings,
                                                 const QString& iniName, IEditorRunHost& runs,
                                                 IEditorCommands* commands) {
  if (!interfaces.editorWindow) return {};
  return [&interfaces, &state, &settings, iniName, &runs, commands](const QString& task) {
    RunTaskEditor(
        task, 0, QString(), state, settings, iniName,
        {interfaces.editorWindow, interfaces.editorUi, interfaces.taskServices, &runs, commands});
  };
}

// The automatic start: the one background korvane of the user runs the tasks due at
// log-on and stays while tasks wait; a second one ends at once, silently. A task handed
// over for editing opens in the editor (iniName: the settings file in use), whose runs
// go through jobs and whose after-run actions end the session as the icon's menu does.
int RunBackgroundStart(TCommandLine& cmd, TProgramState& state, TGlobalSettings& settings,
                       IRunJobs& jobs, ISystemActions& system, TStartActions& actions,
                       const TStartInterfaces& interfaces, const QString& iniName,
                       IEditorCommands* editorCommands) {
  TInstanceLock instance;
  if (!instance.Acquire()) return 0;
  TMainWindowContext context{cmd, state, settings, jobs, system, actions, false, QString(), {}};
  TResidentDuties duties(state, settings, jobs, system, actions.Runs(), LogonSessionsOf(interfaces),
                         interfaces.sessionRequests);
  const std::unique_ptr<IBackgroundUi> ui =
      interfaces.backgroundUi ? interfaces.backgroundUi(context, duties) : nullptr;
  TBackgroundStart start(cmd, state, settings, system, actions.Runs(), duties, ui.get());
  TEditorRuns editorRuns(jobs, settings.AutoTasks, state, [&duties](TBuResult result) {
    duties.SessionEnd().PerformAction(result);
  });
  start.OpenTask = EditorOpener(interfaces, state, settings, iniName, editorRuns, editorCommands);
  TInstanceServer server([&start](const THandOver& message) { start.ReceiveHandOver(message); });
  server.Listen(HandOverSocketPath(instance.Folder()));
  if (start.Run(CancelSignalDescriptor())) start.Stay(CancelSignalDescriptor());
  start.Finish();
  actions.Finish();
  return state.ProgramExitCode;
}

// A start without options while the background korvane runs: a task file of the
// tools goes to it for editing, a backup task file needs the start dialog, whose
// quiet answer is "Cancel", and a start without a task asks it to show itself. False
// when no background korvane listens.
bool HandOverToFirstInstance(const QStringList& args) {
  const TInstanceLock lock;
  if (lock.Folder().isEmpty()) return false;
  const QString socket = HandOverSocketPath(lock.Folder());
  const QString task = GetFirstTaskParam(args);
  if (task.isEmpty()) return SendHandOver(socket, THandOver{});
  static const QStringList kToolExtensions = {QStringLiteral("rsj"), QStringLiteral("cuj"),
                                              QStringLiteral("vfj")};
  if (kToolExtensions.contains(GetExtNoDot(task).toLower()))
    return SendHandOver(socket,
                        {THandOver::TKind::kTask, 0, ExpandPath(QDir::currentPath(), task)});
  QLocalSocket probe;
  probe.connectToServer(socket);
  return probe.waitForConnected(1000);
}

// The task file among the parameters, made absolute against the current folder.
QString TaskParamOf(const QStringList& args) {
  const QString task = GetFirstTaskParam(args);
  return task.isEmpty() ? task : ExpandPath(QDir::currentPath(), task);
}

}  // namespace

void SetProgramLogLevel(const QStringList& args) {
  QString value;
  for (const QString& arg : args) {
    if (!IsOptionParam(arg)) continue;
    const TCommandOption* option = FindOption(arg.mid(1), value);
    if (option && option->Id == TOptionId::oiVerbose) return;
  }
  QLoggingCategory::setFilterRules(QStringLiteral("korvane.*.debug=false\nkorvane.*.info=false"));
}

// A word the start does not know, or a task that another start runs, ends the start
// before anything runs: a mistyped option would otherwise run something else. Says why.
bool RefusesStart(const TCommandLine& cmd) {
  for (const QString& word : cmd.UnknownOptions)
    WriteTerminalLine(stderr, UnknownOptionMessage(word));
  if (!cmd.UnknownOptions.isEmpty()) return true;
  const QString wrong = WrongStartMessage(cmd);
  if (wrong.isEmpty()) return false;
  WriteTerminalLine(stderr, wrong);
  return true;
}

// A tool task named without force or an interaction mode opens its dialog instead of
// running. True with the exit code in exitCode.
static bool RunToolWindowStart(const TCommandLine& cmd, TProgramState& state,
                               const TStartInterfaces& interfaces, ISystemActions& system,
                               int& exitCode) {
  if (!interfaces.toolDialogs || !OpensToolDialog(cmd)) return false;
  exitCode = RunToolDialogStart(cmd, state, *interfaces.toolDialogs,
                                [&](const QString& text) { system.ShowError(text); });
  return true;
}

// The settings file of this start: the one that -ini names, else the one in the settings
// folder (moved there from where older versions kept it), else the one beside the
// application data; iniLoc says which.
static QString SettingsFileOf(const TCommandLine& cmd, const QString& settingsDir,
                              const QString& appDataFolder, TIniLoc& iniLoc) {
  QString iniName;
  if (!cmd.IniName.isEmpty()) {
    iniName =
        ResolveNamedIniFile(ExpandPathPlaceholders(cmd.IniName), settingsDir, QDir::currentPath());
    iniLoc = TIniLoc::ilCommand;
  } else if (QDir().mkpath(settingsDir)) {
    iniName = settingsDir + IniFileName();
    MigrateSettingsFile(GetAppDataDir(), iniName);
  } else {
    iniName = appDataFolder + IniFileName();
  }
  if (!QFileInfo::exists(iniName) && !QDir().mkpath(QFileInfo(iniName).absolutePath()))
    iniName = settingsDir + IniFileName();
  return iniName;
}

// The task, temporary and log folders that the command line names (settings.IniLoc set).
static void SetCommandFolders(TGlobalSettings& settings, const TCommandLine& cmd,
                              const QString& iniName, const QString& settingsDir) {
  if (!cmd.DirName.isEmpty())
    settings.CmdTaskDir =
        AddPathDelimiter(ExpandPath(QDir::currentPath(), ExpandPathPlaceholders(cmd.DirName)));
  if (!cmd.TDir.isEmpty()) settings.CmdTempDir = ExpandPathPlaceholders(cmd.TDir);
  if (!cmd.LDir.isEmpty()) {
    settings.CmdLogDir = ExpandPathPlaceholders(cmd.LDir);
  } else if (settings.IniLoc == TIniLoc::ilCommand) {
    // A settings file far from the settings folder keeps its logs beside it.
    const QString common = CommonPath(FolderOf(iniName), settingsDir);
    if (common.isEmpty() || common == QStringLiteral("/")) settings.CmdLogDir = FolderOf(iniName);
  }
}

// The settings folder of a start without a named settings file, with the folders it
// was found from: the application-data folder and the documents folder (empty when
// unknown).
static QString SettingsFolderOf(const QString& iniPathOverride, QString& appDataFolder,
                                QString& documents, TIniLoc& iniLoc) {
  QString programFiles;
  GetSettingsFolders(appDataFolder, documents, programFiles);
  return ResolveSettingsFolder(GetAppDataDir().isEmpty() ? QString() : appDataFolder, ProgramDir,
                               IsUsbDrive(ProgramDir), iniPathOverride, iniLoc);
}

// The start screen of a start on a desktop, unless the start or the settings leave it out.
static void ShowStartScreen(const TStartInterfaces& interfaces, const TCommandLine& cmd,
                            std::uint8_t flags, const TProgramState& state) {
  if (!interfaces.showStartScreen) return;
  const QString hint =
      StartScreenHint(cmd, flags, state.ProgramSettings.StartSettings.NoSplashScreen);
  if (!hint.isEmpty()) interfaces.showStartScreen(hint, StartScreenMilliseconds(cmd));
}

// A start that only asks for the command line's help, or a plain start without a
// window to open.
static bool WantsHelpText(const QStringList& args, bool hasMainWindow) {
  return (args.isEmpty() && !hasMainWindow) || args.contains(QStringLiteral("--help")) ||
         args.contains(QStringLiteral("-?")) || args.contains(QStringLiteral("/?"));
}

// What this start does with the task of its command line, as the start dialog answers:
// 1 run runTasks here (a later start told so by its dialog; a window start's list of
// automatic slots without asking), 6 edit it first, 7 show the main window (or go on as
// the start asks), 2 end. Only a window start that no first instance took asks here.
static int AskWindowTask(const QStringList& args, THandOverOutcome handOver, bool windowStart,
                         const TStartInterfaces& interfaces, const QString& iniName,
                         QString& runTasks) {
  if (handOver == THandOverOutcome::kRunHere) return 1;
  if (!windowStart || handOver != THandOverOutcome::kNoInstance) return 7;
  switch (WindowTaskStartOf(GetFirstTaskParam(args))) {
    case TWindowTaskStart::kAsk:
      return interfaces.mainWindow->AskHandOver(runTasks, iniName);
    case TWindowTaskStart::kRun:
      runTasks = GetFirstTaskParam(args);
      return 1;
    default:
      return 7;
  }
}

// "Korvane.cfg": beside the program when portable, beside a named settings file, else in
// the settings folder.
static QString ConfigFileNameOf(const TCommandLine& cmd, const QString& iniName,
                                const QString& settingsDir) {
  const QString folder = cmd.IsPortable           ? ProgramDir
                         : !cmd.IniName.isEmpty() ? FolderOf(iniName)
                                                  : settingsDir;
  return folder + QString::fromLatin1(kSettingsBaseName) + QStringLiteral(".cfg");
}

// The local date-time of now, from the start's clock (the system's unless a test gives one).
static TAutoTask::TClock ClockOf(const TStartInterfaces& interfaces) {
  const IClock* clock = interfaces.clock ? interfaces.clock : &SystemClock();
  return [clock] {
    const QDateTime now = clock->Now();
    return ToDateTime(now.date(), now.time());
  };
}

// The window's own log host (message boxes, the live error list, printing) for a start
// on a desktop; none for runs in the background at log-on, which report to standard error
// and the event log as runs without windows do.
static std::unique_ptr<ITaskLogHost> WindowLogHostOf(const TStartInterfaces& interfaces,
                                                     std::uint8_t flags, TProgramState& state,
                                                     bool portable) {
  if (!interfaces.runUi || !interfaces.logHost || (flags & kStartAuto)) return nullptr;
  return interfaces.logHost(GetLogFolder(state), portable);
}

int RunKorvane(const QStringList& args, std::FILE* out, const TStartInterfaces& interfaces) {
  auto print = [out](const QString& text) { std::fputs(text.toLocal8Bit().constData(), out); };
  // The language comes first, so that every text below (the help text too) is in it.
  if (!interfaces.languageChosen) InitProgramLanguage(args);
  // The settings folder that the registry stand-in names, if any.
  QString iniPathOverride;
  GetIniPathOverride(QString(), iniPathOverride);
  // The key of stored passwords may be configured in the registry stand-in.
  LoadProgramKeyMaterial();
  // A plain start while the background korvane runs asks it to show itself; on a
  // desktop a plain start opens the main window.
  if (args.isEmpty() && !interfaces.mainWindow && HandOverToFirstInstance(args)) return 0;
  if (WantsHelpText(args, interfaces.mainWindow != nullptr)) {
    print(CommandLineHelpText());
    return 0;
  }

  TProgramState& state = ProgramState();
  state.ProgramExitCode = 0;
  InitLocaleFormats();
  TQuietSystemActions quietSystem(out);
  ISystemActions& system = interfaces.system ? *interfaces.system : quietSystem;
  TOptionFileReader reader(ProgramDir, [&](const QString& text) { system.ShowError(text); });
  QStringList params;
  const std::uint8_t flags = ScanStartParams(args, reader, params);
  // A named option file that is missing leaves the start without its options: no run.
  if (!reader.MissingFile().isEmpty()) return 1;
  TCommandLine cmd;
  if (!ParseCommandLine(cmd, args, reader,
                        [](int n) { return QRandomGenerator::global()->bounded(1, n + 1); }))
    return 1;
  if (RefusesStart(cmd)) return 1;
  if ((flags & kStartElevate) &&
      RunElevatedHere(QCoreApplication::applicationFilePath(), ParameterString(params)))
    return 0;
  THandOverOutcome handOver = THandOverOutcome::kNoInstance;
  if (flags == 0 && interfaces.mainWindow) {
    QString appData, documents;
    TIniLoc loc = TIniLoc::ilNormal;
    handOver = HandOverToInstance(
        HandOverSocketPath(TInstanceLock().Folder()), TaskParamOf(args), interfaces.mainWindow,
        SettingsFolderOf(iniPathOverride, appData, documents, loc) + IniFileName());
    if (handOver == THandOverOutcome::kHandedOver) return 0;
  } else if (flags == 0 && HandOverToFirstInstance(args)) {
    return 0;
  }
  const bool editStart = (flags & kStartEdit) && !(flags & (kStartBatch | kStartEnd | kStartAuto));
  const bool windowStart =
      interfaces.mainWindow && !(flags & (kStartBatch | kStartEnd | kStartAuto)) && !editStart;
  if (!(flags & (kStartBatch | kStartEnd | kStartAuto)) && !editStart && !windowStart) {
    // This program has no windows yet: a start that would open one did nothing.
    WriteTerminalLine(
        stderr, Tr("This start needs the main window, which cannot be shown here; run a "
                   "batch start such as -force, -clean, -verify, -restore, -showlog or -end."));
    return 1;
  }

  // A run side by side with others holds a lock file of its own.
  LockFileInstance = cmd.KvInstance;

  // Folders and the settings file.
  QString appDataFolder, documents;
  TIniLoc iniLoc = TIniLoc::ilNormal;
  const QString settingsDir = SettingsFolderOf(iniPathOverride, appDataFolder, documents, iniLoc);
  if (documents.isEmpty()) documents = ProgramDir;
  const QString iniName = SettingsFileOf(cmd, settingsDir, appDataFolder, iniLoc);
  state.SettingsFolder = settingsDir;
  // The archive attributes of full, differential and incremental backups belong to the
  // settings in use (a portable or "-ini" start keeps its own).
  SetArchiveStoreFile(settingsDir + QStringLiteral("ArchiveAttributes.db"));
  state.EventSourceRegistered = EventSourceExists(QString::fromLatin1(kv::kProductName));
  GetTempFolder(state.DefaultTempFolder);
  state.TempFolder = state.DefaultTempFolder;

  TGlobalSettings settings(state);
  settings.ProgramDir = ProgramDir;
  settings.DefTaskDir = documents + QStringLiteral("Korvane/");
  settings.ProgramTemp = state.DefaultTempFolder;
  settings.ConfigFileName = ConfigFileNameOf(cmd, iniName, settingsDir);
  settings.IniLoc = iniLoc;
  settings.ResetForm = cmd.ResetForm;
  settings.ReportError = [&](const QString& text) { system.ShowError(text); };
  settings.Clock = ClockOf(interfaces);
  SetCommandFolders(settings, cmd, iniName, settingsDir);
  SetDefaultSettings(state.ProgramSettings, settings.DefTaskDir);
  const bool firstStart = cmd.IniName.isEmpty() && !cmd.IsPortable && !QFileInfo::exists(iniName);
  settings.LoadUpdateSettings();
  settings.LoadFromIni(iniName);
  if (interfaces.applyLook)
    interfaces.applyLook(cmd.UseDarkMode, state.ProgramSettings.ViewSettings.DarkMode);
  if (interfaces.applyProgressOptions)
    interfaces.applyProgressOptions(ProgressOnTopOf(cmd), ProgressBehindOf(cmd), cmd.SoundOn);
  if (interfaces.useSettingsFile) interfaces.useSettingsFile(iniName, cmd.KvInstance);
  ShowStartScreen(interfaces, cmd, flags, state);

  int windowExit = 0;
  if (!editStart && RunToolWindowStart(cmd, state, interfaces, system, windowExit))
    return windowExit;

  TQuietTaskLogHost quietLogHost(GetLogFolder(state), cmd.IsPortable);
  const std::unique_ptr<ITaskLogHost> windowLogHost =
      WindowLogHostOf(interfaces, flags, state, cmd.IsPortable);
  ITaskLogHost& logHost = windowLogHost ? *windowLogHost : quietLogHost;
  TBatchJobs jobs(state, logHost, settings.AutoTasks, stderr, interfaces.runUi,
                  interfaces.taskServices, interfaces.runUi ? interfaces.toolUi : nullptr,
                  interfaces.mailUi);
  // The editor reaches the schedules and the verify dialog where windows can be shown.
  const std::unique_ptr<IEditorCommands> editorCommands =
      interfaces.editorCommands ? interfaces.editorCommands(settings) : nullptr;
  if (editStart) {
    // The editor's "Start backup" runs through the same runner as every start; the
    // termination signals still end the editor as they end any window. An after-run
    // action ends the session as it does from the other starts: the backups due at
    // log-off run first, and the shut-down or log-off follows once the editor is closed.
    TTaskRuns editorTaskRuns(state, settings, jobs, system);
    TResidentDuties duties(state, settings, jobs, system, editorTaskRuns,
                           LogonSessionsOf(interfaces));
    duties.SessionEnd().InterActiveMode = TInteraction::iaPrompt;
    TEditorRuns runs(jobs, settings.AutoTasks, state,
                     [&duties](TBuResult result) { duties.SessionEnd().PerformAction(result); });
    const int exitCode =
        RunEditStart(GetFirstTaskParam(args), state, settings, iniName,
                     {interfaces.editorWindow, interfaces.editorUi, interfaces.taskServices,
                      interfaces.editorWindow ? &runs : nullptr, editorCommands.get()});
    duties.Finish();
    return exitCode;
  }
  WatchCancelSignals(interfaces.runUi && interfaces.cancelFlag ? *interfaces.cancelFlag
                                                               : jobs.CancelFlag());
  TStartActions actions(cmd, state, settings, jobs, system);
  QString runTasks = TaskParamOf(args);
  const int answer = AskWindowTask(args, handOver, windowStart, interfaces, iniName, runTasks);
  if (answer == 2) return state.ProgramExitCode;
  if (answer == 1) {
    // The later start runs the task itself, as a second instance, and so does a
    // window start told to; with no window of its own, its icon says what runs.
    system.ShowRunStart(Tr("Backup task"), runTasks);
    actions.Runs().RunBackupTasks(runTasks, TInteraction::iaPrompt, TThreadPriority::tpNormal);
    actions.Finish();
    return state.ProgramExitCode;
  }
  if (windowStart) {
    TMainWindowContext context{cmd,     state,      settings,          jobs, system,
                               actions, firstStart, TaskParamOf(args), {}};
    context.editTask = answer == 6;
    return RunMainWindowStart(context, *interfaces.mainWindow, LogonSessionsOf(interfaces),
                              interfaces.sessionRequests);
  }
  if (cmd.StartTask && !actions.IsBatchStart()) {
    // A task handed over for editing opens in the editor where windows can be shown.
    return RunBackgroundStart(cmd, state, settings, jobs, system, actions, interfaces, iniName,
                              editorCommands.get());
  }
  actions.RunBatch();
  actions.Finish();
  return state.ProgramExitCode;
}
