/*
 * Deletes log files older than a limit and prepares the dates and texts shown around that.
 * DeleteOldLogsAtStart checks the stored selection and then calls DeleteOldLogs, which resolves
 * the folder, refuses protected ones, computes one limit and walks the matching files. The dialog
 * preset is worked out separately and deletes nothing.
 */
#include "app/old_logs.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "foundation/count_texts.h"
#include "foundation/date_format.h"
#include "foundation/file_find.h"
#include "foundation/file_time.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "platform/file_system.h"

namespace {

constexpr std::uint32_t kAttrDirectory = 0x10;
constexpr std::uint32_t kAttrReparsePoint = 0x400;

// addMonths falls back to the last day of a shorter month, so one month before 31 March 2024 is 29
// February; the time of day is kept.
TDateTime MonthsBefore(TDateTime now, int months) {
  return ToDateTime(DateOf(now).addMonths(-months), TimeOf(now));
}

// Folders of the system that hold no one's logs, refused with everything below them.
const QStringList& SystemTrees() {
  static const QStringList trees = {"/bin",   "/boot",   "/dev",  "/etc",  "/lib", "/lib32",
                                    "/lib64", "/libx32", "/proc", "/sbin", "/sys", "/usr"};
  return trees;
}

// Folders refused themselves, whose subfolders may well be a log folder (/var/log/...).
const QStringList& SharedRoots() {
  static const QStringList roots = {"/home", "/media", "/mnt", "/opt",     "/root",   "/run",
                                    "/srv",  "/tmp",   "/var", "/var/log", "/var/tmp"};
  return roots;
}

}  // namespace

TDateTime OldLogsLimit(const TDateSelection& sel, TDateTime now) {
  switch (sel.Mode) {
    case 1:
      return now - sel.Count;
    // A TDateTime counts in days, so a Count of 4 weeks takes off 28.
    case 2:
      return now - 7.0 * sel.Count;
    case 3:
      return MonthsBefore(now, sel.Count);
    case 4:
      return MonthsBefore(now, 12 * sel.Count);
    default:
      return sel.Date;
  }
}

bool IsRefusedLogFolder(const QString& folder, const QString& home) {
  // An empty folder is what canonicalFilePath gives for a path that does not exist. Home is
  // compared as a whole, so its subfolders stay allowed.
  if (folder.isEmpty() || folder == QLatin1String("/") || folder == home) return true;
  if (SharedRoots().contains(folder)) return true;
  // The added "/" keeps the match to whole folder names: "/usr/share" is refused, "/usrlogs" is
  // not.
  for (const QString& tree : SystemTrees())
    if (folder == tree || folder.startsWith(tree + QLatin1Char('/'))) return true;
  return false;
}

int DeleteOldLogs(IFileSystem& disk, const QString& logDir, const TDateSelection& sel,
                  TDateTime now) {
  // Links are resolved before the check, so a link to the home folder is refused like the home
  // folder itself.
  const QString folder = QFileInfo(logDir).canonicalFilePath();
  const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
  if (IsRefusedLogFolder(folder, home)) return 0;
  const TDateTime limit = OldLogsLimit(sel, now);
  int deleted = 0;
  TSearchRec rec;
  for (std::uint32_t r = FindFirst(JoinPath(folder, QStringLiteral("*.log")), kFaFiles, rec);
       r == 0; r = FindNext(rec)) {
    // A subfolder or link can be named "x.log" too, so the name pattern alone does not keep them
    // out.
    if (rec.Attr & (kAttrDirectory | kAttrReparsePoint)) continue;
    // A file written exactly at the limit is kept.
    if (FileTimeToLocalDateTime(rec.FindData.LastWriteTime) >= limit) continue;
    if (DeleteFileEntry(disk, JoinPath(folder, rec.Name)) == 0) ++deleted;
  }
  FindClose(rec);
  return deleted;
}

int DeleteOldLogsAtStart(IFileSystem& disk, const QString& logDir, const TDateSelection& sel,
                         TDateTime now) {
  if (sel.Auto != 2 || sel.Mode < 1 || sel.Mode > 4) return 0;
  return DeleteOldLogs(disk, logDir, sel, now);
}

// The stored Count plays no part: Mode 1 with a Count of 30 still presets a week ago. Mode and
// Count are passed on unchanged.
TDateSelection OldLogsDialogPreset(const TDateSelection& stored, TDateTime now) {
  TDateSelection sel = stored;
  const QDateTime at(DateOf(now), TimeOf(now));
  switch (stored.Mode) {
    case 1:
      sel.Date = now - 7;
      break;
    case 2:
      sel.Date = now - 28;
      break;
    case 4:
      sel.Date = ToDateTime(at.date().addMonths(-12), at.time());
      break;
    default:
      sel.Date = ToDateTime(at.date().addMonths(-6), at.time());
      break;
  }
  return sel;
}

QString DeletedLogsText(int count) {
  return FormatCount(Tr("No files deleted"), Tr("1 file deleted"), Tr("%u files deleted"), true,
                     count);
}
