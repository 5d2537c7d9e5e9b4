/*
 * Searches mounted volumes for a labelled source folder in a loop that ends when the folder is
 * found or the dialog returns anything but Retry, and reads the label of a task's first source;
 * path and mount point are assigned only on success.
 */
#include "backup/source_volume.h"

#include "foundation/drives.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "task/backup_task.h"
#include "task/extension_list.h"
#include "task/run_ui.h"

int LocateSourceVolume(TExtensionList& entry, bool ask, IRunUi& ui, const IVolumeSystem& volumes,
                       QString& mountPoint) {
  for (;;) {
    if (const auto found = FindLabelledFolder(entry.SPath, entry.VName, volumes)) {
      entry.SPath = found->path;
      mountPoint = found->mountPoint;
      return 0;
    }
    if (!ask) return kVolumeNotAvailable;
    QString drive = StoredMountPoint(entry.SPath, entry.VName, volumes);
    if (drive.isEmpty()) drive = GetPathRoot(entry.SPath);
    const int answer =
        ui.ShowSelectDialog(Tr("Backup of ") + entry.SPath,
                            SafeFormat(Tr("Volume %s not found!\r\nPlease insert medium!"),
                                       u'"' + entry.VName + QStringLiteral("\" (") + drive + u')'),
                            {Tr("Skip"), Tr("Retry")});
    if (answer == 0) return kVolumeSkipped;
    // Answers are button positions: 0 is Skip, 1 is Retry, which falls through to another search.
    // Anything else ends the loop.
    if (answer != 1) return ui.CanAsk() ? kVolumeCancelled : kVolumeNotAvailable;
  }
}

QString FirstSourceVolumeLabel(const TBackupTask& task) {
  if (task.Dirs.empty()) return QString();
  QString label;
  return GetVolumeLabel(GetPathRoot(task.Dirs.front()->SPath), label) ? label : QString();
}
