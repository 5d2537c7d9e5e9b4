// The steps of encrypted single files: writing ".enc" files, verifying them after
// writing, restoring and comparing them (engine/enc_format.h).
#include "engine/copy_thread.h"

#include "engine/enc_format.h"
#include "engine/file_stream.h"
#include "engine/record_io.h"
#include "engine/staging_stream.h"

namespace {

const QString kEncryptTmp = QStringLiteral("encrypt.tmp");
constexpr std::uint32_t kEncryptionFailed = kFeError | kFeEncryption;  // 266
constexpr std::uint32_t kDecryptionFailed = kFeError | kFeDecryption;  // 267

}  // namespace

// The encryption header has to follow our own header directly, because ReadEncHeader leaves a
// reader at that point. Once the files are open, a nonzero code skips the steps that remain, and
// the streams are released at one place before returning.
std::uint32_t TCopyThread::WriteEncFile() {
  std::uint32_t code = OpenFiles();
  if (code != 0) {
    ReleaseStreams();
    return code;
  }
  QIODevice& source = *Source();
  QIODevice& dest = *Dest();
  DoProgress(TFileAction::acEncrypt, false, -SourceFileData.FileSize);
  QString message;
  code = WriteRecord(dest, EncHeaderBytes(m_crypting->KeyMode(), SourceUnixTime(),
                                          static_cast<std::uint16_t>(SourceFileData.FileAttr)),
                     message);
  if (code != 0) SetMessage(message);
  if (code == 0 && !m_crypting->WriteHeader(dest)) code = kEncryptionFailed;
  // Not a byte count yet: the value only lets the loop start. Afterwards a full buffer means there
  // may be more, so a file that ends on a buffer boundary needs one further read of 0 bytes.
  qint64 got = m_buffer.size();
  while (code == 0 && got == m_buffer.size()) {
    WaitIfPaused();
    got = source.read(m_buffer.data(), m_buffer.size());
    if (got < 0) {
      m_sysError = LastStreamError(source);
      code = kCopyReadFailed;
      break;
    }
    UTotal += got;
    DoProgress(TFileAction::acEncrypt, true, UTotal);
    m_crypting->EncryptBlock(m_buffer.data(), got);
    code = WriteChecked(&dest, m_buffer.constData(), got);
    // Only a plain write failure is renamed; other codes pass unchanged. The cancel test comes
    // last and wins over both, also after the final block.
    if (code == kCopyWriteFailed) code = kEncryptionFailed;
    if (IsCancelled()) code = kCopyTerminated;
  }
  if (code == 0 && !m_crypting->WriteTrailer(dest)) code = kEncryptionFailed;
  // Compares the bytes read with the size recorded for the source, so that a file that grew or
  // shrank meanwhile is not finished as a good copy.
  if (code == 0 && SourceFileData.FileSize != UTotal) code = kCopyReadFailed;
  if (code != 0) {
    ReleaseStreams();
    return code;
  }
  return FinishCopy(CopyStorage(), CopyAltStreams(), CopyPermissions());
}

// Leaves the stream at the first encrypted byte, which is why the callers pass size less position
// to DecryptStreamEx: 797 of 807 bytes behind a 10-byte header, all 807 of a bare stream.
std::uint32_t TCopyThread::ReadEncMode(QIODevice& source, TEncHeader& header) {
  int keyMode = 0;
  if (!ReadEncHeader(source, keyMode, header)) return kFeRead;
  if (keyMode != 0) m_crypting->SetKeyMode(keyMode);
  return 0;
}

// Reads back through Dest() the file that WriteEncFile made, and takes its progress total from the
// UTotal counted there. A null output makes this a check only, and the streams are released
// whatever the result.
std::uint32_t TCopyThread::VerifyEncFile() {
  std::uint32_t code = OpenForVerify(DestNameXL);
  if (code != 0) return code;
  QIODevice& written = *Dest();
  DoProgress(TFileAction::acVerify, false, -UTotal);
  TEncHeader header;
  code = ReadEncMode(written, header);
  if (code == 0)
    code = CheckDecryption(m_crypting->DecryptStreamEx(written, nullptr, written.size() - written.pos(),
                                                       true, CancelTest()),
                           kCopyVerifyFailed);
  ReleaseStreams();
  return code;
}

// Header and data are both read before anything is finished: a failed decryption releases the
// streams and never reaches FinishFile, so the stored time and attributes are applied only to data
// that decrypted.
std::uint32_t TCopyThread::RestoreEncFile() {
  std::uint32_t code = OpenFiles();
  TEncHeader header;
  if (code == 0) {
    QIODevice& enc = *Source();
    DoProgress(TFileAction::acDecrypt, false, -enc.size());
    code = ReadEncMode(enc, header);
    if (code == 0)
      code = CheckDecryption(
          m_crypting->DecryptStreamEx(enc, Dest(), enc.size() - enc.pos(), true, CancelTest()),
          kDecryptionFailed);
  }
  if (code != 0) {
    ReleaseStreams();
    return code;
  }
  TFileTimestamps times = SourceFileData.TimeStamps;
  // Replaces the last-write time alone; the other times stay those of the encrypted file.
  if (header.Time != 0) times.LastWriteTime = UnixTimeToFileTime(header.Time);
  const std::uint32_t attr = header.Attr != 0xFFFF ? header.Attr : SourceFileData.FileAttr;
  return FinishFile(false, CopyAltStreams(), attr, times, CopyPermissions());
}

// The reference's size is what the staging stream is opened for, as the decrypted copy should be
// that long. The staging stream is local and lasts until the comparison is done; the caller keeps
// both of its own streams, also on failure.
std::uint32_t TCopyThread::CompareEnc(QIODevice& reference, QIODevice& copy) {
  TStagingStream restored;
  QString message;
  std::uint32_t code = restored.Open(reference.size(), kStageInMemory, TempDir(), kEncryptTmp, message);
  if (code != 0) {
    SetMessage(message);
    return code;
  }
  DoProgress(TFileAction::acDecrypt, false, -copy.size());
  TEncHeader header;
  code = ReadEncMode(copy, header);
  if (code == 0)
    code = CheckDecryption(m_crypting->DecryptStreamEx(copy, &restored.Stream(),
                                                       copy.size() - copy.pos(), true, CancelTest()),
                           kDecryptionFailed);
  if (code == 0) {
    DoProgress(TFileAction::acVerify, false, -restored.Stream().size());
    code = CompareStreams(reference, restored.Stream(), false);
  }
  return code;
}
