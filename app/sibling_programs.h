#pragma once
// The suite's other programs as the main window's utilities menu starts them: kvplaner
// for backup schedules, kvrestore on the current backup task's destination (its
// folder or its zip archive), kvmon for real-time backups. Each starts from its file
// in the program folder with an argument vector (no shell). Pure; any thread.
#include <QString>
#include <QStringList>

enum class TSibling { kPlaner, kRestoreFiles, kRestoreZip, kMonitor };

struct TSiblingStart {
  QString program;   // the program file
  QStringList args;  // its arguments, each one word
};

// What starts sibling: programDir (with trailing "/") holds the programs; destination
// is the current backup task's destination text as the backup page shows it, ftp
// whether it is an FTP server; zipName the task's archive name for kRestoreZip (empty
// when the task writes no single archive or its name holds a placeholder).
TSiblingStart SiblingStart(TSibling sibling, const QString& programDir, const QString& destination,
                           bool ftp, const QString& zipName);

// The archive name of a backup task file for kRestoreZip: ZipName of [Global] when
// DestMode is above 3 and the name holds no "%", else empty; folder receives its
// Destination cut before its first placeholder.
QString RestoreZipOfTask(const QString& taskFile, QString& folder);
