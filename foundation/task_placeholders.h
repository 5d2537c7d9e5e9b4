#pragma once
// Names that tasks resolve when a run starts: the task placeholders of log and zip names,
// environment variables, the log file of a task, and task file paths.
//
// What the expansions read from outside (the program-wide state, the mounted volumes and
// the clock) comes in a TNameContext, whose defaults are the running program's; tests fix
// them. Nothing here asks the user or throws. Call from the thread that owns the program
// state (the UI thread) unless the state is a private copy.
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "foundation/program_state.h"
#include "platform/volume_system.h"

struct TNameContext {
  const TProgramState* state = &ProgramState();
  const IVolumeSystem* volumes = &DefaultVolumeSystem();
  QDateTime now = QDateTime::currentDateTime();
};

// A placeholder of log and zip names and its value for a destination.
struct TTaskPlaceholder {
  QStringView placeholder;
  QString (*value)(const QString& destination, const TNameContext& context);
};

// The placeholders of log and zip names, in the order they are replaced.
extern const std::array<TTaskPlaceholder, 10> TaskPlaceholders;

// text with the task placeholders replaced (without regard to case, every occurrence):
// date "yyyy-mm-dd", time "hhnnss", ISO year and week "yyyy-ww", year and month
// "yyyy-mm", year, user, computer, the destination text, its drive (the mount point of
// its volume, empty for the root; "//server/share"; ":LABEL:"), and its volume label
// (empty when there is none or the medium is not mounted).
QString ExpandTaskPlaceholders(const QString& text, const QString& destination,
                               const TNameContext& context = {});

// Every "%volume%" becomes volume; each "%evar(NAME)%" whose environment variable has a
// value becomes that value; then the date placeholders are expanded with counter.
QString ReplaceVolumePlaceholders(const QString& text, const QString& volume, std::int64_t counter,
                                  const TNameContext& context = {});

// The value of the environment variable named between "(" and the next ")"; empty when
// there are no parentheses.
QString GetEnvVarOfPlaceholder(const QString& placeholder);

// Each "%NAME%" whose environment variable has a value is replaced by it; the others
// stay as written, and a "%" without a closing one ends the scan.
QString ExpandEnvVars(const QString& text);

// The log file of a run: empty for an empty logName, or when it holds "%taskname%" and
// there is no task file; "%taskname%" is the task file's name without folder and
// extension. A name that begins with "%dest%" takes the destination resolved from its
// volume-label form, or is the program's log file when that medium is not mounted. With
// addFolder a relative name is put into the log folder.
QString ExpandLogName(const QString& logName, const QString& taskFile, const QString& destination,
                      bool addFolder, const TNameContext& context = {});
QString ExpandLogName1(const QString& logName, const QString& taskFile,
                       const TNameContext& context = {});
QString ExpandLogName2(const QString& logName, const QString& taskFile, const QString& destination,
                       const TNameContext& context = {});
QString ExpandLogName3(const QString& logName, const QString& taskFile, bool addFolder,
                       const TNameContext& context = {});

// The log file of a backup task file, from the keys LogName and Destination of [Global],
// Volume of [Dir000] and BackupCount; the program's log file when the task file is
// missing, unreadable or names none.
QString GetTaskLogName(const QString& taskFile, const TNameContext& context = {});
// The log file named by LogName of section in a task file; the program's log file when
// the file is missing or the name is empty.
QString GetTaskLogNameOfSection(const QString& section, const QString& taskFile,
                                const TNameContext& context = {});

// The configured log folder, else the settings folder, else the user's application-data
// folder; with a trailing "/".
QString GetLogFolder(const TProgramState& state = ProgramState());

// Empty for an empty name; else name with its folder placeholders expanded, made absolute
// against the task folder, with "." + extension added unless it has that extension.
QString MakeTaskPath(const QString& name, const QString& extension,
                     const TProgramState& state = ProgramState());

// "KV-Zip-%date%"
QString DefaultZipName();
