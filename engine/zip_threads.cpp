/*
 * Moves the data of one zip entry in a worker: into the archive, out of it, or past a password,
 * CRC or content check. Execute() is the worker's body and returns the result code, 0 for success.
 * The write worker opens its source, then either streams header and data or puts both together in
 * the packer's buffers and writes them once. The read and compare workers share Prepare(), which
 * settles the destination or reference before RestoreZipData runs. UTotal, CTotal and m_crc are
 * left for the owner, who needs them for the entry's header.
 */
#include "engine/zip_threads.h"

#include <QBuffer>
#include <QFileInfo>

#include "engine/compression_stream.h"
#include "engine/file_stream.h"
#include "engine/record_io.h"
#include "engine/spill_stream.h"
#include "engine/staging_stream.h"
#include "engine/zip_archive.h"
#include "engine/zip_deflate_level.h"
#include "platform/file_attributes.h"

namespace {

const QString kCompareTmp = QStringLiteral("gzip.tmp");
constexpr std::uint32_t kUndefinedStream = kFeError | kFeUndefinedStream;  // 274
// An existing destination gets this attribute value before it is overwritten, which drops others
// such as read-only.
constexpr std::uint32_t kArchiveOnly = 0x20;

}  // namespace

TZipThread::TZipThread(const QString& sourceName, const QString& destName, TEncryption* encryption,
                       bool speedLimit, std::uint32_t bufSize, QThread::Priority priority,
                       TFileProgressEvent onProgress)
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
    : TZipThread(fileName, QString(), encryption, speedLimit, bufSize, priority,
                 std::move(onProgress)),
      m_zStream(zStream),
      m_fromStream(false) {
  m_compress = compress;
  SetCompressionLevel(kZipEntryLevel);
}

TZipWriteThread::TZipWriteThread(std::unique_ptr<QIODevice> source, TEncryption* encryption,
                                 QIODevice& zStream, bool compress, bool speedLimit,
                                 std::uint32_t bufSize, QThread::Priority priority,
                                 TFileProgressEvent onProgress)
    : TZipThread(QString(), QString(), encryption, speedLimit, bufSize, priority,
                 std::move(onProgress)),
      m_zStream(zStream),
      m_givenSource(std::move(source)),
      m_fromStream(true) {
  m_compress = compress;
  SetCompressionLevel(kZipEntryLevel);
}

// Stores what Execute() needs for a file's entry. An empty header, as when this is not called,
// makes Execute() write the data alone. The packer is borrowed and has to outlive the worker.
void TZipWriteThread::SetEntry(const QByteArray& header, bool crcInHeader,
                               TZipEntryPacker* packer) {
  m_header = header;
  m_crcInHeader = crcInHeader;
  m_packer = packer;
}

std::uint32_t TZipWriteThread::Execute() {
  m_needCrc = true;
  SourceFileData.Reset();
  if (m_fromStream) {
    if (!m_givenSource) return kUndefinedStream;
    // A stream is taken from where it stands: with 100 bytes and position 30, the file size is 70.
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
  if (m_header.isEmpty()) return WriteEntryData(m_zStream, m_compress);
  // The size is that of the file just opened, not the one the owner saw when it built the header.
  // A file that has meanwhile grown past the limit is streamed, Packed() stays false and the owner
  // has to fill in CRC and sizes.
  if (m_packer && SourceFileData.FileSize <= TZipEntryPacker::kLimit) return WritePacked();
  QString message;
  if (const std::uint32_t rc = WriteRecord(m_zStream, m_header, message)) {
    SetMessage(message);
    return rc;
  }
  return WriteEntryData(m_zStream, m_compress);
}

// Builds header and data in the packer's entry buffer, fills in CRC and sizes and writes the
// result once. A failure while the data are prepared returns before the archive is touched. For a
// 40 byte header and 500 bytes of deflated data, start is 40, the entry 540 and CTotal 500.
std::uint32_t TZipWriteThread::WritePacked() {
  QByteArray& entry = m_packer->Entry();
  entry.truncate(0);  // keeps the room of earlier entries
  entry.append(m_header.constData(), m_header.size());
  const qsizetype start = entry.size();
  std::uint32_t code = 0;
  if (m_crypting && SourceFileData.FileSize > 0) {
    code = EncryptInto(entry);
  } else if (m_crypting) {
    // An empty file still goes through the encryption, here with WriteEntryData(). The buffer
    // opens at position 0, so without the seek the data would overwrite the header.
    QBuffer dest(&entry);
    dest.open(QIODevice::ReadWrite);
    dest.seek(start);
    code = WriteEntryData(dest, m_compress);
  } else if (m_compress && SourceFileData.FileSize > 0) {
    code = DeflateWhole(m_packer->Input(), entry, true);
  } else {
    code = StoreInto(entry);
  }
  if (code != 0) return code;
  CTotal = entry.size() - start;
  PutZipLocalValues(entry.data(), m_crcInHeader, m_crc, CTotal, UTotal, false);
  m_packed = true;
  QString message;
  if (const std::uint32_t rc = WriteRecord(m_zStream, entry, message)) {
    SetMessage(message);
    return rc;
  }
  return 0;
}

std::uint32_t TZipWriteThread::EncryptInto(QByteArray& entry) {
  // Deflated in memory, then encrypted behind the header, with the reports of the
  // streamed form (engine/copy_thread.h WriteEntryData).
  QByteArray& deflated = m_packer->Deflated();
  deflated.truncate(0);
  if (const std::uint32_t code = DeflateWhole(m_packer->Input(), deflated, false)) return code;
  // A negative amount announces the total of a step, here the deflated bytes about to be
  // encrypted; amounts done are positive.
  DoProgress(TFileAction::acEncrypt, false, -deflated.size());
  QBuffer source(&deflated);
  source.open(QIODevice::ReadOnly);
  QBuffer dest(&entry);
  dest.open(QIODevice::ReadWrite);
  dest.seek(entry.size());
  return CheckDecryption(m_crypting->EncryptStreamEx(source, dest, true, CancelTest()),
                         kFeError | kFeEncryption);
}

// Appends the file's bytes to entry unchanged. The size was fixed when the source was opened: if
// the file has shrunk since then, the short read fails the entry, and bytes added later are left
// out.
std::uint32_t TZipWriteThread::StoreInto(QByteArray& entry) {
  QIODevice& source = *Source();
  const qint64 size = SourceFileData.FileSize;
  DoProgress(TFileAction::acCopy, false, -size);
  if (size == 0) return 0;
  WaitIfPaused();
  const qsizetype start = entry.size();
  entry.resize(start + size);
  const qint64 got = source.read(entry.data() + start, size);
  if (got != size) {
    m_sysError = LastStreamError(source);
    return kCopyReadFailed;
  }
  UTotal = got;
  DoProgress(TFileAction::acCopy, true, UTotal);
  m_crc = crc32_z(0, reinterpret_cast<const Bytef*>(entry.constData() + start), size_t(got));
  return IsCancelled() ? kCopyTerminated : 0;
}

// --------------------------------------------------------------- verifying

TZipVerifyThread::TZipVerifyThread(TEncryption* encryption, std::uint32_t crc, QIODevice& zStream,
                                   qint64 length, qint64 uSize, bool compress, bool speedLimit,
                                   std::uint32_t bufSize, QThread::Priority priority,
                                   TFileProgressEvent onProgress)
    : TZipThread(QString(), QString(), encryption, speedLimit, bufSize, priority,
                 std::move(onProgress)),
      m_zStream(zStream),
      m_expectedCrc(crc),
      FLength(length),
      FSize(uSize) {
  m_compress = compress;
}

// An encrypted entry is judged by the decryption alone, without comparing CRC or size here. A
// plain one is read without a destination, which leaves just the CRC and the byte count, and both
// must match: a right CRC with 99 bytes instead of 100 still fails.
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
    : TZipThread(QString(), fileName, encryption, speedLimit, bufSize, priority,
                 std::move(onProgress)),
      m_zStream(zStream),
      m_destStream(nullptr),
      FZipInfo(zipInfo) {}

TZipReadThread::TZipReadThread(QIODevice& zStream, QIODevice* dest, TEncryption* encryption,
                               const TZipFileInfo& zipInfo, bool speedLimit, std::uint32_t bufSize,
                               QThread::Priority priority, TFileProgressEvent onProgress)
    : TZipThread(QString(), QString(), encryption, speedLimit, bufSize, priority,
                 std::move(onProgress)),
      m_zStream(zStream),
      m_destStream(dest),
      FZipInfo(zipInfo) {}

TZipReadThread::TZipReadThread(QIODevice& zStream, QIODevice* dest, bool speedLimit,
                               std::uint32_t bufSize, QThread::Priority priority,
                               TFileProgressEvent onProgress)
    : TZipThread(QString(), QString(), nullptr, speedLimit, bufSize, priority,
                 std::move(onProgress)),
      m_zStream(zStream),
      m_destStream(dest),
      RdLocalHeader(true) {}

// Sets target to the stream the data go to or are compared with, non-null whenever the result is
// 0. A file name takes precedence over a stream given by the owner. The local header is read last,
// so a destination that cannot be opened leaves zStream unmoved.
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
    if (m_disk.GetAttributes(DestNameXL, false) != kInvalidFileAttributes &&
        SetSysError(m_disk.SetAttributes(DestNameXL, kArchiveOnly, false)))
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
  // Without RdLocalHeader the owner must already have placed zStream at the data.
  if (RdLocalHeader && !ReadZipLocalHeader(m_zStream, FZipInfo)) return kCopyReadFailed;
  return 0;
}

std::uint32_t TZipReadThread::Execute() {
  QIODevice* dest = nullptr;
  std::uint32_t code = Prepare(false, dest);
  if (code == 0) code = RestoreZipData(m_zStream, *dest, FZipInfo);
  return code;
}

// Restores the whole entry before comparing, so a damaged entry gives its own error and not a
// difference. TempDir() has to end with a separator, since the file name is simply appended to it.
std::uint32_t TZipCompareThread::Execute() {
  QIODevice* reference = nullptr;
  std::uint32_t code = Prepare(true, reference);
  if (code != 0) return code;
  TSpillStream restored(kStageDecryptInMemory, TempDir() + kCompareTmp);
  code = RestoreZipData(m_zStream, restored, FZipInfo);
  if (code == 0) code = CompareStreams(*reference, restored, false);
  return code;
}
