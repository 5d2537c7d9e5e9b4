#pragma once
// What the tools page shows of a selected restore, verify or clean-up task, read from
// its task file: its name, where it reads from and writes to, the kind of source and
// the lines of its selection (age, filter, overwrite, subject, file types,
// synchronisation). Pure but for reading the one file; UI thread.
#include <QDate>
#include <QString>

class TMemIniFile;

enum class TToolKind { kRestore = 0, kVerify = 1, kCleanup = 2 };

// The extension ("rsj", "vfj", "cuj") and the task file's section of a kind.
QString ToolTaskExtension(TToolKind kind);
QString ToolTaskSection(TToolKind kind);

struct TToolTaskInfo {
  bool exists = false;
  QString name;        // file name without folder and extension
  QString from;        // restore and verify: the source; clean-up: the folder cleaned
  QString to;          // restore: the destination; verify: the original folder
  QString sourceKind;  // "Restore separated files from:" and its kin; empty for clean-up
  QString info;        // the selection's lines joined by CR LF
};

// The summary of the task file path; today stands in for a date that does not parse
// (twelve months before it).
TToolTaskInfo ReadToolTaskInfo(TToolKind kind, const QString& path, const QDate& today);

// The lines of the summary of one section of an open task file (testable without files).
TToolTaskInfo ToolTaskInfoOf(TToolKind kind, const TMemIniFile& ini, const QString& ftpUrl,
                             const QDate& today);
