/*
 * Decides whether a destination entry stays, goes or is entered. TSyncSources first hashes the
 * names the backup would write for each source entry; DecideSyncEntry then sends a destination
 * entry to the folder rules or the file rules, which look its name up in those tables. Both rule
 * sets are cascades: protected and unknown names return early, the lookup gives a first verdict,
 * and the mode and selection may then change it.
 */
#include "backup/sync_decision.h"

#include "foundation/destinations.h"
#include "foundation/path_utils.h"
#include "foundation/string_utils.h"
#include "task/selection_rules.h"

namespace {

// Every form in which a backup may have written a file, the plain one first.
const QString kForms[] = {QString(), QStringLiteral(".gz"), QStringLiteral(".gze"),
                          QStringLiteral(".zip"), QStringLiteral(".enc")};

TSyncVerdict Verdict(TSyncAction action, TSyncReason reason, const QString& source = {}) {
  TSyncVerdict v;
  v.Action = action;
  v.Reason = reason;
  v.SourceName = source;
  return v;
}

bool IsMountRootSystemFolder(const QString& name) {
  return name == QLatin1String("lost+found") || name == QLatin1String(".Trash") ||
         name.startsWith(QLatin1String(".Trash-"));
}

// The file's name without its backup extension, for the selection of a file whose
// source is gone (its type and name filter are all that can be judged).
QString SelectionNameOf(const QString& destName, const QString& ext) {
  return destName.left(destName.size() - ext.size());
}

// Modes 2 and 3 for a file: goes decides what the name rules alone say.
TSyncVerdict ApplySelection(TSyncVerdict v, bool selected, bool goes, const TSyncFolder& folder,
                            const TBackupTask& task, const TExtensionList& entry) {
  // Mode 3 overrides even a found source: an existing "b.log" goes when the selection leaves out
  // "*.log".
  if (task.SyncMode == 3 && !selected) {
    v.Action = TSyncAction::saGoes;
    v.Reason = TSyncReason::srNotSelected;
    return v;
  }
  // Orphans directly in the entry's own folder are kept when folders are included. Only mode 2
  // gets here with that combination, because DecideFile has already returned srDeleteAll for mode
  // 3.
  const bool rootOfIncluded = folder.IsRoot && entry.IncludeDirs;
  if (goes && selected && !rootOfIncluded) {
    v.Action = TSyncAction::saGoes;
  } else if (goes) {
    v.Action = TSyncAction::saStays;
    v.Reason = TSyncReason::srRetained;
  }
  return v;
}

TSyncVerdict DecideFile(const TSyncEntry& dest, const TSyncSources& sources,
                        const TSyncFolder& folder, const TBackupTask& task,
                        const TExtensionList& entry, const TSyncSelect& select,
                        const TKvSecCopySettings& defaults) {
  const QString& name = dest.Name;
  // These checks precede the DeleteAll rule, so program files and names of unknown sources survive
  // even in a branch that is being cleared.
  if (IsSkippedFile(true, name) || IsLinkMarker(name))
    return Verdict(TSyncAction::saStays, TSyncReason::srProgramFile);
  if (dest.Unknown || sources.MayBeUnknown(name))
    return Verdict(TSyncAction::saStays, TSyncReason::srSourceUnknown);
  const QString ext = SyncBackupExt(name, task);
  if (folder.DeleteAll || (task.SyncMode == 3 && entry.IncludeDirs && folder.IsRoot)) {
    TSyncVerdict v = Verdict(TSyncAction::saGoes, TSyncReason::srDeleteAll);
    v.Ext = ext;
    return v;
  }
  // The exact name is tried first, so a real source whose own name looks like a security copy is
  // matched as itself.
  int source = sources.CurrentFile(name);
  TSyncReason reason = TSyncReason::srSourceExists;
  // With the suffix "bak-#", "a.bak-1.txt" is looked up as "a.txt". Only the present form counts
  // here; if it is not found, the lookup below uses the name with its suffix again.
  if (source < 0 && task.BakFiles && HasSecSuffix(name, task.BakSec.FileSuffix, false)) {
    // A security copy of the backup belongs to the file it was made of.
    source = sources.CurrentFile(RemoveSecSuffix(name, task.BakSec.FileSuffix));
    if (source >= 0) reason = TSyncReason::srSecurityCopy;
  }
  if (source < 0) {
    // With compression on, a plain "a.txt" misses the present form "a.txt.gz" but is found here,
    // so it goes as stale and still carries its source's name.
    source = sources.AnyForm(name);
    reason = source >= 0 ? TSyncReason::srStaleForm : TSyncReason::srSourceMissing;
  }
  const bool goes = reason == TSyncReason::srStaleForm || reason == TSyncReason::srSourceMissing;
  TSyncVerdict v = Verdict(goes ? TSyncAction::saGoes : TSyncAction::saStays, reason);
  v.Ext = ext;
  const TSyncEntry* src = source >= 0 ? &sources.Entries()[source] : nullptr;
  if (src) v.SourceName = src->Name;
  if (task.SyncMode >= 2) {
    const bool selected =
        src ? select(src->Name, &src->Info) : select(SelectionNameOf(name, ext), nullptr);
    v = ApplySelection(v, selected, goes, folder, task, entry);
  }
  // This comes last because it rescues only files about to go, including those that mode 3 has
  // just rejected.
  if (v.Action == TSyncAction::saGoes && task.SyncFiles &&
      task.SyncSec.DirMode == TSecDirMode::sdNone &&
      !IsNotSyncSecCopy(name, task.SyncSec.FileSuffix, ext == QLatin1String(".zip"),
                        ext.startsWith(QLatin1String(".gz")), ext == QLatin1String(".enc"),
                        defaults)) {
    // A copy kept by an earlier synchronisation is not kept once more.
    v.Action = TSyncAction::saStays;
    v.Reason = TSyncReason::srSecurityCopy;
  }
  return v;
}

TSyncVerdict DecideFolder(const TSyncEntry& dest, const TSyncSources& sources,
                          const TSyncFolder& folder, const TBackupTask& task,
                          const TExtensionList& entry, const TKvSecCopySettings& defaults) {
  const QString& name = dest.Name;
  if (folder.AtMountRoot && IsMountRootSystemFolder(name))
    return Verdict(TSyncAction::saStays, TSyncReason::srSystemFolder);
  // A security folder normally has no source counterpart, so without this early return it would be
  // taken for an orphan.
  if (IsSecurityFolderName(name, task, defaults))
    return Verdict(TSyncAction::saStays, TSyncReason::srSecurityFolder);
  if (dest.Unknown || sources.MayBeUnknown(name))
    return Verdict(TSyncAction::saStays, TSyncReason::srSourceUnknown);
  const int index = sources.Folder(name);
  const TSyncEntry* src = index >= 0 ? &sources.Entries()[index] : nullptr;
  // A link to a folder counts as a source only when links are followed; otherwise the destination
  // folder is treated as orphaned.
  const bool exists = src && (!src->IsLink || task.UseJunctions);
  // SubDirList is searched by source path, so the source's spelling is used where one exists:
  // "Sub" stored as "sub" is still looked up as "Sub".
  const QString sourcePath = JoinPath(folder.SourceDir, src ? src->Name : name);
  TSyncVerdict v =
      Verdict(TSyncAction::saGoes, TSyncReason::srSourceMissing, src ? src->Name : QString());
  if (exists) {
    v.Action = TSyncAction::saEnters;
    v.Reason = TSyncReason::srSourceExists;
    v.Selected = true;
  }
  if (task.SyncMode < 2) return v;
  const bool listed = entry.SubDirList.Contains(sourcePath);
  if (entry.IncludeDirs) {
    if (exists) {
      // Selection is inherited from the parent or gained by being listed. An unselected folder is
      // still entered, so that a listed one further down can be reached.
      v.Selected = folder.ParentSelected || listed;
      v.OrphanIfLeaf = task.SyncMode == 3 && !v.Selected;
    } else if (!(folder.ParentSelected || listed || task.SyncMode == 3)) {
      v.Action = TSyncAction::saStays;
      v.Reason = TSyncReason::srRetained;
    }
    return v;
  }
  if (!listed) return v;
  // An excluded folder: only mode 3 removes its copy.
  v.Selected = false;
  v.Action = task.SyncMode == 3 ? TSyncAction::saGoes : TSyncAction::saStays;
  v.Reason = task.SyncMode == 3 ? TSyncReason::srNotSelected : TSyncReason::srRetained;
  return v;
}

}  // namespace

QString TSyncSources::FileNameOf(const QString& name, const TBackupTask& task) {
  // The case change comes first, then the replacement: "a:b" with the replacement character "_"
  // becomes "a_b".
  QString out = ChangeTextCase(name, task.FnMode);
  if (task.ReplMode == TCharRepl::cpSimple) out = ReplaceInvalidChars(out, task.ReplChar);
  return out;
}

QString TSyncSources::ExtOf(const QString& name, const TBackupTask& task, bool encrypted) {
  // Zip takes precedence, and encryption does not alter its extension. Otherwise "a.txt"
  // compressed and encrypted gives ".gze", while a type listed in AktNoComp gets ".enc" or
  // nothing.
  if (task.CompressAsZip) return QStringLiteral(".zip");
  const bool compressed =
      task.Compress && !task.AktNoComp.contains(FileTypeOf(name), Qt::CaseInsensitive);
  if (compressed) return encrypted ? QStringLiteral(".gze") : QStringLiteral(".gz");
  return encrypted ? QStringLiteral(".enc") : QString();
}

QString TSyncSources::FolderNameOf(const QString& name, const TBackupTask& task) {
  return ChangeTextCase(name, task.FnMode);
}

TSyncSources::TSyncSources(const QList<TSyncEntry>& sources, const TBackupTask& task,
                           bool encrypted)
    : m_entries(sources) {
  // The tables store indices into m_entries. If two sources yield the same name, such as "A.txt"
  // and "a.txt" in lower case, the later index replaces the earlier one and the name still counts
  // as present.
  for (int i = 0; i < m_entries.size(); ++i) {
    const TSyncEntry& s = m_entries[i];
    if (s.Unknown) {
      // The entry could be a file or a folder, so all file forms and the folder name are reserved.
      const QString file = FileNameOf(s.Name, task);
      for (const QString& form : kForms) m_unknown.insert(file + form, i);
      m_unknown.insert(FolderNameOf(s.Name, task), i);
    } else if (s.IsDir || s.LinkToDir) {
      m_folders.insert(FolderNameOf(s.Name, task), i);
    }
    if (s.Unknown || s.IsDir) continue;
    // A link to a folder that is not followed is written as a link file; any other
    // entry that is no folder is copied as a file.
    const QString file = FileNameOf(s.Name, task);
    // A link to a folder is left out of the present names but kept in the any-form table, so a
    // destination file of that bare name is stale.
    if (!s.LinkToDir) m_current.insert(file + ExtOf(s.Name, task, encrypted), i);
    for (const QString& form : kForms) m_anyForm.insert(file + form, i);
  }
}

QString SyncBackupExt(const QString& destName, const TBackupTask& task) {
  const auto ends = [&](const char* ext) {
    // The length check keeps a file named just ".zip" from being read as an empty name with an
    // extension.
    return destName.endsWith(QLatin1String(ext), Qt::CaseInsensitive) &&
           destName.size() > static_cast<qsizetype>(qstrlen(ext));
  };
  if (task.CompressAsZip && ends(".zip")) return destName.right(4);
  if (task.Compress && ends(".gze")) return destName.right(4);
  if (task.Compress && ends(".gz")) return destName.right(3);
  if (ends(".enc")) return destName.right(4);
  return QString();
}

bool IsSecurityFolderName(const QString& name, const TBackupTask& task,
                          const TKvSecCopySettings& defaults) {
  const auto begins = [&](const QString& prefix) {
    // Every name starts with an empty prefix, so without this check an unset prefix would protect
    // all folders.
    return !prefix.isEmpty() && name.startsWith(prefix, Qt::CaseInsensitive);
  };
  if (task.BakFiles && begins(task.BakSec.DirPrefix)) return true;
  if (!task.SyncFiles) return false;
  QString prefix = task.SyncSec.DirPrefix;
  // With the prefix "_" and the suffix "sync", only "_sync..." matches; under sdNone any name
  // beginning with "_" does.
  if (task.SyncSec.DirMode != TSecDirMode::sdNone) prefix += defaults.SyncSuffix;
  return begins(prefix);
}

TSyncVerdict DecideSyncEntry(const TSyncEntry& dest, const TSyncSources& sources,
                             const TSyncFolder& folder, const TBackupTask& task,
                             const TExtensionList& entry, const TSyncSelect& select,
                             const TKvSecCopySettings& defaults) {
  if (dest.IsDir && !dest.IsLink) return DecideFolder(dest, sources, folder, task, entry, defaults);
  return DecideFile(dest, sources, folder, task, entry, select, defaults);
}

bool SharesDestFolder(const TBackupTask& task, std::size_t index) {
  // In the other modes the sources are not regarded as sharing. The index must be below
  // Dirs.size(), as the access that follows is unchecked.
  if (task.DestMode != 2 && task.DestMode != 3) return false;
  const QString name = GetLastDirName(task.Dirs[index]->SPath);
  for (std::size_t i = 0; i < task.Dirs.size(); ++i) {
    const TExtensionList& other = *task.Dirs[i];
    if (i == index || !other.Selected) continue;
    if (task.DestMode == 2 || GetLastDirName(other.SPath) == name) return true;
  }
  return false;
}
