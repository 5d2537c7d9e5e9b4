#pragma once
// What the synchronisation of a backup destination does with each entry of one
// destination folder: it stays, it goes (deleted, moved to the trash or kept as a
// synchronisation copy by the caller), or the synchronisation enters it. The decision
// reads no disk: it is a function of the two folder listings, the task and where the
// folder lies, so that every rule can be checked by a table.
//
// A destination entry is judged by the names the backup gives to the entries of the
// source folder now (case change, character replacement, the method's extension),
// compared exactly. No source name is worked out backwards from a destination name,
// so that a copy under a changed name is never taken for an orphan and deleted after
// every backup that wrote it.
//
// What stays whatever the mode says: the timestamp file, the shadow-copy document and
// link files; security folders (by their prefixes); at the root of a mounted file
// system "lost+found", ".Trash" and ".Trash-<uid>"; every entry whose name a source
// entry of unknown kind could give; and, in modes 2 and 3, what the selection keeps.
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "foundation/file_info.h"
#include "task/backup_task.h"
#include "task/sec_naming.h"

// One entry of a folder listing as the synchronisation sees it.
struct TSyncEntry {
  QString Name;
  bool IsDir = false;      // a folder (a link to one only with LinkToDir)
  bool IsLink = false;     // a symbolic link, never followed
  bool LinkToDir = false;  // a link whose target is a folder
  bool Unknown = false;    // its kind could not be read
  TFileInfo Info;          // size, times and attributes of a file
};

enum class TSyncAction : std::uint8_t {
  saStays,
  saGoes,    // a file or link is removed; a folder is handled as orphaned
  saEnters,  // a folder whose source exists: synchronised in turn
};

enum class TSyncReason : std::uint8_t {
  srProgramFile,     // timestamp file, shadow-copy document or link file
  srSecurityFolder,  // a security folder, by its prefix
  srSystemFolder,    // lost+found or a trash at a mount root
  srSecurityCopy,    // a backup security copy of an existing source, or a sync copy
  srSourceUnknown,   // a source entry of that name could not be examined
  srSourceExists,    // the backup writes this name now
  srSourceMissing,   // no source entry gives this name
  srStaleForm,       // the source exists, but is now stored in another form
  srNotSelected,     // mode 3: the selection leaves it out
  srRetained,        // mode 2: outside the selection, kept
  srDeleteAll,       // mode 3 with included folders: files of the entry's root folder
};

struct TSyncVerdict {
  TSyncAction Action = TSyncAction::saStays;
  TSyncReason Reason = TSyncReason::srSourceExists;
  QString SourceName;         // the source entry's name, where one was found
  QString Ext;                // the method's extension of a destination file ("" or ".gz" ...)
  bool Selected = false;      // saEnters: the folder counts as selected
  bool OrphanIfLeaf = false;  // saEnters: handled as orphaned afterwards when it holds
                              // no folders (mode 3, not selected)
};

// Where the destination folder lies and how it was reached.
struct TSyncFolder {
  QString SourceDir;            // the source folder it mirrors (full path)
  bool IsRoot = false;          // the source-folder entry's own folder
  bool ParentSelected = false;  // the selected flag handed down
  bool DeleteAll = false;       // every file goes (an orphaned branch)
  bool AtMountRoot = false;     // the folder is the root of a mounted file system
};

// Whether the selection rules (file type, name filter, and for an existing source its
// date, size and attributes) take a file; info is null when no source exists.
using TSyncSelect = std::function<bool(const QString& name, const TFileInfo* info)>;

// The names the backup writes for the entries of one source folder.
class TSyncSources final {
 public:
  // encrypted: the run writes encrypted copies.
  TSyncSources(const QList<TSyncEntry>& sources, const TBackupTask& task, bool encrypted);

  // The destination name of a source file and its method's extension.
  static QString FileNameOf(const QString& name, const TBackupTask& task);
  static QString ExtOf(const QString& name, const TBackupTask& task, bool encrypted);
  // The destination name of a source folder.
  static QString FolderNameOf(const QString& name, const TBackupTask& task);

  const QList<TSyncEntry>& Entries() const { return m_entries; }
  // The source of the destination file name in its present form; -1 when none.
  int CurrentFile(const QString& destName) const { return m_current.value(destName, -1); }
  // The source whose destination name in any form is destName; -1 when none.
  int AnyForm(const QString& destName) const { return m_anyForm.value(destName, -1); }
  // The source folder of a destination folder name; -1 when none.
  int Folder(const QString& destName) const { return m_folders.value(destName, -1); }
  // True when an entry of unknown kind could give destName.
  bool MayBeUnknown(const QString& destName) const { return m_unknown.contains(destName); }

 private:
  QList<TSyncEntry> m_entries;
  QHash<QString, int> m_current;
  QHash<QString, int> m_anyForm;
  QHash<QString, int> m_folders;
  QHash<QString, int> m_unknown;
};

// The decision for one destination entry (file, link or folder) of the folder that
// mirrors folder.SourceDir for the source-folder entry.
TSyncVerdict DecideSyncEntry(const TSyncEntry& dest, const TSyncSources& sources,
                             const TSyncFolder& folder, const TBackupTask& task,
                             const TExtensionList& entry, const TSyncSelect& select,
                             const TKvSecCopySettings& defaults = ProgramSecCopySettings());

// The backup extension that a destination file name carries under the task (".zip",
// ".gze", ".gz", ".enc" or "").
QString SyncBackupExt(const QString& destName, const TBackupTask& task);

// True when a destination folder name is that of a security folder of the task.
bool IsSecurityFolderName(const QString& name, const TBackupTask& task,
                          const TKvSecCopySettings& defaults = ProgramSecCopySettings());

// True when another selected source folder of the task is backed up into the same
// destination folder as the source folder at index (all into one folder, or two
// folders of the same name in the layout by last folder name): a synchronisation of
// either would take the other's copies for orphans.
bool SharesDestFolder(const TBackupTask& task, std::size_t index);
