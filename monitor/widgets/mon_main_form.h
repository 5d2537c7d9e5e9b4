#pragma once
// KvMon's window "File change monitor for Korvane" and its notification-area icon: the
// monitored folders (a check list) with each one's task, options, change kinds and file
// filter, the changed files, the countdown with its clock, the interval, "Start on
// logon", "Keep running in background", Start and Stop, and the menus. The settings are
// read when the window is made and written when it closes
// (monitor/monitor_settings_store.h); every decision is in monitor/monitor.h and
// monitor/monitor_window_rules.h. Main thread.
#include <QString>
#include <array>

#include "monitor/kvmon_start.h"
#include "monitor/monitor.h"
#include "monitor/monitor_settings_store.h"
#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QStringListModel;
class QTimer;
class THistoryCombo;
class TClkProgress;

struct TMonMainFormContext {
  QString KvPath;         // the main program
  QString IniName;        // KvMon's settings file
  QString DefaultJobDir;  // the task folder when the settings name none
  QString ProgramFile;    // kvmon's own program file: what the logon entry starts
  QString AutostartDir;   // where the logon entry goes
  TKvMonOptions Options;
};

class TMonMainForm final : public TKvDialog {
  Q_OBJECT
 public:
  // starter starts korvane; messages takes the core's errors and log lines; both not
  // owned, they must outlive the window. The one-second tick is the timer "Timer".
  TMonMainForm(TMonMainFormContext context, IKvStarter& starter, IMonitorMessages& messages,
               QWidget* parent = nullptr);
  ~TMonMainForm() override;

  TMonitor& MonitorForTests() { return m_monitor; }
  // After the start: monitoring when forced, and the window shown unless it went to
  // the notification area.
  void CheckForce();

  // The buttons' and menus' work, reachable for tests and the gallery.
  bool AddDirectory(const QString& dir);
  void RemoveDirectory();
  void MoveRow(int delta);
  void ShowSettings(int row);
  void StoreSettings();
  void StartClicked();
  void StopClicked();
  void ShowMonitorInfo();
  void ResetWindowSize();

 Q_SIGNALS:
  // The program is to end: the window closed without staying in the background, or
  // "Quit monitoring".
  void Ended();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  QWidget* BuildFolderPart();
  QWidget* BuildEditor();
  QWidget* BuildBottom();
  void ClearSettings();
  void RefreshRows();
  void RefreshState();
  void Tick();
  void RowChecked(int row, bool checked);
  void SelectTask();
  void EditTask();
  void ShowLog();
  void EditFilter();
  void UnitChanged(int unit);
  void LogonChanged(bool on);
  void BackgroundChanged(bool on);
  void SetTrayIcon(bool show);
  void TrayActivated(int reason);
  void FinishClose();
  void RunKorvane(const QStringList& args);
  bool WriteSettings();
  int CurrentRow() const;

  TMonMainFormContext m_context;
  IKvStarter& m_starter;
  TMonitorSettingsStore m_store;
  TMonTasks m_loadedRows;  // the rows read, until the monitor takes them
  QString m_loadError;
  TMonitorSettings m_settings;
  TMonitor m_monitor;
  int m_lastItem = -1;
  bool m_goStandby = false;
  bool m_quitting = false;
  bool m_filling = false;
  QSize m_designSize;

  QListWidget* m_rows;
  QListView* m_changed;
  QStringListModel* m_changedModel;
  THistoryCombo* m_task;
  QCheckBox* m_quiet;
  QCheckBox* m_subDirs;
  QCheckBox* m_errorPrompt;
  std::array<QCheckBox*, 5> m_changeBoxes{};
  QLineEdit* m_filter;
  QSpinBox* m_interval;
  QComboBox* m_unit;
  QCheckBox* m_logon;
  QCheckBox* m_background;
  QLabel* m_countdown;
  TClkProgress* m_clock;
  QPushButton* m_start;
  QPushButton* m_stop;
  QPushButton* m_quit;
  QPushButton* m_menuButton;
  QMenu* m_trayMenu;
  QAction* m_trayToggle;
  QTimer* m_timer;
};

// The icon of the notification area while monitoring (on) or not.
QIcon MonitorIcon(bool on);
