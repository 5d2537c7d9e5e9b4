#pragma once
// The folder entry of the file managers' context menus: a desktop entry for folders
// ("inode/directory") that offers "Backup this folder using Korvane .." and starts
// "korvane -hide -dir:<folder>". The user's entry lives in his applications folder;
// one installed for the whole machine makes the user's choice moot. Files only; any
// thread.
#include <QString>

// The entry's file in an applications folder.
QString FolderContextEntryName(const QString& applicationsFolder);

// The text of the entry for program (an absolute path) under the shown title.
QString FolderContextEntryText(const QString& program, const QString& title);

// Writes (on) or removes (off) the entry in applicationsFolder; false when that fails.
bool SetContextMenu(bool on, const QString& applicationsFolder, const QString& program,
                    const QString& title);
