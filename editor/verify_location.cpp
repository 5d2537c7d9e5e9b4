#include "editor/verify_location.h"

#include "foundation/path_utils.h"
#include "foundation/task_placeholders.h"
#include "foundation/volume_paths.h"

namespace {

// The archive of layout 5 for the first source folder: its last folder name, then the
// zip name from its first "-" on with the volume placeholders put in, as ".zip".
QString RootArchiveName(const TVerifyInputs& in) {
  const qsizetype dash = in.zipPattern.indexOf(u'-');
  QString name = GetLastDirName(in.firstSource);
  if (dash >= 0)
    name += ReplaceVolumePlaceholders(in.zipPattern.mid(dash), in.volumeLabel, in.backupCount);
  if (GetExtNoDot(name).compare(QStringLiteral("zip"), Qt::CaseInsensitive) != 0)
    name += QStringLiteral(".zip");
  return name;
}

}  // namespace

TVerifyPlace VerifyPlaceOf(const TVerifyInputs& in) {
  const QString& first = in.firstSource;
  const QString drive = GetPathRoot(first);
  TVerifyPlace place{in.destination, QString(), QString()};
  switch (in.destMode) {
    case 1:
      place.source = drive;
      break;
    case 2:
      place.source = first;
      break;
    case 3:
      place.source = GetParentDir(first);
      break;
    case 4:
      place.backup = JoinPath(in.destination, in.runZipName);
      place.source = drive;
      break;
    case 5:
      place.backup = JoinPath(in.destination, RootArchiveName(in));
      place.source = first;
      break;
    case 6:
    case 7:
      // The source path below the destination (with its drive folder for layout 6),
      // and the run's archive in it.
      place.backup = AddPathDelimiter(MakeDestinationPath(in.destMode == 6 ? 0 : 1, in.driveId,
                                                          in.destination, first)) +
                     in.runZipName;
      place.source = in.destMode == 7 ? drive : QString();
      place.base = in.destination;
      break;
    default:
      break;
  }
  if (first.isEmpty()) place.source = in.documents;
  return place;
}
