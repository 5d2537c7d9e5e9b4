// One file of TCopiesInFlight, which has a file per part of its work (why: copies_in_flight.h).
// The end of one file of the per-folder backup: the copy worker is awaited and its
// copy put in place (old file replaced or kept as a security copy), and the outcome
// of any file is booked.
#include <QDate>

#include "backup/copies_in_flight.h"
#include "backup/copy_decision.h"
#include "backup/run_context.h"
#include "backup/run_file_ops.h"
#include "foundation/count_texts.h"
#include "foundation/disk_times.h"
#include "foundation/drives.h"
#include "foundation/file_error.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/file_attributes.h"
#include "platform/folder_deletions.h"
#include "platform/trash.h"
#include "platform/win_error.h"
#include "task/date_texts.h"
#include "task/sec_naming.h"

namespace {

const QString kIndent = QStringLiteral("      ");
const QString kGroup = QStringLiteral("B");

// Result codes of a copy.
constexpr std::uint32_t kNotCopied = 1;
constexpr std::uint32_t kCopied = 2;
constexpr std::uint32_t kDestFull = TCopiesInFlight::kCopyDestFull;
constexpr std::uint32_t kRenameFailed = kFeError | kFeRenameTemp;  // 291
constexpr std::uint32_t kWarningOnly = kFeWarning;                 // 512

// The result of a copy that could not take its name (rc, the system error): a full
// destination when the folder had no room for the name.
std::uint32_t RenameFailure(int rc) {
  return rc == static_cast<int>(kErrorDiskFull) ? kDestFull : kRenameFailed;
}

// report.docx -> report-dup.docx; report.docx.gz -> report-dup.docx.gz.
QString DuplicateName(const QString& name) {
  const QString last = GetExtNoDot(name);
  const QString inner = last.isEmpty() ? name : RemoveExt(name);
  const QString dup = InsertSuffix(inner, QStringLiteral("-dup"));
  return last.isEmpty() ? dup : dup + u'.' + last;
}

QString CountText(int n, const char* one, const char* many) {
  return FormatCount(QString(), Tr(one), Tr(many), false, n);
}

// Written to the status line for every file copied: only the text shown is translated.
QString CopiedCountText(int n) {
  if (n == 0) return Tr("No files copied");
  if (n == 1) return Tr("1 file copied");
  return FormatCount(QString(), QString(), Tr("%u files copied"), false, n);
}

}  // namespace

QString TCopiesInFlight::SecurityFolder(const QString& ddir, const QString& adest) const {
  const TSecSettings& sec = Task().BakSec;
  if (sec.DirMode == TSecDirMode::sdNone) return AddPathDelimiter(ddir);
  const QString& baseDir = m_run.RunBaseFolder();
  QString n = sec.DirPrefix + sec.DirSuffix;
  switch (sec.DirMode) {
    case TSecDirMode::sdSubDir:
      return AddPathDelimiter(JoinPath(ddir, n));
    case TSecDirMode::sdSepDir:
      return AddPathDelimiter(JoinPath(JoinPath(adest, n), MakeRelativePath(adest, ddir)));
    case TSecDirMode::sdRootDir:
      return AddPathDelimiter(JoinPath(JoinPath(baseDir, n), MakeRelativePath(baseDir, ddir)));
    default: {
      // By date or by drive: the folder comes after the first component below the base.
      if (sec.DirMode == TSecDirMode::sdRootDate)
        n += u'-' + Now().date().toString(QStringLiteral("yyyy-MM-dd"));
      const QString rel = MakeRelativePath(baseDir, ddir);
      const qsizetype slash = rel.indexOf(u'/');
      const QString first = slash < 0 ? rel : rel.left(slash);
      const QString rest = slash < 0 ? QString() : rel.mid(slash + 1);
      return AddPathDelimiter(JoinPath(JoinPath(JoinPath(baseDir, first), n), rest));
    }
  }
}

std::uint32_t TCopiesInFlight::FinishFileCopy(TDirCall& call) {
  TCopyProps& p = call.Copy;
  const std::uint32_t e = WaitForCopyThread(p.ErrMsg, p.CRatio);
  std::uint32_t r = CopyResultOf(e, p.DDir);
  if ((e & kFeError) || (e & kFeKindMask) == kFeTerminated) {
    DiscardFailedCopy(call, e);
    return r;
  }
  QString finalName = p.EName;
  if (p.DExist && p.TName != p.EName && !ReplaceOldCopy(call, finalName, r)) {
    // A full destination keeps no temporary copy: the old copy stays as it was.
    RemoveTemporaryCopy(p.TName, r == kDestFull);
    return r;
  }
  ApplyCopyProperties(call, finalName, r);
  return r;
}

std::uint32_t TCopiesInFlight::CopyResultOf(std::uint32_t e, const QString& ddir) {
  if (e == 0) return kCopied;
  if ((e & kFeKindMask) != kFeLowDiskSpace) return e;
  // Every copy is a new file: a volume without a free inode is full whatever bytes it has.
  const std::uint64_t free = GetRoomForNewFiles(ddir);
  const std::uint64_t buffer = static_cast<std::uint64_t>(std::max(Task().TaskBufferSize, 0));
  if (free >= buffer && free != 0) return (e & kFeSeverityMask) | kFeWrite;
  Log().WriteToLog(
      3, QStringLiteral("   => ") + SafeFormat(Tr("%s remaining on drive %s"),
                                               SizeToText(true, static_cast<std::int64_t>(free)),
                                               GetPathRoot(ddir)));
  return kDestFull;
}

void TCopiesInFlight::DiscardFailedCopy(TDirCall& call, std::uint32_t e) {
  const TCopyProps& p = call.Copy;
  const QString rel = JoinPath(call.ASubDir, p.SInfo.Name);
  Log().WriteErrorToLog(3, kGroup, FileErrorMessageOf(rel, p.TName, e), p.ErrMsg);
  RemoveTemporaryCopy(p.TName);
}

void TCopiesInFlight::RemoveTemporaryCopy(const QString& tName, bool always) {
  if (!(m_run.DeletesFailedCopies() || always) ||
      !m_run.Disk().Exists(tName, TEntryKind::kFile, false))
    return;
  const std::uint32_t d = m_run.Disk().DeleteFile(tName);
  if (d == 0)
    Log().WriteToLog(3, kIndent + SafeFormat(Tr("File was deleted: \"%s\""), tName));
  else
    Log().WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting file: \"%s\""), tName),
                          static_cast<int>(d));
}

bool TCopiesInFlight::ReplaceOldCopy(TDirCall& call, QString& finalName, std::uint32_t& r) {
  const TCopyProps& p = call.Copy;
  Log().WriteToLog(
      3, kIndent + SafeFormat(Tr("Temporary file was copied successfully: \"%s\""), p.TName));
  TRunFileOps ops = m_run.FileOps();
  QString errText;
  if (!Task().BakFiles) {
    // The new copy takes the old one's place in one step, so that the old copy stays
    // as it was until then, and also when that step fails. The worker took that step
    // already unless it failed there.
    if (m_copyReplaced) return true;
    const int rc = ops.ReplaceWithLog(p.DDir, p.TName, p.EName, errText, 3);
    if (rc == 0) return true;
    r = RenameFailure(rc);
    return false;
  }
  if (!MakeSecurityCopy(call)) {
    r = kDestFull;
    return false;
  }
  if (!m_run.Disk().Exists(p.TName, TEntryKind::kFile, false)) return true;
  if (m_run.Disk().Exists(p.EName, TEntryKind::kFile, false)) {
    // The old file stays: the new one is kept beside it.
    finalName = DuplicateName(p.EName);
    Log().WriteErrorToLog(3, kGroup,
                          Tr("Copying to replacement file") + QStringLiteral(": ") + finalName);
    if (!ops.FileDelete(finalName)) {
      r = kRenameFailed;
      return false;
    }
  }
  if (const int rc = ops.RenameWithLog(p.DDir, p.TName, finalName, errText, 3, -1); rc != 0) {
    r = RenameFailure(rc);
    return false;
  }
  return true;
}

void TCopiesInFlight::ApplyCopyProperties(TDirCall& call, const QString& finalName,
                                          std::uint32_t& r) {
  const TCopyProps& p = call.Copy;
  const TBackupTask& t = Task();
  QStringList options;
  // The mode the worker gave the copy holds unless owner and access lists follow.
  mode_t knownMode = m_copyMode;
  if (t.CopyAltStreams) {
    if (m_run.Disk().CopyAlternateStreams(p.RName, finalName) != 0) {
      r = kWarningOnly;
      Log().WriteErrorToLog(6, kGroup,
                            FileErrorMessage(kFeWarning | kFeStreams, finalName, QString()));
    } else {
      options << Tr("Copy alternate data streams");
    }
  }
  // Linux keeps no document summary: there is nothing to copy, and nothing fails.
  if (t.CopySummary) options << Tr("Copy document summary");
  if (t.CopyPermissions && KeepsPermissions(t.SourceType)) {
    knownMode = 0;
    if (m_run.Disk().CopyPermissions(p.RName, finalName) != 0) {
      r = kWarningOnly;
      Log().WriteErrorToLog(6, kGroup,
                            FileErrorMessage(kFeWarning | kFePermissions, finalName, QString()));
    } else {
      options << Tr("Copy file permissions");
    }
  }
  if (!options.isEmpty())
    Log().WriteToLog(3, kIndent + Tr("Options: ") + u' ' + options.join(QStringLiteral(", ")));
  if (t.CopyNoAttributes) return;
  if (SetCopyAttributes(finalName, p.SInfo.Attr, knownMode) != 0) r = kWarningOnly;
  // A worker that renamed its copy into place gave it these times before; times the
  // worker set on the file it named need no second setting by name.
  const std::uint32_t timesError = m_copyReplaced ? 0
                                   : m_copyTimesSet && finalName == p.TName
                                       ? *m_copyTimesSet
                                       : SetFileTimestamps(m_run.Disk(), finalName, p.Timestamps,
                                                           CheckCopyTimes(), true, t.CreationTime);
  if (timesError != 0) {
    r = kWarningOnly;
    Log().WriteErrorToLog(6, kGroup,
                          FileErrorMessage(kFeWarning | kFeTimestamp, p.TName, QString()));
  }
}

bool TCopiesInFlight::CheckCopyTimes() const {
  const TBackupTask& t = Task();
  return !t.UseArch && t.CompareMode == 0;
}

std::uint32_t TCopiesInFlight::SetCopyAttributes(const QString& fileName, std::uint32_t attr,
                                                 mode_t knownMode) {
  // A copy keeps no record in the archive store, so that the store does not grow with
  // every backup: its archive bit reads as set (a restore that gives it to the file it
  // restores has that file backed up once more, never left out). Only the read-only bit
  // can differ, and writing it sets the archive bit, which removes any record of the
  // name.
  std::uint32_t current = kInvalidFileAttributes;
  if (knownMode != 0)
    current = CopyAttributesOfMode(fileName, knownMode);
  else if (ReadCopyAttributes(fileName, current) != 0)
    current = kInvalidFileAttributes;
  return m_run.FileOps().UpdateAttrWithLog(fileName, attr | kFileAttributeArchive, current, kGroup);
}

bool TCopiesInFlight::MakeSecurityCopy(TDirCall& call) {
  TCopyProps& p = call.Copy;
  const TSecSettings& sec = Task().BakSec;
  TRunFileOps ops = m_run.FileOps();
  const QString base = GetLastDirName(p.DName);
  const bool plainFolder = sec.DirMode != TSecDirMode::sdNone && sec.FileSuffix.isEmpty();
  const QString suffix =
      plainFolder ? QString()
                  : u'.' + ExpandBakFileSuffix(sec.FileSuffix, FileTimeToDateTime(p.LwTime),
                                               QtToDateTime(Now()));
  const QString maskSuffix = plainFolder ? QString() : BakSuffixMask(u'.' + sec.FileSuffix);
  const QString folder = SecurityFolder(p.DDir, call.ADest);
  std::uint32_t folderError = 0;
  if (!ops.CreateDirWithLog(folder, kGroup, true, &folderError))
    return folderError != kErrorDiskFull;
  const TDateTime limit = QtToDateTime(QDateTime(Now().date(), QTime())) - 7.0 * sec.AgeInWeeks;

  QString copy;
  if (sec.MaxHist < 2) {
    if (sec.AgeInWeeks > 0)
      ops.DeleteOldFiles(folder, InsertSuffix(base, maskSuffix) + p.Ext, limit);
    copy = JoinPath(folder, InsertSuffix(base, suffix) + p.Ext);
  } else {
    copy = ShiftHistory(call, folder, base, limit);
  }

  IFileSystem& disk = m_run.Disk();
  if (!disk.Exists(p.EName, TEntryKind::kFile, false) ||
      (disk.Exists(copy, TEntryKind::kFile, false) && !ops.FileDelete(copy)))
    return true;
  if (const int rc = ops.FileRename(p.EName, copy, call.Counters.Errors, call.Counters.Warnings))
    return rc != static_cast<int>(kErrorDiskFull);
  if (Log().CurrentLogMode() != 2) return true;
  const QString name = GetLastDirName(p.EName);
  if (sec.DirMode == TSecDirMode::sdNone) {
    Log().WriteToLog(2, kIndent + SafeFormat(Tr("%s was renamed: \"%s\" to \"%s\""), Tr("File"),
                                             name, GetLastDirName(copy)));
  } else {
    const bool underDest =
        sec.DirMode == TSecDirMode::sdSubDir || sec.DirMode == TSecDirMode::sdSepDir;
    const QString shown = underDest ? MakeRelativePath(call.ADest, copy)
                                    : u'/' + MakeRelativePath(m_run.RunBaseFolder(), copy);
    Log().WriteToLog(2, kIndent + SafeFormat(Tr("File \"%s\" was moved to: \"%s\""), name, shown));
  }
  return true;
}

QString TCopiesInFlight::ShiftHistory(TDirCall& call, const QString& folder, const QString& base,
                                      TDateTime limit) {
  const TCopyProps& p = call.Copy;
  const TSecSettings& sec = Task().BakSec;
  TRunFileOps ops = m_run.FileOps();
  IFileSystem& disk = m_run.Disk();
  const QString s = u'.' + sec.FileSuffix;
  const int width = HistoryWidth(sec.MaxHist);
  for (int k = sec.MaxHist; k >= 2; --k) {
    // Copies below ten may still carry the other width of an earlier history length.
    QString older = HistoryName(folder, base, s, p.Ext, k - 1, k > 9 ? width : 1);
    if (k <= 9 && !disk.Exists(older, TEntryKind::kFile, false))
      older = HistoryName(folder, base, s, p.Ext, k - 1, 2);
    if (!disk.Exists(older, TEntryKind::kFile, false)) continue;
    if (sec.AgeInWeeks > 0 && k > sec.MinHist && GetFileAge(disk, older, false) <= limit) {
      ops.FileDelete(older);
      continue;
    }
    const QString newer = HistoryName(folder, base, s, p.Ext, k, width);
    if (!disk.Exists(newer, TEntryKind::kFile, false) || ops.FileDelete(newer))
      ops.FileRename(older, newer, call.Counters.Errors, call.Counters.Warnings);
  }
  // Copies beyond the history's length (of either width) go, in their folder as reached
  // from the run's base folder.
  TFolderDeletions deletions(disk, m_run.RunBaseFolder());
  const auto drop = [&disk, &deletions](const QString& name) {
    if (disk.Exists(name, TEntryKind::kFile, true)) deletions.Delete(name);
  };
  for (int k = sec.MaxHist + 1; k <= 99; ++k) {
    drop(HistoryName(folder, base, s, p.Ext, k, 2));
    if (k <= 9) drop(HistoryName(folder, base, s, p.Ext, k, 1));
  }
  return HistoryName(folder, base, s, p.Ext, 1, width);
}

int TCopiesInFlight::HandleCopyResult(std::uint32_t t, TDirCall& call) {
  call.FileArchive = (call.Copy.SInfo.Attr & kFileAttributeArchive) != 0;
  if (t == kDestFull) return HandleFullDestination(call);
  if (t == 0 || t == kNotCopied) return 0;

  m_run.ShowElapsedTime();
  if (t == kCopied)
    BookCopiedFile(call);
  else if (t > 4)
    BookFailedCopy(t, call);
  call.ArchKept = call.ArchKept || call.FileArchive;
  return 0;
}

int TCopiesInFlight::HandleFullDestination(TDirCall& call) {
  const TCopyProps& p = call.Copy;
  // A destination folder held open would keep the full medium from being taken out.
  call.DestFolder.reset();
  m_shortDest.reset();
  if (m_run.ZipRun()) return StopZipOnFullDestination(call.APrompt);
  if (call.APrompt) {
    const QString rel = JoinPath(call.ASubDir, p.SInfo.Name);
    Ui().SetLockStatus(1);
    Ui().ProcessMessages();
    while (Ui().ConfirmMsg(Tr("The destination volume is full!\r\nInsert new media and continue "
                              "backup?\r\nNext File: ") +
                           rel)) {
      TRunFileOps ops = m_run.FileOps();
      if (ops.CreateDirWithLog(call.ADest, kGroup, false) &&
          ops.CreateDirWithLog(p.DDir, kGroup, true)) {
        Log().WriteToLog(Log().CurrentLogMode(), kIndent + Tr("Storage medium changed at: ") + rel);
        Ui().SetLockStatus(0);
        return 2;
      }
    }
    Ui().SetLockStatus(0);
  }
  Log().WriteToLog(Log().CurrentLogMode(),
                   QStringLiteral("  *** ") + Tr("Canceled because of full destination volume"));
  Ui().SetStopped(true);
  m_run.StopRun(TBuStatus::bsFull);
  return 1;
}

QString TCopiesInFlight::ClearSourceArchiveBit(TDirCall& call) {
  const TCopyProps& p = call.Copy;
  const std::uint32_t attr = m_run.Disk().GetAttributes(p.SName, false);
  const std::uint32_t err =
      (attr != kInvalidFileAttributes && (attr & kFileAttributeArchive))
          ? m_run.Disk().SetAttributes(p.SName, attr & ~kFileAttributeArchive, false)
          : 0;
  if (err == 0) {
    call.FileArchive = false;
    return QStringLiteral("(A");
  }
  Log().WriteErrorToLog(1, kGroup,
                        SafeFormat(Tr("Error setting attributes of \"%s\""), p.SName) +
                            QStringLiteral(" (") + FileAttrToStr(attr) + u')',
                        static_cast<int>(err));
  ++call.Counters.Errors;
  return QString();
}

void TCopiesInFlight::BookCopiedFile(TDirCall& call) {
  const TCopyProps& p = call.Copy;
  const TBackupTask& task = Task();
  TRunCounters& c = call.Counters;
  c.CopiedBytes += p.SInfo.Size;
  ++c.CopiedFiles;
  QString marks;
  // An archive's files keep their sources and attributes until it is complete.
  const bool untilArchived = task.IsZipLayout();
  if (task.ArchBit && !untilArchived) marks = ClearSourceArchiveBit(call);
  if (p.DExist) marks = marks.isEmpty() ? QStringLiteral("(U") : marks + QStringLiteral(",U");
  if (p.CRatio < 0) {
    if (!marks.isEmpty()) marks += u')';
  } else {
    const QString ratio = QString::number(p.CRatio / 10.0, 'f', 1) + QStringLiteral("%)");
    marks = marks.isEmpty() ? u'(' + ratio : marks + QStringLiteral(" - ") + ratio;
  }
  if (task.DeleteFile && !untilArchived) {
    if (MoveToTrash(p.SName) == 0) {
      marks += QStringLiteral(" - Source deleted");
      Log().WriteToLog(3,
                       kIndent + SafeFormat(Tr("File was moved to Recycle Bin: \"%s\""), p.SName));
    } else {
      Log().WriteErrorToLog(1, kGroup, Tr("Could not delete source file: ") + p.SName);
      ++c.Errors;
    }
  }
  // Written for every file, shown a few times a second at most: the text is made when
  // it is shown, from the counts as they are now.
  Ui().WriteStatusWhenShown(1, [copied = c.CopiedFiles, errors = c.Errors, warnings = c.Warnings] {
    QString status = CopiedCountText(copied);
    if (errors > 0)
      status += QStringLiteral(" - ") + CountText(errors, "1 error", "%u errors");
    else if (warnings > 0)
      status += QStringLiteral(" - ") + CountText(warnings, "1 warning", "%u warnings");
    return status;
  });
  // The line of every file is put together only for a log that takes it.
  if (!Log().Takes(2)) return;
  const QString pattern = task.Verify && task.DestMode < kFirstZipDestMode
                              ? Tr("Copied and verified: \"%s\" %s")
                              : Tr("Copied: \"%s\" %s");
  const QString rel = JoinPath(call.ASubDir, p.SInfo.Name);
  Log().WriteToLog(2, IndentMark(Log().CurrentLogMode()) + SafeFormat(pattern, rel, marks));
}

void TCopiesInFlight::BookFailedCopy(std::uint32_t t, TDirCall& call) {
  const TCopyProps& p = call.Copy;
  TRunCounters& c = call.Counters;
  if (t & kFeError) {
    c.BytesNotCopied += p.SInfo.Size;
    ++c.Errors;
    Ui().WriteStatus(1, CopiedCountText(c.CopiedFiles) + QStringLiteral(" - ") +
                            CountText(c.Errors, "1 error", "%u errors"));
  } else if (t & kFeWarning) {
    c.CopiedBytes += p.SInfo.Size;
    ++c.Warnings;
    ++c.CopiedFiles;
    Ui().WriteStatus(1, CopiedCountText(c.CopiedFiles) + QStringLiteral(" - ") +
                            CountText(c.Warnings, "1 warning", "%u warnings"));
  }
  const std::uint32_t k = t & kFeKindMask;
  if (k == kFeTimeout || k == kFeFtpTimeout) {
    --m_timeOutsLeft;
    const bool stop = call.APrompt
                          ? Ui().Confirm(Tr("Time out while copying files!\r\nCancel backup?"))
                          : m_timeOutsLeft <= 0;
    if (stop) {
      Ui().SetStopped(true);
      m_run.StopRun(TBuStatus::bsCanceled);
    }
  }
  const QString rel = JoinPath(call.ASubDir, p.SInfo.Name);
  const QString copied = SafeFormat(Tr("Copied: \"%s\" %s"), rel, QString());
  const int level = Log().CurrentLogMode();
  if (level >= 3) {
    if (t == kWarningOnly) Log().WriteToLog(3, QStringLiteral("     -> ") + copied);
  } else if (t & kFeError) {
    Log().WriteErrorToLog(k == kFeDelete ? 2 : 1, kGroup, FileErrorMessageOf(rel, p.TName, t),
                          p.ErrMsg);
  } else {
    if (k != 0) Log().WriteErrorToLog(6, kGroup, FileErrorMessageOf(rel, p.TName, t), p.ErrMsg);
    if (t & kFeWarning) Log().WriteToLog(2, kIndent + copied);
  }
}
