#pragma once
// The pre-scan of the command line, made before anything else at start-up: it
// decides whether this start is a batch start, an automatic start, names a
// settings file, edits a task, acts on the computer after the runs or asks for a
// restart with administrator rights. Batch starts never take part in the
// single-instance hand-over. Main thread, start-up only.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "app/command_line.h"
#include "foundation/command_options.h"

// Adds the flag that one parameter sets (the start flags of its option, kStartBatch
// ... kStartElevate in foundation/command_options.h) and returns the parameter to pass
// on to an elevated restart (empty for "elevate" itself). The pre-scan passes over
// the options without start flags: "-s" counts as showlog here.
QString ScanStartParam(const QString& param, std::uint8_t& flags);

// The start flags of all parameters in order; the options of "@file" parameters are
// read with reader and scanned one by one. params receives the parameters for an
// elevated restart: option files expanded, "elevate" left out.
std::uint8_t ScanStartParams(const QStringList& args, TOptionFileReader& reader,
                             QStringList& params);

// The first parameter that is neither an option nor an option file; empty when none.
QString GetFirstTaskParam(const QStringList& args);

// The title of the start dialog of a later start: the program's internal name, a blank
// and its file version without the last dotted part ("Korvane 6.4.2"). Without a
// version block of the program the name is "Korvane" and the version is the built-in one.
QString GetStartTitle();
// GetStartTitle for a version block of name and version (empty: not in the block).
QString StartTitleOf(const QString& name, const QString& version);

// The start that runs a task file of the given kind, by its extension (any case):
// oiForce for ".buj", oiRestore ".rsj", oiVerify ".vfj", oiClean ".cuj"; false for any
// other name, which the start itself resolves.
bool StartOfTaskFile(const QString& name, TOptionId& start);

// The line that names the first of the tasks (a task list of TCommandLine::CmdTasks)
// that the start of cmd (force, restore, verify, clean) does not run, with the start
// that runs it; empty when every task fits or the start is none of these.
QString WrongStartMessage(const TCommandLine& cmd);
