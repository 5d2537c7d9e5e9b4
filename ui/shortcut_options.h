#pragma once
// What a desktop shortcut of the suite asks of korvane, as the shortcut dialog shows it:
// the status window's behaviour, the splash screen, parallel runs, the action after the
// runs with its error mask, and every other option of the command line kept as it came.
// The dialog reads a command-line text into these choices and writes them back, so that
// an option it does not show survives an edit. Pure; any thread.
#include <QString>

// The status-window choices in the order of their buttons.
enum class TShortcutPrompt { spQuiet = 0, spDelay = 1, spWait = 2, spError = 3, spSilent = 4 };
inline constexpr int kShortcutPromptCount = 5;

// The actions after the runs in the order of their buttons; spNone first.
enum class TShortcutAction {
  saNone = 0,
  saSleep = 1,
  saHibernate = 2,
  saLogoff = 3,
  saRestart = 4,
  saShutdown = 5,
  saLockdown = 6,
  saHybrid = 7
};
inline constexpr int kShortcutActionCount = 8;

struct TShortcutChoices {
  TShortcutPrompt Prompt = TShortcutPrompt::spDelay;
  bool Hide = true;        // "No splash screen"
  bool Parallel = false;   // "Parallel processing of tasks"
  bool Changeable = true;  // "Action changeable by user"
  TShortcutAction Action = TShortcutAction::saNone;
  int ErrActions = 0;  // error mask of the action; 0 none
  // The options not shown, each as " -" and its text, in their order.
  QString Kept;
};

// Reads one command-line item into choices. Items that are no option (no leading "/"
// or "-") are dropped; the status, action and splash options (names and values may be
// abbreviated) set their controls, and an unknown value of such an option is consumed
// without effect. "parallel", "noaction" and "erractions" set their controls too, so
// that writing the choices back never repeats them. Anything else goes to Kept.
void ParseShortcutOption(const QString& item, TShortcutChoices& choices);
// Splits options at blanks (a text in double quotes being one item, quotes removed)
// and reads each item; Kept is emptied first.
void ParseShortcutOptions(const QString& options, TShortcutChoices& choices);
// The command-line text of the choices: the status, parallel, hide, noaction (only
// when the action is not changeable and the runs are not parallel), the action, the
// error mask (when above 0), then Kept; each item after a blank, quoted when it holds one.
QString ShortcutOptionsText(const TShortcutChoices& choices);

// The option ("prompt:wait", "end:shutdown", ...) of a status or an action; empty for
// saNone.
QString ShortcutPromptOption(TShortcutPrompt prompt);
QString ShortcutActionOption(TShortcutAction action);
