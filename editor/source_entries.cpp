/*
 * Adds, replaces and removes the source folders of the task being edited. A path is first probed
 * for its expanded form, label and availability, then checked against the method rules and for
 * overlaps, and only then counted and put into the draft's Dirs list. Buttons, dropped paths and
 * chosen files share this route through AddDirEntry. Removing an entry can also delete its backup,
 * locally or over FTP. The session holds the draft and the selection (ItemIndex, LastIndex);
 * changes to the list end in AfterChange, which keeps LastIndex within the list and marks the
 * draft as changed.
 */
#include "editor/source_entries.h"

#include <QFileInfo>

#include "editor/entry_counts.h"
#include "editor/removed_backup.h"
#include "editor/source_list.h"
#include "foundation/count_texts.h"
#include "foundation/drives.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "runkit/ftp_connection.h"
#include "task/source_scan.h"
#include "task/task_rules.h"

namespace {

const TUiAnchor kRemAt{QStringLiteral("RemBtn"), TAnchorCorner::TopLeft};

QString NotFoundText(const QString& path) {
  return SafeFormat(Tr("Directory \"%s\" not found!"), path);
}

// Cuts every trailing slash but keeps the root: "/a/b//" becomes "/a/b", while "/" stays because
// of the size test. An empty path is returned as it is.
QString WithoutTrailingDelimiter(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

// Examines a path without touching the draft. Callers store the typed path in VPath and Expanded
// in SPath, so the placeholders survive in the entry. The label is filled for removable media and
// is otherwise empty.
TSourceEntries::TProbe TSourceEntries::Probe(const QString& path) const {
  TProbe probe;
  probe.Expanded = m_session.Services().ExpandPathPlaceholders(path);
  const TPathType kind = GetPathType(probe.Expanded, m_session.Volumes());
  if (kind == TPathType::ptRemovable)
    probe.Label = GetVolumeName(probe.Expanded, m_session.Volumes());
  probe.Available = kind != TPathType::ptNotAvailable;
  return probe;
}

// The index must be that of an existing entry; the message shows it counted from 1. True means
// that the user wants the folder in spite of the overlap.
bool TSourceEntries::AskOverlap(const QString& expanded, int index, const TUiAnchor& at) {
  const TExtensionList& other = *m_session.Draft().Dirs[static_cast<size_t>(index)];
  return m_session.Ui().Ask(SafeFormat(Tr("Overlapping directories:\r\n%s\r\noverlaps existing "
                                          "entry %u:\r\n%s\r\n=> Add directory anyway?"),
                                       expanded, index + 1, other.SPath),
                            at);
}

int TSourceEntries::InsertEntry(std::unique_ptr<TExtensionList> entry) {
  auto& dirs = m_session.Draft().Dirs;
  const int selected = m_session.ItemIndex;
  // The new entry goes right behind the selected one, or to the front if the selection is not
  // valid: with three entries, selection 1 gives position 2 and selection -1 gives position 0.
  const int at = selected >= 0 && selected < static_cast<int>(dirs.size()) ? selected + 1 : 0;
  dirs.insert(dirs.begin() + at, std::move(entry));
  return at;
}

// Returns the position of the new entry if it could be counted. The result -1 does not prove that
// the draft is unchanged: a folder that is not available now is still added, but is neither
// counted nor selected. A refused rule, a declined overlap or a failed count adds nothing.
int TSourceEntries::AddDirEntry(const QString& path, bool filesMode) {
  TBackupTask& t = m_session.Draft();
  const TProbe probe = Probe(path);
  if (!m_checks.CheckMethodRules(probe.Expanded, probe.Label, -1)) return -1;
  const int overlap = FindOverlappingDir(t, probe.Expanded, !filesMode, -1);
  if (overlap >= 0 &&
      !AskOverlap(probe.Expanded, overlap, {QStringLiteral("AddBtn"), TAnchorCorner::BottomLeft}))
    return -1;
  auto entry = std::make_unique<TExtensionList>(
      t.NewPeriod, filesMode ? TSubDirMode::sdmFiles : TSubDirMode::sdmNormal);
  entry->VPath = path;
  entry->SPath = probe.Expanded;
  entry->IsAvailable = probe.Available;
  entry->VName = probe.Label;
  entry->Selected = true;
  int index = -1;
  if (!probe.Available) {
    InsertEntry(std::move(entry));
  } else if (CountEntry(m_session, *entry)) {
    index = InsertEntry(std::move(entry));
    // Selecting the new entry also keeps the order when several available folders are added in a
    // row: starting from selection 0 they land at 1, 2 and so on.
    m_session.ItemIndex = m_session.LastIndex = index;
  } else {
    m_session.Ui().ShowMessage(TMessageKind::mkError, NotFoundText(probe.Expanded), {});
    return -1;
  }
  AfterChange();
  return index;
}

// Builds a mask that matches just this name, by putting wildcard characters in brackets:
// "a*[1].txt" becomes "a[*][[]1].txt". A plus sign is bracketed only at the very start of the
// first mask. An empty result means that the name cannot be written as a mask, and the caller must
// refuse it.
QString TSourceEntries::ExactNameMask(const QString& name, bool first) {
  if (name.isEmpty() || name.contains(u'|') || name.startsWith(u'!')) return {};
  QString mask;
  for (const QChar c : name) {
    if (c == u'*' || c == u'?' || c == u'[' || (first && mask.isEmpty() && c == u'+'))
      mask += u'[' + QString(c) + u']';
    else
      mask += c;
  }
  return mask;
}

// Limits an entry to the given files in its top folder. The subfolder list is emptied first and
// then built again by ApplyDirFilter from the exclude pattern *. The masks are joined with the
// filter's own separator and are wildcards, not regular expressions.
void TSourceEntries::SetFileFilter(TExtensionList& entry, const QStringList& masks) {
  TBackupTask& t = m_session.Draft();
  if (!t.MaskExprs.contains(QStringLiteral("*"))) t.MaskExprs << QStringLiteral("*");
  entry.SubDirList.Clear();
  entry.DirMask = QStringList{QStringLiteral("*")};
  entry.IncludeDirs = false;
  entry.FFilter->SetRegular(false);
  entry.FFilter->SetMode(TFilterMode::fmInclude);
  entry.FFilter->SetFilter(masks.join(entry.FFilter->Separator()));
  // The pattern tags, and so leaves out, every subfolder. Given up, the entry keeps the
  // pattern, which the subfolder page and a run apply again, and waits for its count.
  if (!m_session.Ui().ApplyDirFilter(entry, Tr("Applying directory filters"))) {
    entry.DoUpdate = true;
    return;
  }
  // AddDirEntry counted the folder before there was a filter, so the figures have to be made
  // again.
  CountEntry(m_session, entry);
}

bool TSourceEntries::AddFilesEntry(const QStringList& files) {
  // The names go to the first file's folder, as one entry. Where a file of another
  // folder has a namesake there, that form would back up the wrong file: each folder
  // then gets an entry of its own, with the names of its own files.
  const QString first =
      files.isEmpty() ? QString() : AddPathDelimiter(QFileInfo(files.front()).path());
  QString namesake;
  // One namesake is enough to switch all files to the form with an entry for each folder, so the
  // search stops at the first.
  for (const QString& file : files) {
    const QFileInfo info(file);
    if (AddPathDelimiter(info.path()) != first && QFileInfo::exists(first + info.fileName())) {
      namesake = info.fileName();
      break;
    }
  }
  if (!namesake.isEmpty())
    m_session.Ui().ShowMessage(
        TMessageKind::mkInformation,
        SafeFormat(Tr("\"%s\" is also the name of another file in \"%s\": the files of each folder "
                      "get an entry of their own."),
                   namesake, first),
        {});
  QStringList folders;
  QList<QStringList> masks;
  // All masks are built before the first entry is added, so an unusable name ends the call with
  // the draft untouched. The lists folders and masks run in parallel: position i of one belongs to
  // position i of the other.
  for (const QString& file : files) {
    const QFileInfo info(file);
    const QString folder = namesake.isEmpty() ? first : AddPathDelimiter(info.path());
    const qsizetype at = folders.indexOf(folder);
    const QString mask = ExactNameMask(info.fileName(), at < 0);
    if (mask.isEmpty()) {
      m_session.Ui().ShowMessage(
          TMessageKind::mkError,
          SafeFormat(Tr("The file name \"%s\" cannot be used in a file filter!"), info.fileName()),
          {});
      return false;
    }
    if (at < 0) {
      folders << folder;
      masks << QStringList{mask};
    } else {
      masks[at] << mask;
    }
  }
  bool added = false;
  for (qsizetype i = 0; i < folders.size(); ++i) {
    const int index = AddDirEntry(folders[i], true);
    // A folder without a position has no entry to filter here; the remaining folders are still
    // tried, and one success makes the result true.
    if (index < 0) continue;
    SetFileFilter(*m_session.Draft().Dirs[static_cast<size_t>(index)], masks[i]);
    added = true;
  }
  return added;
}

// A cancelled dialog returns -1 with nothing changed. The editor moves to the directories page
// only if the new entry received a position.
int TSourceEntries::AddDirBtnClick(const QString& folderText) {
  const QString documents = m_session.Env().DocumentsFolder;
  const QString start =
      GetExistingDir(m_session.Services().ExpandPathPlaceholders(folderText), documents);
  const auto folder = m_session.Ui().ChooseFolder(
      {Tr("Select directory to be backed up"), QString(), start, QString()});
  if (!folder) return -1;
  const int index = AddDirEntry(WithoutTrailingDelimiter(*folder), false);
  if (index >= 0) m_session.Env().Page = TEditorPage::epDirectories;
  return index;
}

bool TSourceEntries::AddFileBtnClick(const QString& folderText) {
  const QString folder = m_session.Services().ExpandPathPlaceholders(folderText);
  const auto files = m_session.Ui().OpenFiles(
      {Tr("Select files to be backed up"), QStringLiteral("*.*"), folder, QString()});
  return files && AddFilesEntry(*files);
}

// With at most one folder from the tree, the text field decides and the tree list is not used.
// With more, the user ticks rows and each goes through AddDirEntry with its own checks and
// questions. The result is the number of calls that returned a position.
int TSourceEntries::AddBtnClick(const QStringList& treeFolders, const QString& folderText) {
  if (treeFolders.size() <= 1) {
    const QString text = folderText.trimmed();
    return !text.isEmpty() && AddDirEntry(WithoutTrailingDelimiter(text), false) >= 0 ? 1 : 0;
  }
  const auto ticked = m_session.Ui().SelectListItems(
      Tr("Add selected directories to task"),
      Tr("All selected items will be added to the list of the directories to be backed-up"),
      treeFolders, true, {QStringLiteral("AddBtn"), TAnchorCorner::BottomRight});
  if (!ticked) return 0;
  int added = 0;
  for (int row : *ticked)
    if (row >= 0 && row < treeFolders.size() &&
        AddDirEntry(WithoutTrailingDelimiter(treeFolders[row]), false) >= 0)
      ++added;
  return added;
}

// Folders are added one at a time, but files are collected and passed on together, because
// AddFilesEntry has to compare their names across folders. Paths that do not exist are skipped.
void TSourceEntries::DropPaths(const QStringList& paths) {
  QStringList files;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (info.isDir())
      AddDirEntry(WithoutTrailingDelimiter(path), false);
    else if (info.exists())
      files << path;
  }
  if (!files.isEmpty()) AddFilesEntry(files);
}

// Changes the path of an existing entry in place, so its position stays the same. A negative index
// means the first entry. In contrast to AddDirEntry, a folder that is not available is refused.
bool TSourceEntries::ReplaceDirEntry(const QString& title, int index) {
  TBackupTask& t = m_session.Draft();
  index = std::max(index, 0);
  if (index >= static_cast<int>(t.Dirs.size())) return false;
  TExtensionList& entry = *t.Dirs[static_cast<size_t>(index)];
  const QString caption =
      title.isEmpty() ? SafeFormat(Tr("Replacement for %s"), entry.VPath) : title;
  const auto chosen = m_session.Ui().EditSourceFolder(caption, entry.VPath);
  if (!chosen) return false;
  const QString path = WithoutTrailingDelimiter(*chosen);
  const TProbe probe = Probe(path);
  if (!m_checks.CheckMethodRules(probe.Expanded, probe.Label, index)) return false;
  const int overlap = FindOverlappingDir(t, probe.Expanded, true, index);
  if (overlap >= 0 && !AskOverlap(probe.Expanded, overlap, TTaskChecks::ProcessAnchor()))
    return false;
  // CountEntry works on the entry itself, so the new paths must be written before it is known
  // whether they can be counted. These copies bring the old ones back if the count fails or the
  // folder is not available.
  const QString oldS = entry.SPath, oldV = entry.VPath, oldName = entry.VName;
  const bool oldAvailable = entry.IsAvailable;
  entry.VPath = path;
  entry.SPath = probe.Expanded;
  entry.VName = probe.Label;
  entry.IsAvailable = probe.Available;
  if (probe.Available && CountEntry(m_session, entry)) {
    entry.Selected = entry.DoUpdate = true;
    AfterChange();
    return true;
  }
  entry.SPath = oldS;
  entry.VPath = oldV;
  entry.VName = oldName;
  entry.IsAvailable = oldAvailable;
  m_session.Ui().ShowMessage(TMessageKind::mkError, NotFoundText(probe.Expanded), {});
  return false;
}

void TSourceEntries::ReplaceSelectedClick(const QString& folderText) {
  if (m_session.Draft().Dirs.empty())
    AddDirBtnClick(folderText);
  else
    ReplaceDirEntry(QString(), m_session.ItemIndex);
}

void TSourceEntries::ReplaceUnavailableClick() {
  const TBackupTask& t = m_session.Draft();
  // Row numbers of the dialog are positions in this list, not in Dirs: with entries 2 and 5
  // missing, row 1 means entry 5. The indices stay valid throughout because ReplaceDirEntry
  // neither inserts nor erases.
  QList<int> missing;
  QStringList items;
  for (size_t i = 0; i < t.Dirs.size(); ++i)
    if (!t.Dirs[i]->IsAvailable) {
      missing << static_cast<int>(i);
      items << t.Dirs[i]->SPath;
    }
  const auto titleOf = [&t](int index) {
    return SafeFormat(Tr("Replacement for %s"), t.Dirs[static_cast<size_t>(index)]->SPath);
  };
  const int selected = m_session.ItemIndex;
  if (missing.size() == 1) {
    ReplaceDirEntry(titleOf(missing.front()), missing.front());
  } else if (missing.size() > 1) {
    const auto ticked = m_session.Ui().SelectListItems(
        Tr("Replace selected directories"),
        Tr("Select which directories no longer available you want to replace"), items, false,
        TTaskChecks::ProcessAnchor());
    if (ticked)
      for (int row : *ticked)
        if (row >= 0 && row < missing.size()) ReplaceDirEntry(titleOf(missing[row]), missing[row]);
  }
  m_session.ItemIndex = selected;
}

void TSourceEntries::RemoveUnavailableClick() {
  auto& dirs = m_session.Draft().Dirs;
  bool removed = false;
  // Runs backwards, so erasing an entry moves only those already looked at.
  for (int i = static_cast<int>(dirs.size()) - 1; i >= 0; --i)
    if (!dirs[static_cast<size_t>(i)]->IsAvailable) {
      dirs.erase(dirs.begin() + i);
      removed = true;
    }
  if (!removed) return;
  const int count = static_cast<int>(dirs.size());
  // Keeps the selected number where possible and otherwise moves it into the list: 4 becomes 2
  // when three entries remain, -1 becomes 0, and an empty list gives -1.
  m_session.ItemIndex = count == 0 ? -1 : std::min(std::max(m_session.ItemIndex, 0), count - 1);
  AfterChange();
}

// Returns a label only if all entries share one non-empty path root, and an empty text otherwise.
// The root is copied to path for the lookup, so that the original is still there for the fallback
// by volume name.
QString TSourceEntries::GetCommonSourceVolume() const {
  const TBackupTask& t = m_session.Draft();
  if (t.Dirs.empty()) return {};
  const QString root = GetPathRoot(t.Dirs.front()->VPath);
  for (const auto& entry : t.Dirs)
    if (root.isEmpty() || GetPathRoot(entry->VPath) != root) return {};
  QString path = root;
  QString label;
  if (ResolveVolumePath(path, label, false, m_session.Volumes(), m_session.Prompts()) ==
      TVolumeResolve::vrResolved)
    return label;
  return GetVolumeName(root, m_session.Volumes());
}

bool TSourceEntries::RemBtnClick() {
  TBackupTask& t = m_session.Draft();
  const int index = m_session.ItemIndex;
  if (index < 0 || index >= static_cast<int>(t.Dirs.size())) return false;
  // This reference ends with RemoveEntry, so everything that needs the source path has to be done
  // before that call.
  const TExtensionList& entry = *t.Dirs[static_cast<size_t>(index)];
  const QString plain = Tr("Remove selected directory from task") + u'?';
  // Where the backup is one archive or one folder for all sources, or is emptied by
  // the run anyway, there is no folder of this source alone to delete.
  if (t.IsZipLayout() || t.ClearDest || t.DestMode == 2) {
    if (!m_session.Ui().Ask(plain, kRemAt)) return false;
    RemoveEntry(index);
    return true;
  }
  // The label for the placeholders comes from the first entry of the list, even if another one is
  // being removed.
  const QString volume = t.Dirs.front()->VPath.isEmpty()
                             ? QString()
                             : GetVolumeName(t.Dirs.front()->VPath, m_session.Volumes());
  const QString named = ReplaceVolumePlaceholders(t.BuFtp ? t.FtpPar.Directory : t.Destination,
                                                  volume, t.BackupCount);
  const QString dest =
      t.BuFtp ? named
              : ResolveVolumePathStr(named, false, m_session.Volumes(), m_session.Prompts());
  const QString folder = BackupFolderOf(t, dest, entry.SPath);
  // For a local destination that IsInDir relates to the source, only the plain question is asked
  // and no deletion of the backup is offered.
  if (!t.BuFtp && IsInDir(dest, entry.SPath)) {
    if (!m_session.Ui().Ask(plain, kRemAt)) return false;
  } else {
    const TRemoveAnswer answer = m_session.Ui().ConfirmRemoveDir(entry.SPath, folder, kRemAt);
    if (answer == TRemoveAnswer::Cancel) return false;
    // The outcome of the deletion is shown to the user but not returned, so the entry leaves the
    // task even if its backup could not be deleted.
    if (answer == TRemoveAnswer::RemoveAndDelete) {
      if (t.BuFtp)
        DeleteFtpBackupOf(entry.SPath);
      else
        DeleteBackupOf(dest, folder);
    }
  }
  RemoveEntry(index);
  return true;
}

void TSourceEntries::DeleteBackupOf(const QString& dest, const QString& folder) {
  IEditorUi& ui = m_session.Ui();
  if (!QFileInfo(dest).isDir()) {
    ui.ShowMessage(TMessageKind::mkError, NotFoundText(dest), {});
    return;
  }
  const QString home = m_session.Env().HomeFolder;
  // The folder as written and as the file system resolves it must both lie below
  // the destination, and the folder itself must not be a link.
  const QFileInfo info(folder);
  // Resolving uncovers links higher up: if x in /mnt/b/x/src points to /data, the real path is
  // /data/src and no longer below /mnt/b. A missing folder resolves to an empty path, so the real
  // path is tested only if the folder exists. A link with a missing target also counts as not
  // existing, but isSymLink still stops it.
  const QString real = info.canonicalFilePath();
  const QString realDest = QFileInfo(dest).canonicalFilePath();
  const bool safe = BackupFolderDeletable(folder, dest, home) && !info.isSymLink() &&
                    (!info.exists() || BackupFolderDeletable(real, realDest, home));
  if (!safe) {
    ui.ShowMessage(TMessageKind::mkError,
                   SafeFormat(Tr("Error deleting directory: \"%s\""), folder), {});
    return;
  }
  // Has to be counted before the deletion, since the number is needed for the message afterwards.
  const int count = info.exists() ? CountFiles(folder, true, QString()) : 0;
  if (!DeleteDirectory(folder, true)) {
    ui.ShowMessage(TMessageKind::mkError,
                   SafeFormat(Tr("Error deleting directory: \"%s\""), folder), {});
    return;
  }
  ShowDeleted(folder, count);
}

void TSourceEntries::ShowDeleted(const QString& folder, int count) {
  m_session.Ui().ShowMessage(TMessageKind::mkInformation,
                             SafeFormat(Tr("Directory was deleted: \"%s\""), folder) +
                                 QStringLiteral("\r\n") +
                                 FormatCount(Tr("No files deleted"), Tr("1 file deleted"),
                                             Tr("%u files deleted"), false, count),
                             {QStringLiteral("RemBtn"), TAnchorCorner::BottomRight});
}

void TSourceEntries::DeleteFtpBackupOf(const QString& source) {
  IEditorUi& ui = m_session.Ui();
  // Connected as a run connects (certificate checks included); a password asked for
  // lives only in the connection's copy of the settings.
  std::unique_ptr<TExtFtp> ftp;
  if (!OpenFtpConnection(m_session.Draft().FtpPar, ftp, m_session.Prompts(), m_session.State())) {
    ui.ShowMessage(TMessageKind::mkError, Tr("Connection to FTP server failed"), {});
    return;
  }
  // The folder is worked out again from the directory the server reports after the connection, not
  // from the configured one used for the question.
  const QString base = ftp->GetCurrentDir();
  const QString folder = BackupFolderOf(m_session.Draft(), base, source);
  const QString relative = RemoteRelativeBackupFolder(folder, base);
  // Splits the path into parent and name: "a/b" changes to "a" and deletes "b", while "b" has no
  // slash and is deleted from the current directory. The chain of conditions matters, because
  // after a failed change of directory the name would refer to another place.
  const qsizetype cut = relative.lastIndexOf(u'/');
  int count = 0;
  if (relative.isEmpty()) {
    ui.ShowMessage(TMessageKind::mkError,
                   SafeFormat(Tr("Error deleting directory: \"%s\""), folder), {});
  } else if (cut > 0 && !ftp->ChangeToDir(relative.left(cut))) {
    ui.ShowMessage(TMessageKind::mkError,
                   SafeFormat(Tr("Could not change to directory: \"%s\""), folder), {});
  } else if (!ftp->DeleteTree(relative.mid(cut + 1), true, count)) {
    ui.ShowMessage(TMessageKind::mkError,
                   SafeFormat(Tr("Error deleting directory: \"%s\""), folder), {});
  } else {
    ShowDeleted(folder, count);
  }
  // Reached from all branches above, so the connection is closed after errors too.
  ftp->Disconnect();
}

// The index must be valid. The entry that moves up into the gap is selected, or the last one if
// the end was removed: erasing 2 of three entries selects 1. If that entry is not available,
// SelectFirstAvailableDir chooses instead; an empty list gives -1.
void TSourceEntries::RemoveEntry(int index) {
  auto& dirs = m_session.Draft().Dirs;
  dirs.erase(dirs.begin() + index);
  const int count = static_cast<int>(dirs.size());
  int selected = count == 0 ? -1 : std::min(index, count - 1);
  if (selected >= 0 && !dirs[static_cast<size_t>(selected)]->IsAvailable)
    selected = SelectFirstAvailableDir(m_session.Draft());
  m_session.ItemIndex = selected;
  AfterChange();
}

// Must run after the list has changed, because LastIndex is limited by the new size. An empty list
// takes it down to -1.
void TSourceEntries::AfterChange() {
  m_session.LastIndex =
      std::min(m_session.LastIndex, static_cast<int>(m_session.Draft().Dirs.size()) - 1);
  m_session.SetEditStatus(TEditStatus::esChanged);
}
