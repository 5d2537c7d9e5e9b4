#pragma once
// The menu of korvane's icon in the notification area (pmTaskbar): the program's
// entry, "Start backups" with the automatic slots, the tool dialogs, standby,
// shut-down and log-off with or without backups, logs and help, the icon's colour,
// the utilities, the update check, the reset and the end of the program. The tool
// entries list the recent tasks of their kind too. It only builds and connects: what
// each entry does is the TTrayCommands given. Main thread.
#include <QMenu>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/auto_task.h"
#include "foundation/settings_types.h"

struct TTrayCommands {
  std::function<void()> showMainWindow;
  std::function<void(int tag)> startBackups;  // an entry of "Start backups"
  std::function<void(int tool)> openTool;     // 0 restore, 1 verify, 2 clean-up
  // An entry of a tool's history (the list text of a task of the tools page).
  std::function<void(int tool, const QString& entry)> openToolTask;
  std::function<void(bool withBackup)> standby;
  // dmShutdown, dmHybrid, dmRestart with backups; dmPowerOff without; dmHybrid and
  // dmRestart without backups come as afterwards with withBackup false.
  std::function<void(TDownMode mode, bool withBackup)> shutdown;
  std::function<void(bool withBackup)> logoff;
  std::function<void()> showLastLog, showErrorLog, showHelp, showLicense, showVersion;
  std::function<void(int oldIcon)> chooseIcon;
  std::function<void()> checkForUpdate, resetProgram, quit;
};

class THistoryList;

class TTrayMenu final : public QMenu {
  Q_OBJECT

 public:
  // utilities is the main window's menu of utilities, shown here as a sub-menu.
  TTrayMenu(TTrayCommands commands, QMenu* utilities, QWidget* parent = nullptr);
  ~TTrayMenu() override;

  // Rebuilds "Start backups" from the slots (BuildTaskMenu); ClearTaskMenu empties it.
  void BuildTaskMenu(const std::vector<TAutoTask>& slots);
  void ClearTaskMenu();
  // Checks the icon entry of the choice OldIcon.
  void CheckIcon(int oldIcon);
  // Lists a tool's tasks (0 restore, 1 verify, 2 clean-up; the tools page's list texts
  // in their order) in its sub-menu below "Open dialog ...": each once, at most 25,
  // an "&" shown as itself.
  void SetToolHistory(int tool, const QStringList& entries);

 private:
  QMenu* AddSubMenu(const QString& title, const char* name);

  TTrayCommands m_commands;
  QMenu* m_tasks = nullptr;
  QActionGroup* m_icons = nullptr;
  // They go before the sub-menus that hold their items.
  std::unique_ptr<THistoryList> m_histories[3];
};
