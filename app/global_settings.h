#pragma once
// The global settings file of korvane ("Korvane.ini" in the settings folder, a
// UTF-16LE INI file) and the values that "Korvane.cfg" keeps beside the language:
// the dark-mode choice and the sections [Updates] and [Proxy] of the update check.
//
// The settings file holds [Config] (the program-wide TKvSettings, the main window's
// place and a few states), [AutoTask0] .. [AutoTask15], the task lists [MyBackup],
// [MyRestore], [MyVerify], [MyCleanup] and the selected tasks. Sections that other
// parts of the program write into the same file are left as they are.
//
// A missing file gives the defaults. Reading "Korvane.cfg" never fails: its errors
// leave the defaults. A settings file that cannot be written is reported through the
// error callback and the program goes on. Main thread only.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "app/app_list.h"
#include "foundation/auto_task.h"
#include "foundation/date_time.h"
#include "foundation/ini_table.h"
#include "foundation/program_state.h"
#include "foundation/settings_types.h"

class TMemIniFile;

// The defaults of the program-wide settings; defTaskDir is the default task folder.
void SetDefaultSettings(TKvSettings& settings, const QString& defTaskDir);

// One entry of a task list; a marked entry stays in the list even when its file is gone.
struct TTaskListEntry {
  QString name;
  bool marked = false;

  friend bool operator==(const TTaskListEntry&, const TTaskListEntry&) = default;
};
using TTaskList = QList<TTaskListEntry>;

// Reads the list of section (keys Count and Task0, Task1, ...): empty entries are
// skipped; "&name" is a marked entry (a comment line of the backup list). Entries
// whose task files are missing are kept: the window shows them with the reason.
void ReadTaskList(const TMemIniFile& ini, const QString& section, TTaskList& list);
// Replaces the section by the list, "&" in front of marked entries.
void WriteTaskList(TMemIniFile& ini, const QString& section, const TTaskList& list);

// Sizes of the main window that the stored place is checked against.
struct TWindowMetrics {
  int MinWidth = 0;
  int MinHeight = 0;
  int DefWidth = 0;
  int DefHeight = 0;
  int Dpi = 96;  // of the current monitor
};

class TGlobalSettings final {
 public:
  // state receives the program-wide settings and folders; it must outlive this object.
  explicit TGlobalSettings(TProgramState& state);

  // --- Inputs, set before LoadFromIni -------------------------------------------
  QString ProgramDir;      // with trailing "/": the settings file beside the program
  QString DefTaskDir;      // default task folder, with trailing "/"
  QString ProgramTemp;     // the program's own temporary folder
  QString ConfigFileName;  // "Korvane.cfg"; empty: none
  QString CmdTaskDir;      // folders from the command line, empty when not given
  QString CmdLogDir;
  QString CmdTempDir;
  TIniLoc IniLoc = TIniLoc::ilNormal;
  bool ResetForm = false;
  TWindowMetrics Metrics;
  std::function<void(const QString&)> ReportError;  // a settings file that cannot be written
  TAutoTask::TClock Clock = CurrentLocalDateTime;   // local date-time of now

  // --- Values of the settings file ---------------------------------------------
  QString IniName;  // the file read and written
  TFormPos FormPos;
  int LastError = 0;  // automatic task number x 100 + exit code of a log-off run
  QString LastExpDir;
  bool SysTray = false;
  int OldIcon = 0;
  TTaskList BackupList, RestoreList, VerifyList, CleanupList;
  QString CurrentTask, CurrentRest, CurrentVerify, CurrentClean;
  QStringList RestHistory, VerifyHistory, CleanHistory;
  QString WorkTempDir;
  // The sixteen automatic tasks, slot i in [AutoTask<i>]; empty slots have no TaskPath.
  std::vector<TAutoTask> AutoTasks;
  bool AutoActive = false;    // some task starts automatically
  bool WaitActive = false;    // some task waits for a time or a log-off
  bool LogOffActive = false;  // some task runs at log-off
  TAppList AppList;           // the user's utility programs, section [Utilities]

  // --- Values of "Korvane.cfg" -------------------------------------------------------
  QString DownloadDir;
  QString LastCheckedVersion;
  bool CleanUpDl = true;
  int CheckHash = 2;
  int UpdateDay = 0;
  TDateTime LastCheck = 0;

  // Reads fileName (or, when it is missing, the settings file beside the program) over
  // the current values; true when the file read exists. Sets the task, log and
  // temporary folders and the program's log file in the program state.
  bool LoadFromIni(const QString& fileName);
  // Sets the task, log and temporary folders in use and the program's log file from the
  // program-wide settings, the command line's folders first; creates the task folder.
  void ApplyFolders();
  // Writes the whole settings file, then the dark-mode choice into "Korvane.cfg".
  void SaveToIni();
  // Write only their keys.
  void SaveLastError();
  void SaveDefaultTask();
  // Writes the run state of automatic task i (0-15) after a run.
  void SaveScheduleState(int i, int exitCode, bool succeeded);

  // "Korvane.cfg" values of the update check.
  void LoadUpdateSettings();
  void SaveUpdateSettings();
  void SaveDownloadSettings(const QString& version);
  void SaveUpdateDay();
  void SetLastUpdateCheck(TDateTime date);

 private:
  TDateTime TodayDate() const;
  QString CommandFolder(const QString& folder) const;
  void LoadLists(TMemIniFile& ini);
  void LoadAutoTasks(const TMemIniFile& ini);
  // The keys of [Config] that the settings file stores, in their stored order.
  static const TIniTable<TGlobalSettings>& ConfigRows();
  void WriteLastCheck(TMemIniFile& cfg);
  void ReportWriteError(const QString& message) const;

  TProgramState& m_state;
};
