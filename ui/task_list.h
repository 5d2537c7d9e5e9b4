#pragma once
// The lists of task files that the windows show (recent tasks, the tasks of a
// schedule): each file is listed in the form relative to the task folder when it lies
// below it, so that a moved task folder takes its list along. Pure; any thread.
#include "ui/hist_entry.h"

// Adds the task file fileName to list in its form relative to taskFolder
// (MakeRelativePath) and returns the entry's index in list afterwards:
//  - not yet listed (names compare exactly, as file names do): inserted with object
//    at index, at the top when index is negative, at the end when index is past it;
//  - listed below the top and index negative: moved to the top, carrying object;
//  - otherwise the list stays as it is.
int AddTaskToList(THistEntries& list, const QString& taskFolder, const QString& fileName, int index,
                  const QVariant& object);
