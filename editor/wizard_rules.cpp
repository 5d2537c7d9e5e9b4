/*
 * Answers the new-task wizard's questions about layout, destination and schedule from the
 * arguments alone, keeping no state between calls. The path checks rest on the drive part, the
 * last folder name and the parent of each path. CheckMethod turns the first broken rule into a
 * message and a layout to fall back to, while the other functions answer with a flag, a folder or
 * a set of display switches.
 */
#include "editor/wizard_rules.h"

#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "task/task_rules.h"

namespace {

bool IsZipMode(int mode) { return mode >= 4; }

bool UniqueLastNames(const QStringList& dirs) {
  for (qsizetype i = 0; i < dirs.size(); ++i)
    for (qsizetype j = i + 1; j < dirs.size(); ++j)
      if (GetLastDirName(dirs[i]) == GetLastDirName(dirs[j])) return false;
  return true;
}

// An empty list passes: value(0) then gives an empty string instead of failing, and the loop has
// nothing to compare.
bool OnFirstDrive(const QStringList& dirs) {
  const QString drive = DrivePartOf(dirs.value(0));
  for (const QString& dir : dirs)
    if (DrivePartOf(dir) != drive) return false;
  return true;
}

}  // namespace

TMethodCheck CheckMethod(const QStringList& dirs, int targetMode) {
  if (dirs.size() < 2) return {};
  // Both fallbacks are exempt from the two checks below, so a caller that switches to one passes
  // with the same folders.
  const int fallback = IsZipMode(targetMode) ? 6 : 0;
  if ((targetMode == 3 || targetMode == 5) && !UniqueLastNames(dirs))
    return {false,
            SafeFormat(Tr("The selected method \"%s\" requires\r\nunique names of the last "
                          "subdirectory of each selected path!"),
                       Tr("Separated by root directory")),
            fallback};
  if (targetMode != 0 && targetMode != 6 && !OnFirstDrive(dirs))
    return {false,
            SafeFormat(Tr("If a task contains more than one source drive, you must use\r\neither "
                          "the method \"%s\" and \"%s\"\r\nor \"%s\" and \"%s\"!"),
                       Tr("As separate files"), Tr("Separate directories for drives"),
                       Tr("Into zip archive(s)"), Tr("Separated by drive and subdirectory")),
            fallback};
  return {};
}

bool DestOnSourceRoot(const QString& dest, const QStringList& dirs, int targetMode) {
  if (targetMode == 0 || targetMode == 6 || targetMode == 7 || dest.isEmpty()) return false;
  // /Backup gets past this line because its parent is the root; /media/usb/Backup lies too deep
  // and ends here.
  if (!IsRootDir(dest) && !IsRootDir(GetParentDir(dest))) return false;
  const QString drive = DrivePartOf(dest);
  for (const QString& dir : dirs)
    if (DrivePartOf(dir) == drive) return true;
  return false;
}

bool DestInsideSource(const QString& dest, const QStringList& dirs) {
  for (const QString& dir : dirs)
    if (IsInDir(dir, dest)) return true;
  return false;
}

bool IsRootDestination(bool ftp, const QString& dest, const QString& ftpFolder) {
  if (ftp) return ftpFolder.isEmpty() || ftpFolder == QLatin1String("/");
  return IsRootDir(dest);
}

QString ProposedTargetDir(const QString& chosen) {
  return IsRootDir(chosen) ? AddPathDelimiter(chosen) + QStringLiteral("Backup") : chosen;
}

TScheduleView ScheduleViewOf(int autoMode) {
  TScheduleView v;
  v.TimeVisible = autoMode == 3 || autoMode == 4;
  v.TimeIsStart = autoMode != 4;
  v.FixedTime = autoMode == 4;
  v.DaysVisible = autoMode == 3 || autoMode == 5 || autoMode == 6 || autoMode == 7;
  v.DaysAtDesign = autoMode == 3;
  // Modes 3 and 7 begin with all seven weekdays (0x7f), the others with Monday alone; the mask is
  // set even where the list stays hidden.
  v.Days = autoMode == 3 || autoMode == 7 ? 0x7f : 0x01;
  // Reads DaysVisible, so it must come after that is set.
  v.ResumeVisible = v.DaysVisible && autoMode != 7;
  return v;
}
