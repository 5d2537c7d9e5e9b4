#pragma once
// The interactive start of korvane on a desktop: the main window of the first
// instance, which holds the instance lock and serves the hand-over socket, so that a
// later start with a task file hands the file over to it, and a plain later start
// asks it to show itself. The window itself lives in app/widgets and is reached
// through IMainWindowStart. UI thread.
#include <QString>
#include <functional>

#include "app/command_line.h"
#include "app/global_settings.h"
#include "app/instance_channel.h"
#include "app/printer_start.h"
#include "app/run_jobs.h"
#include "app/start_actions.h"
#include "app/system_actions.h"
#include "platform/volume_system.h"

class ILogonSessions;
class ISessionRequests;
class TResidentDuties;

// What the main window works with; all outlive the window.
struct TMainWindowContext {
  TCommandLine& cmd;
  TProgramState& state;
  TGlobalSettings& settings;
  IRunJobs& jobs;
  ISystemActions& system;
  TStartActions& actions;
  bool firstStart = false;  // no settings file existed and none was named
  QString taskParam;        // the task file given on the command line, absolute; empty: none
  // Set by the window: what it does with a hand-over of a later start.
  std::function<void(const THandOver&)> onHandOver;
  // The volumes the window measures destinations on; they outlive every worker.
  const IVolumeSystem* volumes = &DefaultVolumeSystem();
  // The start dialog was answered "Edit": the editor opens taskParam first.
  bool editTask = false;
  // What the program does while the window runs, open or in the background (the
  // schedule timer, the end of the session, the suspends); set by the start.
  TResidentDuties* duties = nullptr;
  // The system's printers as the window reads them at start; empty: the system's own.
  std::function<TPrinterList()> printers = nullptr;
};

class IMainWindowStart {
 public:
  virtual ~IMainWindowStart() = default;
  // The start dialog on the backup task file task, asked by a later start while a
  // first instance runs, or by a window start given the task: 1 run it here, 6 edit
  // it (in the first instance), 7 select it in the main window, 2 cancel. The
  // automatic schedules that use the task are read from settingsFile.
  virtual int AskHandOver(const QString& task, const QString& settingsFile) = 0;
  // Shows the main window and runs until the program ends (closed, or ended from the
  // background), with context.duties at work meanwhile; the exit code.
  virtual int Run(TMainWindowContext& context) = 0;
};

// What a window start does with the task of its command line before the window shows:
// a backup task file is asked about in the start dialog, a list of automatic slots
// ("#", "#n") runs, nothing or a restore, verify or clean-up task opens the window.
enum class TWindowTaskStart { kShow, kAsk, kRun };
TWindowTaskStart WindowTaskStartOf(const QString& task);

// What a start without options does while a first instance listens.
enum class THandOverOutcome { kNoInstance, kHandedOver, kRunHere };

// A start without options (args: the parameters, the task file among them) when
// another instance listens at socket: a tool task file goes to it for editing; a
// backup task file as window answers (quiet: cancel; settingsFile: the settings of
// this user, for the question); a start without a task asks it to show itself.
// kNoInstance when none listens.
THandOverOutcome HandOverToInstance(const QString& socket, const QString& task,
                                    IMainWindowStart* window, const QString& settingsFile);

// Takes the instance lock (when no live instance holds it), listens for hand-overs,
// deletes old logs when the settings ask for it at start, runs the window with the
// program's resident duties (which read the start of the user's session from sessions
// and hear the session manager's requests, when given) and finishes the start's
// actions. The exit code.
int RunMainWindowStart(TMainWindowContext& context, IMainWindowStart& window,
                       const ILogonSessions& sessions, ISessionRequests* requests = nullptr);
