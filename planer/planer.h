#pragma once
// The run of a schedule by its name: which step of an alternating schedule is due
// today, the start of korvane for it, and the three counters that record it. Reports
// go to the event log when the schedule is silent or nobody can see a message (a
// start without a desktop), else to the messages. Main thread.
#include <QString>
#include <QStringList>

#include "planer/planer_seams.h"
#include "planer/sched_task.h"

// Event ids of KvPlaner's reports.
inline constexpr std::uint32_t kEventStepStarted = 0x40000017;
inline constexpr std::uint32_t kEventAlreadyDone = 0x40000018;
inline constexpr std::uint32_t kEventWaitsForFirstDay = 0x40000019;
inline constexpr std::uint32_t kEventStartFailed = 0xC0000015;
inline constexpr std::uint32_t kEventMainProgramMissing = 0xC0000016;
inline constexpr std::uint32_t kEventScheduleNotFound = 0xC000001A;

struct TPlanerSetup {
  QString KvPath;            // the main program, empty when not found
  QString IniName;           // the settings file
  QString SchedName;         // from the command line; empty for none
  QString JobDir;            // a task file named without folder lies here
  QStringList OtherOptions;  // options handed on to korvane, one argument each
  QStringList DefOptions;    // used when there are no OtherOptions
  bool IsBatch = false;      // nobody can see a message
  bool IntAct = false;       // a second run on the same day may be confirmed
  int Wait = 5;              // seconds an information message stays
};

// The default options for korvane: "-hide", "-logmode:1", and "-ini:" with
// iniName when KvPlaner was given its settings file.
QStringList DefaultKorvaneOptions(bool useAltIni, const QString& iniName);

// The argument vector of korvane for one step: the task file as an absolute path
// (relative to jobDir), "-startapp:kvplaner", "-mode:" + mode, "-backupdir:" +
// folder, "-force", then options.
QStringList StepArguments(const QString& task, const QString& jobDir, TStepMode mode,
                          const QString& folder, const QStringList& options);

// What became of a start by a schedule's name.
enum class TPlanerOutcome {
  poDone,         // the step started, or was reported as not due
  poFailed,       // an error was reported: the schedule, its settings or korvane is
                  // missing, or korvane could not be started
  poWindowNeeded  // no schedule named on a desktop: the schedules' window would follow
};

class TPlaner final {
 public:
  // The seams are not owned and must outlive the object.
  TPlaner(TPlanerSetup setup, TSchedules schedules, IPlanerMessages& messages,
          IPlanerEvents& events, IProgramStarter& starter, TPlanerClock clock);

  // Runs the schedule named on the command line. Each error is shown as a message, or
  // where nobody sees one written to the event log and as an error line.
  TPlanerOutcome CheckSchedule();

  // Runs today's step of the schedule at index with the options for korvane. The
  // counters change in memory; only a started step writes them to the settings file.
  void RunSchedule(int index, const QStringList& options);

 private:
  bool Quiet(const TSchedTask& task) const { return task.Silent || m_setup.IsBatch; }
  // Reports an error: quiet, as the event id with strings and the error line text;
  // else as a message. The start then ends as failed.
  void ReportError(bool quiet, TEventType type, std::uint32_t id, const QStringList& strings,
                   const QString& text);
  // Handles a second run on the same day; false when nothing more is to be done.
  bool ConfirmRunAgain(const TSchedTask& task, bool& runAgain);
  // Starts the catch-up full backup of a weekly schedule whose week has none yet.
  void CatchUpFullBackup(const TSchedTask& task, int week, int step, const QStringList& options);
  std::uint32_t StartKorvane(const TSchedTask& task, TStepMode mode, const QString& folder,
                             const QStringList& options, bool wait);
  // Reports the outcome of a start: started (code 0), an exit code, or a start error.
  void ReportStart(const TSchedTask& task, TStepMode mode, int step, std::uint32_t code);
  void StoreCounters(int index);

  TPlanerSetup m_setup;
  TSchedules m_schedules;
  IPlanerMessages& m_messages;
  IPlanerEvents& m_events;
  IProgramStarter& m_starter;
  TPlanerClock m_clock;
  bool m_failed = false;
};
