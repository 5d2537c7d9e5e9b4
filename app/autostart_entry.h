#pragma once
// The autostart entry: a desktop entry "korvane.desktop" in the user's autostart
// folder that runs "korvane -auto" at log-on, so that the automatic schedules and
// "Keep running in background" work without the user arranging anything. It names the
// program by its absolute path; the arguments are quoted as desktop entries require.
// It never asks for administrator rights: a question at every log-on would stand in
// the way of the desktop's start. UI thread or any thread alike (files only).
#include <QString>

// What the entry's state asks for.
enum class TAutostartStep { kLeave, kDelete, kWrite };

// The decision: nothing when the start said "-disable"; removed when no slot is active
// and the program is not to stay in the background; written when it is missing or
// unreadable or runs another program (its arguments are not compared); else left.
TAutostartStep DecideAutostart(bool disabled, bool autoActive, bool keepInBackground, bool readable,
                               const QString& entryTarget, const QString& program);

// "-auto", with "-stay" when only "Keep running in background" asks for the start.
QString AutostartArguments(bool autoActive);

// The entry's file in folder (the autostart folder).
QString AutostartEntryName(const QString& folder);

// Brings the entry in folder up to date for program (an absolute path), with workDir
// as its working folder. Nothing when folder is empty. Returns the step taken; a file
// that could not be written or removed is logged.
TAutostartStep UpdateAutostartShortcut(const QString& folder, const QString& program,
                                       const QString& workDir, bool disabled, bool autoActive,
                                       bool keepInBackground);
