// The encrypted form of the copy workers: writing ".enc" files, verifying them after
// writing, restoring and comparing them (engine/enc_format.h).
#include "engine/enc_copy_format.h"

#include "engine/copy_thread.h"
#include "engine/enc_format.h"
#include "engine/file_stream.h"
#include "engine/record_io.h"
#include "engine/staging_stream.h"

namespace {

const QString kEncryptTmp = QStringLiteral("encrypt.tmp");
constexpr std::uint32_t kEncryptionFailed = kFeError | kFeEncryption;  // 266
constexpr std::uint32_t kDecryptionFailed = kFeError | kFeDecryption;  // 267

// Reads the header of an encrypted file and sets its key mode on the worker's
// encryption object (crypting); 0, or 5 when the header does not read.
std::uint32_t ReadEncMode(TEncryption& crypting, QIODevice& source, TEncHeader& header) {
  int keyMode = 0;
  if (!ReadEncHeader(source, keyMode, header)) return kFeRead;
  // Mode 0 leaves the object's own mode in force, as a bare stream needs. Any other mode has to be
  // set before decrypting, since the length of the salt depends on it.
  if (keyMode != 0) crypting.SetKeyMode(keyMode);
  return 0;
}

}  // namespace

// Writes header, encryption header, encrypted blocks and trailer in that order. Each step runs
// only while code is 0, so the first failure is reported; a cancel is the exception, as it
// replaces the code of the block just written. Failures release the streams here, while success
// hands them, still open, to FinishCopy.
std::uint32_t TEncCopyFormat::Write(TCopyThread& w, const QString& /*storedName*/) {
  std::uint32_t code = w.OpenFiles();
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  QIODevice& source = *w.Source();
  QIODevice& dest = *w.Dest();
  w.DoProgress(TFileAction::acEncrypt, false, -w.SourceFileData.FileSize);
  QString message;
  code = WriteRecord(dest,
                     EncHeaderBytes(w.m_crypting->KeyMode(), w.SourceUnixTime(),
                                    static_cast<std::uint16_t>(w.SourceFileData.FileAttr)),
                     message);
  if (code != 0) w.SetMessage(message);
  if (code == 0 && !w.m_crypting->WriteHeader(dest)) code = kEncryptionFailed;
  QByteArray& buffer = w.Buffer();
  // Primed as a full read, so that even an empty file enters the loop and passes once with 0
  // bytes. A short read ends it: a file of exactly two buffers takes three reads, the last one
  // empty.
  qint64 got = buffer.size();
  while (code == 0 && got == buffer.size()) {
    w.WaitIfPaused();
    got = source.read(buffer.data(), buffer.size());
    if (got < 0) {
      w.m_sysError = LastStreamError(source);
      code = kCopyReadFailed;
      break;
    }
    w.UTotal += got;
    w.DoProgress(TFileAction::acEncrypt, true, w.UTotal);
    // Encrypts in place, and the same buffer is then written. UTotal therefore counts source bytes
    // only, without header or trailer.
    w.m_crypting->EncryptBlock(buffer.data(), got);
    code = w.WriteChecked(&dest, buffer.constData(), got);
    if (code == kCopyWriteFailed) code = kEncryptionFailed;
    if (w.IsCancelled()) code = kCopyTerminated;
  }
  if (code == 0 && !w.m_crypting->WriteTrailer(dest)) code = kEncryptionFailed;
  // The loop takes any short read for the end of the file; a source that gave fewer or more bytes
  // than its recorded size is caught here, before FinishCopy.
  if (code == 0 && w.SourceFileData.FileSize != w.UTotal) code = kCopyReadFailed;
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  return w.FinishCopy(w.CopyStorage(), w.CopyAltStreams(), w.CopyPermissions());
}

// Decrypts with no output stream, so the plain data are stored nowhere. UTotal is read, not set,
// here: the progress total is what Write counted on the same worker.
std::uint32_t TEncCopyFormat::Verify(TCopyThread& w) {
  std::uint32_t code = w.OpenForVerify(w.DestNameXL);
  if (code != 0) return code;
  QIODevice& written = *w.Dest();
  w.DoProgress(TFileAction::acVerify, false, -w.UTotal);
  TEncHeader header;
  code = ReadEncMode(*w.m_crypting, written, header);
  if (code == 0)
    code = w.CheckDecryption(
        w.m_crypting->DecryptStreamEx(written, nullptr, written.size() - written.pos(), true,
                                      w.CancelTest()),
        kCopyVerifyFailed);
  w.ReleaseStreams();
  return code;
}

std::uint32_t TEncCopyFormat::Restore(TCopyThread& w) {
  std::uint32_t code = w.OpenFiles();
  TEncHeader header;
  if (code == 0) {
    QIODevice& enc = *w.Source();
    w.DoProgress(TFileAction::acDecrypt, false, -enc.size());
    code = ReadEncMode(*w.m_crypting, enc, header);
    if (code == 0)
      code = w.CheckDecryption(w.m_crypting->DecryptStreamEx(enc, w.Dest(), enc.size() - enc.pos(),
                                                             true, w.CancelTest()),
                               kDecryptionFailed);
  }
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  TFileTimestamps times = w.SourceFileData.TimeStamps;
  // Time 0 and attributes 0xFFFF mean not stored, as with a 4-byte header or none: the values of
  // the encrypted file itself then stay.
  if (header.Time != 0) times.LastWriteTime = UnixTimeToFileTime(header.Time);
  const std::uint32_t attr = header.Attr != 0xFFFF ? header.Attr : w.SourceFileData.FileAttr;
  return w.FinishFile(false, w.CopyAltStreams(), attr, times, w.CopyPermissions());
}

// Decrypts the whole backup into a staging stream and compares only if that succeeded, so a failed
// decryption is not reported as a difference. Both streams come from the caller and are not
// released here.
std::uint32_t TEncCopyFormat::Compare(TCopyThread& w, QIODevice& original, QIODevice& backup) {
  TStagingStream restored;
  QString message;
  std::uint32_t code =
      restored.Open(original.size(), kStageInMemory, w.TempDir(), kEncryptTmp, message);
  if (code != 0) {
    w.SetMessage(message);
    return code;
  }
  w.DoProgress(TFileAction::acDecrypt, false, -backup.size());
  TEncHeader header;
  code = ReadEncMode(*w.m_crypting, backup, header);
  if (code == 0)
    code = w.CheckDecryption(
        w.m_crypting->DecryptStreamEx(backup, &restored.Stream(), backup.size() - backup.pos(),
                                      true, w.CancelTest()),
        kDecryptionFailed);
  if (code == 0) {
    w.DoProgress(TFileAction::acVerify, false, -restored.Stream().size());
    code = w.CompareStreams(original, restored.Stream(), false);
  }
  return code;
}
