/*
 * Moves, creates, marks and deletes files and folders for a run, with retries, and logs the
 * outcome. Renames go through MoveWithLog, which repeats Move; folder creation and attribute
 * writes have retry loops of their own, with the host's Pause between tries. Inside m_top, moves
 * and single deletions go through folders opened below it; elsewhere they use plain paths. Tree
 * deletion hands one TTreeWalk through DeleteTreeBelow, DeleteFileOfTree and RemoveEmptiedFolder,
 * so counts and progress add up over the whole tree.
 */
#include "backup/run_file_ops.h"

#include <cstdlib>

#include "foundation/count_texts.h"
#include "foundation/file_error.h"
#include "foundation/file_find.h"
#include "foundation/file_info.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "platform/file_attributes.h"
#include "platform/folder_deletions.h"
#include "platform/win_error.h"
#include "runkit/task_log.h"
#include "task/backup_task.h"

namespace {

constexpr int kRenameAttempts = 5;
constexpr int kCreateAttempts = 6;
constexpr int kAttrAttempts = 6;
// A move reported as failed is looked at again after this pause.
constexpr int kRenameCheckMs = 200;
// A folder on a network destination may show up late.
constexpr int kRemoteDirCheckMs = 100;
// The text of an attribute failure: a warning of kind 6.
constexpr TFileErrorCode kAttributeWarning = kFeWarning | kFeAttributes;
// The attribute bits the file layer writes.
constexpr std::uint32_t kWritableAttributes = kFileAttributeReadOnly | kFileAttributeArchive;

const QString kIndent = QStringLiteral("      ");
const QString kArrow = QStringLiteral("     -> ");

// A link to a folder carries both bits and must not pass, or the tree walk would descend into the
// link's target.
bool IsRealFolder(std::uint32_t attr) {
  return (attr & kFileAttributeDirectory) && !(attr & kFileAttributeReparsePoint);
}

// A listing ends normally with "no more files" (or "nothing matches" at its start).
bool IsListingEnd(std::uint32_t code) {
  return code == kErrorNoMoreFiles || code == kErrorFileNotFound;
}

}  // namespace

TRunFileOps::TRunFileOps(TTaskLog& log, const TBackupTask& task, IRunFileOpsHost& host,
                         int maxWaitTime, IFileSystem& fs, QString top)
    : m_log(log),
      m_task(task),
      m_host(host),
      m_maxWaitTime(maxWaitTime),
      m_fs(fs),
      m_top(std::move(top)) {}

// Both names must lie inside m_top for the move between opened folders; if one lies outside, or
// m_top is empty, the whole move goes by path. An error in opening either parent is returned as
// the move's own error.
std::uint32_t TRunFileOps::Move(const QString& from, const QString& to, bool replace) {
  if (m_top.isEmpty() || !IsInDir(m_top, from) || !IsInDir(m_top, to))
    return replace ? m_fs.Rename(from, to, true) : m_fs.MoveFile(from, to);
  std::shared_ptr<const TOpenFolder> fromFolder;
  std::shared_ptr<const TOpenFolder> toFolder;
  if (const std::uint32_t rc = m_fs.OpenFolderBelow(m_top, GetParentDir(from), fromFolder))
    return rc;
  if (const std::uint32_t rc = m_fs.OpenFolderBelow(m_top, GetParentDir(to), toFolder)) return rc;
  return m_fs.MoveInFolder(*fromFolder, from, *toFolder, to, replace);
}

// The sign tells which step failed: a positive code means the file was not moved, a negative one
// that it was moved but its attributes were not set. Error 5 comes back as 5 from the move and as
// -5 from SetAttributes.
std::int32_t TRunFileOps::MoveSettingAttributes(const QString& from, const QString& to,
                                                std::uint32_t attributes) {
  if (const std::uint32_t code = Move(from, to, false)) return static_cast<std::int32_t>(code);
  return -static_cast<std::int32_t>(m_fs.SetAttributes(to, attributes, true));
}

// Changes just the read-only bit and writes nothing if it is not set. A missing file is reported
// as kErrorFileNotFound, which FileDeleted later treats as success.
std::uint32_t TRunFileOps::ClearReadOnly(const QString& path) {
  const std::uint32_t attr = m_fs.GetAttributes(path, false);
  if (attr == kInvalidFileAttributes) return kErrorFileNotFound;
  if (!(attr & kFileAttributeReadOnly)) return kErrorSuccess;
  return m_fs.SetAttributes(path, attr & ~kFileAttributeReadOnly, false);
}

std::uint32_t TRunFileOps::DeleteFile(const QString& path) {
  if (!m_top.isEmpty() && IsInDir(m_top, path)) return TFolderDeletions(m_fs, m_top).Delete(path);
  // Outside m_top the read-only bit goes first; if it cannot be cleared, the file is left alone
  // and that error is returned.
  if (const std::uint32_t code = ClearReadOnly(path)) return code;
  return m_fs.DeleteFile(path);
}

QString TRunFileOps::AttemptsText(std::uint32_t code, int attempts) const {
  return SafeFormat(Tr("System error: %s"), SystemErrorMessage(code)) + QStringLiteral(" (") +
         QString::number(attempts) + QLatin1Char(')');
}

// flags are the attributes for the new name; -1 leaves them as the move made them.
int TRunFileOps::RenameWithLog(const QString& baseDir, const QString& oldName,
                               const QString& newName, QString& errText, int mode, int flags) {
  return MoveWithLog(baseDir, oldName, newName, errText, mode, flags, false);
}

int TRunFileOps::ReplaceWithLog(const QString& baseDir, const QString& oldName,
                                const QString& newName, QString& errText, int mode) {
  return MoveWithLog(baseDir, oldName, newName, errText, mode, -1, true);
}

// Returns 0 for success, a positive code if the move failed after five tries, a negative one if it
// was done but its attributes could not be set. errText is empty on success, otherwise the
// system's message with the number of tries, such as (5).
int TRunFileOps::MoveWithLog(const QString& baseDir, const QString& oldName, const QString& newName,
                             QString& errText, int mode, int flags, bool replace) {
  int r = 0;
  int attempts = 0;
  while (attempts < kRenameAttempts) {
    ++attempts;
    if (replace)
      r = static_cast<int>(Move(oldName, newName, true));
    else
      r = flags == -1 ? static_cast<int>(Move(oldName, newName, false))
                      : MoveSettingAttributes(oldName, newName, static_cast<std::uint32_t>(flags));
    if (r > 0) {
      m_host.Pause(kRenameCheckMs);
      // A move can report an error and still have taken place. With the old name gone and the new
      // one there it counts as done; repeating it would fail for want of the source.
      if (!FileExists(oldName) && FileExists(newName))
        r = 0;
      else
        m_host.Pause(PauseMs());
    } else if (r < 0) {
      // The move is done; only the attributes failed. One more try, then it is final.
      m_host.Pause(kRenameCheckMs);
      // The minus keeps the outcome negative, so a second failure stays a warning and is not taken
      // for a failed move.
      r = -static_cast<int>(m_fs.SetAttributes(newName, static_cast<std::uint32_t>(flags), false));
      break;
    }
    if (r <= 0) break;
  }
  errText = r == 0 ? QString() : AttemptsText(static_cast<std::uint32_t>(std::abs(r)), attempts);
  if (r > 0) {
    m_log.WriteErrorToLog(
        mode, QStringLiteral("B"),
        SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("File"), oldName, newName),
        errText);
  } else if (r < 0) {
    m_log.WriteErrorToLog(mode | kLogDetails, QStringLiteral("B"),
                          FileErrorMessage(kAttributeWarning, newName,
                                           FileAttrToStr(static_cast<std::uint32_t>(flags))),
                          errText);
  } else {
    m_log.WriteToLog(3, kIndent + SafeFormat(Tr("%s was renamed: \"%s\" to \"%s\""), Tr("File"),
                                             MakeRelativePath(baseDir, oldName),
                                             MakeRelativePath(baseDir, newName)));
  }
  return r;
}

// Returns true without a log line if the folder exists. errorOut may be null; it is 0 on success
// and holds the last error after a failure.
bool TRunFileOps::CreateDirWithLog(const QString& dir, const QString& gMsg, bool isSub,
                                   std::uint32_t* errorOut) {
  if (errorOut) *errorOut = 0;
  bool exists = DirectoryExists(dir);
  const int level = isSub ? 3 : 2;
  const QString line =
      isSub ? kIndent + SafeFormat(Tr("Creating subdirectory: \"%s\""), dir)
            : QStringLiteral("  ") + SafeFormat(Tr("Creating directory: \"%s\""), dir);
  if (!exists && m_task.TargetType == TFileSystem::fsRemote) {
    m_host.Pause(kRemoteDirCheckMs);
    exists = DirectoryExists(dir);
  }
  if (exists) return true;
  std::uint32_t error = 0;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    error = m_fs.CreateFolders(dir);
    // A full volume does not make room for the folder by waiting.
    if (error == 0 || error == kErrorDiskFull) break;
    m_host.Pause(PauseMs());
  }
  if (error == 0) {
    m_log.WriteToLog(level, line);
    return true;
  }
  if (errorOut) *errorOut = error;
  m_log.WriteErrorToLog(1, gMsg, SafeFormat(Tr("Could not create directory: \"%s\""), dir),
                        static_cast<int>(error));
  return false;
}

// Walks from base towards dir and replaces the first link on the way by a real folder, so that
// nothing is created through it. For base /b and dir /b/x/y with x a link, the link is deleted and
// CreateDirWithLog makes x and y. A dir outside base, or base itself, is created without the walk.
bool TRunFileOps::CreateDirBelowWithLog(const QString& base, const QString& dir,
                                        const QString& gMsg, std::uint32_t* errorOut) {
  if (errorOut) *errorOut = 0;
  const QString relative = MakeRelativePath(base, dir);
  if (!IsInDir(base, dir) || relative.isEmpty()) return CreateDirWithLog(dir, gMsg, true, errorOut);
  QString path = base;
  for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
    path = JoinPath(path, part);
    const std::uint32_t attr =
        m_fs.GetAttributes(path, false);  // a link's own, with its target's kind
    // Missing, or an entry that is no folder even through a link: left to the creation.
    if (attr == kInvalidFileAttributes || !(attr & kFileAttributeDirectory)) break;
    if (!(attr & kFileAttributeReparsePoint)) continue;  // a folder itself
    const std::uint32_t error = DeleteFile(path);
    if (error != 0) {
      m_log.WriteErrorToLog(1, gMsg, SafeFormat(Tr("Could not remove link: \"%s\""), path),
                            static_cast<int>(error));
      if (errorOut) *errorOut = error;
      // The folder is not created while the link is still there: it would end up in the link's
      // target.
      return false;
    }
    m_log.WriteToLog(2, kIndent + SafeFormat(Tr("Link replaced by a directory: \"%s\""), path));
    break;  // below a removed link nothing exists any more
  }
  return CreateDirWithLog(dir, gMsg, true, errorOut);
}

// Without force the present attributes are read first and a write happens only on a difference;
// with force they are written without a look.
std::uint32_t TRunFileOps::SetAttrWithLog(const QString& fileName, std::uint32_t attr, bool force,
                                          const QString& gMsg) {
  if (!force) return UpdateAttrWithLog(fileName, attr, m_fs.GetAttributes(fileName, false), gMsg);
  return WriteAttrWithLog(fileName, attr, force, gMsg);
}

std::uint32_t TRunFileOps::UpdateAttrWithLog(const QString& fileName, std::uint32_t attr,
                                             std::uint32_t current, const QString& gMsg) {
  if (current == kInvalidFileAttributes) return kErrorFileNotFound;
  // A read-only folder keeps that bit: present directory and read-only with archive wanted becomes
  // archive and read-only.
  if ((current & kFileAttributeDirectory) && (current & kFileAttributeReadOnly))
    attr |= kFileAttributeReadOnly;
  // Only the bits the file layer can write are compared: others never change.
  if ((current & kWritableAttributes) == (attr & kWritableAttributes)) return 0;
  return WriteAttrWithLog(fileName, attr, false, gMsg);
}

// Tries up to six times. Access denied ends the tries at once, as does success, and no pause
// follows the last one.
std::uint32_t TRunFileOps::WriteAttrWithLog(const QString& fileName, std::uint32_t attr, bool force,
                                            const QString& gMsg) {
  std::uint32_t error = 0;
  int attempts = 0;
  while (attempts < kAttrAttempts) {
    ++attempts;
    error = m_fs.SetAttributes(fileName, attr, false);
    if (error == 0 || error == kErrorAccessDenied) break;
    if (attempts < kAttrAttempts) m_host.Pause(PauseMs());
  }
  const QString letters = FileAttrToStr(attr);
  if (error != 0) {
    m_log.WriteErrorToLog(2 | kLogDetails, gMsg,
                          FileErrorMessage(kAttributeWarning, fileName, letters),
                          AttemptsText(error, attempts));
    return error;
  }
  const QString text = SafeFormat(Tr("Attributes of \"%s\" were changed to %s"), fileName, letters);
  // From log mode 3 on the change is logged in either case; below that a forced write leaves no
  // line, a write for a difference one at level 2.
  if (m_log.CurrentLogMode() >= 3)
    m_log.WriteToLog(3, kArrow + text);
  else if (!force)
    m_log.WriteToLog(2, kIndent + text);
  return 0;
}

// Deletes the tree at relative below base, or base itself if relative is empty; removeSelf matters
// only in that second case. A tree that does not exist counts as success. With deleteFiles off
// just folders without files go.
bool TRunFileOps::DeleteTreeWithLog(const QString& base, const QString& relative, int& errors,
                                    int& deleted, int offset, int total, bool log, bool deleteFiles,
                                    bool removeSelf, const QString& gMsg) {
  // Every name goes in its folder as reached from base, never through a link below it:
  // a folder of the tree swapped for a link since it was listed is refused.
  TFolderDeletions deletions(m_fs, base);
  TTreeWalk walk{deletions, base, errors, deleted, offset, total, log, deleteFiles, gMsg};
  const QString folder = relative.isEmpty() ? base : JoinPath(base, relative);
  if (!relative.isEmpty()) {
    const std::uint32_t attr = m_fs.GetAttributes(folder, false);
    if (attr == kInvalidFileAttributes) return true;
    // A tree that is a link or a file is that name alone.
    if (!IsRealFolder(attr)) {
      if (!deleteFiles || DeleteFileOfTree(walk, folder)) return true;
      ++errors;
      return false;
    }
  } else if (!DirectoryExists(folder)) {
    return true;
  }
  return DeleteTreeBelow(walk, relative, !relative.isEmpty() || removeSelf);
}

// Depth first, since a folder can be removed only when empty. False means that a deletion failed;
// true does not prove that the folder is gone, because a stop, or files left on purpose with
// DeleteFiles off, can also return true.
bool TRunFileOps::DeleteTreeBelow(TTreeWalk& walk, const QString& relative, bool removeSelf) {
  const QString folder = relative.isEmpty() ? walk.Base : JoinPath(walk.Base, relative);
  bool result = true;

  // Subfolders first; after the first failure the others are passed over.
  TSearchRec rec;
  std::uint32_t code =
      FindFirstWithoutArchive(JoinPath(folder, QStringLiteral("*")), kFaAnyFile, rec);
  while (code == 0 && !m_host.Stopped()) {
    // After a failure the listing is still read to its end, so that code tells below whether it
    // ended normally, and this folder's own files are still deleted.
    if (result && IsRealFolder(rec.Attr))
      result = DeleteTreeBelow(walk, JoinPath(relative, rec.Name), true);
    code = FindNext(rec);
  }
  FindClose(rec);
  if (m_host.Stopped() || (code != 0 && !IsListingEnd(code))) return result;

  // Then the files of this folder; a link is removed as a link.
  int counted = 0;
  int removed = 0;
  code = FindFirstWithoutArchive(JoinPath(folder, QStringLiteral("*")), kFaAnyFile, rec);
  for (; code == 0; code = FindNext(rec)) {
    if (IsRealFolder(rec.Attr)) continue;
    ++counted;
    if (walk.DeleteFiles) {
      if (DeleteFileOfTree(walk, JoinPath(folder, rec.Name))) {
        ++removed;
      } else {
        ++walk.Errors;
        result = false;
      }
    }
    if (m_host.Stopped()) {
      FindClose(rec);
      return result;
    }
    m_host.ProcessMessages();
  }
  FindClose(rec);
  walk.Deletions.Flush();
  // Of 3 files with one failure, removed is 2 and counted 3, so the folder stays. An empty folder
  // has 0 and 0 and goes on to its removal.
  if (removed < counted) return result;

  if (removeSelf && !RemoveEmptiedFolder(walk, folder)) result = false;
  return result;
}

bool TRunFileOps::DeleteFileOfTree(TTreeWalk& walk, const QString& path) {
  const std::uint32_t error = walk.Deletions.Delete(path);
  if (error != 0) {
    if (walk.Log)
      m_log.WriteErrorToLog(1, walk.GMsg, SafeFormat(Tr("Error deleting file: \"%s\""), path),
                            static_cast<int>(error));
    return false;
  }
  ++walk.Deleted;
  // The count shown includes Offset, the progress only this tree: with Offset 10, Total 8 and 2
  // deleted the text says 12 files, the progress 25. Total 0 leaves the progress alone.
  m_host.WriteStatus(2, FormatCount(Tr("No files deleted"), Tr("1 file deleted"),
                                    Tr("%u files deleted"), false, walk.Offset + walk.Deleted));
  if (walk.Total > 0) m_host.SetStepProgress(qRound(100.0 / walk.Total * walk.Deleted));
  if (walk.Log)
    m_log.WriteToLog(
        3, kArrow + SafeFormat(Tr("File was deleted: \"%s\""), MakeRelativePath(walk.Base, path)));
  return true;
}

// A failure makes the walk's result false but is not added to Errors, which counts files.
bool TRunFileOps::RemoveEmptiedFolder(TTreeWalk& walk, const QString& folder) {
  const std::uint32_t error = walk.Deletions.RemoveFolder(folder);
  if (error != 0) {
    if (walk.Log)
      m_log.WriteErrorToLog(1, walk.GMsg,
                            SafeFormat(Tr("Error deleting directory: \"%s\""), folder),
                            static_cast<int>(error));
    return false;
  }
  if (walk.Log)
    m_log.WriteToLog(3, kArrow + SafeFormat(Tr("Empty directory was deleted: \"%s\""), folder));
  return true;
}

bool TRunFileOps::DeleteDestTree(const QString& base, const QString& relative, int& deleted,
                                 bool log, bool deleteFiles, bool removeSelf, const QString& gMsg) {
  int errors = 0;
  return DeleteTreeWithLog(base, relative, errors, deleted, 0, 0, log, deleteFiles, removeSelf,
                           gMsg);
}

bool TRunFileOps::FileDelete(const QString& dir, const QString& fileName, TFolderDeletions* batch) {
  return FileDeleted(dir, fileName, batch ? batch->Delete(fileName) : DeleteFile(fileName));
}

// A file that is already gone counts as deleted, without a log line. fileName is the path that was
// deleted; dir just shortens it in the error text.
bool TRunFileOps::FileDeleted(const QString& dir, const QString& fileName, std::uint32_t error) {
  if (error == kErrorFileNotFound || error == kErrorPathNotFound) return true;
  if (error == 0) {
    m_log.WriteToLog(3, kIndent + SafeFormat(Tr("File was deleted: \"%s\""), fileName));
    return true;
  }
  m_log.WriteErrorToLog(2, QStringLiteral("B"),
                        SafeFormat(Tr("Error deleting file: \"%s\""),
                                   dir.isEmpty() ? fileName : MakeRelativePath(dir, fileName)),
                        static_cast<int>(error));
  return false;
}

int TRunFileOps::FileRename(const QString& dir, const QString& oldName, const QString& newName,
                            int& eCnt, int& wCnt) {
  int flags = -1;
  if (!m_task.CopyNoAttributes) {
    // Read before the rename, because the old name is gone afterwards. If the attributes cannot be
    // read, flags stays -1 and the rename leaves them alone.
    const std::uint32_t attr = m_fs.GetAttributes(oldName, false);
    if (attr != kInvalidFileAttributes) flags = static_cast<int>(attr);
  }
  QString errText;
  const int r = RenameWithLog(dir, oldName, newName, errText, 2, flags);
  if (r > 0) ++eCnt;
  if (r < 0) ++wCnt;
  return r;
}

// Looks in path itself, not below it, and deletes what was last written before date; a file of
// exactly that time stays. A failed deletion is logged and the loop goes on.
void TRunFileOps::DeleteOldFiles(const QString& path, const QString& mask, TDateTime date) {
  TSearchRec rec;
  for (std::uint32_t code = FindFirst(JoinPath(path, mask), kFaFiles, rec); code == 0;
       code = FindNext(rec)) {
    if (rec.Attr & kFileAttributeDirectory) continue;
    if (!(FileTimeToLocalDateTime(rec.FindData.LastWriteTime) < date)) continue;
    const QString name = JoinPath(path, rec.Name);
    const std::uint32_t error = DeleteFile(name);
    if (error == 0)
      m_log.WriteToLog(3, kIndent + SafeFormat(Tr("File was deleted: \"%s\""), name));
    else
      m_log.WriteErrorToLog(2, QStringLiteral("B"),
                            SafeFormat(Tr("Error deleting file: \"%s\""), name),
                            static_cast<int>(error));
  }
  FindClose(rec);
}
