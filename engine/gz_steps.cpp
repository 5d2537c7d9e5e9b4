// The gzip steps of the copy workers: writing ".gz" and ".gze" files, verifying them
// after writing, restoring and comparing them (engine/gz_format.h).
#include "engine/copy_thread.h"

#include "engine/file_stream.h"
#include "engine/gz_format.h"
#include "engine/record_io.h"
#include "engine/staging_stream.h"

#include <QBuffer>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

const QString kEncryptTmp = QStringLiteral("encrypt.tmp");
const QString kGzipTmp = QStringLiteral("gzip.tmp");
// Sources below this size (and below the transfer buffer) are compressed in memory as
// a whole; beyond it the fewer writes and set-ups no longer count.
constexpr qint64 kWholeGzFile = 1048576;

// Files below this size are handled whole in memory by a worker with that buffer.
qint64 WholeFileLimit(const QByteArray& buffer) {
  return std::min<qint64>(buffer.size(), kWholeGzFile);
}

// A gzip file to be read, taken into memory in one read when it lies below the limit
// and the stream stands at its start: its header is read field by field, which on the
// file itself costs a system call each. nullptr when it is not taken (also when that
// read fails: the stream, back at its start, then reports the failure itself).
std::unique_ptr<QBuffer> InMemory(QIODevice& stream, qint64 limit) {
  if (stream.isSequential() || stream.pos() != 0) return nullptr;
  const qint64 size = stream.size();
  if (size >= limit) return nullptr;
  auto memory = std::make_unique<QBuffer>();
  QByteArray& bytes = memory->buffer();
  bytes.resize(size);
  if (stream.read(bytes.data(), size) != size) {
    stream.seek(0);
    return nullptr;
  }
  memory->open(QIODevice::ReadOnly);
  return memory;
}

}  // namespace

std::uint32_t TCopyThread::CheckDecryption(TOpResult result, std::uint32_t failure) const {
  switch (result) {
    case TOpResult::orOk: return 0;
    case TOpResult::orUserBreak: return kCopyTerminated;
    case TOpResult::orError: break;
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

std::uint32_t TCopyThread::WriteGzFile(const QString& storedName) {
  std::uint32_t code = OpenFiles();
  if (code != 0) {
    ReleaseStreams();
    return code;
  }
  QIODevice& dest = *Dest();
  QString message;
  const int keyMode = m_crypting ? m_crypting->KeyMode() : -1;

  // Ends a file whose body began at bodyStart: trailer, and the sizes in the header.
  const auto end = [&](qint64 bodyStart) {
    CTotal = dest.pos() - bodyStart;
    return WriteGzTrailer(dest, m_crypting ? 0 : m_crc, UTotal, CTotal, message);
  };
  // Encrypts the deflated body behind the header already written and ends the file.
  const auto encryptAndEnd = [&](QIODevice& deflated) -> std::uint32_t {
    const qint64 bodyStart = dest.pos();
    DoProgress(TFileAction::acEncrypt, false, -deflated.size());
    deflated.seek(0);
    const std::uint32_t rc = CheckDecryption(
        m_crypting->EncryptStreamEx(deflated, dest, true, CancelTest()), kFeError | kFeEncryption);
    return rc != 0 ? rc : end(bodyStart);
  };

  // A small file is read in one piece and deflated in memory, without a deflate state
  // of its own or a stage; a plain one is then written at once with header and trailer:
  // one write instead of header, body pieces, trailer and the sizes patched in.
  const auto writeWhole = [&]() -> std::uint32_t {
    QByteArray file = GzHeaderBytes(storedName, keyMode, SourceUnixTime());
    QByteArray body;
    QByteArray& deflated = m_crypting ? body : file;
    const qsizetype bodyStart = deflated.size();
    if (const std::uint32_t rc = DeflateWhole(m_buffer, deflated, !m_crypting)) return rc;
    if (!m_crypting) {
      CTotal = file.size() - bodyStart;
      CompleteGzFile(file, m_crc, UTotal, CTotal);
      return WriteRecord(dest, file, message);
    }
    if (const std::uint32_t rc = WriteRecord(dest, file, message)) return rc;
    QBuffer staged(&body);
    staged.open(QIODevice::ReadOnly);
    return encryptAndEnd(staged);
  };

  // Any other file: header, deflate stream (staged for encryption), trailer, sizes.
  const auto writeStreamed = [&]() -> std::uint32_t {
    std::uint32_t rc = WriteGzHeader(dest, storedName, keyMode, SourceUnixTime(), message);
    const qint64 bodyStart = dest.pos();
    TStagingStream staging;
    if (rc == 0 && m_crypting)
      rc = staging.Open(SourceFileData.FileSize, kStageInMemory, TempDir(), kEncryptTmp, message);
    if (rc == 0) {
      DoProgress(TFileAction::acCompress, false, -SourceFileData.FileSize);
      rc = CompressData(*Source(), m_crypting ? staging.Stream() : dest, !m_crypting);
    }
    if (rc == 0 && SourceFileData.FileSize != UTotal) {
      m_sysError = LastStreamError(*Source());
      rc = kCopyReadFailed;
    }
    if (rc != 0) return rc;
    return m_crypting ? encryptAndEnd(staging.Stream()) : end(bodyStart);
  };

  code = SourceFileData.FileSize < WholeFileLimit(m_buffer) ? writeWhole() : writeStreamed();
  if (!message.isEmpty()) SetMessage(message);
  if (code != 0) {
    ReleaseStreams();
    return code;
  }
  return FinishCopy(CopyStorage(), CopyAltStreams(), CopyPermissions());
}

std::uint32_t TCopyThread::VerifyGzFile() {
  std::uint32_t code = OpenForVerify(DestNameXL);
  if (code != 0) return code;
  const auto memory = InMemory(*Dest(), WholeFileLimit(m_buffer));
  QIODevice& written = memory ? *memory : *Dest();
  const std::uint32_t expected = m_crc;
  QString name;
  std::uint32_t time = 0;
  qint64 uSize = 0, cSize = 0;
  int keyMode = -1;
  code = ReadGzHeader(written, name, time, uSize, cSize, keyMode);
  m_crc = 0;
  if (code == 0 && keyMode < 0) {
    UTotal = 0;
    DoProgress(TFileAction::acVerify, false, -uSize);
    code = UncompressRest(written, nullptr, true);
    if (code == 0 && m_crc != expected) code = kCopyVerifyFailed;
  } else if (code == 0) {
    DoProgress(TFileAction::acVerify, false, -cSize);
    code = CheckDecryption(m_crypting->DecryptStreamEx(written, nullptr, cSize, true, CancelTest()),
                           kCopyVerifyFailed);
  }
  ReleaseStreams();
  return code;
}

std::uint32_t TCopyThread::RestoreGzFile() {
  std::uint32_t code = OpenFiles();
  if (code != 0) {
    ReleaseStreams();
    return code;
  }
  const auto memory = InMemory(*Source(), WholeFileLimit(m_buffer));
  QIODevice& gz = memory ? *memory : *Source();
  QIODevice& dest = *Dest();
  QString name;
  std::uint32_t time = 0;
  qint64 uSize = 0, cSize = 0;
  int keyMode = -1;
  code = ReadGzHeader(gz, name, time, uSize, cSize, keyMode);
  if (code == 0 && keyMode >= 0 && !m_crypting) code = kFeError | kFeDecryption;
  const qint64 bodyStart = gz.pos();
  const qint64 bodyLength = gz.size() - bodyStart - kGzTrailerSize;
  if (code == 0 && keyMode < 0) {
    DoProgress(TFileAction::acUnCompress, false, -uSize);
    code = UncompressData(gz, &dest, true, bodyLength);
    CTotal = gz.pos() - bodyStart;
    if (code == 0) {
      QByteArray trailer(kGzTrailerSize, Qt::Uninitialized);
      if (!gz.seek(gz.size() - kGzTrailerSize) || gz.read(trailer.data(), kGzTrailerSize) != kGzTrailerSize) {
        m_sysError = LastStreamError(gz);
        code = kCopyReadFailed;
      } else {
        const auto crc = qFromLittleEndian<std::uint32_t>(trailer.constData());
        const auto iSize = qFromLittleEndian<std::uint32_t>(trailer.constData() + 4);
        if (crc != m_crc || iSize != static_cast<std::uint32_t>(uSize) || uSize != UTotal)
          code = kFeError | kFeCorrupt;
      }
    }
  } else if (code == 0) {
    DoProgress(TFileAction::acDecrypt, false, -gz.size());
    m_crypting->SetKeyMode(keyMode);
    TStagingStream staging;
    QString message;
    code = staging.Open(gz.size(), kStageDecryptInMemory, TempDir(), kEncryptTmp, message);
    if (code != 0) SetMessage(message);
    if (code == 0)
      code = CheckDecryption(
          m_crypting->DecryptStreamEx(gz, &staging.Stream(), bodyLength, true, CancelTest()),
          kFeError | kFeDecryption);
    if (code == 0) {
      QIODevice& deflated = staging.Stream();
      DoProgress(TFileAction::acUnCompress, false, -bodyLength);
      deflated.seek(0);
      code = UncompressData(deflated, &dest, false, deflated.size());
      // The body is authenticated; the size in the header must still match.
      if (code == 0 && uSize != UTotal) code = kFeError | kFeCorrupt;
    }
  }
  if (code != 0) {
    ReleaseStreams();
    return code;
  }
  TFileTimestamps times = SourceFileData.TimeStamps;
  if (time != 0) times.LastWriteTime = UnixTimeToFileTime(time);
  return FinishFile(false, false, SourceFileData.FileAttr, times, CopyPermissions());
}

std::uint32_t TCopyThread::CompareGz(QIODevice& reference, QIODevice& stored) {
  const auto memory = InMemory(stored, WholeFileLimit(m_buffer));
  QIODevice& copy = memory ? *memory : stored;
  QString name, message;
  std::uint32_t time = 0;
  qint64 uSize = 0, cSize = 0;
  int keyMode = -1;
  std::uint32_t code = ReadGzHeader(copy, name, time, uSize, cSize, keyMode);
  if (code != 0) return code;
  TStagingStream restored;
  code = restored.Open(reference.size(), kStageInMemory, TempDir(), kGzipTmp, message);
  if (code == 0 && keyMode >= 0 && !m_crypting) code = kFeError | kFeDecryption;
  if (code == 0 && keyMode >= 0) {
    DoProgress(TFileAction::acDecrypt, false, -copy.size());
    m_crypting->SetKeyMode(keyMode);
    TStagingStream deflated;
    code = deflated.Open(reference.size(), kStageInMemory, TempDir(), kEncryptTmp, message);
    const qint64 length = copy.size() - copy.pos() - kGzTrailerSize;
    if (code == 0)
      code = CheckDecryption(
          m_crypting->DecryptStreamEx(copy, &deflated.Stream(), length, true, CancelTest()),
          kFeError | kFeDecryption);
    if (code == 0) {
      DoProgress(TFileAction::acUnCompress, false, -length);
      deflated.Stream().seek(0);
      code = UncompressData(deflated.Stream(), &restored.Stream(), false, deflated.Stream().size());
    }
  } else if (code == 0) {
    DoProgress(TFileAction::acUnCompress, false, -uSize);
    code = UncompressRest(copy, &restored.Stream(), true);
  }
  if (!message.isEmpty()) SetMessage(message);
  if (code == 0) {
    DoProgress(TFileAction::acVerify, false, -restored.Stream().size());
    code = CompareStreams(reference, restored.Stream(), false);
  }
  return code;
}
