#pragma once
// The command line of korvane: options written "-word" or "/word", values after a
// colon ("-ini:/home/me/k.ini"), task files, "#" for all automatic tasks and "#n"
// for automatic task n, and option files "@name" that hold further options.
//
// The options and their order are the table of foundation/command_options.h: any
// leading part of an option word names it and the first match wins, so "-s" is
// "sched" and "-e" is "edit". A word that matches no option is kept in UnknownOptions.
//
// A parameter that starts with "-" is always an option. One that starts with "/"
// is an option only when the word up to its first ":" holds no further "/" and
// names an option (IsOptionParam); otherwise it is a path ("/home/me/task.buj",
// "/" alone). Everything the suite writes itself uses "-".
//
// Parsing is pure apart from the option files it reads and the random source of
// random delays; it runs on the main thread at start-up.
#include <QString>
#include <QStringList>
#include <functional>

#include "foundation/command_options.h"
#include "foundation/date_time.h"
#include "foundation/settings_types.h"
#include "foundation/thread_priority.h"
#include "task/time_period.h"

// The values that the command line sets, with their defaults for a start without
// options.
struct TCommandLine {
  QString CmdTasks;  // task files, "#" or "#n"; comma-separated, quoted when needed
  // Option words that name no option ("froce"), and options whose value names none of
  // its kinds ("mode:weekly", written with the option's keyword); a start with any of
  // them ends before anything runs, each named by UnknownOptionMessage.
  QStringList UnknownOptions;
  bool IsPortable = false;
  QString IniName;   // settings file
  QString DirName;   // task folder
  QString LDir;      // log folder
  QString TDir;      // temporary folder
  QString SubDir;    // backup sub-folder
  QString SDir;      // replacement source folder (one-click backup of a folder)
  QString AltZip;    // zip name
  QString ReplSDrv;  // replacement source drive
  QString User;
  QString Pwd;
  TDownMode LogOffMode = TDownMode::dmNone;
  bool LockDown = false;  // lock the session before the runs
  TSuspendMode SuspendMode = TSuspendMode::smNone;
  TThreadPriority BuThPr = TThreadPriority::tpNormal;
  int StartDelay = 0;  // seconds
  QString TimeSlot;    // the text of "timeslot" / "gap", read by ParseTimeSpan
  bool TimeSlotGiven = false;
  TStatusStyle StatusStyle = TStatusStyle::ssDefault;
  int Wt = -1;              // wait time of timed prompts; -1 = not given
  int KvInstance = 0;       // number of a parallel child instance
  int BuM = 0;              // backup mode: 1 full, 2 differential, 3 incremental, 0 as in the task
  int Pm = -1;              // log mode; -1 = not given
  bool AllowAction = true;  // after-run actions allowed
  int NoActionOnError = 0;  // exit codes that suppress after-run actions (bit mask)
  bool DoEdit = false;
  TInteraction InterActiveMode = TInteraction::iaNone;
  bool NoSplash = false;
  bool SoundOn = true;
  bool UpdateCheck = true;
  bool UseDarkMode = false;
  bool StayRun = false;
  bool NoAutoMenu = false;
  bool BuParallel = false;
  bool DelTemp = true;
  bool ResetForm = false;
  bool NoScale = false;
  int StartedBy = 0;  // 0 none, 1 scheduler, 2 Pellusk, 3 KvStarter, 4 KvPlaner, 5 KvMon
  // The start kinds; at most one is set, the last on the command line wins, except
  // that "force" beside "clean", "verify" or "restore" keeps the tool's kind and only
  // sets ForceGiven (the tool task runs without its dialog).
  bool ForceGiven = false;
  bool StartTask = false;   // auto
  bool ProtTask = false;    // showlog
  bool ForceTask = false;   // force
  bool CleanTask = false;   // clean
  bool VerifyTask = false;  // verify
  bool RestTask = false;    // restore
};

// Base name of the settings file ("Korvane.ini") and of the files beside it.
inline constexpr const char* kSettingsBaseName = "Korvane";

// Reads option files. The message about a missing file is given once per reader,
// although the pre-scan and the full parse both read the same files.
class TOptionFileReader final {
 public:
  // programDir (with trailing "/") is where relative names are also looked for;
  // report receives the message for a missing file.
  TOptionFileReader(QString programDir, std::function<void(const QString&)> report);

  // The options of the file joined by "|": each line is cut at its first ";" (the
  // rest is a comment) and trimmed, empty lines are dropped. A relative name that
  // does not exist is looked for in the program folder. A missing file gives an
  // empty text, the message (once) and sets MissingFile.
  QString Read(const QString& fileName);

  // The first option file that could not be found (full name); empty when none.
  const QString& MissingFile() const { return m_missing; }

 private:
  QString m_programDir;
  std::function<void(const QString&)> m_report;
  bool m_messageArmed = true;
  QString m_missing;
};

// Random numbers for random delays: a value from 1 to n.
using TRandomRange = std::function<int(int n)>;

// Sets the fields that one parameter names. An empty parameter does nothing; a
// parameter that is not an option is added to CmdTasks.
void ParseOption(TCommandLine& cmd, const QString& param, const TRandomRange& random);

// Parses the program parameters in order; "@name" parameters are read with reader
// and each of their options parsed. Stops and returns false, leaving cmd as it was,
// when an option file is missing.
bool ParseCommandLine(TCommandLine& cmd, const QStringList& params, TOptionFileReader& reader,
                      const TRandomRange& random);

// Seconds of a start delay: leading digits n, then within the next two characters
// "M" for minutes and "R" for a random delay from 1 to n (1 when n is 0):
// "30" 30, "5M" 300, "10R" 1..10, "2MR" 1..120. Never negative.
int ParseDelay(const QString& text, const TRandomRange& random);

// The time slot of a "timeslot" value; today is the current date (whole days).
// Defaults (also for an empty text): Mode tmOff, trModify, Days 1, DayTime 06:00,
// Dat1 yesterday, Dat2 today. A leading "C" (creation times) or "B" (both) chooses the
// time stamp; then "+date" newer, "-date" older, "Dn" the last n days, "On" older than
// n days, "Tdate" today from that date, "U" since the last backup, "date" one day,
// "date?date" a span (any one character between); dates are YYYYMMDD. A text that
// cannot be read gives tmError; any other first letter tmPrompt (ask at run time).
TTimePeriod ParseTimeSpan(const QString& text, TDateTime today);

// The line that names an entry of UnknownOptions with what is accepted in its place:
// every option for an unknown option word, the option's keywords for an unknown value.
QString UnknownOptionMessage(const QString& entry);

// Appends a task parameter to a comma-separated task list; a name that holds a
// blank, a comma or a double quote is written in double quotes (inner ones doubled).
void AppendTaskName(QString& tasks, const QString& name);
// The entries of a task list, unquoted.
QStringList SplitTaskList(const QString& tasks);

// The option list that "--help" prints.
QString CommandLineHelpText();
