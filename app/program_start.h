#pragma once
// The start of korvane from its command line to its exit code: pre-scan, option
// files, the restart with administrator rights, the settings folder and settings
// file, the global settings, and the batch start kinds. Starts that need the main
// window (no batch option) are refused with a note. Main thread.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/settings_types.h"

// The settings folder (with trailing "/"): the program folder when there is no
// application-data folder or the program lies on a USB drive; else the folder that
// the registry stand-in names (loc ilRegistry); else appDataFolder (loc ilNormal).
QString ResolveSettingsFolder(const QString& appDataFolder, const QString& programDir,
                              bool programOnUsb, const QString& iniPathOverride, TIniLoc& loc);

// The settings file named on the command line (placeholders already expanded): a
// folder ("/x/") gets "Korvane.ini"; another absolute name gets ".ini" unless it has
// it; a bare name lies in the settings folder (".ini" added without extension); a
// relative name with folders lies below currentDir.
QString ResolveNamedIniFile(const QString& given, const QString& settingsDir,
                            const QString& currentDir);

class IBackgroundUi;
class IEditorCommands;
class IEditorUi;
class TGlobalSettings;
class IMainWindowStart;
class IToolDialogs;
class IEditorWindow;
class IRunUi;
class IToolRunUi;
class IReportMailUi;
class ITaskLogHost;
class ISessionRequests;
class ISystemActions;
class IClock;
class ILogonSessions;
class TQuietTaskServices;
class TResidentDuties;
struct TMainWindowContext;

// The interfaces of a start on a desktop (app/widgets/); null members take the quiet
// ones. Not owned; they must outlive the call.
struct TStartInterfaces {
  // Set when the start chose the program's language before it made its windows, which
  // take their texts when they are made: the run keeps that choice, so that its texts and
  // the windows' never disagree. Unset: the run chooses it (the option "lang", then
  // "Korvane.cfg", then the user's locale) before its first text.
  bool languageChosen = false;
  IRunUi* runUi = nullptr;                     // backup runs
  TQuietTaskServices* taskServices = nullptr;  // the scans and messages of backup runs (with runUi)
  // The scans, messages and confirmation lists of restore, verify and clean-up runs,
  // which show their progress and ask their passwords through runUi (with runUi).
  IToolRunUi* toolUi = nullptr;
  // The report mail's windows: its status window and a failed delivery's message (with
  // runUi).
  IReportMailUi* mailUi = nullptr;
  // The task log's messages, printing and live error list in windows, made for the log
  // folder and the portable mode (with runUi); none, and in "-auto" starts, the quiet
  // host that writes its messages to standard error.
  std::function<std::unique_ptr<ITaskLogHost>(const QString& logFolder, bool portable)> logHost;
  ISystemActions* system = nullptr;         // messages, questions, the log viewer
  std::atomic<bool>* cancelFlag = nullptr;  // set by the termination signals (with runUi)
  IEditorWindow* editorWindow = nullptr;    // the task editor of -edit; none: the start is refused
  IEditorUi* editorUi = nullptr;            // its questions and dialogs (with editorWindow)
  // The main window of an interactive start; none: such a start is refused.
  IMainWindowStart* mainWindow = nullptr;
  // The dialogs that a tool task opens in (app/tool_dialog_start.h); none: it runs.
  IToolDialogs* toolDialogs = nullptr;
  // The session manager's requests to end the session, heard by "-auto" and by the
  // main window's start; none: only logind's announced shut-downs reach them.
  ISessionRequests* sessionRequests = nullptr;
  // The balloons, the update check, the icon's menu and the main window of "-auto" on
  // a desktop, made for the start's context and what it does while it stays; none: it
  // shows nothing and checks nothing.
  std::function<std::unique_ptr<IBackgroundUi>(TMainWindowContext&, TResidentDuties&)> backgroundUi;
  // Gives the windows their look once the settings are read: forced by "-dark", else
  // allowed by the setting "DarkMode"; none: a start without windows.
  std::function<void(bool forced, bool allowed)> applyLook;
  // Gives the progress window what the command line says of it: on top (nullopt: as
  // the preference says), behind the active window, and whether it may sound; none: a
  // start without windows.
  std::function<void(std::optional<bool> onTop, bool behind, bool soundOn)> applyProgressOptions;
  // Names the settings file in use to the long-lived windows once it is read (the
  // histories of the folder and filter dialogs) and the number of a parallel child
  // instance (from 1; 0: none) to the progress window, which then tiles its own place;
  // none: a start without windows.
  std::function<void(const QString& iniName, int instance)> useSettingsFile;
  // Shows the start screen with hint for milliseconds (app/start_screen_rule.h); none:
  // a start without windows.
  std::function<void(const QString& hint, int milliseconds)> showStartScreen;
  // The editor's way to the schedules and the verify dialog over the start's settings
  // (with editorWindow); none: the editor says they are not reachable.
  std::function<std::unique_ptr<IEditorCommands>(TGlobalSettings&)> editorCommands;
  // The clock that the automatic schedules take "now" from; none: the system's.
  const IClock* clock = nullptr;
  // Where the automatic schedules read when the user's session began; none: logind.
  const ILogonSessions* logonSessions = nullptr;
};

// Runs korvane with the program parameters args (without the program name). Help
// and shown logs go to out. Returns the exit code.
int RunKorvane(const QStringList& args, std::FILE* out, const TStartInterfaces& interfaces = {});

// What korvane's own logging categories write to standard error: with "-verbose" among
// args (the program parameters) everything, else only warnings and errors, so that a
// run from a terminal shows its error lines and summary alone. QT_LOGGING_RULES still
// decides over both. Called once at start-up, before any line is logged.
void SetProgramLogLevel(const QStringList& args);
