#pragma once
// The export of the settings file and every task file into one zip archive and the
// import back from it, so that a user can keep them on a removable drive, take them to
// another computer or restore them after problems. The windows around (the questions,
// the folder and file choice, the message boxes) show the texts these calls return.
// Main thread only (the zip workers wait with the event loop running).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TGlobalSettings;
struct TProgramState;

// One text for the user, in the order they are to be shown.
struct TArchiveMessage {
  enum class TKind { kInformation, kError, kList };
  TKind kind = TKind::kInformation;
  // The message; for kList the status line below the list.
  QString text;
  // kList: the heading and the list's lines.
  QString heading;
  QStringList lines;

  friend bool operator==(const TArchiveMessage&, const TArchiveMessage&) = default;
};

struct TArchiveResult {
  int count = 0;      // task files written into the archive or into the task folder
  QString errorText;  // the archive error's text; empty when none occurred
  QList<TArchiveMessage> messages;
};

// The default name of the archive in the chosen folder.
inline constexpr char kExportArchiveName[] = "KvSave.zip";
// The task files that are exported, in this order.
inline constexpr char kExportTaskMasks[] = "*.buj;*.rsj;*.vfj;*.cuj;*.dbj";

// Writes zipName: first iniName under its own name, then the files of taskFolder (not
// of its subfolders) matching kExportTaskMasks as "Tasks/<name>", compressed, without
// password. The archive is written to a new file of mode 0600 beside zipName and put
// in its place only when complete: an archive error leaves an existing zipName as it
// was. A task file that cannot be added is listed and the others go on.
TArchiveResult WriteExportArchive(const QString& zipName, const QString& iniName,
                                  const QString& taskFolder);

// The file name in the task folder that an archive entry named entryName imports to:
// the part after the last "/" or "\"; empty (the entry is refused) for an absolute
// name, a name that climbs out with "..", and a base name that is empty, "." or "..".
QString ImportTaskName(const QString& entryName);

// Reads zipName. With importPrefs the first entry must be an ".ini" file: it replaces
// the settings file settings.IniName and the settings are loaded again (the task
// folder may change with them); otherwise nothing is imported. Then every later entry
// whose name begins with "Tasks" (any case) replaces the task file of its
// ImportTaskName in state.TaskFolder; refused names are skipped, and a task file
// written later than its archive entry is replaced only when replaceNewer (given its
// name) says so (no question: it stays). Each file is written
// beside its target and renamed over it only when complete. With importPrefs the
// settings are read once more at the end, so that the task lists keep the entries
// whose files the import brought. An archive error ends the import; what was
// imported before stays.
using TReplaceQuestion = std::function<bool(const QString& taskFile)>;
TArchiveResult ReadImportArchive(const QString& zipName, bool importPrefs,
                                 TGlobalSettings& settings, TProgramState& state,
                                 const TReplaceQuestion& replaceNewer = {});
