// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The run's side of the per-folder backup: BackupDirEntry hands each folder to a walk
// of its own (folder_walk.h); what outlives a folder stays here: the lookups of the
// copies in a destination folder, the stored size of a copy, the progress of the
// whole run, link files and the start of a copy worker.
#include <exception>

#include "backup/backup_run.h"
#include "backup/copy_pool.h"
#include "backup/folder_walk.h"
#include "backup/ftp_destination.h"
#include "engine/enc_format.h"
#include "engine/file_stream.h"
#include "engine/gz_format.h"
#include "engine/zip_format.h"
#include "foundation/file_error.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/whole_file.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"

namespace {

const QString kGroup = QStringLiteral("B");

// The link-file content: byte-order mark, "# Junction", target and kind, CR LF each.
QByteArray LinkFileContent(const QString& target, std::uint32_t kind) {
  return QByteArray("\xEF\xBB\xBF# Junction\r\n") + target.toUtf8() + "\r\n" +
         QByteArray::number(kind) + "\r\n";
}

// A name as a listing gives it back after the file system has stored it. Only names
// with surrogate code units can come back changed; the others are their own answer.
QString AsListed(const QString& fileName) {
  for (const QChar c : fileName)
    if (c.isSurrogate()) return DecodeFileName(EncodeFileName(fileName));
  return fileName;
}

}  // namespace

bool TBackupRun::TDirCall::FindDestFile(IFileSystem& disk, const QString& base, const QString& ext,
                                        const QString& path, TFileInfo& info) const {
  if (DestListed && !DestTouched.Contains(base, ext)) {
    if (DestFiles.isEmpty()) return false;
    const auto it = DestFiles.constFind(AsListed(base + ext));
    if (it == DestFiles.constEnd()) return false;
    info = *it;
    return true;
  }
  if (!ExtFileExists(disk, path, false) || !ExtGetFileInfo(path, info)) return false;
  // The copies carry no archive state of their own; the bit is left out as the
  // listing leaves it out.
  info.Attr &= ~kFileAttributeArchive;
  if (info.Attr == 0) info.Attr = kFileAttributeNormal;
  return true;
}

bool TBackupRun::TDirCall::MayExist(const QString& base, const QString& ext,
                                     QStringView tail) const {
  // An empty folder answers without the name being put together.
  return !DestListed || DestTouched.Contains(base, ext, tail) ||
         (!DestFiles.isEmpty() && DestFiles.contains(AsListed(base + ext + tail.toString())));
}

std::int64_t TBackupRun::StoredSize(const QString& path, bool compressed, bool asZip,
                                    bool encrypted, std::int64_t destSize) const {
  if (!asZip && !compressed && !encrypted) return destSize;
  THandleStream f;
  if (f.OpenRead(path) != 0) return -1;
  if (asZip) {
    TZipFileInfo info;
    return ReadZipLocalHeader(f, info) ? info.USize : -1;
  }
  TGzFileInfo info;
  if (compressed) return ReadGzFileInfo(f, info) ? info.USize : -1;
  return ReadEncFileInfo(f, info) ? info.USize : -1;
}

void TBackupRun::ShowTotalProgress(int filesDone, std::int64_t bytesDone) {
  if (TotalSize <= 0) return;
  const bool bySize = State().ProgramSettings.ViewSettings.SizeProgress;
  const int percent =
      static_cast<int>(100.0 / static_cast<double>(TotalSize) * (bySize ? bytesDone : filesDone));
  Ui().SetTotalProgress(percent);
  if (m_progressNameOf != Task().LoadedTaskName) {
    m_progressNameOf = Task().LoadedTaskName;
    m_progressName = RemoveExt(GetLastDirName(m_progressNameOf));
  }
  Ui().SetProgressInfo(QString(), m_progressName, percent);
}

void TBackupRun::ShowElapsedTime() {
  // The display changes at most once a tick; the clock is read only then.
  const std::uint32_t tick = Ticks->TickCount();
  if (m_elapsedShown && tick == m_elapsedTick) return;
  m_elapsedShown = true;
  m_elapsedTick = tick;
  Ui().SetElapsedTime(static_cast<TDateTime>(StartTime.msecsTo(Now())) / 86400000.0);
}

void TBackupRun::WriteLinkFile(const QString& linkDest, const QString& target, std::uint32_t kind,
                               TRunCounters& counters) {
  if (m_ftp) {
    m_ftp->WriteFtpLinkFile(linkDest, LinkFileContent(target, kind), counters);
    return;
  }
  if (!CreateDirWithLog(GetParentDir(linkDest), kGroup, true)) return;
  const QString linkFile = ReplaceExt(linkDest, QStringLiteral("kvlink"));
  try {
    WriteFileAtomic(linkFile, LinkFileContent(target, kind));
  } catch (const std::exception&) {
    Log().WriteErrorToLog(1, kGroup, FileErrorMessage(kFeError | kFeCreate, linkFile, QString()));
    ++counters.Errors;
  }
}

std::unique_ptr<TCopyThread> TBackupRun::MakeCopyWorker(const TCopyProps& p,
                                                        TEncryption* encryption) {
  auto worker = std::make_unique<TWinCopyThread>(
      p.RName, p.TName, encryption, p.Options,
      CopyBufferSize(p.SInfo.Size, Task().TaskBufferSize),
      static_cast<QThread::Priority>(CopyPriority), m_services.disk);
  worker->SetTempDir(State().TempFolder);
  worker->SetVerifyDelay(
      static_cast<std::uint32_t>(State().ProgramSettings.OtherSettings.MaxWaitTime));
  worker->SetNoWriteCache(Task().NoWriteCache);
  worker->SetThrottled(Task().MaxRate > 0);
  // The run found no copy of that name just now, or made sure that the temporary name
  // beside an existing copy is free: the worker need not look again.
  const bool besideOldCopy = p.DExist && p.TName != p.EName;
  worker->SetDestKnownMissing(!p.DExist || besideOldCopy);
  // The copy's times, which the run would set by name once the worker is done, go on
  // the open copy where that is safe (engine/copy_times.h), or before the rename below.
  if (!Task().CopyNoAttributes)
    worker->SetOwnerTimes(p.Timestamps, CheckCopyTimes(), Task().CreationTime);
  // Without security copies nothing happens to the old copy before the new one takes
  // its place: the worker renames the new copy over it.
  if (besideOldCopy && !Task().BakFiles) worker->SetReplaceTarget(p.EName);
  return worker;
}

void TBackupRun::StartFileCopy(TDirCall& call) {
  TCopyProps& p = call.Copy;
  CopyThread = MakeCopyWorker(p, Encryption.get());
  CopyThread->SetOnProgress([this](TFileAction a, qint64 n, bool s) { ShowCopyProgress(a, n, s); });
  LastTick = Ticks->TickCount();
  LastCount = 0;
  CopySpeed = 0;
  StartCopyHereOrThere(*CopyThread, p, false);
}

void TBackupRun::BackupDirEntry(const QString& ASource, const QString& ADest, TExtensionList& AList,
                                TRunCounters& counters, bool APrompt, bool& AInSelected,
                                std::uint32_t ADirAttr, const TFileTimestamps& ADirTimes,
                                const QString& ARealPath, const QString& ASubDir,
                                const QString& AFtpDir) {
  TFolderWalk(*this, ASource, ADest, AList, counters, APrompt, AInSelected, ADirAttr, ADirTimes,
              ARealPath, ASubDir, AFtpDir)
      .Run();
}
