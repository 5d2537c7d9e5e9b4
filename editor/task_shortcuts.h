#pragma once
// The desktop shortcuts that the editor makes for backup tasks: their names, their
// descriptions, the command lines they start korvane with, and the automatic schedules
// offered in place of the task. Pure; any thread.
#include <QString>
#include <QStringList>
#include <vector>

class TAutoTask;

// "Kv-Bu-" and the name of the first task file without folder and extension.
QString TaskShortcutName(const QStringList& taskFiles);
// "Backup: " and the names of the task files without extension, separated by ", ".
QString TaskShortcutDescription(const QStringList& taskFiles);
// The arguments of a shortcut for one task: the task file in double quotes (its own
// quotes doubled), or "#" and the number of the automatic schedule when autoTask is 1
// or more; then " -force" and options (which start with their blanks).
QString TaskShortcutArguments(const QString& taskFile, int autoTask, const QString& options);
// The arguments of a shortcut for several tasks: each in double quotes, separated by
// blanks, then " -f" and options.
QString MultiShortcutArguments(const QStringList& taskFiles, const QString& options);
// The automatic schedules offered by the shortcut dialog: for each slot that holds a
// task, its number from 1, ": " and the task name, quoted and separated by ",".
QString AutoTaskItems(const std::vector<TAutoTask>& slots);
