// The steps of single-file zips: writing one, verifying it after writing, restoring
// and comparing it (engine/zip_format.h).
#include "engine/copy_thread.h"

#include "engine/file_stream.h"
#include "engine/record_io.h"
#include "engine/spill_stream.h"
#include "engine/staging_stream.h"
#include "engine/zip_format.h"
#include "engine/zip_names.h"

#include <algorithm>

namespace {

const QString kEncryptTmp = QStringLiteral("encrypt.tmp");
const QString kUnzipTmp = QStringLiteral("unzip.tmp");
constexpr std::uint32_t kRecordWriteFailed = kFeWrite;  // 5, no severity
// The upper 16 bits are the date, 0x0021: year 0 counted from 1980, month 1 (0x20) and day 1. The
// lower 16 bits are the time, midnight.
constexpr std::uint32_t kDosTime1980 = 0x00210000;       // 1980-01-01 00:00

}  // namespace

// Writes the data of one entry at dest's position by one of four ways: deflate and encrypt,
// encrypt an empty file, deflate, or store. UTotal, CTotal and m_crc are left behind for
// WriteSingleZip, which enters them in the headers.
std::uint32_t TCopyThread::WriteEntryData(QIODevice& dest, bool compress) {
  QIODevice& source = *Source();
  const qint64 size = SourceFileData.FileSize;
  const qint64 dataStart = dest.pos();
  std::uint32_t code = 0;
  if (m_crypting && size > 0) {
    // Memory or "encrypt.tmp" by what the deflated data turn out to need.
    TSpillStream deflated(kStageInMemory, TempDir() + kEncryptTmp);
    DoProgress(TFileAction::acCompress, false, -size);
    code = CompressData(source, deflated, false);
    // Has to be checked here, before encrypting, because the size check after the branches leaves
    // encrypted entries out.
    if (code == 0 && size != UTotal) code = kCopyReadFailed;
    if (code == 0) {
      DoProgress(TFileAction::acEncrypt, false, -deflated.size());
      // Writing left the position at the end; without going back, nothing would be encrypted.
      deflated.seek(0);
      code = CheckDecryption(m_crypting->EncryptStreamEx(deflated, dest, true, CancelTest()),
                             kFeError | kFeEncryption);
    }
  } else if (m_crypting) {
    // No CompressData or CopyData call runs on this path, so the total is cleared by hand before
    // it reaches the header.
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
  // Catches a source that changed or broke off while it was read: 1000 bytes expected and 990 read
  // must not pass as a good backup.
  if (code == 0 && !m_crypting && size != UTotal) {
    m_sysError = LastStreamError(source);
    code = kCopyReadFailed;
  }
  // Measured by position, so it includes whatever encryption adds to the data.
  CTotal = dest.pos() - dataStart;
  return code;
}

// The local header goes out first with provisional values, because CRC and sizes are known only
// after the data. It is then patched in place and the directory follows, so dest must be able to
// seek.
std::uint32_t TCopyThread::WriteSingleZip(bool compress, const QString& storedName) {
  QIODevice& dest = *Dest();
  TSingleZipEntry entry;
  entry.Name = EncodeZipName(storedName, entry.Utf8);
  const std::int32_t dosTime = FileTimeToLocalDosTime(SourceFileData.TimeStamps.LastWriteTime);
  entry.DosTime = dosTime == -1 ? kDosTime1980 : static_cast<std::uint32_t>(dosTime);
  entry.Attr = static_cast<std::uint16_t>(SourceFileData.FileAttr);
  entry.KeyMode = m_crypting ? m_crypting->KeyMode() : 0;
  // Decided from the source size, since the compressed size isn't known when the header is
  // written.
  entry.Large = SourceFileData.FileSize > kZipLargeFileSize;
  entry.USize = SourceFileData.FileSize;
  // WriteEntryData deflates all non-empty encrypted data, whatever the caller asked for, and the
  // header has to say the same. An empty file is never marked as deflated.
  if (m_crypting) compress = true;
  entry.Deflated = compress && SourceFileData.FileSize > 0;

  QString message;
  if (WriteRecord(dest, ZipLocalHeaderBytes(entry), message) != 0) {
    SetMessage(message);
    return kRecordWriteFailed;
  }
  const std::uint32_t code = WriteEntryData(dest, compress);
  if (code != 0) return code;
  entry.USize = UTotal;
  entry.CSize = CTotal;
  // AE-2 entries carry no CRC; their authentication code guards the data instead.
  entry.Crc = entry.IsAe2() ? 0 : m_crc;
  // The order matters: dest.pos() is read after the patch, which must therefore leave the position
  // at the end of the data, where the directory belongs.
  if (PatchZipLocalHeader(dest, entry, message) != 0 ||
      WriteRecord(dest, ZipDirectoryBytes(entry, dest.pos()), message) != 0) {
    SetMessage(message);
    return kRecordWriteFailed;
  }
  return 0;
}

std::uint32_t TCopyThread::VerifySingleZip() {
  std::uint32_t code = OpenForVerify(DestNameXL);
  if (code != 0) return code;
  QIODevice& written = *Dest();
  TZipFileInfo info;
  // Doesn't return at once, because the streams opened above still have to be released at the end.
  if (!ReadZipLocalHeader(written, info)) code = kFeHeader;
  m_crc = 0;
  m_needCrc = true;
  if (code == 0 && m_crypting) {
    DoProgress(TFileAction::acVerify, false, -info.CSize);
    m_crypting->SetKeyMode(info.KeyMode);
    // With no destination the data are only checked. For encrypted entries this check decides
    // alone; they are not inflated and no CRC is compared.
    code = CheckDecryption(m_crypting->DecryptStreamEx(written, nullptr, info.CSize, true, CancelTest()),
                           kCopyVerifyFailed);
  } else if (code == 0) {
    UTotal = 0;
    DoProgress(TFileAction::acVerify, false, -info.USize);
    code = info.Method == kZipMethodDeflated ? UncompressData(written, nullptr, true, info.CSize)
                                             : CopyData(written, nullptr, true, info.CSize);
    if (code == 0 && m_crc != info.Crc) code = kCopyVerifyFailed;
  }
  ReleaseStreams();
  return code;
}

std::uint32_t TCopyThread::RestoreZipEntry(QIODevice& zip, QIODevice& dest) {
  TZipFileInfo info;
  if (!ReadZipLocalHeader(zip, info)) return kFeHeader;
  return RestoreZipData(zip, dest, info);
}

// Expects zip to stand at the first data byte, where reading the local header leaves it. On
// failure dest may hold partial data, so the caller must discard it.
std::uint32_t TCopyThread::RestoreZipData(QIODevice& zip, QIODevice& dest, const TZipFileInfo& info) {
  m_needCrc = true;
  m_crc = 0;
  UTotal = 0;
  m_inflateLimit = info.USize;
  std::uint32_t code = 0;
  if (info.Flag & kZipFlagEncrypted) {
    if (!m_crypting) return kFeError | kFeDecryption;
    m_crypting->SetKeyMode(info.KeyMode);
    DoProgress(TFileAction::acDecrypt, false, -info.CSize);
    // Decrypted data are staged first, so nothing reaches dest until DecryptStreamEx has accepted
    // the whole entry.
    TStagingStream plain;
    QString message;
    code = plain.Open(info.CSize, kStageDecryptInMemory, TempDir(), kEncryptTmp, message);
    if (code != 0) SetMessage(message);
    if (code == 0)
      code = CheckDecryption(
          m_crypting->DecryptStreamEx(zip, &plain.Stream(), info.CSize, true, CancelTest()),
          kFeError | kFeDecryption);
    // An empty entry has nothing to unpack. UTotal and m_crc then stay 0, which matches a declared
    // size of 0 and the CRC of no data.
    if (code == 0 && plain.Stream().size() > 0) {
      DoProgress(TFileAction::acUnCompress, false, -plain.Stream().size());
      plain.Stream().seek(0);
      // For encrypted entries AesMethod names the real compression. The limit of USize + 1 lets
      // excess data show without copying it all: with 100 declared and 150 present, 101 bytes are
      // copied and the size check fails.
      code = info.AesMethod == kZipMethodStored
                 ? CopyData(plain.Stream(), &dest, false, std::min(plain.Stream().size(), info.USize + 1))
                 : UncompressData(plain.Stream(), &dest, false, plain.Stream().size());
    }
    // The authentication code covers the data; CRC (not kept by vendor version 2) and
    // size must match as well before the restored file may replace anything.
    if (code == 0 && (UTotal != info.USize || (info.AesVersion != 2 && m_crc != info.Crc)))
      code = kCopyReadFailed;
    return code;
  }
  DoProgress(TFileAction::acUnCompress, false, -info.USize);
  code = info.Method == kZipMethodDeflated ? UncompressData(zip, &dest, true, info.CSize)
                                           : CopyData(zip, &dest, true, std::min(info.CSize, info.USize + 1));
  // Both are needed: the size catches data cut off or too long, the CRC changed content of the
  // right length.
  if (code == 0 && (m_crc != info.Crc || UTotal != info.USize)) code = kCopyReadFailed;
  return code;
}

std::uint32_t TCopyThread::RestoreZipFile() {
  std::uint32_t code = OpenFiles();
  if (code == 0) code = RestoreZipEntry(*Source(), *Dest());
  if (code != 0) {
    ReleaseStreams();
    return code;
  }
  // Unlike a plain copy, a restore from a zip asks for neither storage form nor alternate streams,
  // only for permissions if they are wanted.
  return FinishCopy(false, false, CopyPermissions());
}

std::uint32_t TCopyThread::CompareZip(QIODevice& reference, QIODevice& copy) {
  TStagingStream restored;
  QString message;
  // The reference's size serves as the estimate for choosing memory or "unzip.tmp", as a matching
  // copy unpacks to exactly that size.
  std::uint32_t code = restored.Open(reference.size(), kStageInMemory, TempDir(), kUnzipTmp, message);
  if (code != 0) {
    SetMessage(message);
    return code;
  }
  // The entry is unpacked in full, with its CRC and size checks, before any comparison. A damaged
  // zip is thus reported as such and not as a difference.
  code = RestoreZipEntry(copy, restored.Stream());
  if (code == 0) {
    DoProgress(TFileAction::acVerify, false, -restored.Stream().size());
    code = CompareStreams(reference, restored.Stream(), false);
  }
  return code;
}
