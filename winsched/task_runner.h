#pragma once
// The runner that a task's timer starts: it reads the task's definition from the
// store and starts its program actions only when the definition itself says so:
// when the task is enabled, the start is due by its triggers, the power and network
// conditions hold and the instances policy allows it. Program actions start from an
// argument vector without a shell; other actions are not run. The result (the last
// action's exit code, or a code of the task service) goes to the task's state.
// One run per object; main thread.
#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/lock_file_handle.h"
#include "winsched/task_data.h"
#include "winsched/task_store.h"

// Why the runner was started.
enum class TStartKind {
  kTimer,    // a calendar line of the timer elapsed
  kStartup,  // the user's service manager started (a log-on)
  kDemand,   // started by hand (RunTask)
  kWake,     // the computer woke up
};

// Results of a run that did not end with an action's own exit code.
inline constexpr int kResultTerminated = 0x00041306;                     // ended by the time limit
inline constexpr int kResultNotStarted = static_cast<int>(0x80070002u);  // program not found

// Where the runner looks at the computer's state (folders of /sys).
struct TRunnerSystem {
  QString powerSupplies = QStringLiteral("/sys/class/power_supply");
  QString networkInterfaces = QStringLiteral("/sys/class/net");
  std::function<QDateTime()> clock = &QDateTime::currentDateTime;
};

// Whether the computer runs on battery: a battery is discharging and no mains
// supply is online. Without power supplies (a desktop): false.
bool RunsOnBattery(const QString& powerSupplies);
// Whether an interface other than the loopback is up.
bool NetworkAvailable(const QString& networkInterfaces);

// Whether a start of this kind is due: for a timer, a trigger's run time lies at or
// before now within its random delay and a minute, or (run if missed) after the
// last run; for a log-on or a wake-up, an enabled trigger of that kind whose
// boundaries hold now; by hand, when starts on demand are allowed.
bool IsStartDue(const TDefinitionData& definition, const TTaskState& state, const QDateTime& now,
                TStartKind kind);

// The seconds an action may run (the task's limit, or a trigger's shorter one); 0
// for no limit.
qint64 RunTimeLimit(const TDefinitionData& definition);

class TTaskRunner final {
 public:
  TTaskRunner(TTaskStore& store, TRunnerSystem system = {});
  // Runs task name once. 0 when the run was decided as documented (also when it was
  // not due); 1 when the task cannot be read; 2 for a name that the store refuses.
  int Run(const QString& name, TStartKind kind);

 private:
  // Takes the task's lock as its instances policy says: several runs at once, a new
  // run that gives way, waits, or ends the running one first. False when this run
  // gives way.
  bool TakeInstanceLock(const QString& name, const TDefinitionData& definition,
                        TLockFileHandle& lock);
  // Runs the program actions; the last one's result.
  int RunActions(const TDefinitionData& definition);

  TTaskStore& m_store;
  TRunnerSystem m_system;
};
