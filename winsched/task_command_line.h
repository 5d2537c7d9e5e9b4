#pragma once
// The command line that a scheduled task of the suite starts korvane with, built
// from the values of the scheduled-task dialog, and read back into them. The suite
// writes its options with "-"; reading accepts "-" and "/" (a "/" word is an option
// only when it names one, else it is a path). Writing and reading are not exact
// inverses: tasks are written absolute and read relative to the task folder, options
// that the dialog does not know survive as user options, and "startapp" and "sched"
// are dropped on reading. Pure, any thread.
#include <QString>
#include <QStringList>

// What a scheduled task of the suite starts.
enum class TKvAction {
  paBackup = 0,
  paRestore,
  paCleanup,
  paSchedule,
  paVerify,
  paStarter,
  paPellusk
};

// "Backup", "Restore", ... (fixed texts: the tag in a task's user data).
QString ActionText(TKvAction action);
// ".buj", ".rsj", ".cuj", ".vfj"; empty for schedules and the starter.
QString ActionExtension(TKvAction action);

// The option values of the dialog. Indexes follow the dialog's lists.
struct TTaskDialogValues {
  TKvAction KvAction = TKvAction::paBackup;
  QString TaskFolder;  // relative tasks lie here; with a trailing "/"
  QString Tasks;       // comma-separated, quoted when they hold a blank or a comma
  bool NoSplash = true;
  bool Parallel = false;
  // 0 "Wait for prompt", 1 "Close automatically", 2 "Not visible",
  // 3 "Wait only on errors", 4 "Not visible except on errors"
  int Prompt = 1;
  int WaitSeconds = 3;  // "Close after:"
  int ErrActions = 0;
  int Priority = 0;  // 0 normal, 1 low, 2 high
  QString IniFile;
  int LogMode = 0;    // 0 as in the task, 1 short, 2 long, 3 verbose
  int EndAction = 0;  // 0 none, 1 standby, 2 hibernate, 3 log off, 4 shut down, 5 restart
  QString UserOptions;

  // Whether "Close after:" applies to the chosen status window.
  bool WaitEnabled() const { return Prompt == 1 || Prompt == 3; }
};

// The options of the values, each as a blank and "-option" or "-option:value"
// (quoted when it holds a blank); a schedule starts with one blank instead of an
// action option. The ini option only withIni.
QString BuildOptions(const TTaskDialogValues& values, bool withIni);
// The whole argument text: the task part, BuildOptions with the ini option, and a
// blank and the user options when there are any.
QString TaskArguments(const TTaskDialogValues& values);
// The argument vector of an argument text: items are separated by blanks; an item
// in double quotes may hold blanks, a doubled quote in it stands for one, and the
// quotes are removed. Empty items are dropped. No shell rule applies: "$(...)",
// ";" and "*" are plain text.
QStringList SplitTaskArguments(const QString& args);
// Reads an argument text into values (see above). TaskFolder must be set first.
void ParseTaskArguments(const QString& args, TTaskDialogValues& values);
