#pragma once
// The choice of the default backup task, which a one-click backup of a folder runs:
// the file dialog "Select default backup task" for backup task files, starting in
// the folder of the task given (where that folder exists, else in the task folder)
// with its name preset. Used by the preferences and by a run that finds no default
// task. Main thread.
#include <QString>

// True and the chosen file in task when one was chosen; task unchanged otherwise.
bool GetDefaultTask(const QString& taskFolder, QString& task);
