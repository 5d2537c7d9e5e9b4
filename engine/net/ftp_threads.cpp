#include "engine/net/ftp_threads.h"

#include "engine/enc_format.h"
#include "engine/file_stream.h"
#include "engine/gz_format.h"
#include "engine/net/compare_sink.h"
#include "engine/zip_format.h"
#include "foundation/file_time.h"
#include "platform/win_error.h"

namespace {

const QString kGzipTmp = QStringLiteral("gzip.tmp");
const QString kEncryptTmp = QStringLiteral("encrypt.tmp");
const QString kZipTmp = QStringLiteral("zip.tmp");

std::uint32_t ReconnectCode() { return kFeError | kFeFtpConnect; }  // 282

// A local file of the worker that is removed from its disk when the object goes.
class TStagedFile final {
 public:
  TStagedFile(const QString& path, IFileSystem& disk) : m_path(path), m_disk(disk) {}
  ~TStagedFile() { m_disk.Remove(m_path); }
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;
  const QString& Path() const { return m_path; }

 private:
  QString m_path;
  IFileSystem& m_disk;
};

// A local file opened for reading through disk: 0, else the result code (not found
// told apart from not readable) with the failure's text in message.
std::uint32_t OpenLocal(const QString& path, IFileSystem& disk, THandleStream& file,
                        QString& message, std::uint32_t failed) {
  const std::uint32_t rc = file.OpenRead(path, disk);
  if (rc == 0) return 0;
  message = file.errorString();
  return rc == kErrorFileNotFound || rc == kErrorPathNotFound ? kCopyNotFound : failed;
}

// A staged file of the worker created (or cut) for reading and writing: 0 or
// kCopyCreateFailed with the failure's text in message.
std::uint32_t CreateStaged(const QString& path, IFileSystem& disk,
                           std::unique_ptr<THandleStream>& file, QString& message) {
  try {
    file = std::make_unique<THandleStream>(path, fmCreate, disk);
    return 0;
  } catch (const EExtFileStreamError& e) {
    message = e.Message();
    return kCopyCreateFailed;
  }
}

// The source of a plain upload as the client reads it: a file that ends before the
// size it had when it was opened fails the read, so that a file cut while it is sent
// never goes up short under its name.
class TWholeSource final : public QIODevice {
 public:
  explicit TWholeSource(QIODevice& file) : m_file(file), m_size(file.size()) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return m_size; }
  bool seek(qint64 pos) override { return m_file.seek(pos) && QIODevice::seek(pos); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 n = m_file.read(data, maxSize);
    if (n != 0 || pos() >= m_size) return n;
    setErrorString(QStringLiteral("The file ended before its size: it was cut while it was read"));
    return -1;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice& m_file;
  qint64 m_size;
};

}  // namespace

// ------------------------------------------------------------------ TWriteFtpThread

TWriteFtpThread::TWriteFtpThread(TExtFtp* ftp, const QString& sourceName, const QString& destDir,
                                 const QString& destName, TEncryption* encryption,
                                 TCopyOptions options, std::uint32_t bufSize,
                                 QThread::Priority priority, IFileSystem* disk)
    : TGZipThread(sourceName, destName, encryption, bufSize, priority, disk),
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
  const std::uint32_t code = m_storeDirect ? m_ftp->Store(stream, m_remoteName)
                                           : m_ftp->Flush(stream, m_remoteName, false);
  if (IsCancelled()) return kCopyTerminated;
  return code;
}

std::uint32_t TWriteFtpThread::WriteStaged(const QString& stagedName) {
  // The format is written by the shared format steps into a local file of the
  // temporary folder, then sent whole.
  const TStagedFile staged(TempDir() + stagedName, m_disk);
  DestName = DestNameXL = staged.Path();
  const bool overwrite = Overwrite();
  SetOverwrite(true);
  std::uint32_t code = m_format->Write(*this, Filename());
  SetOverwrite(overwrite);
  DestName = DestNameXL = m_remoteName;
  if (code != 0) return code;
  THandleStream file;
  if (file.OpenRead(staged.Path(), m_disk) != 0) return kCopyOpenFailed;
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
  if (!m_disk.Exists(SourceNameXL, TEntryKind::kAny, true)) return kCopyNotFound;
  if (m_remoteName.isEmpty()) return kCopyCreateFailed;
  if (m_zipCompress) return WriteStaged(kZipTmp);
  if (m_compress) return WriteStaged(kGzipTmp);
  if (m_crypting) return WriteStaged(kEncryptTmp);
  THandleStream source;
  QString message;
  std::uint32_t code = OpenLocal(SourceNameXL, m_disk, source, message, kCopyOpenFailed);
  if (code != 0) {
    SetMessage(message);
    return code;
  }
  TWholeSource whole(source);
  code = Upload(whole);
  if (code != 0) return code;
  m_fileSize = whole.size();
  return m_verify ? ReadBack(whole) : 0;
}

// ------------------------------------------------------------------- TReadFtpThread

TReadFtpThread::TReadFtpThread(TExtFtp* ftp, const QString& sourceName, const QString& destName,
                               qint64 fileSize, TEncryption* encryption, bool compress,
                               bool zipCompress, std::uint32_t bufSize, QThread::Priority priority,
                               IFileSystem* disk)
    : TGUnZipThread(sourceName, destName, encryption, bufSize, priority, disk),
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
  std::unique_ptr<THandleStream> staged;
  QString message;
  if (CreateStaged(StagedPath(stagedName), m_disk, staged, message) != 0) {
    SetMessage(message);
    return kCopyCreateFailed;
  }
  QIODevice& file = *staged;
  const std::uint32_t code = m_ftp->Fill(m_remoteName, file);
  if (IsCancelled()) return kCopyTerminated;
  if (code != 0) return code;
  // The time kept in the header, for the caller to give the restored file.
  if (m_zipCompress) {
    TZipFileInfo info;
    if (ReadZipLocalHeader(file, info) && info.TimeStamp != 0)
      m_modTime =
          static_cast<std::uint32_t>(DosTimeToUnixTime(static_cast<std::int32_t>(info.TimeStamp)));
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
  // The data go to the destination's new file (engine/copy_thread.h), which takes the
  // destination's name only once they are all written; otherwise the new file goes
  // when the job ends and the old destination stays as it was. Every write is checked
  // as it happens, so that a full disk cannot pass unnoticed. Only a file that replaces
  // another is flushed to the disk before it takes the name: a crash must never cost
  // the old file, while a new name has nothing to lose, and the flush costs as much as
  // the download.
  SetOverwrite(true);
  const bool replaces = m_disk.Exists(DestNameXL, TEntryKind::kAny, false);
  if (const std::uint32_t code = CreateDestFile()) return code;
  auto& dest = static_cast<THandleStream&>(*Dest());
  DoProgress(TFileAction::acFtpRead, false, -m_fileSize);
  std::uint32_t code = m_ftp->Fill(m_remoteName, dest);
  if (IsCancelled()) return kCopyTerminated;
  if (code != 0) {
    m_sysError = dest.LastError();
    return code;
  }
  if (const std::uint32_t rc = replaces ? dest.SyncData() : 0) {
    m_sysError = rc;
    return kCopyWriteFailed;
  }
  return PlaceDest(dest.Handle());
}

std::uint32_t TReadFtpThread::Execute() {
  if (DestName.isEmpty()) return kCopyCreateFailed;
  if (!m_compressed && !m_zipCompress && !m_crypting) return DownloadPlain();
  const QString staged = m_compressed || m_zipCompress ? kGzipTmp : kEncryptTmp;
  const TStagedFile file(StagedPath(staged), m_disk);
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
  THandleStream ref;
  QString message;
  if (const std::uint32_t code = OpenLocal(DestNameXL, m_disk, ref, message, kCopyCreateFailed)) {
    SetMessage(message);
    return code;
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
  const TStagedFile staged(StagedPath(stagedName), m_disk);
  std::uint32_t code = Download(stagedName);
  if (code != 0) return code;
  THandleStream copy;
  if (copy.OpenRead(staged.Path(), m_disk) != 0) return kCopyOpenFailed;
  return m_format->Compare(*this, ref, copy);
}
