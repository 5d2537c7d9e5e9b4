#pragma once
// The keyboard of korvane's main window, decided without the window: which command a
// key gives on which page, and the text of the F11 hint of the focused control. UI
// thread only.
#include <QKeyCombination>
#include <QString>
#include <cstdint>
#include <vector>

enum class TMainKeyAction : std::uint8_t {
  None,
  ShowSchedule,  // the schedules page on slot arg (0-15)
  MoveUp,        // the selected entries of the shown list
  MoveDown,
  StartBackups,      // the selected backup tasks
  StartTool,         // the task of tool page arg (0 restore, 1 verify, 2 clean-up)
  ShowTaskLog,       // the log of the selected backup task
  RefreshScheduler,  // the list of scheduled tasks read again
  MainMenu,
  ShowHint,  // the hint of the focused control
  HelpOverview,
  ContextHelp,
  EditLogSettings,
  Close,
  SchedulesPage,
  BackupPage,
  ToolsPage,      // on sub-page arg
  EditTask,       // the selected task of the backup or tools page
  SchedulerPage,  // with the focus on "New backup as scheduled task"
};

struct TMainKeyCommand {
  TMainKeyAction action = TMainKeyAction::None;
  int arg = -1;
  friend bool operator==(const TMainKeyCommand&, const TMainKeyCommand&) = default;
};

// Where a key is pressed: the page shown (0 backups, 1 schedules, 2 scheduled tasks,
// 3 tools), the tools page's sub-page, and whether the focus is on the log panel of
// the backup page.
struct TMainKeyPlace {
  int page = 0;
  int toolPage = 0;
  bool logPanelFocused = false;
};

// The command of key with modifiers (Qt::KeypadModifier for the number pad) at place;
// None when the key does nothing there.
TMainKeyCommand MainFormKeyCommand(QKeyCombination key, const TMainKeyPlace& place);

// Every key the window listens to; onLogPanel: only while the log panel has the focus.
struct TMainKey {
  QKeyCombination key;
  bool onLogPanel = false;
};
std::vector<TMainKey> MainFormKeys();

// The F11 text of a control: a field with a placeholder shows that, the window's hint
// and its own hint, a line each; a list shows its hint, a blank and the selected entry;
// any other control its hint. Empty parts are left out.
struct TFocusHint {
  QString hint;
  QString placeholder;  // a field's text hint
  QString windowHint;
  bool isList = false;
  QString selectedEntry;
};
QString FocusHintText(const TFocusHint& focus);
