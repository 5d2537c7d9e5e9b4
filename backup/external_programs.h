#pragma once
// The programs a backup task runs before and after its run: the placeholders of
// their command lines, how a program file is found and started, the wait with its
// time limit, the judgement of the exit code and the "  ### " lines of the task log.
//
// A command is split into its fields first and each field is expanded on its own,
// in one pass, so that a placeholder value (a folder name such as "a;touch x", a
// password with blanks or "%") stays one argument and is never read as a further
// placeholder. The program starts from that argument vector without a shell; a
// script starts through the interpreter its "#!" line names.
//
// The password of "%password%" is asked for each time the program starts and is put
// only into the argument vector: every log line, message and display form shows the
// prompt text in its place.
//
// UI thread only. The wait lets the event loop run when the program has no time
// limit; CancelProgram, called from an event meanwhile, ends that wait.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "backup/program_outcome.h"
#include "foundation/settings_types.h"
#include "task/external_prog.h"

class IRunUi;
class TBackupRun;
class TTaskLog;

// The values of a command's placeholders, read from the run when a program starts.
struct TProgramContext {
  QString TaskName;             // "%taskname%": the task file being run
  QString Destination;          // "%dest%": the run's destination, a volume label resolved
  QString ZipName;              // "%zipname%": the zip archive of zip layouts, else empty
  QString TaskFolder;           // "%taskdir%" and the working folder of the programs
  QString ProgramFolder;        // "%progpath%"
  QString SystemFolder;         // "%sysdir%"
  QString UserName;             // "%username%"
  QString LogFile;              // "%logfile%": the task log in use
  QDateTime Now;                // the moment of the date and time placeholders
  bool HiddenCommands = false;  // the task keeps its commands protected: the log
                                // shows "Hidden command line" instead
};

// How a program file is started, by its extension.
enum class TProgramKind {
  pkProgram = 0,      // a program, or a script with its "#!" line
  pkShellScript = 1,  // ".sh": a script of the command interpreter
  pkScriptHost = 2,   // ".vbs": no script host exists here; it cannot be run
  pkPowerShell = 3,   // ".ps1": run by "pwsh"
  pkShortcut = 4,     // ".desktop" or ".lnk" (read as ".desktop"): a launcher
};

struct TProgramFile {
  bool Exists = false;
  bool Console = false;  // a console program (or a script whose interpreter is one)
  TProgramKind Kind = TProgramKind::pkProgram;
  QString Path;  // the absolute path found; empty when it does not exist
};

// Finds the program of a command line's first field (ProgramField, expanded). An
// absolute path is taken as it is. A program (kind 0) is looked for in
// programFolder, then, for a name without "/", on PATH, then in taskFolder; every
// other kind only in taskFolder. A shortcut exists when its ".desktop" file does.
TProgramFile CheckExternalProgram(const QString& ProgramField, const QString& taskFolder,
                                  const QString& programFolder);

// Runs the programs before and after a backup. It writes its own log lines ("  ### ")
// through the run's log and never throws.
class IExternalPrograms {
 public:
  virtual ~IExternalPrograms() = default;
  // status: -1 before the backup, else the run state passed to "%status%".
  virtual TProgramOutcome RunExternalProgram(const TExternalProg& prog, TInteraction mode,
                                             int status) = 0;
  // The command for display with its placeholders expanded ("%password%" shown as
  // its prompt), status empty before the backup.
  virtual QString ExpandProgramPlaceholders(const QString& command, const QString& status) = 0;
  // Ends the program that is running (the progress window's cancel).
  virtual void CancelProgram() = 0;
};

class TExternalPrograms final : public IExternalPrograms {
 public:
  // log and ui must outlive the object; context gives the placeholder values each
  // time a program starts or a command is displayed.
  TExternalPrograms(TTaskLog& log, IRunUi& ui, std::function<TProgramContext()> context);

  // See IExternalPrograms. The time limit is bits 0-11 of Wait in seconds (0: until
  // the program ends, cancellable); bit 12 gives a console program its own output
  // (ours) and ends it after a time-out; bit 14 accepts a time-out; bit 15 starts the
  // program with administrator rights ("pkexec") unless we have them already.
  // Messages and questions are put to the user only in iaPrompt and iaErrorPrompt;
  // in the quiet modes a command with "%password%" does not run (status 2, with a
  // log line saying why).
  TProgramOutcome RunExternalProgram(const TExternalProg& prog, TInteraction mode,
                                     int status) override;
  QString ExpandProgramPlaceholders(const QString& command, const QString& status) override;
  void CancelProgram() override;

 private:
  // Starts the program of fields (expanded, first the program) and waits for it;
  // the result of the process-execution routines.
  std::uint32_t StartAndWait(const TProgramFile& file, const QStringList& fields,
                             std::uint32_t wait, const QString& workDir);

  TTaskLog& m_log;
  IRunUi& m_ui;
  std::function<TProgramContext()> m_context;
};

// The programs of a run with the run's values: what TBackupRun uses unless it is
// given others.
std::unique_ptr<IExternalPrograms> MakeExternalPrograms(TBackupRun& run);
