#pragma once
// How the programs of the suite start korvane: kvplaner and kvmon for a task of their
// job folder, korvane itself for runs side by side. One place finds the program, names
// the task file and starts it from an argument vector without a shell, standard input
// from /dev/null and both outputs the caller's. Main thread.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/child_process.h"

// The korvane to start: the running program when it is korvane, else the one that
// LocateMainProgram finds (beside the running program, else the machine's "Program"
// value); empty when there is none.
QString KorvaneExecutable();
// The message for a korvane that is not there: '"korvane" not found on this system!'.
QString KorvaneNotFoundText();

// The argument that names the task file task: its absolute path, a relative name taken
// in jobDir (the current folder when jobDir is empty). An absolute path begins with "/",
// so no task name can pass for an option.
QString KorvaneTaskArgument(const QString& task, const QString& jobDir);

// Starts program (KorvaneExecutable's result) with the argument vector args, names of
// files through the lossless name codec. Null, with error set to the Windows error code
// of the reason (platform/win_error.h), when it cannot start; an empty program starts
// nothing (file not found) rather than a program of that name on PATH.
std::unique_ptr<TChildProcess> StartKorvane(const QString& program, const QStringList& args,
                                            std::uint32_t& error);
