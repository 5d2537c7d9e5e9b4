#include "engine/copy_thread.h"

#include <zlib.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/block_deflate.h"
#include "engine/copy_format.h"
#include "engine/copy_times.h"
#include "engine/deflate_pool.h"
#include "engine/engine_log.h"
#include "engine/file_stream.h"
#include "engine/file_summary.h"
#include "engine/staging_stream.h"
#include "engine/zip_format.h"
#include "foundation/copy_loop.h"
#include "foundation/disk_times.h"
#include "foundation/file_copy.h"
#include "foundation/file_info.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/settings_folder.h"
#include "foundation/system_error.h"
#include "platform/file_attributes.h"
#include "platform/file_descriptor.h"
#include "platform/file_mode.h"
#include "platform/win_error.h"

namespace {

constexpr std::uint32_t kArchive = 0x20;
constexpr int kVerifyOpenTries = 26;
constexpr qint64 kGzipTrailerSize = 8;
const QString kEncryptTmp = QStringLiteral("encrypt.tmp");

bool HasExtension(const QString& name, const char* ext) {
  return name.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}

QString WithDelimiter(const QString& dir) { return dir.endsWith('/') ? dir : dir + '/'; }

}  // namespace

QString ProgramTempDir() {
  QString dir = ProgramState().TempFolder;
  if (dir.isEmpty()) GetTempFolder(dir);
  return WithDelimiter(dir);
}

QString WorkerTempDir(const QString& dir) {
  return !dir.isEmpty() && QFileInfo(dir).isDir() ? WithDelimiter(dir) : ProgramTempDir();
}

// ------------------------------------------------------------------- helpers

void TFileData::Reset() {
  FileName.clear();
  FullPath.clear();
  FileSize = 0;
  FileAttr = kArchive;
  TimeStamps.Reset();
}

namespace {

void FillFileData(const QString& path, const TFileAttributeData& attr, TFileData& data) {
  data.FullPath = path;
  data.FileSize = static_cast<qint64>(AttrDataFileSize(attr));
  data.FileAttr = attr.FileAttributes;
  AttrDataToTimestamps(attr, data.TimeStamps);
}

// The last component of a path, as QFileInfo::fileName gives it, without the look at
// the path's form that a QFileInfo makes for each small file.
QString NamePart(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

}  // namespace

bool GetFileData(const QString& path, TFileData& data) {
  data.Reset();
  data.FileName = QFileInfo(path).fileName();
  TFileAttributeData attr;
  if (GetFileAttrData(path, attr, true) != 0) return false;
  FillFileData(path, attr, data);
  return true;
}

bool IsGzFile(const QString& name) { return HasExtension(name, ".gz"); }
bool IsGzeFile(const QString& name) { return HasExtension(name, ".gze"); }
bool IsEncFile(const QString& name) { return HasExtension(name, ".enc"); }
bool IsZipFile(const QString& name) { return HasExtension(name, ".zip"); }

// ---------------------------------------------------------------- TCopyThread

TCopyThread::TCopyThread(const QString& sourceName, const QString& destName, std::uint32_t bufSize,
                         QThread::Priority priority, IFileSystem* disk)
    : TWorkerThread(priority),
      SourceName(sourceName),
      DestName(destName),
      SourceNameXL(sourceName),
      DestNameXL(destName),
      m_name(NamePart(sourceName)),
      m_disk(disk ? *disk : RealFileSystem()),
      m_bufSize(static_cast<qsizetype>(std::max<std::uint32_t>(bufSize, 1))) {}

TCopyThread::~TCopyThread() {
  m_userBreak = true;
  StopThread();
  DetachEncryption();
  ReleaseStreams();
  DiscardTempFile();
}

void TCopyThread::DetachEncryption() {
  if (!m_crypting) return;
  m_crypting->SetOnProgress({});
  m_crypting->SetEvent(nullptr);
  m_crypting = nullptr;
}

bool TCopyThread::KeepForReuse() {
  if (!EndJobForReuse()) return false;
  DetachEncryption();
  // A source the owner opened for a job that never read it is closed as a freed
  // worker closes it.
  m_openedSource.reset();
  return true;
}

bool TCopyThread::Renew(const QString& sourceName, const QString& destName, std::uint32_t bufSize,
                        QThread::Priority priority, IFileSystem* disk) {
  if (&(disk ? *disk : RealFileSystem()) != &m_disk || !RenewJob(priority)) return false;
  // Run() let go of the job's streams and files before it was done.
  DetachEncryption();
  SourceName = sourceName;
  DestName = destName;
  SourceNameXL = sourceName;
  DestNameXL = destName;
  m_name = NamePart(sourceName);
  const auto size = static_cast<qsizetype>(std::max<std::uint32_t>(bufSize, 1));
  if (size != m_bufSize) m_buffer = QByteArray();
  m_bufSize = size;
  m_inflateLimit = -1;
  SourceFileData.Reset();
  m_format = &CopyFormat(TFormatKind::kPlain);
  m_errFlag = kFeCopy;
  m_compress = false;
  m_verify = false;
  m_needCrc = false;
  m_compLevel = TZCompressionLevel::zcDefault;
  m_crc = 0;
  UTotal = 0;
  CTotal = 0;
  m_sysError = 0;
  m_sourceArchive = true;
  m_error = 0;
  m_sysErrMsg.clear();
  m_ratio = -1;
  m_checkTime = true;
  m_copyAttr = true;
  m_copyCrTm = false;
  m_copyAcl = false;
  m_copyStorage = false;
  m_copyAltStreams = false;
  m_copyTimeStamp = true;
  m_overwrite = false;
  m_resetArchive = false;
  m_maxWait = 5;
  m_writeMode = kWriteModeSequential;
  m_tmpWanted.clear();
  m_tmpDir.clear();
  m_destKnownMissing = false;
  m_replaceTarget.clear();
  m_replaced = false;
  m_createdMode = 0;
  m_destCannotStall = false;
  m_sourceFolder.reset();
  m_destFolder.reset();
  m_openedSource.reset();
  m_ownerTimes.reset();
  m_ownerTimesResult.reset();
  m_userBreak.store(false, std::memory_order_relaxed);
  m_tempName.clear();
  m_unnamedDest = false;
  m_newFile = nullptr;
  m_destRecordKnown = false;
  m_destRecord.reset();
  m_newFileMode = 0;
  m_placedMode = 0;
  return true;
}

const QString& TCopyThread::TempDir() const {
  if (m_tmpDir.isEmpty()) m_tmpDir = WorkerTempDir(m_tmpWanted);
  return m_tmpDir;
}

void TCopyThread::SetTempDir(const QString& dir) {
  // Looked at on first use: most jobs (a plain copy) never need the folder.
  m_tmpWanted = dir;
  m_tmpDir.clear();
}

void TCopyThread::SetNoWriteCache(bool v) { m_writeMode = v ? 0x88000000 : 0x08000000; }

void TCopyThread::SetOnProgress(TFileProgressEvent onProgress) {
  const bool any = static_cast<bool>(onProgress);
  TWorkerThread::SetOnProgress(std::move(onProgress));
  // The encryption runs on this worker's thread: its reports take the same way.
  if (m_crypting)
    m_crypting->SetOnProgress(
        any ? TFileProgressEvent([this](TFileAction a, qint64 c, bool s) { DoProgress(a, s, c); })
            : TFileProgressEvent());
}

bool TCopyThread::StartOrRunHere(qint64 sourceSize) {
  // The disk is asked only about a file small enough to be copied here at all.
  const bool small =
      sourceSize >= 0 && sourceSize <= std::min<qint64>(m_bufSize, kInPlaceCopyLimit);
  return StartOrRunHere(
      sourceSize,
      small && !m_disk.MayStall(SourceNameXL) &&
          (DestNameXL.isEmpty() ||
           !m_disk.MayStall(DestNameXL.left(std::max<qsizetype>(DestNameXL.lastIndexOf('/'), 1)))));
}

bool TCopyThread::StartOrRunHere(qint64 sourceSize, bool cannotStall) {
  const bool fits = cannotStall && sourceSize >= 0 &&
                    sourceSize <= std::min<qint64>(m_bufSize, kInPlaceCopyLimit);
  m_destCannotStall = cannotStall;
  if (fits) return RunHere();
  Start();
  return false;
}

void TCopyThread::SetFolders(std::shared_ptr<const TOpenFolder> source,
                             std::shared_ptr<const TOpenFolder> dest) {
  m_sourceFolder = source && LiesDirectlyIn(*source, SourceNameXL) ? std::move(source) : nullptr;
  m_destFolder = dest && LiesDirectlyIn(*dest, DestNameXL) ? std::move(dest) : nullptr;
}

void TCopyThread::CancelThread() { m_userBreak.store(true, std::memory_order_relaxed); }

void TCopyThread::Run() {
  std::uint32_t code;
  try {
    code = Execute();
  } catch (const std::exception& e) {
    // The steps turn their failures into codes; this is the last guard.
    qCWarning(lcEngine) << "copy worker failed:" << e.what();
    m_sysErrMsg = QString::fromLocal8Bit(e.what());
    code = kCopyWriteFailed;
  }
  ReleaseStreams();
  DiscardTempFile();  // left only when the data were not written completely
  if (code == 0) ReplaceTarget();
  // A held folder keeps its file system busy: a worker that is done lets go of it, so
  // that a full medium can be taken out while the run asks for another.
  m_sourceFolder.reset();
  m_destFolder.reset();
  DoneThread(code);
}

void TCopyThread::ReplaceTarget() {
  m_replaced = false;
  // A worker that was cancelled (or given up) replaces nothing.
  if (m_replaceTarget.isEmpty() || IsCancelled()) return;
  if (m_ownerTimes) {
    // Set on the open copy already, or else by name now that the file is closed, as the
    // finishing steps do.
    const std::uint32_t timesError =
        m_ownerTimesResult ? *m_ownerTimesResult
                           : SetFileTimestamps(m_disk, DestNameXL, m_ownerTimes->times,
                                               m_ownerTimes->check, false, m_ownerTimes->allTimes);
    if (timesError != 0) return;
  }
  m_replaced = m_disk.Rename(DestNameXL, m_replaceTarget, true) == 0;
}

std::uint32_t TCopyThread::Execute() { return m_format->Write(*this, m_name); }

void TCopyThread::DoneThread(std::uint32_t code) {
  WaitIfPaused();
  if (m_compress && UTotal > 0) {
    std::fesetround(FE_TONEAREST);  // halves to even
    m_ratio = static_cast<int>(std::nearbyint(double(CTotal) * 1000.0 / double(UTotal)));
  }
  if (m_sysError != 0) m_sysErrMsg = SysErrorText(m_sysError);
  if (code != 0) m_error = code | m_errFlag;
  MarkDone();
}

bool TCopyThread::SetSysError(std::uint32_t code) {
  if (code == 0) return false;
  m_sysError = (code & 0x07FF0000) == 0 ? (0x00070000 | (code & 0xFFFF)) : code;
  return true;
}

void TCopyThread::ReplaceStream(std::unique_ptr<QIODevice>& slot, THandleStream*& fileSlot,
                                std::unique_ptr<QIODevice> stream, THandleStream* file) {
  std::unique_ptr<QIODevice> old;
  {
    std::lock_guard lock(m_streamMutex);
    old = std::exchange(slot, std::move(stream));
    fileSlot = file;
  }
  LetGoOf(std::move(old));
}

void TCopyThread::SetSource(std::unique_ptr<QIODevice> stream) {
  THandleStream* const file = dynamic_cast<THandleStream*>(stream.get());
  ReplaceStream(m_source, m_sourceFile, std::move(stream), file);
}

void TCopyThread::SetDest(std::unique_ptr<QIODevice> stream) {
  THandleStream* const file = dynamic_cast<THandleStream*>(stream.get());
  ReplaceStream(m_dest, m_destFile, std::move(stream), file);
}

void TCopyThread::SetSourceFile(std::unique_ptr<THandleStream> stream) {
  THandleStream* const file = stream.get();
  ReplaceStream(m_source, m_sourceFile, std::move(stream), file);
}

void TCopyThread::SetDestFile(std::unique_ptr<THandleStream> stream) {
  THandleStream* const file = stream.get();
  ReplaceStream(m_dest, m_destFile, std::move(stream), file);
}

void TCopyThread::LetGoOf(std::unique_ptr<QIODevice> stream) {
  if (!stream) return;
  if (stream.get() == m_ownSource) {
    m_spareSource.reset(static_cast<THandleStream*>(stream.release()));
    m_spareSource->CloseFile();
  } else if (stream.get() == m_ownDest) {
    m_spareDest.reset(static_cast<TWriteFileStream*>(stream.release()));
    m_spareDest->CloseFile();
  }
  // Any other stream is freed here, closing its file.
}

std::unique_ptr<THandleStream> TCopyThread::TakeSourceStream() {
  if (!m_spareSource) {
    m_spareSource = std::make_unique<THandleStream>();
    m_ownSource = m_spareSource.get();
  }
  return std::move(m_spareSource);
}

std::unique_ptr<TWriteFileStream> TCopyThread::TakeDestStream() {
  if (!m_spareDest) {
    m_spareDest = std::make_unique<TWriteFileStream>();
    m_ownDest = m_spareDest.get();
  }
  return std::move(m_spareDest);
}

THandleStream* TCopyThread::FileStream(QIODevice* stream) const {
  if (!stream) return nullptr;
  if (stream == m_source.get()) return m_sourceFile;
  if (stream == m_dest.get()) return m_destFile;
  return dynamic_cast<THandleStream*>(stream);
}

void TCopyThread::ReleaseStreams() {
  std::unique_ptr<QIODevice> source, dest;
  {
    std::lock_guard lock(m_streamMutex);
    source = std::move(m_source);
    dest = std::move(m_dest);
    m_sourceFile = nullptr;
    m_destFile = nullptr;
  }
  // Closing frees the descriptors; a failure while closing is of no further use here.
  LetGoOf(std::move(source));
  LetGoOf(std::move(dest));
}

void TCopyThread::AbortStreams() {
  std::lock_guard lock(m_streamMutex);
  for (THandleStream* file : {m_sourceFile, m_destFile})
    if (file) file->Abort();
}

void TCopyThread::DiscardTempFile() {
  if (m_tempName.isEmpty()) return;
  if (m_destFolder)
    m_disk.RemoveInFolder(*m_destFolder, m_tempName);
  else
    m_disk.Remove(m_tempName);
  m_tempName.clear();
}

void TCopyThread::Abandon(std::unique_ptr<TCopyThread> worker, int graceMs) {
  if (!worker) return;
  worker->CancelThread();
  worker->AbortStreams();
  if (worker->ReleaseAndWait(graceMs)) return;  // ended in time: freed here
  qCWarning(lcEngine) << "copy worker did not stop; left to end on its own:" << worker->SourceName;
  Detach(std::move(worker));
}

// ------------------------------------------------------------------ the steps

std::uint32_t TCopyThread::OpenSource(std::unique_ptr<THandleStream>& source) {
  source = TakeSourceStream();
  if (m_sourceFolder) {
    TFileDescriptor fd;
    if (m_disk.OpenInFolder(*m_sourceFolder, SourceNameXL, TOpenMode::kRead, fd) == 0) {
      source->Adopt(std::move(fd), SourceNameXL, QIODevice::ReadOnly, m_disk);
      return 0;
    }
  }
  // Also where the open in the folder failed: the open by name tells why.
  return source->OpenRead(SourceNameXL, m_disk);
}

std::uint32_t TCopyThread::OpenFiles() {
  std::unique_ptr<THandleStream> source;
  // The facts of the source come from the open file: the same object that is read.
  struct statx sourceStatus {};
  const bool opened = m_openedSource.has_value();
  if (opened) {
    sourceStatus = m_openedSource->Status;
    source = TakeSourceStream();
    source->Adopt(std::move(m_openedSource->Fd), SourceNameXL, QIODevice::ReadOnly, m_disk);
    m_openedSource.reset();
  } else if (OpenSource(source) != 0) {
    const QString message = source->errorString();
    LetGoOf(std::move(source));
    // A source that cannot be found is told apart from one that cannot be opened.
    if (!GetFileData(SourceNameXL, SourceFileData)) return kCopyNotFound;
    if (DestName.isEmpty()) return kCopyCreateFailed;
    m_sysErrMsg = message;
    return kCopyOpenFailed;
  }
  const int sourceFd = source->Handle();
  // The job's source from here on: a failed step lets go of it with the others.
  SetSourceFile(std::move(source));
  if (const int err = opened ? 0 : m_disk.Status(sourceFd, sourceStatus)) {
    m_sysError = WinErrorFromErrno(err);
    return kCopyOpenFailed;
  }
  // The scan saw a file; what was opened by its name may since have become a folder
  // (or a device, a pipe), whose "data" would replace a good copy with nothing.
  if (!S_ISREG(sourceStatus.stx_mode)) {
    m_sysError = kErrorAccessDenied;
    return kCopyOpenFailed;
  }
  if (DestName.isEmpty()) return kCopyCreateFailed;

  // Without overwrite an existing destination is refused before anything is copied.
  // With it, the destination is looked at only if it turns out to exist when the new
  // file is put in place.
  if (!m_overwrite && !m_destKnownMissing && m_disk.Exists(DestNameXL, TEntryKind::kAny, false)) {
    m_sysError = kErrorFileExists;
    return kCopyCreateFailed;
  }

  if (const std::uint32_t code = CreateDestFile()) return code;
  const int destFd = m_newFile->Handle();
  // The copy is never open to more people than its source, not even while it is
  // written; a file system without permissions keeps its own. A new file without a
  // name that was created with the wanted bits keeps them (most files of a tree
  // have the bits the umask gives): one system call less per file.
  const mode_t wanted = CopiedMode(sourceStatus.stx_mode, false);
  const bool createdRight = m_unnamedDest && m_createdMode != 0 && m_createdMode == wanted;
  m_newFileMode =
      createdRight || KeepModeOfOpenFile(destFd, sourceStatus.stx_mode) == 0 ? wanted : 0;
  ReadSourceData(sourceFd, sourceStatus, destFd);
  return 0;
}

std::uint32_t TCopyThread::CreateDestFile() {
  // The data go to a new file in the destination's folder that has no name until they
  // are complete; where the file system has no such files, to one with a name of its
  // own that is renamed over the destination.
  TFileDescriptor fd;
  std::uint32_t rc = m_destFolder ? m_disk.CreateUnnamedInFolder(*m_destFolder, fd)
                                  : m_disk.CreateUnnamedInFolder(
                                        TOpenFolder{QFileInfo(DestNameXL).path(), {}}, fd);
  QString besideName;
  if (rc == kErrorNotSupported) {
    rc = m_destFolder ? m_disk.CreateBesideInFolder(*m_destFolder, DestNameXL, fd, besideName)
                      : m_disk.CreateBesideInFolder(TOpenFolder{GetParentDir(DestNameXL), {}},
                                                    DestNameXL, fd, besideName);
  } else if (rc == 0) {
    m_unnamedDest = true;
  }
  if (rc != 0) {
    m_sysError = rc;
    // A file system without room for one more file (no block or no inode left, or the
    // user's quota used up) is full, as when a write finds no room.
    return m_sysError == kErrorDiskFull ? kCopyLowDiskSpace : kCopyCreateFailed;
  }
  std::unique_ptr<TWriteFileStream> dest = TakeDestStream();
  dest->AdoptCreated(std::move(fd), m_unnamedDest ? DestNameXL : besideName, m_writeMode, m_disk);
  if (!m_unnamedDest) m_tempName = besideName;
  m_newFile = dest.get();
  SetDestFile(std::move(dest));
  return 0;
}

void TCopyThread::ReadSourceData(int sourceFd, const struct statx& status, int destFd) {
  SourceFileData.Reset();
  // Mostly the header name already holds the name part: it is shared, not copied.
  const QStringView part = QStringView(SourceNameXL).mid(SourceNameXL.lastIndexOf(u'/') + 1);
  SourceFileData.FileName = part == m_name ? m_name : part.toString();
  // The archive store is asked once, for the source's archive bit and the record of
  // the destination's name together, and only when one of them is of use.
  m_destRecordKnown = false;
  std::optional<TArchiveStore::TRecord> sourceRecord;
  if (m_sourceArchive || m_copyAttr) {
    const QByteArray sourceKey =
        m_sourceArchive ? ArchiveKeyOfOpenFile(sourceFd, SourceNameXL, status) : QByteArray();
    const QByteArray destKey =
        m_copyAttr ? ArchiveKeyBesideOpenFile(destFd, DestNameXL) : QByteArray();
    // A store that cannot be read holds no records: every file counts as changed.
    ArchiveStore()->ReadPair(sourceKey, destKey, sourceRecord, m_destRecord);
    if (sourceKey.isEmpty()) sourceRecord.reset();
    m_destRecordKnown = !destKey.isEmpty();
  }
  const std::uint32_t attr =
      m_sourceArchive
          ? AttributesFromRecord(status, part, sourceRecord ? &*sourceRecord : nullptr, false)
          : AttributesWithoutArchive(status, part, false);
  TFileAttributeData data;
  StatusToAttrData(status, attr, data);
  FillFileData(SourceNameXL, data, SourceFileData);
}

std::uint32_t TCopyThread::WriteChecked(QIODevice* dest, const char* data, qint64 count) {
  if (!dest || count == 0) return 0;
  try {
    if (THandleStream* const file = FileStream(dest)) {
      file->Write(data, count);
      return 0;
    }
    if (dest->write(data, count) == count) return 0;
    return kCopyLowDiskSpace;
  } catch (const EWriteFileStreamError& e) {
    if (e.ErrorCode() == kErrorDiskFull) {
      m_sysError = e.ErrorCode();
      return kCopyLowDiskSpace;
    }
    m_sysErrMsg = e.Message();
    return kCopyWriteFailed;
  }
}

std::uint32_t TCopyThread::CopyData(QIODevice& source, QIODevice* dest, bool speedLimit,
                                    qint64 length) {
  // The worker's ends: devices, with the kernel's copy between two files when no CRC
  // is wanted; pause, progress, CRC and cancel between the buffers.
  class TWorkerEnds final : public ICopyLoopEnds {
   public:
    TWorkerEnds(TCopyThread& worker, QIODevice& source, QIODevice* dest, bool speedLimit)
        : m_worker(worker),
          m_source(source),
          m_dest(dest),
          m_fileSource(worker.FileStream(&source)),
          m_fileDest(worker.FileStream(dest)),
          m_speedLimit(speedLimit) {}
    bool ReadChunk(char* buffer, std::int64_t count, std::int64_t& got) override {
      got = m_source.read(buffer, count);
      return got >= 0;
    }
    bool WriteChunk(const char* buffer, std::int64_t count) override {
      m_writeCode = m_worker.WriteChecked(m_dest, buffer, count);
      return m_writeCode == 0;
    }
    std::int64_t CopyInKernel(std::int64_t count) override {
      // File to file without a CRC: the kernel copies (or clones) the data.
      if (m_worker.m_needCrc || !m_fileSource || !m_fileDest) return kNoKernelCopy;
      const qint64 copied = m_fileDest->CopyFrom(*m_fileSource, count);
      if (copied < 0 && m_fileDest->LastError() == kErrorNotSupported) return kNoKernelCopy;
      m_kernelEnded = copied == 0;
      return copied;
    }
    void BeforeChunk() override { m_worker.WaitIfPaused(); }
    void Arrived(const char* data, std::int64_t count) override {
      m_worker.UTotal += count;
      m_worker.DoProgress(TFileAction::acCopy, m_speedLimit, m_worker.UTotal);
      if (data && m_worker.m_needCrc)
        m_worker.m_crc =
            crc32_z(m_worker.m_crc, reinterpret_cast<const Bytef*>(data), size_t(count));
    }
    bool Cancelled() override { return m_worker.IsCancelled(); }
    char* ChunkBuffer() override { return m_worker.Buffer().data(); }

    std::uint32_t Result(TCopyLoopEnd end) const {
      switch (end) {
        case TCopyLoopEnd::kComplete:
          return 0;
        case TCopyLoopEnd::kCancelled:
          return kCopyTerminated;
        case TCopyLoopEnd::kWriteFailed:
          return m_writeCode;
        case TCopyLoopEnd::kKernelFailed:
          m_worker.m_sysError = m_fileDest->LastError();
          return m_worker.m_sysError == kErrorDiskFull ? kCopyLowDiskSpace : kCopyReadFailed;
        case TCopyLoopEnd::kReadFailed:
        case TCopyLoopEnd::kShortSource:
          break;
      }
      // A source that ended early: in the kernel nothing tells why; a read may.
      m_worker.m_sysError = m_kernelEnded ? 0 : LastStreamError(m_source);
      return kCopyReadFailed;
    }

   private:
    TCopyThread& m_worker;
    QIODevice& m_source;
    QIODevice* m_dest;
    THandleStream* m_fileSource;
    THandleStream* m_fileDest;
    bool m_speedLimit;
    bool m_kernelEnded = false;
    std::uint32_t m_writeCode = 0;
  };
  TWorkerEnds ends(*this, source, dest, speedLimit);
  return ends.Result(RunCopyLoop(ends, nullptr, m_bufSize, length));
}

std::uint32_t TCopyThread::CompareStreams(QIODevice& first, QIODevice& second, bool speedLimit) {
  const qint64 size = first.size();
  DoProgress(TFileAction::acVerify, false, -size);
  if (size != second.size()) return kCopySizeMismatch;
  // Streams fresh from their opens are at their start already.
  if (first.pos() != 0) first.seek(0);
  if (second.pos() != 0) second.seek(0);
  QByteArray& buffer = Buffer();
  QByteArray other(std::min<qint64>(buffer.size(), size), Qt::Uninitialized);
  std::uint32_t code = 0;
  qint64 left = size;
  qint64 done = 0;
  while (left > 0 && code == 0) {
    WaitIfPaused();
    const qint64 n = std::min<qint64>(buffer.size(), left);
    if (first.read(buffer.data(), n) != n) {
      m_sysError = LastStreamError(first);
      return kCopyReadFailed;
    }
    done += n;
    DoProgress(TFileAction::acVerify, speedLimit, done);
    if (second.read(other.data(), n) != n) {
      m_sysError = LastStreamError(second);
      return kFeSecondError | kFeRead;
    }
    if (IsCancelled()) code = kCopyTerminated;
    left -= n;
    if (code == 0 && std::memcmp(buffer.constData(), other.constData(), size_t(n)) != 0)
      code = kCopyDifferent;
  }
  return code;
}

std::uint32_t TCopyThread::CompressData(QIODevice& source, QIODevice& dest, bool speedLimit,
                                        const TOutputSeal& seal) {
  const qint64 start = dest.pos();
  std::uint32_t code = 0;
  const auto writeFailure = [this](const EStreamError& e) {
    if (auto* w = dynamic_cast<const EWriteFileStreamError*>(&e);
        w && w->ErrorCode() == kErrorDiskFull) {
      m_sysError = w->ErrorCode();
      return kCopyLowDiskSpace;
    }
    m_sysErrMsg = e.Message();
    return kCopyWriteFailed;
  };
  // A large file is deflated in blocks side by side; any other in one stream here.
  const qint64 expected = source.isSequential() ? 0 : source.size() - source.pos();
  std::optional<TZCompressionStream> stream;
  std::optional<TBlockDeflate> blocks;
  if (expected >= TBlockDeflate::kMinSize) {
    blocks.emplace(dest, m_compLevel, DeflateThreads(), expected);
    blocks->SetSeal(seal);
  } else {
    stream.emplace(dest, m_compLevel, -15);
    stream->SetSeal(seal);
  }
  const std::uint32_t crcBefore = m_crc;
  QByteArray& buffer = Buffer();
  qint64 got = 0;
  do {
    WaitIfPaused();
    got = source.read(buffer.data(), buffer.size());
    if (got < 0) {
      m_sysError = LastStreamError(source);
      return kCopyReadFailed;
    }
    UTotal += got;
    DoProgress(TFileAction::acCompress, speedLimit, UTotal);
    try {
      if (blocks) {
        blocks->Write(buffer.constData(), got);
      } else {
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(buffer.constData()), size_t(got));
        stream->Write(buffer.constData(), got);
      }
    } catch (const EStreamError& e) {
      code = writeFailure(e);
    }
    if (IsCancelled()) code = kCopyTerminated;
  } while (got == buffer.size() && code == 0);
  if (code == 0) {
    try {
      if (blocks) {
        blocks->Finish();
        m_crc = static_cast<std::uint32_t>(
            crc32_combine(crcBefore, blocks->Crc(), static_cast<z_off_t>(blocks->BytesIn())));
      } else {
        stream->Finish();
      }
    } catch (const EStreamError& e) {
      code = writeFailure(e);
    }
  }
  stream.reset();
  blocks.reset();
  CTotal += dest.pos() - start;
  if (code == 0 && source.size() > 0 && dest.pos() <= start) code = kCopyLowDiskSpace;
  return code;
}

std::uint32_t TCopyThread::CompressEncrypted(QIODevice& source, QIODevice& dest) {
  TEncryption& crypt = *m_crypting;
  if (!crypt.WriteHeader(dest)) return kFeError | kFeEncryption;
  const std::uint32_t code = CompressData(
      source, dest, true, [&crypt](char* data, qint64 count) { crypt.EncryptBlock(data, count); });
  if (code == 0 && !crypt.WriteTrailer(dest)) return kFeError | kFeEncryption;
  return code;
}

std::uint32_t TCopyThread::DeflateWhole(QByteArray& input, QByteArray& out, bool speedLimit) {
  QIODevice& source = *Source();
  const qint64 size = SourceFileData.FileSize;
  DoProgress(TFileAction::acCompress, false, -size);
  WaitIfPaused();
  if (input.size() < size + 1) input.resize(size + 1);
  const qint64 got = source.read(input.data(), size + 1);
  if (got < 0) {
    m_sysError = LastStreamError(source);
    return kCopyReadFailed;
  }
  UTotal = got;
  DoProgress(TFileAction::acCompress, speedLimit, UTotal);
  m_crc = crc32_z(0, reinterpret_cast<const Bytef*>(input.constData()), size_t(got));
  if (IsCancelled()) return kCopyTerminated;
  if (got != size) {
    m_sysError = LastStreamError(source);
    return kCopyReadFailed;
  }
  try {
    AppendDeflated(input.constData(), got, m_compLevel, out);
  } catch (const EStreamError& e) {
    SetMessage(e.Message());
    return kCopyWriteFailed;
  }
  return 0;
}

std::uint32_t TCopyThread::UncompressData(QIODevice& source, QIODevice* dest, bool speedLimit,
                                          qint64 length) {
  TZDecompressionStream z(source, length, -15);
  QByteArray& buffer = Buffer();
  std::uint32_t code = 0;
  qint64 done = 0;
  qint64 got = 0;
  qint64 want = 0;
  do {
    WaitIfPaused();
    // With a limit, ask for one byte beyond it at most: data that do not end there are
    // refused before they fill memory or disk.
    want = m_inflateLimit < 0 ? buffer.size()
                              : std::min<qint64>(buffer.size(), m_inflateLimit - done + 1);
    try {
      got = z.Read(buffer.data(), want);
    } catch (const EStreamError& e) {
      m_sysErrMsg = e.Message();
      return kCopyReadFailed;
    }
    if (m_inflateLimit >= 0 && done + got > m_inflateLimit) return kCopyReadFailed;
    m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(buffer.constData()), size_t(got));
    done += got;
    DoProgress(TFileAction::acUnCompress, speedLimit, done);
    code = WriteChecked(dest, buffer.constData(), got);
    UTotal += got;
    if (IsCancelled()) code = kCopyTerminated;
  } while (got == want && code == 0);
  return code;
}

std::uint32_t TCopyThread::UncompressRest(QIODevice& source, QIODevice* dest, bool speedLimit) {
  return UncompressData(source, dest, speedLimit, source.size() - source.pos() - kGzipTrailerSize);
}

std::uint32_t TCopyThread::FinishFile(bool summary, bool altStreams, std::uint32_t attributes,
                                      const TFileTimestamps& timeStamps, bool permissions) {
  const std::uint32_t code = FinishSteps(summary, altStreams, attributes, timeStamps, permissions);
  ReleaseStreams();
  m_newFile = nullptr;
  return code;
}

std::uint32_t TCopyThread::PlaceDest(int fd) {
  // A worker that was cancelled (or given up) puts nothing in place.
  if (IsCancelled()) return kCopyTerminated;
  std::uint32_t rc = 0;
  if (m_unnamedDest) {
    rc = m_destFolder ? m_disk.LinkInFolder(fd, *m_destFolder, DestNameXL)
                      : m_disk.Link(fd, DestNameXL);
    // The old copy is replaced in the folder held, never through a link put in its place.
    if (rc == kErrorFileExists && m_overwrite)
      rc = m_destFolder ? m_disk.LinkReplacingInFolder(fd, *m_destFolder, DestNameXL)
                        : m_disk.LinkReplacing(fd, DestNameXL);
    if (rc == 0) m_unnamedDest = false;
  } else if (!m_tempName.isEmpty()) {
    // The file made beside the destination takes its name in the folder it was made in.
    rc = m_destFolder ? m_disk.MoveInFolder(*m_destFolder, m_tempName, *m_destFolder, DestNameXL,
                                            m_overwrite)
                      : m_disk.Rename(m_tempName, DestNameXL, m_overwrite);
    if (rc == kErrorAlreadyExists) rc = kErrorFileExists;  // a move's word for the same
    if (rc == 0) m_tempName.clear();
  }
  if (rc == 0) return 0;
  m_sysError = rc;
  // The name that was not there when the copy began: as if it had been looked for.
  if (rc == kErrorFileExists && !m_overwrite && m_destKnownMissing) return kCopyCreateFailed;
  // A folder that needs room for the new name and finds none is full like a write.
  return rc == kErrorDiskFull ? kCopyLowDiskSpace : kCopyRenameFailed;
}

std::uint32_t TCopyThread::FinishSteps(bool summary, bool altStreams, std::uint32_t attributes,
                                       const TFileTimestamps& timeStamps, bool permissions) {
  THandleStream* const file = FileStream(Dest());
  // The new file of OpenFiles, unless a step put another stream in its place.
  const int fd = file && file == m_newFile ? file->Handle() : -1;
  if (m_verify && file) {
    // On disk before the verification drops the cached pages and reads it back.
    if (const std::uint32_t rc = file->SyncData()) {
      m_sysError = rc;
      // A file system that allocates late finds a full volume only now.
      return rc == kErrorDiskFull ? kCopyLowDiskSpace : kCopyWriteFailed;
    }
  }
  // Times go on the open file only where the close writes nothing (engine/copy_times.h);
  // a failure is told where setting them by name would have told it.
  const TCopyTimesWhen times = CopyTimesWhen(m_copyTimeStamp, fd >= 0, m_destCannotStall);
  std::uint32_t timesError = SetTimesOnOpenFile(fd, timeStamps);
  if (const std::uint32_t code = PlaceDest(fd)) return code;
  // Closed before the steps by name: a file system that writes data at the close (FUSE,
  // network ones) would otherwise give the copy a new write time after they set it.
  ReleaseStreams();
  if (altStreams && SetSysError(m_disk.CopyAlternateStreams(SourceNameXL, DestNameXL)))
    return kFeWarning | kFeStreams;
  if (summary && SetSysError(m_disk.CopySummary(SourceName, DestName)))
    return kFeWarning | kFeSummary;
  if (permissions && SetSysError(m_disk.CopyPermissions(SourceNameXL, DestNameXL)))
    return kFeWarning | kFePermissions;
  // Owner, group and access lists may have changed the mode the new file was given.
  const bool placedOwnFile = fd >= 0 && m_newFileMode != 0 && !permissions;
  m_placedMode = placedOwnFile ? m_newFileMode : 0;
  if (times == TCopyTimesWhen::kByNameAfterClose)
    timesError = SetFileTimestamps(m_disk, DestNameXL, timeStamps, m_checkTime, false, m_copyCrTm);
  if (SetSysError(timesError)) return kFeWarning | kFeTimestamp;
  if (m_copyAttr) {
    std::uint32_t wanted = attributes & 0xFFFF;
    if (m_resetArchive) wanted &= ~kArchive;
    std::uint32_t current = 0;
    const bool known =
        KnownDestAttributes(current, placedOwnFile) ||
        (current = m_disk.GetAttributes(DestNameXL, false)) != kInvalidFileAttributes;
    // A record left of the name goes when the copy carries the bit (writing it drops it).
    const bool staleRecord = (wanted & kArchive) && m_destRecord;
    if (!known || current != wanted || staleRecord) {
      if (SetSysError(m_disk.SetAttributes(DestNameXL, wanted, false)))
        return kFeWarning | kFeAttributes;
    }
  }
  return 0;
}

std::uint32_t TCopyThread::SetTimesOnOpenFile(int fd, const TFileTimestamps& timeStamps) {
  if (CopyTimesWhen(true, fd >= 0, m_destCannotStall) != TCopyTimesWhen::kOnOpenFile) return 0;
  if (m_ownerTimes)
    m_ownerTimesResult = SetOpenFileTimestamps(m_disk, fd, m_ownerTimes->times, m_ownerTimes->check,
                                               m_ownerTimes->allTimes);
  return m_copyTimeStamp ? SetOpenFileTimestamps(m_disk, fd, timeStamps, m_checkTime, m_copyCrTm)
                         : 0;
}

bool TCopyThread::KnownDestAttributes(std::uint32_t& attributes, bool placedOwnFile) const {
  // The archive bit comes from the record read together with the source's.
  if (!m_destRecordKnown) return false;
  struct statx st {};
  if (placedOwnFile && !m_destRecord) {
    // Without a record only the file's kind, its mode and its name count.
    st.stx_mode = static_cast<std::uint16_t>(S_IFREG | m_newFileMode);
  } else if (ReadFileStatus(DestNameXL, st) != 0 || !S_ISREG(st.stx_mode)) {
    return false;
  }
  attributes =
      AttributesFromRecord(st, QStringView(DestNameXL).mid(DestNameXL.lastIndexOf(u'/') + 1),
                           m_destRecord ? &*m_destRecord : nullptr, false);
  return true;
}

std::uint32_t TCopyThread::FinishCopy(bool summary, bool altStreams, bool permissions) {
  return FinishFile(summary, altStreams, SourceFileData.FileAttr, SourceFileData.TimeStamps,
                    permissions);
}

std::uint32_t TCopyThread::OpenForVerify(const QString& fileName) {
  const std::uint32_t wait = m_maxWait * 1000 / 25;
  std::uint32_t rc = 0;
  for (int attempt = 0; attempt < kVerifyOpenTries; ++attempt) {
    auto stream = std::make_unique<THandleStream>();
    rc = stream->OpenRead(fileName, m_disk);
    if (rc == 0) {
      // What reached the disk is read, not what the page cache still holds.
      stream->DropCache();
      SetDestFile(std::move(stream));
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
  m_sysErrMsg = SystemErrorMessage(rc) + QStringLiteral(" (") + QString::number(25 * wait) +
                QStringLiteral("ms)");
  return kCopyOpenVerifyFailed;
}

// The steps shared by the forms of the worker and the zip archive workers.

std::uint32_t TCopyThread::CheckDecryption(TOpResult result, std::uint32_t failure) const {
  switch (result) {
    case TOpResult::orOk:
      return 0;
    case TOpResult::orUserBreak:
      return kCopyTerminated;
    case TOpResult::orError:
      break;
  }
  return failure;
}

TStatusEvent TCopyThread::CancelTest() const {
  return [this] { return IsCancelled(); };
}

std::uint32_t TCopyThread::SourceUnixTime() const {
  const qint64 t = FileTimeToUnixTime(SourceFileData.TimeStamps.LastWriteTime);
  return static_cast<std::uint32_t>(std::clamp<qint64>(t, 0, 0xFFFFFFFF));
}

std::uint32_t TCopyThread::WriteEntryData(QIODevice& dest, bool compress) {
  QIODevice& source = *Source();
  const qint64 size = SourceFileData.FileSize;
  const qint64 dataStart = dest.pos();
  std::uint32_t code = 0;
  if (m_crypting && size > 0) {
    DoProgress(TFileAction::acCompress, false, -size);
    code = CompressEncrypted(source, dest);
    if (code == 0 && size != UTotal) code = kCopyReadFailed;
  } else if (m_crypting) {
    UTotal = 0;
    DoProgress(TFileAction::acEncrypt, false, 0);
    code = CheckDecryption(m_crypting->EncryptStreamEx(source, dest, true, CancelTest()),
                           kFeError | kFeEncryption);
  } else if (compress && size > 0) {
    DoProgress(TFileAction::acCompress, false, -size);
    code = CompressData(source, dest, true);
  } else {
    DoProgress(TFileAction::acCopy, false, -size);
    code = CopyData(source, &dest, true, size);
  }
  if (code == 0 && !m_crypting && size != UTotal) {
    m_sysError = LastStreamError(source);
    code = kCopyReadFailed;
  }
  CTotal = dest.pos() - dataStart;
  return code;
}

std::uint32_t TCopyThread::RestoreZipEntry(QIODevice& zip, QIODevice& dest) {
  TZipFileInfo info;
  if (!ReadZipLocalHeader(zip, info)) return kFeHeader;
  return RestoreZipData(zip, dest, info);
}

std::uint32_t TCopyThread::RestoreZipData(QIODevice& zip, QIODevice& dest,
                                          const TZipFileInfo& info) {
  m_needCrc = true;
  m_crc = 0;
  UTotal = 0;
  m_inflateLimit = info.USize;
  std::uint32_t code = 0;
  if (info.Flag & kZipFlagEncrypted) {
    if (!m_crypting) return kFeError | kFeDecryption;
    m_crypting->SetKeyMode(info.KeyMode);
    DoProgress(TFileAction::acDecrypt, false, -info.CSize);
    TStagingStream plain;
    QString message;
    code = plain.Open(info.CSize, kStageDecryptInMemory, TempDir(), kEncryptTmp, message);
    if (code != 0) SetMessage(message);
    if (code == 0)
      code = CheckDecryption(
          m_crypting->DecryptStreamEx(zip, &plain.Stream(), info.CSize, true, CancelTest()),
          kFeError | kFeDecryption);
    if (code == 0 && plain.Stream().size() > 0) {
      DoProgress(TFileAction::acUnCompress, false, -plain.Stream().size());
      plain.Stream().seek(0);
      code = info.AesMethod == kZipMethodStored
                 ? CopyData(plain.Stream(), &dest, false,
                            std::min(plain.Stream().size(), info.USize + 1))
                 : UncompressData(plain.Stream(), &dest, false, plain.Stream().size());
    }
    // The authentication code covers the data; CRC (not kept by vendor version 2) and
    // size must match as well before the restored file may replace anything.
    if (code == 0 && (UTotal != info.USize || (info.AesVersion != 2 && m_crc != info.Crc)))
      code = kCopyReadFailed;
    return code;
  }
  DoProgress(TFileAction::acUnCompress, false, -info.USize);
  code = info.Method == kZipMethodDeflated
             ? UncompressData(zip, &dest, true, info.CSize)
             : CopyData(zip, &dest, true, std::min(info.CSize, info.USize + 1));
  if (code == 0 && (m_crc != info.Crc || UTotal != info.USize)) code = kCopyReadFailed;
  return code;
}
