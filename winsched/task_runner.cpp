/*
 * Runs one stored task by name and records the outcome. Run loads the definition, lets IsStartDue
 * decide for the kind of start, checks battery and network, takes the instance lock, runs the
 * actions one after another and writes the state. Its return value tells only whether the name and
 * the definition were usable; the outcome of the programs goes to lastResult. A start that is
 * turned away writes no state, so the planned time can still count as missed later.
 */
#include "winsched/task_runner.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include "foundation/date_format.h"
#include "platform/child_process.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"
#include "winsched/iso_texts.h"
#include "winsched/run_calendar.h"
#include "winsched/task_command_line.h"
#include "winsched/task_names.h"
#include "winsched/winsched_logging.h"

namespace {

QString FirstLine(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readLine()).trimmed();
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
}

// A trigger of kind type whose boundaries hold now.
bool HasLiveTrigger(const TDefinitionData& def, int type, const QDateTime& now) {
  for (const auto& t : def.triggers) {
    if (!t->enabled || t->type != type) continue;
    // A boundary value below 1 is treated as not set and does not limit the trigger.
    const TIsoDateTime start = IsoTextToDateTime(t->startBoundary);
    const TIsoDateTime end = IsoTextToDateTime(t->endBoundary);
    if (start.value >= 1 && QDateTime(DateOf(start.value), TimeOf(start.value)) > now) continue;
    if (end.value >= 1 && QDateTime(DateOf(end.value), TimeOf(end.value)) < now) continue;
    return true;
  }
  return false;
}

qint64 LongestRandomDelay(const TDefinitionData& def) {
  qint64 delay = 0;
  for (const auto& t : def.triggers)
    delay = qMax<qint64>(delay, IsoDurationToSeconds(t->randomDelay));
  return delay;
}

}  // namespace

bool RunsOnBattery(const QString& powerSupplies) {
  bool discharging = false;
  for (const QString& supply : Entries(powerSupplies)) {
    const QString base = powerSupplies + u'/' + supply + u'/';
    const QString type = FirstLine(base + QStringLiteral("type"));
    // Connected mains power settles the question at once. A discharging battery cannot, because a
    // mains supply may still follow in the list.
    if (type == u"Mains" && FirstLine(base + QStringLiteral("online")) == u"1") return false;
    if (type == u"Battery" && FirstLine(base + QStringLiteral("status")) == u"Discharging")
      discharging = true;
  }
  return discharging;
}

bool NetworkAvailable(const QString& networkInterfaces) {
  // Only the state "up" counts; a file that cannot be read gives an empty line and so does not
  // count.
  for (const QString& name : Entries(networkInterfaces))
    if (name != u"lo" &&
        FirstLine(networkInterfaces + u'/' + name + QStringLiteral("/operstate")) == u"up")
      return true;
  return false;
}

bool IsStartDue(const TDefinitionData& def, const TTaskState& state, const QDateTime& now,
                TStartKind kind) {
  if (!def.settings->enabled) return false;
  switch (kind) {
    case TStartKind::kDemand:
      return def.settings->allowDemandStart;
    case TStartKind::kStartup:
      return HasLiveTrigger(def, 9, now);
    case TStartKind::kWake:
      return HasLiveTrigger(def, 0, now);
    case TStartKind::kTimer:
      break;
  }
  const QDateTime previous = PreviousRunTime(def, now);
  if (!previous.isValid()) return false;
  // A random delay may hold the timer back, and a minute is allowed on top. With PT5M the window
  // is 300 + 60 = 360 seconds, so a run planned for 08:00 is on time until 08:06.
  if (previous.secsTo(now) <= LongestRandomDelay(def) + 60) return true;
  const QDateTime lastRun =
      state.lastRun >= 1 ? QDateTime(DateOf(state.lastRun), TimeOf(state.lastRun)) : QDateTime();
  // A late start is made up only if no run has begun since the planned time. Planned for 08:00, a
  // last run yesterday gives true and one at 08:02 today gives false. A task that never ran has no
  // valid lastRun and counts as missed.
  return def.settings->startWhenAvailable && (!lastRun.isValid() || previous > lastRun);
}

qint64 RunTimeLimit(const TDefinitionData& def) {
  qint64 limit = IsoDurationToSeconds(def.settings->executionTimeLimit);
  for (const auto& t : def.triggers) {
    const qint64 own = IsoDurationToSeconds(t->executionTimeLimit);
    // 0 means no limit and must not win as the smallest number. With PT72H for the task and PT1H
    // on an enabled trigger the limit is 3600 seconds.
    if (t->enabled && own > 0 && (limit == 0 || own < limit)) limit = own;
  }
  return limit;
}

TTaskRunner::TTaskRunner(TTaskStore& store, TRunnerSystem system)
    : m_store(store), m_system(std::move(system)) {}

namespace {

// Ends the run that holds the lock at path, with the actions it started (its
// process group).
void StopHolder(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const pid_t pid = static_cast<pid_t>(file.readLine().trimmed().toInt());
  // Text that is not a number gives 0. For kill, 0 would mean the caller's own process group and
  // -1 every process it may signal, so such values are refused.
  if (pid <= 1 || pid == getpid()) return;
  // The negative number addresses the process group; if that fails, the process alone is
  // signalled.
  if (::kill(-pid, SIGTERM) != 0) ::kill(pid, SIGTERM);
}

}  // namespace

bool TTaskRunner::TakeInstanceLock(const QString& name, const TDefinitionData& def,
                                   TLockFileHandle& lock) {
  const TMultipleInstances policy = MultipleInstancesFromCode(def.settings->multipleInstances);
  if (policy == TMultipleInstances::miParallel) return true;
  const QString path = m_store.LockPath(name);
  const QByteArray content = QByteArray::number(getpid()) + '\n';
  bool stopped = false;
  // Ignoring gives up at the first collision. Stopping signals the holder once and then, like the
  // remaining policy, tries again every 200 ms until the lock can be made.
  for (;;) {
    QByteArray old;
    QDateTime modified;
    TakeStaleLockFile(path, 1, old, modified);
    const int rc = lock.create(path, content, 1);
    if (rc == 0) return true;
    if (rc != 80) {
      qCWarning(lcWinSched).noquote()
          << "The lock of the scheduled task" << name << "cannot be made:" << rc;
      return false;
    }
    if (policy == TMultipleInstances::miIgnoreNew) {
      qCInfo(lcWinSched).noquote() << "The scheduled task" << name << "runs already.";
      return false;
    }
    if (policy == TMultipleInstances::miStopExisting && !stopped) {
      StopHolder(path);
      stopped = true;
    }
    QThread::msleep(200);
  }
}

int TTaskRunner::RunActions(const TDefinitionData& def) {
  int result = 0;
  const qint64 limit = RunTimeLimit(def);
  // The last program decides the result: if the first cannot start and the second exits with 0,
  // the result is 0.
  for (const auto& action : def.actions) {
    if (action->type != 0) {
      qCInfo(lcWinSched) << "An action that is not a program is not run.";
      continue;
    }
    TChildSpec spec;
    spec.program = EncodeFileName(DequoteProgramPath(action->path));
    for (const QString& arg : SplitTaskArguments(action->arguments)) spec.args << arg.toUtf8();
    spec.workDir = EncodeFileName(DequoteProgramPath(action->workingDirectory));
    spec.output = TChildOutput::kInherit;
    TStartStep step{};
    int error = 0;
    const auto child = TChildProcess::Start(spec, step, error);
    if (!child) {
      qCWarning(lcWinSched).noquote()
          << "The program" << action->path << "cannot be started:" << ErrnoText(error);
      result = kResultNotStarted;
      continue;
    }
    // The limit applies to each program separately. 72 hours are 259,200,000 ms and fit an int;
    // beyond about 24.8 days the value is cut to INT_MAX.
    if (!child->waitFor(limit > 0 ? static_cast<int>(qMin<qint64>(limit * 1000, INT_MAX)) : -1)) {
      qCWarning(lcWinSched).noquote()
          << "The program" << action->path << "ran longer than its limit and was ended.";
      child->kill();
      result = kResultTerminated;
      continue;
    }
    result = child->exitedNormally() ? child->exitCode() : kResultTerminated;
  }
  return result;
}

int TTaskRunner::Run(const QString& name, TStartKind kind) {
  // Checked before the store is asked, because the name becomes a file name there.
  if (!IsValidTaskName(name)) return 2;
  TDefinitionData def;
  try {
    def = m_store.Definition(name);
  } catch (const EOleSysError& e) {
    qCWarning(lcWinSched).noquote()
        << "The scheduled task" << name << "cannot be read:" << e.Message();
    return 1;
  }
  const QDateTime now = m_system.clock();
  TTaskState state = m_store.State(name);
  if (!IsStartDue(def, state, now, kind)) {
    qCInfo(lcWinSched).noquote() << "The scheduled task" << name << "is not due.";
    return 0;
  }
  if (def.settings->disallowStartIfOnBatteries && RunsOnBattery(m_system.powerSupplies)) {
    qCInfo(lcWinSched).noquote() << "The scheduled task" << name << "does not start on battery.";
    return 0;
  }
  if (def.settings->runOnlyIfNetworkAvailable && !NetworkAvailable(m_system.networkInterfaces)) {
    qCInfo(lcWinSched).noquote() << "The scheduled task" << name << "waits for a network.";
    return 0;
  }
  TLockFileHandle lock;
  // Taken after the other checks, since miStopExisting ends the running instance, which must not
  // happen for a start that is then turned away.
  if (!TakeInstanceLock(name, def, lock)) return 0;
  state.lastRun = ToDateTime(now.date(), now.time());
  state.lastResult = RunActions(def);
  state.missedRuns = 0;
  // Written while the lock is still held, so that an instance waiting for it cannot write its
  // state at the same moment.
  m_store.WriteState(name, state);
  lock.release();
  return 0;
}
