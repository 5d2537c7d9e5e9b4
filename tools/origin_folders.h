#pragma once
// Where a backup's files came from, for restore and verify runs that go back to the
// origin: the drive folder ("Drv" for the drive prefix "Drv?") reads back as "/", a
// folder named after a volume label back to where that volume is mounted now, and the
// folders "server/share" of a network share ("//server/share", which backups name so)
// back to where that share is mounted now. The shares known are those mounted now and
// those the file-system table lists. The mount point of the medium that holds the
// backup itself is never an origin.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/volume_system.h"

// A backup folder and the folder its files came from.
struct TBackupOrigin {
  QString Backup;  // with a trailing "/"
  QString Origin;
};

class TOriginFolders {
 public:
  // `volumes` must outlive the object. The volume labels are read once, here.
  TOriginFolders(const QString& driveIdent, const IVolumeSystem& volumes);

  // The origin of the backup folder `base` (ending in "/"): from the drive folder in its
  // path, else from the last folder named after a volume label. False when there is
  // neither, or when the label's volume or the share is not mounted now; then
  // `unmounted` names the label, or the share as "//server/share".
  bool OfPath(const QString& base, TBackupOrigin& origin, QString& unmounted) const;
  // The drive and label folders directly in a backup's root `base` (ending in "/"), each
  // with its origin, and the share folders "server/share" in it; links are not
  // followed. Labels whose volume is not mounted now, and shares ("//server/share")
  // that are not, go to `unmounted`, in listing order.
  QList<TBackupOrigin> OfRoot(const QString& base, QStringList& unmounted) const;

  // The same as OfPath for a backup folder on a server ("/"-separated, ending in "/"):
  // no local folder holds it, so no mount point is taken for that of its own medium.
  bool OfServerPath(const QString& base, TBackupOrigin& origin, QString& unmounted) const;
  enum class TFound { fNo, fYes, fUnmounted };
  // A folder `name` directly in a backup's root on a server: fYes with its origin when it
  // is the drive folder or is named after a volume label whose volume is mounted now
  // (origin.Backup is name + "/"); fUnmounted for a label whose volume is not; fNo else.
  TFound OfServerFolder(const QString& name, TBackupOrigin& origin) const;

 private:
  // OfPath and OfServerPath; local: the backup lies in the local folder base.
  bool OfFolderPath(const QString& base, bool local, TBackupOrigin& origin,
                    QString& unmounted) const;
  // The folder name with the path rest behind it; its backup folder is `folder`, empty
  // when that is no local folder.
  TFound OfComponent(const QString& name, const QString& rest, const QString& folder,
                     const QString& base, TBackupOrigin& origin) const;
  // The share "//server/share" named by the folders server and share; its backup
  // folder is `folder`, as for OfComponent.
  TFound OfShare(const QString& server, const QString& share, const QString& rest,
                 const QString& folder, const QString& base, TBackupOrigin& origin) const;
  // Whether a known share lies on server.
  bool IsShareServer(const QString& server) const;
  // The share folders in folder, the backup folder of server: as OfRoot.
  void OfServerFolder(const QString& server, const QString& folder, QList<TBackupOrigin>& origins,
                      QStringList& unmounted) const;

  QString m_driveFolder;
  const IVolumeSystem& m_volumes;
  QList<TVolumeLabel> m_labels;
  QStringList m_shares;  // "//server/share"
};

// How a run names something `unmounted` of TOriginFolders in its error line: a label
// as ":LABEL:", a share as it is.
QString UnmountedOriginName(const QString& unmounted);
