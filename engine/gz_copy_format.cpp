// The gzip form of the copy workers: writing ".gz" and ".gze" files, verifying them
// after writing, restoring and comparing them (engine/gz_format.h).
#include "engine/gz_copy_format.h"

#include <QBuffer>
#include <QtEndian>
#include <algorithm>
#include <memory>

#include "engine/copy_thread.h"
#include "engine/file_stream.h"
#include "engine/gz_format.h"
#include "engine/record_io.h"
#include "engine/staging_stream.h"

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

std::uint32_t TGzCopyFormat::Write(TCopyThread& w, const QString& storedName) {
  std::uint32_t code = w.OpenFiles();
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  QIODevice& dest = *w.Dest();
  QString message;
  const int keyMode = w.m_crypting ? w.m_crypting->KeyMode() : -1;

  // Ends a file whose body began at bodyStart: trailer, and the sizes in the header.
  const auto end = [&](qint64 bodyStart) {
    w.CTotal = dest.pos() - bodyStart;
    return WriteGzTrailer(dest, w.m_crypting ? 0 : w.m_crc, w.UTotal, w.CTotal, message);
  };
  // Encrypts the deflated body behind the header already written and ends the file.
  const auto encryptAndEnd = [&](QIODevice& deflated) -> std::uint32_t {
    const qint64 bodyStart = dest.pos();
    w.DoProgress(TFileAction::acEncrypt, false, -deflated.size());
    deflated.seek(0);
    const std::uint32_t rc =
        w.CheckDecryption(w.m_crypting->EncryptStreamEx(deflated, dest, true, w.CancelTest()),
                          kFeError | kFeEncryption);
    return rc != 0 ? rc : end(bodyStart);
  };

  // A small file is read in one piece and deflated in memory, without a deflate state
  // of its own or a stage; a plain one is then written at once with header and trailer:
  // one write instead of header, body pieces, trailer and the sizes patched in.
  const auto writeWhole = [&]() -> std::uint32_t {
    QByteArray file = GzHeaderBytes(storedName, keyMode, w.SourceUnixTime());
    QByteArray body;
    QByteArray& deflated = w.m_crypting ? body : file;
    const qsizetype bodyStart = deflated.size();
    if (const std::uint32_t rc = w.DeflateWhole(w.Buffer(), deflated, !w.m_crypting)) return rc;
    if (!w.m_crypting) {
      w.CTotal = file.size() - bodyStart;
      CompleteGzFile(file, w.m_crc, w.UTotal, w.CTotal);
      return WriteRecord(dest, file, message);
    }
    if (const std::uint32_t rc = WriteRecord(dest, file, message)) return rc;
    QBuffer staged(&body);
    staged.open(QIODevice::ReadOnly);
    return encryptAndEnd(staged);
  };

  // Any other file: header, deflate stream (encrypted as it is deflated), trailer,
  // sizes.
  const auto writeStreamed = [&]() -> std::uint32_t {
    std::uint32_t rc = WriteGzHeader(dest, storedName, keyMode, w.SourceUnixTime(), message);
    const qint64 bodyStart = dest.pos();
    if (rc == 0) {
      w.DoProgress(TFileAction::acCompress, false, -w.SourceFileData.FileSize);
      rc = w.m_crypting ? w.CompressEncrypted(*w.Source(), dest)
                        : w.CompressData(*w.Source(), dest, true);
    }
    if (rc == 0 && w.SourceFileData.FileSize != w.UTotal) {
      w.m_sysError = LastStreamError(*w.Source());
      rc = kCopyReadFailed;
    }
    return rc != 0 ? rc : end(bodyStart);
  };

  code = w.SourceFileData.FileSize < WholeFileLimit(w.Buffer()) ? writeWhole() : writeStreamed();
  if (!message.isEmpty()) w.SetMessage(message);
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  return w.FinishCopy(w.CopyStorage(), w.CopyAltStreams(), w.CopyPermissions());
}

std::uint32_t TGzCopyFormat::Verify(TCopyThread& w) {
  std::uint32_t code = w.OpenForVerify(w.DestNameXL);
  if (code != 0) return code;
  const auto memory = InMemory(*w.Dest(), WholeFileLimit(w.Buffer()));
  QIODevice& written = memory ? *memory : *w.Dest();
  const std::uint32_t expected = w.m_crc;
  QString name;
  std::uint32_t time = 0;
  qint64 uSize = 0, cSize = 0;
  int keyMode = -1;
  code = ReadGzHeader(written, name, time, uSize, cSize, keyMode);
  w.m_crc = 0;
  if (code == 0 && keyMode < 0) {
    w.UTotal = 0;
    w.DoProgress(TFileAction::acVerify, false, -uSize);
    code = w.UncompressRest(written, nullptr, true);
    if (code == 0 && w.m_crc != expected) code = kCopyVerifyFailed;
  } else if (code == 0) {
    w.DoProgress(TFileAction::acVerify, false, -cSize);
    code = w.CheckDecryption(
        w.m_crypting->DecryptStreamEx(written, nullptr, cSize, true, w.CancelTest()),
        kCopyVerifyFailed);
  }
  w.ReleaseStreams();
  return code;
}

std::uint32_t TGzCopyFormat::Restore(TCopyThread& w) {
  std::uint32_t code = w.OpenFiles();
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  const auto memory = InMemory(*w.Source(), WholeFileLimit(w.Buffer()));
  QIODevice& gz = memory ? *memory : *w.Source();
  QIODevice& dest = *w.Dest();
  QString name;
  std::uint32_t time = 0;
  qint64 uSize = 0, cSize = 0;
  int keyMode = -1;
  code = ReadGzHeader(gz, name, time, uSize, cSize, keyMode);
  if (code == 0 && keyMode >= 0 && !w.m_crypting) code = kFeError | kFeDecryption;
  const qint64 bodyStart = gz.pos();
  const qint64 bodyLength = gz.size() - bodyStart - kGzTrailerSize;
  if (code == 0 && keyMode < 0) {
    w.DoProgress(TFileAction::acUnCompress, false, -uSize);
    code = w.UncompressData(gz, &dest, true, bodyLength);
    w.CTotal = gz.pos() - bodyStart;
    if (code == 0) {
      QByteArray trailer(kGzTrailerSize, Qt::Uninitialized);
      if (!gz.seek(gz.size() - kGzTrailerSize) ||
          gz.read(trailer.data(), kGzTrailerSize) != kGzTrailerSize) {
        w.m_sysError = LastStreamError(gz);
        code = kCopyReadFailed;
      } else {
        const auto crc = qFromLittleEndian<std::uint32_t>(trailer.constData());
        const auto iSize = qFromLittleEndian<std::uint32_t>(trailer.constData() + 4);
        if (crc != w.m_crc || iSize != static_cast<std::uint32_t>(uSize) || uSize != w.UTotal)
          code = kFeError | kFeCorrupt;
      }
    }
  } else if (code == 0) {
    w.DoProgress(TFileAction::acDecrypt, false, -gz.size());
    w.m_crypting->SetKeyMode(keyMode);
    TStagingStream staging;
    QString message;
    code = staging.Open(gz.size(), kStageDecryptInMemory, w.TempDir(), kEncryptTmp, message);
    if (code != 0) w.SetMessage(message);
    if (code == 0)
      code = w.CheckDecryption(
          w.m_crypting->DecryptStreamEx(gz, &staging.Stream(), bodyLength, true, w.CancelTest()),
          kFeError | kFeDecryption);
    if (code == 0) {
      QIODevice& deflated = staging.Stream();
      w.DoProgress(TFileAction::acUnCompress, false, -bodyLength);
      deflated.seek(0);
      code = w.UncompressData(deflated, &dest, false, deflated.size());
      // The body is authenticated; the size in the header must still match.
      if (code == 0 && uSize != w.UTotal) code = kFeError | kFeCorrupt;
    }
  }
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  TFileTimestamps times = w.SourceFileData.TimeStamps;
  if (time != 0) times.LastWriteTime = UnixTimeToFileTime(time);
  return w.FinishFile(false, false, w.SourceFileData.FileAttr, times, w.CopyPermissions());
}

std::uint32_t TGzCopyFormat::Compare(TCopyThread& w, QIODevice& original, QIODevice& backup) {
  const auto memory = InMemory(backup, WholeFileLimit(w.Buffer()));
  QIODevice& stored = memory ? *memory : backup;
  QString name, message;
  std::uint32_t time = 0;
  qint64 uSize = 0, cSize = 0;
  int keyMode = -1;
  std::uint32_t code = ReadGzHeader(stored, name, time, uSize, cSize, keyMode);
  if (code != 0) return code;
  TStagingStream restored;
  code = restored.Open(original.size(), kStageInMemory, w.TempDir(), kGzipTmp, message);
  if (code == 0 && keyMode >= 0 && !w.m_crypting) code = kFeError | kFeDecryption;
  if (code == 0 && keyMode >= 0) {
    w.DoProgress(TFileAction::acDecrypt, false, -stored.size());
    w.m_crypting->SetKeyMode(keyMode);
    TStagingStream deflated;
    code = deflated.Open(original.size(), kStageInMemory, w.TempDir(), kEncryptTmp, message);
    const qint64 length = stored.size() - stored.pos() - kGzTrailerSize;
    if (code == 0)
      code = w.CheckDecryption(
          w.m_crypting->DecryptStreamEx(stored, &deflated.Stream(), length, true, w.CancelTest()),
          kFeError | kFeDecryption);
    if (code == 0) {
      w.DoProgress(TFileAction::acUnCompress, false, -length);
      deflated.Stream().seek(0);
      code =
          w.UncompressData(deflated.Stream(), &restored.Stream(), false, deflated.Stream().size());
    }
  } else if (code == 0) {
    w.DoProgress(TFileAction::acUnCompress, false, -uSize);
    code = w.UncompressRest(stored, &restored.Stream(), true);
  }
  if (!message.isEmpty()) w.SetMessage(message);
  if (code == 0) {
    w.DoProgress(TFileAction::acVerify, false, -restored.Stream().size());
    code = w.CompareStreams(original, restored.Stream(), false);
  }
  return code;
}
