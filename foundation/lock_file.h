#pragma once
// The lock file "Korvane.lock" in the settings folder marks a backup in progress.
// The run creates it after its checks and releases it on every way out; a file
// found at the next automatic start was left by a run that did not end (a crash or
// a power cut), and its content names the task so that the user can run it again.
//
// A live lock is never taken away: its owner holds a lock on the file for as long
// as it lives (platform/lock_file_handle.h), and only a file without a live owner
// is read and removed. The content is the owner text as UTF-16LE without
// byte-order mark or terminator.
//
// One lock per process: the path and the handle are program-wide. Call from the
// main thread.
#include <QString>

#include "foundation/date_time.h"

inline constexpr const char* kLockFileName = "Korvane.lock";

// Path of the lock file last created or read; empty before.
extern QString LockFilePath;
// The number of this run among runs started side by side (-xinst:n, from 1): its lock
// file is then "Korvane-<n>.lock", so that each holds its own. 0: "Korvane.lock".
extern int LockFileInstance;

// Creates Folder + "Korvane.lock" (Folder ends with "/"; "Korvane-<n>.lock" for
// LockFileInstance n) holding Owner and locks it.
// False when the file exists (a live run holds it, or a stale one waits to be
// read) or cannot be created, written or locked; then nothing is left behind.
bool CreateLockFile(const QString& Folder, const QString& Owner);

// Removes the held lock file and drops its lock. Nothing when none is held.
void ReleaseLockFile();

// Looks for a lock file left by a run that did not end: "Korvane.lock" first, then
// those of runs side by side in name order. True when one was found
// without a live owner: Owner then holds its text and Time its last modification
// (local time), and the file is removed. False otherwise, with Owner empty and
// Time the current local time; a file of a live owner stays untouched.
bool ReadLockFile(const QString& Folder, QString& Owner, TDateTime& Time);

// True when Folder holds the lock file of this run (LockFileInstance).
bool LockFileExists(const QString& Folder);
