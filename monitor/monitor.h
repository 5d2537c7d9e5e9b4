#pragma once
// KvMon's core: the monitored folders, their watches while monitoring, and the
// one-second tick that counts the minimum backup interval down and, each time it
// runs out, starts korvane once for every enabled folder that collected changes,
// whose previous korvane has ended and whose task no other folder's korvane runs.
// What a window shows (countdown text, clock, changed-files lines) is kept here for
// it. Main thread.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "monitor/clk_progress_state.h"
#include "monitor/countdown.h"
#include "monitor/monitor_seams.h"
#include "monitor/monitor_settings.h"

// Colours of the clock (0xBBGGRR): counting, and in the second in which backups start.
inline constexpr std::uint32_t kClockBack = 0xFFFFFF;
inline constexpr std::uint32_t kClockFore = 0x008000;
inline constexpr std::uint32_t kClockStarting = 0x3C14DC;

// The argument vector of korvane for a folder's task: the task file as an absolute
// path (relative to jobDir), "-startapp:kvmon", "-force", "-hide", "-status:behind",
// "-nosound", "-wait:2", then "-prompt:silent" (quiet and error prompt), "-quiet"
// (quiet alone) or "-prompt:error" (error prompt alone).
QStringList KorvaneArguments(const TMonTask& task, const QString& jobDir);

class TMonitor final : public QObject {
  Q_OBJECT

 public:
  // kvPath: the main program. The seams are not owned and must outlive the object.
  // With ownTimer the tick runs every second while monitoring; without, the caller
  // calls TimerTimer (tests).
  TMonitor(QString kvPath, QString jobDir, IKvStarter& starter, IMonitorMessages& messages,
           bool ownTimer = true, QObject* parent = nullptr);
  ~TMonitor() override;

  TMonTasks& Rows() { return m_rows; }
  // Appends a row for dir; null (and the message shown) when there are 32 rows.
  TMonTask* AddDirectory(const QString& dir);

  void SetInterval(TIntervalField interval) { m_interval = interval; }

  // Starts a watch for every enabled row whose folder exists (a folder that cannot
  // be watched is reported and left out) and the tick. False, with its message,
  // when there are no rows.
  bool StartMonitoring();
  // Stops and frees the watches and the tick. Started korvanes go on and stay known.
  void StopMonitoring();
  bool Monitoring() const { return m_monitoring; }

  // A change below task's folder: recorded once per name when the row's filter
  // selects the name's last part, with a line for the changed-files list.
  void DirWatchNotify(TMonTask& task, const QString& fileName, TWatchAction action);
  // An error of task's watch: an overflow (1022) counts as a change of the folder;
  // any other error ended the watch's worker, and the watch starts again, or the
  // folder goes unwatched when it cannot. Logged either way.
  void DirWatchError(TMonTask& task, int code, const QString& text);
  // One second of the interval; at its end, the due rows are handled in list order.
  // Enabled rows without a watch whose folder exists (again) get one first.
  void TimerTimer();
  // True when task's folder does not exist (the window shows the row as such).
  static bool FolderMissing(const TMonTask& task);

  // True for no process, or one that ended within 50 ms.
  static bool ProcessFinished(IKvProcess* handle);

  // Task files of the korvanes started and not yet seen ended, sorted.
  const QStringList& RunningTasksForTests() const { return m_runningTasks; }
  // The folders being watched, for the information window.
  QString MonitoredFoldersText() const;

  std::uint32_t TimeCountForTests() const { return m_timeCount; }
  const QString& CountdownLabel() const { return m_countdownLabel; }
  const TClkProgressState& Clock() const { return m_clock; }
  std::uint32_t ClockBack() const { return m_clockBack; }
  std::uint32_t ClockFore() const { return m_clockFore; }
  const QStringList& ChangedFiles() const { return m_changedFiles; }

 Q_SIGNALS:
  // A line was added to ChangedFiles.
  void ChangesRecorded();

 private:
  void StartWatch(int row, TMonTask& task);
  void RewatchReturnedFolders();
  void HandleDueRow(TMonTask& task);
  void StartKorvane(TMonTask& task);
  int RowOf(const TMonTask& task) const;

  QString m_kvPath;
  QString m_jobDir;
  IKvStarter& m_starter;
  IMonitorMessages& m_messages;
  bool m_ownTimer;
  TMonTasks m_rows;
  TIntervalField m_interval;
  bool m_monitoring = false;
  std::uint32_t m_buInterval = 30;
  std::uint32_t m_timeCount = 0;
  QStringList m_runningTasks;
  QString m_countdownLabel;
  TClkProgressState m_clock;
  std::uint32_t m_clockBack = kClockBack;
  std::uint32_t m_clockFore = kClockFore;
  QStringList m_changedFiles;
  QTimer m_timer;
};
