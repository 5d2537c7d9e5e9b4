#include "engine/net/ftp_threads.h"

#include "engine/enc_format.h"
#include "engine/file_stream.h"
#include "engine/gz_format.h"
#include "engine/net/compare_sink.h"
#include "engine/zip_format.h"
#include "foundation/file_time.h"
#include "platform/file_descriptor.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kGzipTmp = QStringLiteral("gzip.tmp");
const QString kEncryptTmp = QStringLiteral("encrypt.tmp");
const QString kZipTmp = QStringLiteral("zip.tmp");

std::uint32_t ReconnectCode() { return kFeError | kFeFtpConnect; }  // 282

// A local file of the worker that is removed when the object goes.
class TStagedFile final {
 public:
  explicit TStagedFile(const QString& path) : m_path(path) {}
  ~TStagedFile() { QFile::remove(m_path); }
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;
  const QString& Path() const { return m_path; }

 private:
  QString m_path;
};

}  // namespace

// ------------------------------------------------------------------ TWriteFtpThread

TWriteFtpThread::TWriteFtpThread(TExtFtp* ftp, const QString& sourceName, const QString& destDir,
                                 const QString& destName, TEncryption* encryption,
                                 TCopyOptions options, std::uint32_t bufSize,
                                 QThread::Priority priority)
    : TGZipThread(sourceName, destName, encryption, bufSize, priority),
      m_ftp(ftp),
      m_zipCompress(options.contains(TCopyOption::coZipCompress)),
      m_destDir(destDir),
      m_remoteName(destName) {
  m_compress = options.contains(TCopyOption::coCompress);
  m_verify = options.contains(TCopyOption::coVerify);
  m_errFlag = m_zipCompress ? kFeZip : m_compress ? kFeGzip : encryption ? kFeEncrypt : kFeCopy;
  SetFormat(m_zipCompress ? TFormatKind::kZipEntry
          : m_compress  ? TFormatKind::kGzip
          : encryption  ? TFormatKind::kEncrypted
                        : TFormatKind::kPlain);
  SetTempDir(ftp->TempDir());
  m_ftp->SetOnWork([this](bool reading, std::int64_t count) {
    DoProgress(reading ? TFileAction::acFtpRead : TFileAction::acFtpWrite, true, count);
  });
}

TWriteFtpThread::~TWriteFtpThread() { m_ftp->SetOnWork(nullptr); }

void TWriteFtpThread::CancelThread() {
  TGZipThread::CancelThread();
  m_ftp->AbortTransfer();
}

std::uint32_t TWriteFtpThread::Upload(QIODevice& stream) {
  if (IsCancelled()) return kCopyTerminated;
  DoProgress(TFileAction::acFtpWrite, false, -stream.size());
  const std::uint32_t code =
      m_storeDirect ? m_ftp->Store(stream, m_remoteName) : m_ftp->Flush(stream, m_remoteName, false);
  if (IsCancelled()) return kCopyTerminated;
  return code;
}

std::uint32_t TWriteFtpThread::WriteStaged(const QString& stagedName) {
  // The format is written by the shared format steps into a local file of the
  // temporary folder, then sent whole.
  const TStagedFile staged(TempDir() + stagedName);
  DestName = DestNameXL = staged.Path();
  const bool overwrite = Overwrite();
  SetOverwrite(true);
  std::uint32_t code = m_format->Write(*this, Filename());
  SetOverwrite(overwrite);
  DestName = DestNameXL = m_remoteName;
  if (code != 0) return code;
  QFile file(staged.Path());
  if (!file.open(QIODevice::ReadOnly)) return kCopyOpenFailed;
  if (!m_ftp->ReConnect(m_destDir, true, true)) return ReconnectCode();
  code = Upload(file);
  if (code != 0) return code;
  m_fileSize = m_zipCompress ? SourceFileData.FileSize : file.size();
  return m_verify && !m_zipCompress ? ReadBack(file) : 0;
}

std::uint32_t TWriteFtpThread::ReadBack(QIODevice& uploaded) {
  // The upload is compared with what was sent as it comes back.
  DoProgress(TFileAction::acVerify, false, -uploaded.size());
  TCompareSink copy(uploaded);
  DoProgress(TFileAction::acFtpRead, false, -uploaded.size());
  const std::uint32_t code = m_ftp->Fill(m_remoteName, copy);
  if (code != 0) return code;
  if (IsCancelled()) return kCopyTerminated;
  m_sysError = copy.ReadError();
  return copy.Result();
}

std::uint32_t TWriteFtpThread::Execute() {
  if (!GetFileData(SourceNameXL, SourceFileData)) return kCopyNotFound;
  if (m_remoteName.isEmpty()) return kCopyCreateFailed;
  if (m_zipCompress) return WriteStaged(kZipTmp);
  if (m_compress) return WriteStaged(kGzipTmp);
  if (m_crypting) return WriteStaged(kEncryptTmp);
  QFile source(SourceNameXL);
  if (!source.open(QIODevice::ReadOnly)) {
    SetMessage(source.errorString());
    return kCopyOpenFailed;
  }
  std::uint32_t code = Upload(source);
  if (code != 0) return code;
  m_fileSize = SourceFileData.FileSize;
  return m_verify ? ReadBack(source) : 0;
}

// ------------------------------------------------------------------- TReadFtpThread

TReadFtpThread::TReadFtpThread(TExtFtp* ftp, const QString& sourceName, const QString& destName,
                               qint64 fileSize, TEncryption* encryption, bool compress,
                               bool zipCompress, std::uint32_t bufSize,
                               QThread::Priority priority)
    : TGUnZipThread(sourceName, destName, encryption, bufSize, priority),
      m_ftp(ftp),
      m_remoteName(sourceName),
      m_fileSize(fileSize),
      m_zipCompress(zipCompress),
      m_compressed(compress) {
  m_errFlag = zipCompress ? kFeZip : compress ? kFeGunzip : kFeCopy;
  SetFormat(zipCompress  ? TFormatKind::kZipEntry
          : compress   ? TFormatKind::kGzip
          : encryption ? TFormatKind::kEncrypted
                       : TFormatKind::kPlain);
  SetTempDir(ftp->TempDir());
  m_ftp->SetOnWork([this](bool reading, std::int64_t count) {
    if (reading) DoProgress(TFileAction::acFtpRead, true, count);
  });
}

TReadFtpThread::~TReadFtpThread() { m_ftp->SetOnWork(nullptr); }

void TReadFtpThread::CancelThread() {
  TGUnZipThread::CancelThread();
  m_ftp->AbortTransfer();
}

std::uint32_t TReadFtpThread::Download(const QString& stagedName) {
  DoProgress(TFileAction::acFtpRead, false, -m_fileSize);
  QFile file(StagedPath(stagedName));
  if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    SetMessage(file.errorString());
    return kCopyCreateFailed;
  }
  const std::uint32_t code = m_ftp->Fill(m_remoteName, file);
  if (IsCancelled()) return kCopyTerminated;
  if (code != 0) return code;
  // The time kept in the header, for the caller to give the restored file.
  if (m_zipCompress) {
    TZipFileInfo info;
    if (ReadZipLocalHeader(file, info) && info.TimeStamp != 0)
      m_modTime = static_cast<std::uint32_t>(DosTimeToUnixTime(static_cast<std::int32_t>(info.TimeStamp)));
  } else if (m_compressed) {
    QString name;
    qint64 uSize = 0, cSize = 0;
    int keyMode = -1;
    ReadGzHeader(file, name, m_modTime, uSize, cSize, keyMode);
  } else {
    int keyMode = 0;
    TEncHeader header;
    if (ReadEncHeader(file, keyMode, header)) m_modTime = header.Time;
  }
  return 0;
}

std::uint32_t TReadFtpThread::DownloadPlain() {
  // The data go to a new file beside the destination, which takes the destination's
  // name only once they are all written; otherwise the new file goes and the old
  // destination stays as it was. Every write is checked as it happens, so that a full
  // disk cannot pass unnoticed. Only a file that replaces another is flushed to the
  // disk before its rename: a crash must never cost the old file, while a new name
  // has nothing to lose, and the flush costs as much as the download.
  std::unique_ptr<TWriteFileStream> dest;
  try {
    dest = TWriteFileStream::CreateBeside(DestNameXL, kWriteModeSequential);
  } catch (const EWriteFileStreamError& e) {
    m_sysError = e.ErrorCode();
    return kCopyCreateFailed;
  }
  const QString tempName = dest->FileName();
  const QFileInfo old(DestNameXL);
  const bool replaces = old.exists() || old.isSymLink();
  DoProgress(TFileAction::acFtpRead, false, -m_fileSize);
  std::uint32_t code = m_ftp->Fill(m_remoteName, *dest);
  if (IsCancelled()) code = kCopyTerminated;
  if (code != 0) {
    m_sysError = dest->LastError();
  } else if (const std::uint32_t rc = replaces ? dest->SyncData() : 0) {
    m_sysError = rc;
    code = kCopyWriteFailed;
  }
  dest.reset();
  if (code == 0) {
    if (const std::uint32_t rc = RenameFileTo(tempName, DestNameXL, true)) {
      m_sysError = rc;
      code = kCopyRenameFailed;
    }
  }
  if (code != 0) RemoveFileName(tempName);
  return code;
}

std::uint32_t TReadFtpThread::Execute() {
  if (DestName.isEmpty()) return kCopyCreateFailed;
  if (!m_compressed && !m_zipCompress && !m_crypting) return DownloadPlain();
  const QString staged = m_compressed || m_zipCompress ? kGzipTmp : kEncryptTmp;
  const TStagedFile file(StagedPath(staged));
  std::uint32_t code = Download(staged);
  if (code != 0) return code;
  // The shared restore steps read the downloaded file like a stored one.
  const QString remote = SourceName;
  SourceName = SourceNameXL = file.Path();
  SetOverwrite(true);
  code = m_format->Restore(*this);
  SourceName = SourceNameXL = remote;
  return code;
}

// ---------------------------------------------------------------- TCompareFtpThread

std::uint32_t TCompareFtpThread::Execute() {
  TFileData reference;
  if (!GetFileData(DestNameXL, reference)) return kCopyNotFound;
  QFile ref(DestNameXL);
  if (!ref.open(QIODevice::ReadOnly)) {
    SetMessage(ref.errorString());
    return kCopyCreateFailed;
  }
  const bool formatted = m_compressed || m_zipCompress || m_crypting;
  if (!formatted) {
    // Compared as it arrives: the download is never stored.
    TCompareSink copy(ref);
    DoProgress(TFileAction::acFtpRead, false, -m_fileSize);
    const std::uint32_t code = m_ftp->Fill(m_remoteName, copy);
    if (IsCancelled()) return kCopyTerminated;
    if (code != 0) return code;
    m_sysError = copy.ReadError();
    return copy.Result();
  }
  const QString stagedName = m_compressed || m_zipCompress ? kGzipTmp : kEncryptTmp;
  const TStagedFile staged(StagedPath(stagedName));
  std::uint32_t code = Download(stagedName);
  if (code != 0) return code;
  QFile copy(staged.Path());
  if (!copy.open(QIODevice::ReadOnly)) return kCopyOpenFailed;
  return m_format->Compare(*this, ref, copy);
}
