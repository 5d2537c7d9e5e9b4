#include "engine/zip_threads.h"

#include "engine/file_stream.h"
#include "engine/spill_stream.h"
#include "engine/staging_stream.h"

#include <QFileInfo>

namespace {

const QString kCompareTmp = QStringLiteral("gzip.tmp");
constexpr std::uint32_t kUndefinedStream = kFeError | kFeUndefinedStream;  // 274
constexpr std::uint32_t kArchiveOnly = 0x20;

}  // namespace

TZipThread::TZipThread(const QString& sourceName, const QString& destName,
                       TEncryption* encryption, bool speedLimit, std::uint32_t bufSize,
                       QThread::Priority priority, TFileProgressEvent onProgress)
    : TGZipThread(sourceName, destName, encryption, bufSize, priority), m_speedLimit(speedLimit) {
  m_errFlag = kFeZip;
  m_compress = false;
  SetOnProgress(std::move(onProgress));
}

// ------------------------------------------------------------------ writing

TZipWriteThread::TZipWriteThread(const QString& fileName, TEncryption* encryption,
                                 QIODevice& zStream, bool compress, bool speedLimit,
                                 std::uint32_t bufSize, QThread::Priority priority,
                                 TFileProgressEvent onProgress)
    : TZipThread(fileName, QString(), encryption, speedLimit, bufSize, priority, std::move(onProgress)),
      m_zStream(zStream),
      m_fromStream(false) {
  m_compress = compress;
}

TZipWriteThread::TZipWriteThread(std::unique_ptr<QIODevice> source, TEncryption* encryption,
                                 QIODevice& zStream, bool compress, bool speedLimit,
                                 std::uint32_t bufSize, QThread::Priority priority,
                                 TFileProgressEvent onProgress)
    : TZipThread(QString(), QString(), encryption, speedLimit, bufSize, priority, std::move(onProgress)),
      m_zStream(zStream),
      m_givenSource(std::move(source)),
      m_fromStream(true) {
  m_compress = compress;
}

std::uint32_t TZipWriteThread::Execute() {
  m_needCrc = true;
  SourceFileData.Reset();
  if (m_fromStream) {
    if (!m_givenSource) return kUndefinedStream;
    SourceFileData.FileSize = m_givenSource->size() - m_givenSource->pos();
    SetSource(std::move(m_givenSource));
  } else {
    auto source = std::make_unique<THandleStream>();
    if (source->OpenRead(SourceNameXL) != 0) {
      SetMessage(source->errorString());
      return kCopyOpenFailed;
    }
    SourceFileData.FileSize = source->size();
    SetSource(std::move(source));
  }
  return WriteEntryData(m_zStream, m_compress);
}

// --------------------------------------------------------------- verifying

TZipVerifyThread::TZipVerifyThread(TEncryption* encryption, std::uint32_t crc, QIODevice& zStream,
                                   qint64 length, qint64 uSize, bool compress, bool speedLimit,
                                   std::uint32_t bufSize, QThread::Priority priority,
                                   TFileProgressEvent onProgress)
    : TZipThread(QString(), QString(), encryption, speedLimit, bufSize, priority, std::move(onProgress)),
      m_zStream(zStream),
      m_expectedCrc(crc),
      FLength(length),
      FSize(uSize) {
  m_compress = compress;
}

std::uint32_t TZipVerifyThread::Execute() {
  if (m_crypting) {
    DoProgress(TFileAction::acVerify, false, -FLength);
    return CheckDecryption(
        m_crypting->DecryptStreamEx(m_zStream, nullptr, FLength, true, CancelTest()),
        kCopyVerifyFailed);
  }
  m_needCrc = true;
  m_crc = 0;
  UTotal = 0;
  DoProgress(TFileAction::acVerify, false, -FSize);
  std::uint32_t code;
  if (m_compress) {
    m_inflateLimit = FSize;
    code = UncompressData(m_zStream, nullptr, true, FLength);
  } else {
    code = CopyData(m_zStream, nullptr, true, FLength);
  }
  if (code == 0 && (m_crc != m_expectedCrc || UTotal != FSize)) code = kCopyVerifyFailed;
  return code;
}

// ------------------------------------------------------------ extracting

TZipReadThread::TZipReadThread(QIODevice& zStream, const QString& fileName, TEncryption* encryption,
                               const TZipFileInfo& zipInfo, bool speedLimit, std::uint32_t bufSize,
                               QThread::Priority priority, TFileProgressEvent onProgress)
    : TZipThread(QString(), fileName, encryption, speedLimit, bufSize, priority, std::move(onProgress)),
      m_zStream(zStream),
      m_destStream(nullptr),
      FZipInfo(zipInfo) {}

TZipReadThread::TZipReadThread(QIODevice& zStream, QIODevice* dest, TEncryption* encryption,
                               const TZipFileInfo& zipInfo, bool speedLimit, std::uint32_t bufSize,
                               QThread::Priority priority, TFileProgressEvent onProgress)
    : TZipThread(QString(), QString(), encryption, speedLimit, bufSize, priority, std::move(onProgress)),
      m_zStream(zStream),
      m_destStream(dest),
      FZipInfo(zipInfo) {}

TZipReadThread::TZipReadThread(QIODevice& zStream, QIODevice* dest, bool speedLimit,
                               std::uint32_t bufSize, QThread::Priority priority,
                               TFileProgressEvent onProgress)
    : TZipThread(QString(), QString(), nullptr, speedLimit, bufSize, priority, std::move(onProgress)),
      m_zStream(zStream),
      m_destStream(dest),
      RdLocalHeader(true) {}

std::uint32_t TZipReadThread::Prepare(bool reference, QIODevice*& target) {
  target = m_destStream;
  if (!DestName.isEmpty() && reference) {
    if (!QFileInfo::exists(DestNameXL)) return kCopyNotFound;
    auto ref = std::make_unique<THandleStream>();
    if (ref->OpenRead(DestNameXL) != 0) {
      SetMessage(ref->errorString());
      return kCopyOpenFailed;
    }
    target = ref.get();
    SetDest(std::move(ref));
  } else if (!DestName.isEmpty()) {
    std::uint32_t attr = 0;
    if (m_fileOps.GetAttributes(DestNameXL, attr) == 0 &&
        SetSysError(m_fileOps.SetAttributes(DestNameXL, kArchiveOnly)))
      return kCopyAttrResetFailed;
    try {
      auto dest = std::make_unique<TWriteFileStream>(DestNameXL, true, kWriteModeSequential);
      target = dest.get();
      SetDest(std::move(dest));
    } catch (const EStreamError& e) {
      SetMessage(e.Message());
      return kCopyCreateFailed;
    }
  } else if (!target) {
    return kUndefinedStream;
  }
  if (RdLocalHeader && !ReadZipLocalHeader(m_zStream, FZipInfo)) return kCopyReadFailed;
  return 0;
}

std::uint32_t TZipReadThread::Execute() {
  QIODevice* dest = nullptr;
  std::uint32_t code = Prepare(false, dest);
  if (code == 0) code = RestoreZipData(m_zStream, *dest, FZipInfo);
  return code;
}

std::uint32_t TZipCompareThread::Execute() {
  QIODevice* reference = nullptr;
  std::uint32_t code = Prepare(true, reference);
  if (code != 0) return code;
  TSpillStream restored(kStageDecryptInMemory, TempDir() + kCompareTmp);
  code = RestoreZipData(m_zStream, restored, FZipInfo);
  if (code == 0) code = CompareStreams(*reference, restored, false);
  return code;
}
