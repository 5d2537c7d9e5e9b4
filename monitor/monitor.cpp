/*
 * Collects the changes of the watched folders and starts korvane for them at a fixed interval.
 * Each row's watch feeds DirWatchNotify, which filters names into the row's FileList. TimerTimer
 * counts the seconds down, and at zero HandleDueRow goes through the enabled rows, releases
 * finished processes and starts the task of each row that has changes. m_runningTasks holds the
 * task files now running and is shared by the rows, so that no task runs twice at once.
 */
#include "monitor/monitor.h"

#include <QFileInfo>
#include <algorithm>

#include "foundation/korvane_starter.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/win_error.h"

namespace {

constexpr int kFinishedWaitMs = 50;
const char* const kActionLetters = "ARMON";  // added, removed, modified, renamed old, renamed new

// The list must already be sorted: "b" goes to index 1 of "a", "c". An equal entry is kept as
// well, with the new one before it.
void InsertSorted(QStringList& list, const QString& text) {
  list.insert(std::lower_bound(list.begin(), list.end(), text) - list.begin(), text);
}

}  // namespace

QStringList KorvaneArguments(const TMonTask& task, const QString& jobDir) {
  QStringList args{KorvaneTaskArgument(task.BuTask, jobDir),
                   QStringLiteral("-startapp:kvmon"),
                   QStringLiteral("-force"),
                   QStringLiteral("-hide"),
                   QStringLiteral("-status:behind"),
                   QStringLiteral("-nosound"),
                   QStringLiteral("-wait:2")};
  // The two flags add at most one option, and with neither set the list stays at its seven fixed
  // arguments.
  if (task.Quiet && task.ErrorPrompt)
    args.append(QStringLiteral("-prompt:silent"));
  else if (task.Quiet)
    args.append(QStringLiteral("-quiet"));
  else if (task.ErrorPrompt)
    args.append(QStringLiteral("-prompt:error"));
  return args;
}

TMonitor::TMonitor(QString kvPath, QString jobDir, IKvStarter& starter, IMonitorMessages& messages,
                   bool ownTimer, QObject* parent)
    : QObject(parent),
      m_kvPath(std::move(kvPath)),
      m_jobDir(std::move(jobDir)),
      m_starter(starter),
      m_messages(messages),
      m_ownTimer(ownTimer) {
  // One tick stands for one second of the countdown. Without ownTimer m_timer is never started,
  // and the owner has to call TimerTimer at that pace.
  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, &TMonitor::TimerTimer);
}

TMonitor::~TMonitor() { StopMonitoring(); }

TMonTask* TMonitor::AddDirectory(const QString& dir) {
  if (int(m_rows.size()) >= kMaxMonitoredFolders) {
    m_messages.ShowError(
        SafeFormat(Tr("The maximum number of watched directories is %d!"), kMaxMonitoredFolders));
    return nullptr;
  }
  // Each row is allocated by itself, so the returned pointer stays valid when m_rows grows. A row
  // added while monitoring gets its watch at the next tick if its folder exists.
  m_rows.push_back(std::make_unique<TMonTask>());
  m_rows.back()->Dir = dir;
  return m_rows.back().get();
}

bool TMonitor::StartMonitoring() {
  if (m_rows.empty()) {
    m_messages.ShowError(Tr("Please specify at least one directory to be monitored!"));
    return false;
  }
  // At least 1, because TimerTimer divides by m_buInterval.
  m_buInterval = std::max<std::uint32_t>(1, m_interval.Seconds());
  m_timeCount = m_buInterval;
  m_monitoring = true;
  for (int i = 0; i < int(m_rows.size()); ++i) {
    TMonTask& task = *m_rows[size_t(i)];
    if (!task.Enabled || !QFileInfo(task.Dir).isDir()) continue;
    // A korvane still running from before keeps its handle: it is seen ending later.
    task.FileList.clear();
    StartWatch(i, task);
  }
  m_clock.Reset();
  if (m_ownTimer) m_timer.start();
  return true;
}

void TMonitor::StartWatch(int row, TMonTask& task) {
  auto watch = std::make_unique<TDirectoryWatch>(row + 1);
  watch->SetDirectory(task.Dir);
  watch->SetWatchSubTree(true);
  // Without waRenamedOld a rename is recorded once, under its new name.
  watch->SetWatchActions({TWatchAction::waAdded, TWatchAction::waRemoved, TWatchAction::waModified,
                          TWatchAction::waRenamedNew});
  watch->SetWatchOptions(task.Watches);
  // Bound to the row itself: moving or removing rows cannot send changes elsewhere.
  TMonTask* bound = &task;
  connect(watch.get(), &TDirectoryWatch::OnNotify, this,
          [this, bound](TDirectoryWatch*, int, TWatchAction action, const QString& name) {
            DirWatchNotify(*bound, name, action);
          });
  connect(watch.get(), &TDirectoryWatch::OnError, this,
          [this, bound](TDirectoryWatch*, int code, const QString& text) {
            DirWatchError(*bound, code, text);
          });
  try {
    watch->Start();
    task.DirWatch = std::move(watch);
  } catch (const EDirectoryWatchError& e) {
    // Only this folder goes unwatched.
    m_messages.ShowError(e.Message());
  }
}

void TMonitor::DirWatchError(TMonTask& task, int code, const QString& text) {
  m_messages.Log(SafeFormat(Tr("Error %d watching \"%s\": %s"), code, task.Dir, text));
  // HandleDueRow only asks whether FileList is empty, so one entry with an empty name makes the
  // row due. A list that already has names needs no addition.
  if (code == int(kErrorNotifyEnumDir)) {
    // Changes were lost: the folder counts as changed.
    if (task.FileList.isEmpty()) task.FileList.append({QString(), TWatchAction::waModified});
    return;
  }
  // The worker has ended: the watch starts again, or the folder goes unwatched.
  if (!task.DirWatch) return;
  // A worker that ended by itself still counts as running, and Start would return at once without
  // this Stop. If the new start fails, the null DirWatch makes RewatchReturnedFolders try again
  // once the folder exists.
  task.DirWatch->Stop();
  try {
    task.DirWatch->Start();
  } catch (const EDirectoryWatchError& e) {
    m_messages.Log(e.Message());
    task.DirWatch.reset();
  }
}

// KvHandle and m_runningTasks are left alone, so a korvane already started is still tracked when
// monitoring starts again. A repeated call does no harm, as when the destructor follows.
void TMonitor::StopMonitoring() {
  for (auto& task : m_rows) task->DirWatch.reset();
  m_timer.stop();
  m_countdownLabel.clear();
  m_monitoring = false;
}

// Found by address, because rows may move while their task objects stay in place.
int TMonitor::RowOf(const TMonTask& task) const {
  for (int i = 0; i < int(m_rows.size()); ++i)
    if (m_rows[size_t(i)].get() == &task) return i;
  return -1;
}

// For "a/b.txt" the filter tests "b.txt". Without a "/" lastIndexOf gives -1, and mid(0) is the
// whole name.
void TMonitor::DirWatchNotify(TMonTask& task, const QString& fileName, TWatchAction action) {
  // The filter sees the name's last part; the list keeps the path below the folder.
  const QString tested = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
  if (!task.FileFilter.MatchesFilter(tested)) return;
  const bool known = std::any_of(task.FileList.cbegin(), task.FileList.cend(),
                                 [&](const auto& entry) { return entry.first == fileName; });
  // The first action stays: a file added and then modified remains waAdded here, while
  // m_changedFiles gets a line for both.
  if (!known) task.FileList.append({fileName, action});
  m_changedFiles.append(QStringLiteral("%1: %2 (%3)")
                            .arg(RowOf(task) + 1, 2, 10, QLatin1Char('0'))
                            .arg(fileName)
                            .arg(QLatin1Char(kActionLetters[int(action)])));
  Q_EMIT ChangesRecorded();
}

void TMonitor::RewatchReturnedFolders() {
  for (int i = 0; i < int(m_rows.size()); ++i) {
    TMonTask& task = *m_rows[size_t(i)];
    if (task.Enabled && !task.DirWatch && QFileInfo(task.Dir).isDir()) StartWatch(i, task);
  }
}

bool TMonitor::FolderMissing(const TMonTask& task) { return !QFileInfo(task.Dir).isDir(); }

void TMonitor::TimerTimer() {
  // A folder that went away lost its watch; once it is back it is watched again.
  if (m_monitoring) RewatchReturnedFolders();
  m_clockBack = kClockBack;
  m_clockFore = kClockFore;
  if (m_timeCount > 0) --m_timeCount;
  m_countdownLabel = CountdownText(m_timeCount);
  // The elapsed share in percent, rounded to the nearest by adding half the divisor: with 5 of 7
  // seconds left it is (200 + 3) / 7 = 29. The 64-bit product keeps long intervals from
  // overflowing.
  m_clock.SetPosition(
      int((std::uint64_t(m_buInterval - m_timeCount) * 100 + m_buInterval / 2) / m_buInterval));
  if (m_timeCount != 0) return;
  m_timeCount = m_buInterval;
  m_clock.Reset();
  for (auto& task : m_rows)
    if (task->Enabled) HandleDueRow(*task);
}

bool TMonitor::ProcessFinished(IKvProcess* handle) {
  return handle == nullptr || handle->Finished(kFinishedWaitMs);
}

void TMonitor::HandleDueRow(TMonTask& task) {
  // Finished processes are released before the changes are looked at, so a row can start again in
  // the same pass and its task is free for the rows after it. The name is removed by KvTask, the
  // one that StartKorvane inserted.
  if (task.KvHandle && ProcessFinished(task.KvHandle.get())) {
    m_runningTasks.removeOne(task.KvTask);
    task.KvHandle.reset();
    task.KvTask.clear();
  }
  // A folder whose korvane still runs keeps its changes for a later interval.
  if (task.FileList.isEmpty() || task.KvHandle) return;
  m_clockBack = m_clockFore = kClockStarting;
  m_changedFiles.clear();
  // Another folder's korvane runs this task: the changes wait until it is free.
  if (m_runningTasks.contains(task.BuTask)) return;
  // Without its task file the row drops its changes, and only a new change makes it due again.
  if (!QFileInfo(task.BuTask).isFile()) {
    task.FileList.clear();
    return;
  }
  StartKorvane(task);
}

void TMonitor::StartKorvane(TMonTask& task) {
  QString error;
  auto process = m_starter.Start(m_kvPath, KorvaneArguments(task, m_jobDir), error);
  if (!process) {
    // Only this folder waits: its changes stay for the next interval.
    m_messages.Log(SafeFormat(Tr("Error %s on starting \"%s\"!"), error, m_kvPath));
    return;
  }
  // Handle, KvTask and the entry in m_runningTasks are set together and must stay in step, since
  // HandleDueRow undoes all three. FileList is emptied only after a successful start; changes that
  // come while korvane runs gather for the next one.
  task.KvHandle = std::move(process);
  task.KvTask = task.BuTask;
  InsertSorted(m_runningTasks, task.BuTask);
  task.FileList.clear();
}

QString TMonitor::MonitoredFoldersText() const {
  QStringList lines{Tr("Directories to be monitored")};
  int n = 0;
  // The numbers count only the folders listed, so they can differ from the row numbers in
  // m_changedFiles.
  for (const auto& task : m_rows)
    if (task->Enabled && task->IsRunning())
      lines.append(OrdinalStr(++n) + Tr("Directory") + QStringLiteral(": ") + task->Dir);
  if (n == 0) lines.append(Tr("The monitoring is not active!"));
  return lines.join(QStringLiteral("\r\n"));
}
