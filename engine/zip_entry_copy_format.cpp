// The single-file zip form of the copy workers: writing one, verifying it after
// writing, restoring and comparing it (engine/zip_format.h).
#include "engine/zip_entry_copy_format.h"

#include "engine/copy_thread.h"
#include "engine/file_stream.h"
#include "engine/record_io.h"
#include "engine/staging_stream.h"
#include "engine/zip_format.h"
#include "engine/zip_names.h"

namespace {

const QString kEncryptTmp = QStringLiteral("encrypt.tmp");
const QString kUnzipTmp = QStringLiteral("unzip.tmp");
// A header or directory record that could not be written fails the copy like any
// other write: without the error bit the run would take it for a copied file.
constexpr std::uint32_t kRecordWriteFailed = kFeError | kFeWrite;  // 261
// The upper half holds the date: 0x0021 is year 0, month 1 (1 << 5) and day 1. A plain 0 would
// mean month 0 and day 0, which is no date.
constexpr std::uint32_t kDosTime1980 = 0x00210000;                 // 1980-01-01 00:00

}  // namespace

// Returns at the first failing step and leaves the partly written destination as it is; Write then
// releases the streams. The destination has to be seekable, since the header is patched after the
// data.
std::uint32_t TZipEntryCopyFormat::WriteEntry(TCopyThread& w, bool compress,
                                              const QString& storedName) {
  QIODevice& dest = *w.Dest();
  TSingleZipEntry entry;
  entry.Name = EncodeZipName(storedName, entry.Utf8);
  const std::int32_t dosTime = FileTimeToLocalDosTime(w.SourceFileData.TimeStamps.LastWriteTime);
  entry.DosTime = dosTime == -1 ? kDosTime1980 : static_cast<std::uint32_t>(dosTime);
  entry.Attr = static_cast<std::uint16_t>(w.SourceFileData.FileAttr);
  entry.KeyMode = w.m_crypting ? w.m_crypting->KeyMode() : 0;
  // Large is settled here, before any data is written: it decides whether the header reserves a
  // Zip64 field, and the header cannot grow once data follows it.
  entry.Large = w.SourceFileData.FileSize > kZipLargeFileSize;
  entry.USize = w.SourceFileData.FileSize;
  // Encrypted data is compressed whatever the caller asked for; an empty file is still recorded as
  // stored.
  if (w.m_crypting) compress = true;
  entry.Deflated = compress && w.SourceFileData.FileSize > 0;

  QString message;
  if (WriteRecord(dest, ZipLocalHeaderBytes(entry), message) != 0) {
    w.SetMessage(message);
    return kRecordWriteFailed;
  }
  const std::uint32_t code = w.WriteEntryData(dest, compress);
  if (code != 0) return code;
  entry.USize = w.UTotal;
  entry.CSize = w.CTotal;
  entry.Crc = entry.IsAe2() ? 0 : w.m_crc;
  // The order matters: the patch finishes by seeking back to the end, so dest.pos() is then the
  // offset at which the directory starts.
  if (PatchZipLocalHeader(dest, entry, message) != 0 ||
      WriteRecord(dest, ZipDirectoryBytes(entry, dest.pos()), message) != 0) {
    w.SetMessage(message);
    return kRecordWriteFailed;
  }
  return 0;
}

std::uint32_t TZipEntryCopyFormat::Write(TCopyThread& w, const QString& storedName) {
  std::uint32_t code = w.OpenFiles();
  if (code == 0) code = WriteEntry(w, w.m_compress, storedName);
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  return w.FinishCopy(false, w.CopyAltStreams(), w.CopyPermissions());
}

// Reads the entry back with a null destination, so the data is decoded and checked but not kept.
// It relies on the sizes that WriteEntry patched into the local header.
std::uint32_t TZipEntryCopyFormat::Verify(TCopyThread& w) {
  std::uint32_t code = w.OpenForVerify(w.DestNameXL);
  if (code != 0) return code;
  QIODevice& written = *w.Dest();
  TZipFileInfo info;
  if (!ReadZipLocalHeader(written, info)) code = kFeHeader;
  w.m_crc = 0;
  w.m_needCrc = true;
  if (code == 0 && w.m_crypting) {
    w.DoProgress(TFileAction::acVerify, false, -info.CSize);
    w.m_crypting->SetKeyMode(info.KeyMode);
    code = w.CheckDecryption(
        w.m_crypting->DecryptStreamEx(written, nullptr, info.CSize, true, w.CancelTest()),
        kCopyVerifyFailed);
  } else if (code == 0) {
    w.UTotal = 0;
    w.DoProgress(TFileAction::acVerify, false, -info.USize);
    code = info.Method == kZipMethodDeflated ? w.UncompressData(written, nullptr, true, info.CSize)
                                             : w.CopyData(written, nullptr, true, info.CSize);
    // Only unencrypted entries are compared by CRC; an AE-2 header holds 0 there, so encrypted
    // ones depend on the result of DecryptStreamEx.
    if (code == 0 && w.m_crc != info.Crc) code = kCopyVerifyFailed;
  }
  w.ReleaseStreams();
  return code;
}

std::uint32_t TZipEntryCopyFormat::Restore(TCopyThread& w) {
  std::uint32_t code = w.OpenFiles();
  if (code == 0) code = w.RestoreZipEntry(*w.Source(), *w.Dest());
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  return w.FinishCopy(false, false, w.CopyPermissions());
}

// The backup is first unpacked whole into a staging stream, then compared; a restore error is
// returned without any comparison.
std::uint32_t TZipEntryCopyFormat::Compare(TCopyThread& w, QIODevice& original, QIODevice& backup) {
  TStagingStream restored;
  QString message;
  std::uint32_t code =
      restored.Open(original.size(), kStageInMemory, w.TempDir(), kUnzipTmp, message);
  if (code != 0) {
    w.SetMessage(message);
    return code;
  }
  code = w.RestoreZipEntry(backup, restored.Stream());
  if (code == 0) {
    w.DoProgress(TFileAction::acVerify, false, -restored.Stream().size());
    code = w.CompareStreams(original, restored.Stream(), false);
  }
  return code;
}
