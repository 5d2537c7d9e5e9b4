/*
 * Creates the zip archives of a run, fills them, and swaps each finished one into its final name.
 * Create opens a writer on a temporary name; Finish then leads the archive through Seal,
 * PutInPlace or UploadToFtp, and ApplySourceActions, and a stage that fails keeps the later ones
 * from running. Discard is the other way out and deletes what was written. Both Finish and Discard
 * reset the owning pointer, so a null m_runArchive or m_folderArchive means that no such archive
 * is in work. While m_inWriter is set, a folder's archive must not be destroyed, so its removal is
 * put off through m_discardPending.
 */
#include "backup/zip_run.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>
#include <set>

#include "backup/backup_run.h"
#include "backup/copies_in_flight.h"
#include "engine/split_zip.h"
#include "engine/zip_write.h"
#include "foundation/file_error.h"
#include "foundation/file_time.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/private_folder.h"
#include "platform/trash.h"
#include "platform/win_error.h"
#include "task/date_texts.h"

namespace {

const QString kGroup = QStringLiteral("B");
const QString kIndent = QStringLiteral("      ");
constexpr std::uint32_t kDestFull = 3;

// The file error code of a zip failure: its kind as a zip error.
std::uint32_t ZipFileError(const EZipError& e) {
  const std::uint32_t code = e.ZipError();
  // Operation bits already in the zip error are kept, and kFeZip stands in only when they are all
  // zero. Bits outside the two masks are dropped.
  return (code & kFeOperationMask ? code & kFeOperationMask : kFeZip) | kFeError |
         (code & kFeKindMask);
}

// The name of an archive file with ".tmp" before its extension.
QString TempNameOf(const QString& finalName) {
  // The extension stays last: "Data.zip" becomes "Data.tmp.zip".
  return InsertSuffix(finalName, QStringLiteral(".tmp"));
}

bool ArchiveExists(IFileSystem& disk, const QString& name) {
  return ExtFileExists(disk, name, false);
}

// Where a split archive stages its entries: the temporary folder the user chose,
// else a private folder in the cache folder, since the runtime folder is a small
// memory file system that a large entry would fill.
QString StagingFolder(const TProgramState& state) {
  if (!state.TempFolder.isEmpty() && state.TempFolder != state.DefaultTempFolder)
    return state.TempFolder;
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  const QString folder = JoinPath(cache, QStringLiteral("korvane/staging"));
  // An unknown cache location is ruled out before anything is created, because the joined path
  // would then not lie in a cache folder. If either check fails, the configured temporary folder
  // serves after all.
  return !cache.isEmpty() && MakePrivateFolder(folder) ? folder : state.TempFolder;
}

}  // namespace

// The run must outlive this object, as the destructor still reaches its disk through m_run.
TZipRun::TZipRun(IRunForZip& run) : m_run(run) {}

TZipRun::~TZipRun() {
  // A run that ends without finishing (an exception) leaves no temporary archive.
  Discard(m_folderArchive, false);
  Discard(m_runArchive, false);
  // This comes last because the temporary archives of an FTP destination lie inside the local
  // folder and must be deleted first.
  DropLocalFolder();
}

TZipRun::TArchive* TZipRun::Current() const {
  // A folder's archive takes precedence. The result is null between archives, so callers have to
  // check it.
  return m_folderArchive ? m_folderArchive.get() : m_runArchive.get();
}

const QString& TZipRun::ArchiveTop() const {
  return m_run.FtpDestination() ? m_localFolder : m_run.RunBaseFolder();
}

bool TZipRun::Create(TArchive& a, const QString& finalName, const QString& baseDir) {
  TBackupTask& t = m_run.Task();
  a.finalName = finalName;
  a.tempName = TempNameOf(finalName);
  a.baseDir = baseDir;
  // This has to precede the opening of the folder below: for an FTP destination ArchiveTop() is
  // the local folder, and the archive gets its place there in this call.
  if (m_run.FtpDestination() && !BuildLocally(a)) return false;
  // The archive and its segments are made in their folder as reached from the
  // destination (or the local build folder), never through a link planted there.
  std::shared_ptr<const TOpenFolder> folder;
  if (const std::uint32_t code =
          m_run.Disk().OpenFolderBelow(ArchiveTop(), GetParentDir(a.tempName), folder)) {
    m_run.Log().WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error creating \"%s\""), a.tempName),
                                static_cast<int>(code));
    BookCreateFailure(false);
    return false;
  }
  try {
    // An empty password also sets key mode 0 and switches name encryption off, so the three
    // settings agree.
    const QByteArray password = m_run.Encrypts() ? t.ActPwd.toUtf8() : QByteArray();
    // A negative size limit is passed as 0. The opened folder is handed over to the writer, so the
    // local pointer must not be used after this.
    a.writer = std::make_unique<TZipWrite>(a.tempName, baseDir, std::max<qint64>(t.MaxZipSize, 0),
                                           password, password.isEmpty() ? 0 : m_run.GetAesKeyMode(),
                                           t.TaskBufferSize, std::move(folder), m_run.Disk());
    a.writer->SetTempDir(StagingFolder(m_run.State()));
    a.writer->SetIsTemp(false);
    a.writer->SetEncryptNames(t.EncryptFilenames && !password.isEmpty());
    // Capturing this is sound because the writer holding the callbacks belongs to an archive that
    // does not outlive this object.
    auto progress = [this](TFileAction action, qint64 n, bool limit) {
      m_run.Copies().ShowCopyProgress(action, n, limit);
    };
    a.writer->SetOnProgress(progress);
    a.writer->SetOnVerifyProgress(progress);
    a.writer->SetOnTimeout([this] { return m_run.Copies().IsCopyTimeout(); });
    return true;
  } catch (const EZipError& e) {
    // A setter may have thrown after the writer was constructed, so the writer is dropped here in
    // either case. Its files are then closed before a full destination is reported.
    a.writer.reset();
    m_run.Log().WriteErrorToLog(1, kGroup, e.Message(), e.SysErrorMsg());
    BookCreateFailure((e.ZipError() & kFeKindMask) == kFeLowDiskSpace);
    return false;
  }
}

// StopZipOnFullDestination calls back into StopOnFullDestination. The archive being created is
// still a local of the caller at that point and not yet in either member, so the callback does not
// touch it.
void TZipRun::BookCreateFailure(bool full) {
  // Without room the destination is full, as when an entry finds none.
  if (full)
    m_run.Copies().StopZipOnFullDestination(m_run.Prompts());
  else
    ++m_run.Counters().Errors;
}

bool TZipRun::OpenForSource(const QString& resolved, QString& shown) {
  TBackupTask& t = m_run.Task();
  m_sourceRoot = resolved;
  const bool perSource = t.DestMode == kZipPerRootDestMode;
  // In layout 4 the second and later source folders reuse the archive that the first one created;
  // only m_sourceRoot changes for them.
  if (!perSource && m_runArchive) {
    shown = m_runArchive->finalName;
    return true;
  }
  // Only a failure of the shared archive is remembered. It spares later sources another attempt,
  // and FinishRunArchive turns it into the failure text of the run.
  if (m_runArchiveFailed) return false;
  if (!m_run.FtpDestination() &&
      !m_run.CreateDirWithLog(m_run.RunBaseFolder(), kGroup, false, nullptr)) {
    m_runArchiveFailed = !perSource;
    return false;
  }
  const QString name = perSource ? m_run.RootZipName(resolved) : t.ZipName;
  auto a = std::make_unique<TArchive>();
  if (!Create(*a, JoinPath(m_run.RunBaseFolder(), name),
              perSource ? resolved : GetPathRoot(resolved))) {
    m_runArchiveFailed = !perSource;
    return false;
  }
  // The member is set only after Create succeeded, so an archive held here has had its writer
  // made. In layout 5 FinishSource must have run before this point, or the assignment would drop
  // the previous archive without finishing or discarding it.
  m_runArchive = std::move(a);
  shown = m_runArchive->finalName;
  return true;
}

void TZipRun::FinishSource() {
  if (!m_runArchive) return;
  // With dropEmpty false, the archive of a source folder is kept even if nothing went into it.
  const QString failure = Finish(m_runArchive, m_runArchive->finalName, false);
  if (!failure.isEmpty()) ++m_run.Counters().Errors;
}

QString TZipRun::FinishRunArchive() {
  if (m_runArchiveFailed) return Tr("Error writing to zip archive");
  if (!m_runArchive) return QString();
  return Finish(m_runArchive, m_runArchive->finalName, true);
}

bool TZipRun::BeginFolderFiles(const QString& destDir, const QString& srcDir,
                               const QString& subDir) {
  // Reset in every layout, because EndFolderFiles reads the count in all of them. It belongs to
  // the folder begun last, so that folder must be ended before the next one begins.
  m_folderEntries = 0;
  const TBackupTask& t = m_run.Task();
  if (t.DestMode < 6) return true;
  std::uint32_t error = 0;
  if (!m_run.FtpDestination() && !m_run.CreateDirWithLog(destDir, kGroup, true, &error)) {
    // Only a full disk stops the run here; another error is counted and costs just this folder.
    BookCreateFailure(error == kErrorDiskFull);
    return false;
  }
  m_run.Log().WriteToLog(2, QStringLiteral("   => ") + Tr("Write to zip archive: ") +
                                AddPathDelimiter(subDir) + t.ZipName);
  auto a = std::make_unique<TArchive>();
  if (!Create(*a, JoinPath(destDir, t.ZipName), srcDir)) return false;
  m_folderArchive = std::move(a);
  return true;
}

bool TZipRun::AddFolder(const QString& srcDir) {
  if (!m_runArchive || !m_runArchive->writer) return false;
  // Entry names are relative to baseDir, so this folder would have no name of its own. It counts
  // as success.
  if (DirsEqual(srcDir, m_runArchive->baseDir)) return true;  // the archive's own folder
  try {
    m_runArchive->writer->AddDir(srcDir);
    return true;
  } catch (const EZipError& e) {
    m_run.Log().WriteErrorToLog(1, kGroup, Tr("Error writing to zip archive"), e.SysErrorMsg());
    return false;
  }
}

std::uint32_t TZipRun::EntryResult(const EZipError* error, QString& errMsg) const {
  if (!error) return kEntryAdded;
  errMsg = error->SysErrorMsg();
  // A write that failed marks the archive as failed by its destination.
  const std::uint32_t code = ZipFileError(*error);
  const TArchive* a = Current();
  const bool failedWrite = a && a->writer && a->writer->ErrorFlag();
  // The condition covers both tests: low disk space or a failed archive write gives kDestFull,
  // whatever the error's kind. A source that cannot be read, with the writer's flag clear, keeps
  // its own file error code.
  return (code & kFeKindMask) == kFeLowDiskSpace || failedWrite ? kDestFull : code;
}

void TZipRun::EndFolderFiles(bool isSub, const QString& subDir) {
  const TBackupTask& t = m_run.Task();
  if (t.DestMode < 6) {
    // The folder's entry is taken back only if it got no files, and RemLastDir works on the last
    // folder entry, so this must run before another folder is added.
    if (!t.EmptyDirs || m_folderEntries > 0 || !m_runArchive || !m_runArchive->writer) return;
    try {
      const QString name = m_runArchive->writer->RemLastDir();
      if (!name.isEmpty())
        m_run.Log().WriteToLog(
            3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""), name));
    } catch (const EZipError& e) {
      m_run.Log().WriteErrorToLog(1, kGroup, Tr("Error writing to zip archive"), e.SysErrorMsg());
    }
    return;
  }
  if (!m_folderArchive) return;
  const QString shown = AddPathDelimiter(subDir) + t.ZipName;
  // Only a subfolder's archive is dropped for being empty; the top folder's archive is finished
  // even without entries.
  if (m_folderEntries == 0 && isSub) {
    Discard(m_folderArchive, false);
    m_run.Log().WriteToLog(2, QStringLiteral("   => ") + Tr("Delete empty zip archive: ") + shown);
    return;
  }
  if (!Finish(m_folderArchive, shown, false).isEmpty()) ++m_run.Counters().Errors;
}

void TZipRun::StopOnFullDestination() {
  if (m_folderArchive && m_inWriter) {
    m_discardPending = true;  // the writer is still in its call
  } else if (m_folderArchive) {
    Discard(m_folderArchive, false);
  } else if (m_runArchive) {
    // The run's archive is only marked here. Finish deletes it later, either because the run
    // status is no longer bsOK or because Seal refuses a failed archive.
    m_runArchive->failed = true;
  }
}

void TZipRun::DiscardFolderArchive() {
  if (m_inWriter)
    m_discardPending = true;  // the writer is still in its call
  else
    Discard(m_folderArchive, false);
}

void TZipRun::Pause(bool pause) {
  // Between archives there is no writer, and the request has no effect; it is not kept for the
  // next archive.
  const TArchive* a = Current();
  if (!a || !a->writer) return;
  if (pause)
    a->writer->Suspend();
  else
    a->writer->Resume();
}

void TZipRun::Cancel() {
  const TArchive* a = Current();
  if (a && a->writer) a->writer->Cancel();
}

bool TZipRun::Seal(TArchive& a, const QString& shownName, QString& failure) {
  const TBackupTask& t = m_run.Task();
  // The writer must exist here, so Seal has to run before Finish resets it.
  if (a.failed || a.writer->ErrorFlag()) {
    failure = Tr("Error writing to zip archive");
    return false;
  }
  try {
    // The document has to go in before the directory is written, since the directory lists the
    // entries of the archive.
    AddSnapshotDocument(a);
    a.writer->WriteDirectory();
    // An archive for the server is verified by reading its upload back.
    if (t.Verify && !m_run.FtpDestination()) {
      m_run.Ui().UpdatePrompt(TSourceSelection::ssZip, QString(), QString(), 0);
      m_run.Ui().SetAction(TFileAction::acZipVerify);
      m_run.Ui().ProcessMessages();
      a.writer->Verify();
      m_run.Log().WriteToLog(
          2, kIndent + SafeFormat(Tr("Zip archive \"%s\" was verified"), shownName));
    }
    return true;
  } catch (const EZipError& e) {
    const QString text =
        e.Message() + QStringLiteral(" (") + RemoveExt(GetLastDirName(a.tempName)) + u')';
    m_run.AddToMail(QStringLiteral("  *** ") + text);
    m_run.Log().WriteErrorToLog(1, kGroup, text, e.SysErrorMsg());
    failure = (e.ZipError() & kFeKindMask) == kFeVerification ? Tr("Error verifying zip archive!")
                                                              : Tr("Error writing to zip archive");
    return false;
  }
}

// shownName may refer to the finalName inside the archive itself, as FinishSource passes it, so it
// must not be read once a has been reset.
QString TZipRun::Finish(std::unique_ptr<TArchive>& a, const QString& shownName, bool dropEmpty) {
  if (m_run.RunStatus() != TBuStatus::bsOK) {
    Discard(a, true);
    return QString();  // the cancel or full destination is the run's outcome
  }
  QString failure;
  if (!Seal(*a, shownName, failure)) {
    Discard(a, true);
    return failure;
  }
  // Asked now because the writer is gone after the next step, which in turn must come before the
  // archive is renamed, deleted or uploaded.
  const bool empty = a->writer->IsEmpty();
  a->writer.reset();  // closes the archive's files
  // An archive without entries holds no sources, so leaving early skips no source action. This is
  // a success, hence the empty text.
  if (dropEmpty && empty && m_run.Task().EmptyDirs) {
    DeleteSplitZip(m_run.Disk(), ArchiveTop(), a->tempName);
    a.reset();
    return QString();
  }
  if (m_run.FtpDestination()) {
    const QString uploadFailure = UploadToFtp(*a);
    if (!uploadFailure.isEmpty()) {
      a.reset();
      return uploadFailure;
    }
  } else if (!PutInPlace(*a)) {
    // Only the object is released; the sealed archive stays on disk under its temporary name.
    a.reset();
    return Tr("Error writing to zip archive");
  }
  // Reached only when the archive is in place or uploaded, because this step may delete the source
  // files.
  ApplySourceActions(*a);
  a.reset();
  return QString();
}

void TZipRun::AddSnapshotDocument(TArchive& a) {
  const QString& document = m_run.SnapshotDocument();
  // Comparing addresses restricts this to the run's archive, and the layout test leaves out layout
  // 5, which uses the same member.
  if (&a != m_runArchive.get() || m_run.Task().DestMode != kFirstZipDestMode || document.isEmpty())
    return;
  const QString name = GetLastDirName(document);
  try {
    // An EZipError is logged and goes no further, so Seal still writes the directory of an archive
    // that lacks the document.
    a.writer->AddFile(document, name, true);
  } catch (const EZipError& e) {
    m_run.Log().WriteErrorToLog(1, kGroup, FileErrorMessage(ZipFileError(e), name, QString()),
                                e.SysErrorMsg());
  }
}

void TZipRun::Discard(std::unique_ptr<TArchive>& a, bool logNotCreated) {
  if (!a) return;
  // The writer has to close its files before they are deleted. The code logged below is the result
  // of that deletion, not the cause of the failure.
  a->writer.reset();
  const std::uint32_t code = DeleteSplitZip(m_run.Disk(), ArchiveTop(), a->tempName);
  if (logNotCreated)
    m_run.Log().WriteErrorToLog(1, kGroup,
                                SafeFormat(Tr("Zip archive \"%s\" was not created!"), a->finalName),
                                static_cast<int>(code));
  a.reset();
}

bool TZipRun::PutInPlace(TArchive& a) {
  const TBackupTask& t = m_run.Task();
  const int seconds = m_run.State().ProgramSettings.OtherSettings.MaxWaitTime;
  // The previous archive stays whole until the new one has its name: it becomes
  // version 1, or is set aside and dropped afterwards.
  const bool versions = t.BakFiles && t.BakSec.MaxHist >= 2;
  const QString aside = InsertSuffix(a.finalName, QStringLiteral(".old"));
  bool setAside = false;
  if (ArchiveExists(m_run.Disk(), a.finalName)) {
    if (versions) {
      RotateZipVersions(a.finalName);
    }
    // Asked a second time because rotation may have left the archive where it was, for instance
    // when the version folder could not be created. It is then set aside like an archive without
    // versions.
    if (ArchiveExists(m_run.Disk(), a.finalName)) {
      // Clears a leftover from an earlier run, which would otherwise occupy the name needed for
      // setting aside.
      DeleteSplitZip(m_run.Disk(), ArchiveTop(), aside);
      const std::uint32_t code =
          RenameSplitZip(m_run.Disk(), ArchiveTop(), a.finalName, aside, seconds);
      if (code != 0) {
        m_run.Log().WriteErrorToLog(1, kGroup,
                                    SafeFormat(Tr("Error deleting file: \"%s\""), a.finalName),
                                    static_cast<int>(code));
        ++m_run.Counters().Errors;
        return false;
      }
      setAside = true;
    }
  }
  const std::uint32_t code =
      RenameSplitZip(m_run.Disk(), ArchiveTop(), a.tempName, a.finalName, seconds);
  if (code != 0) {
    m_run.Log().WriteErrorToLog(
        1, kGroup,
        SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("File"), a.tempName, a.finalName),
        static_cast<int>(code));
    ++m_run.Counters().Errors;
    // Undoes the setting aside, so the previous archive has its final name again. After a rotation
    // there is nothing to undo: the previous archive remains as version 1.
    if (setAside) RenameSplitZip(m_run.Disk(), ArchiveTop(), aside, a.finalName, seconds);
    return false;
  }
  if (setAside) DeleteSplitZip(m_run.Disk(), ArchiveTop(), aside);
  return true;
}

void TZipRun::RotateZipVersions(const QString& path) {
  const TSecSettings& sec = m_run.Task().BakSec;
  QString folder = GetParentDir(path);
  if (sec.DirMode != TSecDirMode::sdNone) {
    folder = JoinPath(folder, sec.DirPrefix + sec.DirSuffix);
    // Returning here leaves the archive at path untouched, and PutInPlace then sets it aside.
    if (!m_run.CreateDirWithLog(folder, kGroup, true, nullptr)) return;
  }
  const QString name = GetLastDirName(path);
  auto version = [&](int n) {
    QString suffix = sec.FileSuffix;
    // Each # becomes the number in two digits: with the suffix "v#", version 3 of "Data.zip" is
    // "Data.v03.zip".
    suffix.replace(u'#', QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')));
    return JoinPath(folder, InsertSuffix(name, u'.' + suffix));
  };
  // Dates count in days, so an age of 4 weeks puts the limit 28 days before now.
  const TDateTime limit = QtToDateTime(m_run.Now()) - 7.0 * sec.AgeInWeeks;
  auto newer = [&](const QString& file) {
    TFileTime ft = 0;
    // A file whose time cannot be read does not count as newer.
    return GetFileWriteTime(file, ft) && FileTimeToLocalDateTime(ft) > limit;
  };
  TRunCounters& c = m_run.Counters();
  // Runs from the highest number down so that each target is free before it is needed. With
  // MaxHist 3, version 2 moves to 3, then version 1 to 2, which leaves number 1 for the archive at
  // path.
  for (int n = sec.MaxHist; n >= 2; --n) {
    const QString older = version(n - 1);
    if (!ArchiveExists(m_run.Disk(), older)) continue;
    // Age matters only above MinHist. With MinHist 2, version 1 moves to 2 at any age, but version
    // 2 moves to 3 only if it is newer than the limit, and is deleted otherwise.
    if (sec.AgeInWeeks <= 0 || n <= sec.MinHist || newer(older)) {
      if (DeleteSplitZip(m_run.Disk(), ArchiveTop(), version(n)) == 0 &&
          RenameSplitZip(m_run.Disk(), ArchiveTop(), older, version(n), 0) != 0)
        ++c.Errors;
    } else {
      DeleteSplitZip(m_run.Disk(), ArchiveTop(), older);
    }
  }
  // Removes versions beyond the maximum, such as those left after MaxHist was lowered. The range
  // ends at 99, the last number that fits two digits.
  for (int n = sec.MaxHist + 1; n <= 99; ++n)
    if (ArchiveExists(m_run.Disk(), version(n)))
      DeleteSplitZip(m_run.Disk(), ArchiveTop(), version(n));
  if (DeleteSplitZip(m_run.Disk(), ArchiveTop(), version(1)) == 0) {
    const std::uint32_t code = RenameSplitZip(m_run.Disk(), ArchiveTop(), path, version(1), 0);
    if (code != 0) {
      m_run.Log().WriteErrorToLog(
          1, kGroup,
          SafeFormat(Tr("Error renaming %s: \"%s\" to \"%s\""), Tr("File"), path, version(1)),
          static_cast<int>(code));
      ++c.Errors;
    }
  }
}

void TZipRun::ApplySourceActions(const TArchive& a) {
  const TBackupTask& t = m_run.Task();
  TRunCounters& c = m_run.Counters();
  for (const TPendingSource& s : a.sources) {
    // The attribute is cleared before the file can be moved to the trash, while the snapshot's
    // file is still in its place. A failure is counted but does not keep the file from being
    // deleted.
    if (t.ArchBit && s.snapshot) {
      const int err = ClearArchiveAttribute(*s.snapshot);
      if (err != 0) {
        m_run.Log().WriteErrorToLog(1, kGroup,
                                    SafeFormat(Tr("Error setting attributes of \"%s\""), s.path),
                                    SystemErrorText(static_cast<std::uint32_t>(err)));
        ++c.Errors;
      }
    }
    if (!t.DeleteFile) continue;
    if (MoveToTrash(s.path) == 0) {
      m_run.Log().WriteToLog(
          3, kIndent + SafeFormat(Tr("File was moved to Recycle Bin: \"%s\""), s.path));
    } else {
      m_run.Log().WriteErrorToLog(1, kGroup, Tr("Could not delete source file: ") + s.path);
      ++c.Errors;
    }
  }
  // Runs after the whole loop, since a folder can only be empty once the last of its files has
  // gone.
  if (t.DeleteFile) RemoveEmptiedSourceFolders(a);
}

void TZipRun::RemoveEmptiedSourceFolders(const TArchive& a) {
  const int mode = m_run.Task().DelSourceDelDir;
  // A parent's path is the beginning of its subfolder's path, so descending order gives "/s/a/b",
  // "/s/a", "/s". The set also merges folders shared by several files.
  std::set<QString, std::greater<>> folders;  // deeper folders sort before their parents
  for (const TPendingSource& s : a.sources)
    for (QString f = GetParentDir(s.path); IsInDir(s.root, f); f = GetParentDir(f)) {
      // Subfolders go with bit 0, the source folder itself with bit 1.
      const bool root = DirsEqual(f, s.root);
      // Mode 1 takes subfolders only, 2 only the source folder, 3 both and 0 none.
      if (mode & (root ? 2 : 1)) folders.insert(f);
      if (root) break;
    }
  for (const QString& folder : folders) {
    // Files that were not backed up or could not be deleted keep their folder, and with it the
    // folders above. Removing the deepest first lets a parent become empty before its turn.
    if (!ExtDirectoryExists(m_run.Disk(), folder, false) || !ExtIsEmptyDir(folder)) continue;
    // Read before the attempt, so that the error line can show the attributes the folder had then.
    const std::uint32_t attr = ExtFileGetAttr(m_run.Disk(), folder, false);
    const std::uint32_t err = ExtRemoveDir(m_run.Disk(), folder, true);
    if (err == 0)
      m_run.Log().WriteToLog(
          3, kIndent + SafeFormat(Tr("Empty directory was deleted: \"%s\""), folder));
    else
      m_run.Log().WriteErrorToLog(1, kGroup,
                                  SafeFormat(Tr("Error deleting directory: \"%s\""), folder) +
                                      QStringLiteral(" (") + FileAttrToStr(attr) + u')',
                                  static_cast<int>(err));
  }
}
