#include "backup/copy_forecast.h"

#include <algorithm>

#include "backup/copy_decision.h"
#include "backup/copy_places.h"
#include "backup/dir_call.h"
#include "backup/source_volume.h"
#include "foundation/destinations.h"
#include "foundation/path_utils.h"
#include "foundation/volume_paths.h"
#include "platform/file_attributes.h"
#include "platform/file_system.h"
#include "task/run_ui.h"

TCopyForecast::TCopyForecast(TBackupTask& task)
    : m_task(task), m_readsCopies(!task.BuFtp && !task.IsZipLayout()) {
  if (!m_readsCopies) return;
  m_base = ResolveVolumePathStr(RunDestinationText(task, task.BackupModeIndex(), TNameContext{}),
                                false, m_volumes);
  m_task.TargetType = GetFileSystemType(m_base, m_volumes);
}

QString TCopyForecast::EntryDest(const TExtensionList& entry) {
  if (m_base.isEmpty()) return QString();
  QString resolved = AddPathDelimiter(entry.SPath);
  QString mountPoint;
  if (!entry.VName.isEmpty() && !m_task.NoVolCheck) {
    TExtensionList located(entry);
    TQuietRunUi quiet;
    if (LocateSourceVolume(located, false, quiet, m_volumes, mountPoint) != 0) return QString();
    resolved = AddPathDelimiter(located.SPath);
  }
  QString relPath, root;
  SourceDestParts(m_task, entry, resolved, mountPoint, relPath, root);
  // The run clears the destination of an entry not nested in an earlier one, unless the
  // archive rule decides and the last run was today: where the archive rule decides, a
  // cleared copy and a kept one decide alike, so the time of the last run is not read.
  const auto index = std::find_if(m_task.Dirs.begin(), m_task.Dirs.end(),
                                  [&](const auto& dir) { return dir.get() == &entry; }) -
                     m_task.Dirs.begin();
  m_entryCleared =
      m_task.ClearDest && !NestedInEarlierEntry(m_task, resolved, static_cast<int>(index));
  m_task.SourceType = GetFileSystemType(resolved, m_volumes);
  m_task.DstIgnore =
      copy_decision::DstIgnoreFor(m_task.DstIgnore, m_task.SourceType, m_task.TargetType);
  return EntryDestFolder(m_task, m_base, relPath, root);
}

void TCopyForecast::EnterFolder(const TExtensionList& entry, const QString& relative) {
  if (!m_readsCopies) return;
  if (&entry != m_entry) {
    m_entry = &entry;
    m_entryDest = EntryDest(entry);
  }
  m_copies.clear();
  m_listed = false;
  if (m_entryDest.isEmpty()) {
    m_destDir.clear();
    return;
  }
  m_destDir = relative.isEmpty() ? m_entryDest : SubfolderDest(m_task, m_entryDest, relative);
  m_listed = m_entryCleared || ReadFolderFiles(m_destDir, m_copies);
}

bool TCopyForecast::Copies(const TFileInfo& file, const QString& type) {
  const TBackupTask& t = m_task;
  const bool archive = (file.Attr & kFileAttributeArchive) != 0;
  if (copy_decision::ArchiveBitSkips(t, archive)) return false;
  if (!m_readsCopies || m_destDir.isEmpty()) return true;
  const auto formOf = [&] { return CopyFormOf(t, type, t.Encrypt); };
  // A folder without copies (a new one, or a first backup): every file is new, and its
  // form matters only where the FAT limit could stop it.
  if (m_listed && m_copies.isEmpty())
    return DecideNewFileCopy(t, file, archive, [&] { return formOf().Compressed; }).Copies();
  const TCopyForm form = formOf();
  const QString name = DestFileName(t, file.Name) + CopyExtension(t, form);
  const QString path = JoinPath(m_destDir, name);
  TFileInfo copy;
  const bool exists =
      m_listed ? FindListedCopy(m_copies, name, copy) : ReadCopyInfo(RealFileSystem(), path, copy);
  return DecideFileCopy(
             t, form, file, archive, exists ? &copy : nullptr,
             [&] {
               return StoredSize(path, form.Compressed, t.CompressAsZip, form.Encrypted, copy.Size);
             },
             [&] { return ZipCopyEncrypted(path); })
      .Copies();
}
