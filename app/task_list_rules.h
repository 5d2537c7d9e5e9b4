#pragma once
// The rules of the main window's task lists ("My backup tasks" with its comment lines,
// and the restore, verify and clean-up lists): how an entry names its task file, where
// a file is put, how selected entries move, sort and go. The lists are TTaskList
// (app/global_settings.h), a marked entry being a comment line. The window only shows
// the list and passes rows; these routines change it. Pure; any thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/global_settings.h"

// The text a task file is listed under: relative to taskFolder (with trailing "/")
// when it lies in it or below, else the full name.
QString TaskListName(const QString& path, const QString& taskFolder);

// Puts name (a task file's list text) into list: inserted at index (at the top for a
// negative index or one past the end is appended) when it is not listed yet
// (compared exactly, as the file system compares names); moved to the top when it is listed, index
// is negative and it is not the first; otherwise left where it is. Returns the row where it stands.
int AddTaskToList(TTaskList& list, const QString& name, int index);

// Moves the entries at rows (any order) one up or down as a block: each is exchanged
// with its neighbour unless it stands at the edge or against an entry that stayed, so
// that a block stops at the end of the list. Returns the rows where they now stand,
// in the order they were moved (top to bottom for up, bottom to top for down).
QList<int> MoveTaskEntries(TTaskList& list, const QList<int>& rows, bool up);

// Sorts each run of entries between comment lines without regard to case; comment
// lines keep their rows.
void SortTaskBlocks(TTaskList& list);

// Removes the entries at rows; the row of the entry that takes the first removed
// one's place (the new last row when that is past the end); -1 when the list is empty.
int RemoveTaskEntries(TTaskList& list, const QList<int>& rows);

// The most tasks of a kind that the tray menu lists.
inline constexpr int kToolHistoryLength = 25;
// The list texts of the entries that are not comment lines, in their order.
QStringList TaskNamesOf(const TTaskList& list);
// A restore, verify or clean-up list as its tools page shows it: its first
// kToolHistoryLength tasks in their order, without comment lines and without a later
// repeat of a listed name (compared exactly). The tray's history of the kind is made
// from the same list, so both show the same tasks. True when the list changed.
bool CutToolTaskList(TTaskList& list);

// The row of the first entry that is not a comment, or -1.
int FirstTaskRow(const TTaskList& list);
// The row listing path (its list text compared exactly), or -1.
int RowOfTask(const TTaskList& list, const QString& path, const QString& taskFolder);

// Why a listed task file cannot be shown: empty when it can be read; else "Task file
// not found" or "Task file cannot be read" (translated). A listed task whose file went
// stays in its list, greyed with this reason, until the user removes it.
QString TaskFileProblem(const QString& path);

// Where a file dialog about the current task starts: the folder of current when that
// folder exists, else fallback.
QString StartFolderOf(const QString& current, const QString& fallback);

// The backup task files among files that an automatic schedule starts, each once: they
// cannot be deleted while a schedule names them (restore, verify and clean-up task
// files are never held back).
QStringList ScheduledBackupTasks(const QStringList& files, const std::vector<TAutoTask>& slots);
